#pragma once
// Big-endian fields of a record block already copied out of the load cursor
// into a buffer of the reader's own (whose size the caller checked).
#include <cstdint>
#include <cstring>

struct BlockReader_K {
  const unsigned char* p;
  uint32_t U32() {
    const uint32_t v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    p += 4;
    return v;
  }
  uint16_t U16() {
    const uint16_t v = static_cast<uint16_t>((p[0] << 8) | p[1]);
    p += 2;
    return v;
  }
  float F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
};

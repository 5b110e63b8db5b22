#pragma once
// Writes of the graphics processor's command words: big-endian, whatever the
// host's order, each returning the byte after what it wrote.
#include <cstdint>
#include <cstring>

namespace big_endian_put_k {

inline uint8_t* Put32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24), p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8), p[3] = static_cast<uint8_t>(v);
  return p + 4;
}

inline uint8_t* PutF(uint8_t* p, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return Put32(p, u);
}

}  // namespace big_endian_put_k

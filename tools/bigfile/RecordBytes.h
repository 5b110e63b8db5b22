/*
 * Keeps the byte order in one place for the record writers. The struct owns nothing: the vector
 * must outlive it.
 */
#pragma once
// Appends big-endian fields to a record being written.
#include <cstdint>
#include <cstring>
#include <vector>

struct RecordBytes {
  std::vector<uint8_t>& bytes;
  void U32(uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) bytes.push_back(static_cast<uint8_t>(v >> s));
  }
  void S32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void U16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v >> 8));
    bytes.push_back(static_cast<uint8_t>(v));
  }
  void F32(float f) {
    uint32_t u;
    // Copies the bit pattern without converting the value, so 1.0f is stored as 3F 80 00 00.
    std::memcpy(&u, &f, 4);
    U32(u);
  }
  void Raw(const void* p, std::size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
};

#include "engine/core/Name_K.h"

namespace {
struct CrcTable {
  uint32_t t[256];
  CrcTable() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
  }
};
const CrcTable kCrc;
}  // namespace

uint32_t Name_K::GetID(const char* text, uint32_t seed) {
  if (!text) return 0;
  uint32_t id = seed;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    const unsigned char c = (*p >= 'A' && *p <= 'Z') ? static_cast<unsigned char>(*p + 32) : *p;
    id = (id >> 8) ^ kCrc.t[(id ^ c) & 0xFF];
  }
  return id;
}

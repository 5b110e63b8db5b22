/*
 * Hashes bytes into a 32-bit id through two lookup tables, and orders names by that id, not their
 * text.
 */
#include "engine/core/Name_K.h"

#include <cstring>

namespace {

inline uint32_t Step(uint32_t value, unsigned char byte) {
  return (value << 8) ^ gNameCrcTable[(value >> 24) ^ gNameLowerTable[byte]];
}

}  // namespace

// No final step alters the value, so one piece's result passed as seed continues the hash over the
// next.
uint32_t Name_K::GetID(const void* bytes, uint32_t length, uint32_t seed) {
  uint32_t value = seed;
  if (length == 0 || !bytes) return value;
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  // Four bytes a step, then the one to three left.
  for (; length >= 4; length -= 4, p += 4) {
    value = Step(value, p[0]);
    value = Step(value, p[1]);
    value = Step(value, p[2]);
    value = Step(value, p[3]);
  }
  for (; length; --length, ++p) value = Step(value, *p);
  return value;
}

int Name_KSortingFunction(const void* a, const void* b) {
  Name_K na, nb;
  // Copied bytewise, so a and b need no alignment.
  std::memcpy(&na, a, sizeof na);
  std::memcpy(&nb, b, sizeof nb);
  return na.id < nb.id ? -1 : 1;
}

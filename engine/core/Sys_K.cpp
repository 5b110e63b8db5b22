#include "engine/core/Sys_K.h"

#include <cstring>

void* Sys_K::MemCpyFrom(void* dst, const void* src, unsigned long n) {
  auto* d = static_cast<unsigned char*>(dst);
  auto* s = static_cast<const unsigned char*>(src);
  if (n == 0) return const_cast<unsigned char*>(s);
  __builtin_prefetch(s);
  unsigned long i = 0;
  if (n & 1) {
    d[0] = s[0];
    i = 1;
  }
  // Two bytes at a time, lowest address first; memcpy of a unit keeps it
  // alignment-free and defined when the ranges overlap with dst below src.
  for (; i < n; i += 2) {
    unsigned char unit[2] = {s[i], s[i + 1]};
    d[i] = unit[0];
    d[i + 1] = unit[1];
  }
  return const_cast<unsigned char*>(s + n);
}

#pragma once
// The load cursor: every resource reads its fields through MemCpyFrom, which
// returns the advanced cursor. The copy runs from low to high addresses, so it
// also moves array elements down over a removed one.
#include <cstddef>

struct Sys_K {
  static void* MemCpyFrom(void* dst, const void* src, unsigned long n);
  // path made absolute against base (both in the system form); out holds 256
  // bytes. Declared here, defined with the paths.
  static void GetAbsoluteFromPath(const char* path, char* out, const char* base);
};

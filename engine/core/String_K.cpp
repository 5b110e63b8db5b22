/*
 * Case-blind comparison, upper-casing and two small formatters on plain C strings; only A to Z are
 * folded, so accented letters match just themselves.
 */
#include "engine/core/String_K.h"

#include <cstdint>

namespace {
inline unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
}  // namespace

char* strupr(char* text) {
  if (!text) return text;
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
  return text;
}

// Letters match in either case; every other byte only matches itself.
int strnicmp(const char* a, const char* b, std::size_t n) {
  if (n == 0) return 0;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca == 0) return cb == 0 ? 0 : 1;
    if (cb == 0) return 1;
    if (Lower(ca) != Lower(cb)) return 1;
  }
  return 0;
}

// The largest count leaves the terminators as the only stop.
int stricmp(const char* a, const char* b) { return strnicmp(a, b, static_cast<std::size_t>(-1)); }

int fstricmp(const char* a, const char* b) { return stricmp(a, b); }

int Vsprintf(char* out, const char* format, const char* arguments) {
  int32_t w[8] = {};
  // All 32 bytes are copied however few the format uses, so a non-null arguments must have eight
  // readable words behind it.
  if (arguments) std::memcpy(w, arguments, sizeof w);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
  std::snprintf(out, 512, format, w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
#pragma GCC diagnostic pop
  return 0;
}

void fsprintfID(char* out, unsigned long a, unsigned long b) {
  for (int i = 0; i < 8; ++i) {
    // Nibble 0 gives 'A' and 15 gives 'P': a = 0x1F starts the text with "PB". With the
    // terminator, out takes 17 bytes.
    out[i] = static_cast<char>('A' + ((a >> (4 * i)) & 15));
    out[8 + i] = static_cast<char>('A' + ((b >> (4 * i)) & 15));
  }
  out[16] = 0;
}

#pragma once
// Fixed-capacity text kept inside the object, and the engine's small C-string
// helpers. A String_K never writes past its N bytes: what does not fit is cut.
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/core/Exception_K.h"

template <std::size_t N>
class String_K {
  static_assert(N > 0);

 public:
  String_K() { Empty(); }
  String_K(const char* text) { StrCpy(text); }

  void Empty() { str_[0] = 0; }
  char* Get() { return str_; }
  const char* Get() const { return str_; }
  operator char*() { return str_; }
  operator const char*() const { return str_; }
  static constexpr std::size_t Capacity() { return N; }

  void StrCpy(const char* text) {
    if (text == str_) return;
    std::size_t n = text ? std::strlen(text) : 0;
    if (n > N - 1) n = N - 1;
    std::memmove(str_, text ? text : "", n);
    str_[n] = 0;
  }
  void StrCat(const char* text) {
    if (!text) return;
    std::size_t len = std::strlen(str_);
    std::size_t n = std::strlen(text);
    if (n > N - 1 - len) n = N - 1 - len;
    std::memmove(str_ + len, text, n);
    str_[len + n] = 0;
  }
  std::size_t StrLen() const { return std::strlen(str_); }
  int StrCmp(const char* text) const { return std::strcmp(str_, text ? text : ""); }

  // Returns the number of characters written (never more than N - 1).
  int Sprintf(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    CheckSelf(format);
    va_list args;
    va_start(args, format);
    int n = Format(str_, N, format, args);
    va_end(args);
    return n;
  }
  int SprintfCat(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    CheckSelf(format);
    String_K<256> scratch;
    va_list args;
    va_start(args, format);
    int n = Format(scratch.Get(), 256, format, args);
    va_end(args);
    StrCat(scratch.Get());
    return n;
  }

 private:
  template <std::size_t M>
  friend class String_K;

  void CheckSelf(const char* format) const {
    if (format == str_) ExceptionFonc_K("_Str!=Get()", "String_K", __LINE__, "");
  }
  static int Format(char* dst, std::size_t size, const char* format, va_list args) {
    // Formatting from our own text: go through a copy so source and target never overlap.
    char copy[N];
    const char* fmt = format;
    if (format >= dst && format < dst + size) {
      std::snprintf(copy, N, "%s", format);
      fmt = copy;
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::vsnprintf(dst, size, fmt, args);
#pragma GCC diagnostic pop
    if (n < 0) {
      dst[0] = 0;
      return 0;
    }
    return n > static_cast<int>(size - 1) ? static_cast<int>(size - 1) : n;
  }

  char str_[N];
};

// 'a' to 'z' become 'A' to 'Z' in place; other bytes are unchanged.
char* strupr(char* text);
// 0 when the texts are equal without regard to the case of letters, 1 otherwise.
int stricmp(const char* a, const char* b);
// The same over at most n characters; 0 when n is 0.
int strnicmp(const char* a, const char* b, std::size_t n);
// 0 when equal under the engine's lower-case table (A to Z only), 1 otherwise.
int fstricmp(const char* a, const char* b);
// Formats taking the arguments from consecutive 32-bit words (at most eight,
// integers only); always returns 0. out must hold 512 bytes.
int Vsprintf(char* out, const char* format, const char* arguments);
// 16 capital letters, the nibbles of a then of b, least significant first.
void fsprintfID(char* out, unsigned long a, unsigned long b);

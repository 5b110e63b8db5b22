#pragma once
// The report hooks of failed checks. They take no action: a failed check is
// reported and the code goes on. Every report is also counted and the last
// one kept, so tests (and a debugger) can see what was reported.
#include <cstdint>

void ExceptionFonc_K(const char* expression, const char* file, long line, const char* message,
                     unsigned long a = 0, unsigned long b = 0, unsigned long c = 0, unsigned long d = 0,
                     unsigned long long* value = nullptr);
void ExceptionBool_K(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ExceptionReport(const char* text);
void ExceptionHandler();
void BreakPoint_K();

// What the hooks saw, for tests and diagnostics.
struct ExceptionLog_K {
  static long Count();
  static const char* LastExpression();
  static const char* LastMessage();
  static void Clear();
  // When set, each report is also written to stderr (the default).
  static void SetEcho(bool echo);
};

#define K_ASSERT(expr, message) \
  do { if (!(expr)) ExceptionFonc_K(#expr, __FILE__, __LINE__, message); } while (0)

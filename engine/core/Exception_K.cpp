/*
 * Records reports of failed checks in file-level state: a running count plus the last expression
 * and message, each cut to a fixed buffer. A report changes nothing else and returns to the
 * caller; the file name and line go only to the stderr echo.
 */
#include "engine/core/Exception_K.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
long gCount = 0;
char gExpression[256];
char gMessage[512];
bool gEcho = true;

// A null text is stored as an empty one, and snprintf ends even a cut text with a zero.
void Keep(char* dst, std::size_t size, const char* text) {
  std::snprintf(dst, size, "%s", text ? text : "");
}
}  // namespace

void ExceptionFonc_K(const char* expression, const char* file, long line, const char* message,
                     unsigned long, unsigned long, unsigned long, unsigned long, unsigned long long*) {
  ++gCount;
  Keep(gExpression, sizeof gExpression, expression);
  Keep(gMessage, sizeof gMessage, message);
  if (gEcho)
    std::fprintf(stderr, "Exception: %s (%s:%ld) %s\n", expression ? expression : "", file ? file : "", line,
                 message ? message : "");
}

void ExceptionBool_K(bool, const char*, ...) {}
void ExceptionReport(const char*) {}
void ExceptionHandler() {}
void BreakPoint_K() {}

long ExceptionLog_K::Count() { return gCount; }
const char* ExceptionLog_K::LastExpression() { return gExpression; }
const char* ExceptionLog_K::LastMessage() { return gMessage; }
// The echo setting survives a clear.
void ExceptionLog_K::Clear() {
  gCount = 0;
  gExpression[0] = 0;
  gMessage[0] = 0;
}
void ExceptionLog_K::SetEcho(bool echo) { gEcho = echo; }

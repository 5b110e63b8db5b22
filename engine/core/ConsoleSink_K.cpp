#include "engine/core/ConsoleSink_K.h"

#include <cstddef>
#include <cstdio>

#include "engine/core/CoreGlobals_K.h"

namespace {

// Without a console: error lines to the error output (unless messages are
// off, as the console would have them), the rest answers "nothing".
class StandIn : public ConsoleSink_K {
 public:
  // The console's longest message line; a longer one is cut.
  static constexpr std::size_t kMessageSize = 1024;

  // Pop lines are dropped here, so the context text of an Error_K does not show without a console.
  // The mask is ignored.
  void MessageError(bool pop, unsigned long long, const char* format, va_list args) override {
    if (pop || (gCore->ProgramFlags & PF_NO_BOX_MESSAGES)) return;
    char text[kMessageSize + 2];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The limit counts the closing zero, so at most 1023 characters are printed. A formatting
    // failure leaves an empty line.
    if (std::vsnprintf(text, kMessageSize, format ? format : "", args) < 0) text[0] = 0;
#pragma GCC diagnostic pop
    std::fputs(text, stderr);
    std::fputs("\r\n", stderr);
    std::fflush(stderr);
  }
  void AddCommand(const char*, ConsoleHandler_K, const char*) override {}
  int GetNbParam() const override { return 0; }
  const char* GetParamStr(int) const override { return ""; }
  bool IsParamFloat(int) const override { return false; }
  float GetParamFloat(int) const override { return 0.0f; }
  uint32_t GetFlag() const override { return 0; }
  void SetFlag(uint32_t) override {}
  void EnableFlag(unsigned long) override {}
  void DisableFlag(unsigned long) override {}
};

StandIn standIn;
ConsoleSink_K* installed = nullptr;

}  // namespace

ConsoleSink_K& ConsoleSink_K::Get() { return installed ? *installed : standIn; }

// Only the pointer is kept: the sink must outlive its installation, and its owner has to install
// null or another sink before destroying it.
void ConsoleSink_K::Install(ConsoleSink_K* sink) { installed = sink; }

void ConsoleSink_K::PrintErrorString(unsigned long long mask, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Get().MessageError(false, mask, format, args);
  va_end(args);
}

void ConsoleSink_K::PopErrorString(unsigned long long mask, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Get().MessageError(true, mask, format, args);
  va_end(args);
}

// Clears the message-off bit for this one call, then puts the whole flag word back. Flags of
// 0x4040 read 0x4000 while the sink runs and 0x4040 again afterwards; flag changes made by the
// sink itself do not last.
void ConsoleSink_K::PrintDataError(unsigned long long mask, const char* format, ...) {
  const uint32_t flags = gCore->ProgramFlags;
  gCore->ProgramFlags &= ~static_cast<uint32_t>(PF_NO_BOX_MESSAGES);
  va_list args;
  va_start(args, format);
  Get().MessageError(false, mask, format, args);
  va_end(args);
  gCore->ProgramFlags = flags;
}

// ---------------------------------------------------------------------------
// Error contexts

unsigned long long Error_K::GetGlobalMask() {
  return static_cast<unsigned long long>(gCore->words[0]) | (static_cast<unsigned long long>(gCore->words[1]) << 32);
}

// Word 0 takes the low half: a mask of 0x100000002 is stored as words[0] = 2 and words[1] = 1.
void Error_K::SetGlobalMask(unsigned long long mask) {
  gCore->words[0] = static_cast<uint32_t>(mask);
  gCore->words[1] = static_cast<uint32_t>(mask >> 32);
}

// A null or empty context leaves the text empty, and a long one is cut to fit text_.
Error_K::Error_K(unsigned long long mask, const char* context) : mask_(mask) {
  text_[0] = 0;
  SetGlobalMask(GetGlobalMask() | mask);
  if (context && *context) std::snprintf(text_, sizeof text_, " From %s", context);
}

Error_K::~Error_K() {
  // Sent before the mask is cleared, so the sink still sees this context's bits.
  ConsoleSink_K::PopErrorString(GetGlobalMask(), "%s", text_);
  SetGlobalMask(GetGlobalMask() & ~mask_);
}

/*
 * Turns the command line into an Options value and keeps the one in force for the whole program.
 * ParseOptions fills a value that the caller owns and stores nothing globally; SetOptions then
 * publishes it for GetOptions. Number and size texts go through strict helpers that leave their
 * outputs alone on failure. Parsing stops at the first error or help request, with the text to
 * print in message.
 */
#include "host/os/Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// A static local is built on first use, so the options can be read even before SetOptions, and
// then hold their defaults.
Options& Current() {
  static Options options;
  return options;
}

std::string DefaultFlash() {
  // An empty variable counts as unset. Without either variable the folder is relative to the
  // current directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/kalvu";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/kalvu";
  return "kalvu-flash";
}

bool ParseLong(const char* text, long& out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise reject a
  // good number.
  errno = 0;
  long v = std::strtol(text, &end, 10);
  // The whole text must be a number: "12" passes, "12x" does not. Leading blanks and a sign are
  // accepted by strtol, so callers check the range themselves.
  if (*end != 0 || errno == ERANGE) return false;
  out = v;
  return true;
}

// "WxH", each side from 1 to the largest window SDL opens.
bool ParseSize(const char* text, long& w, long& h) {
  constexpr long kMax = 16384;
  const char* x = text ? std::strpbrk(text, "xX") : nullptr;
  if (!x) return false;
  // "1280x720" is split at the first x into "1280" and "720". In "1x2x3" the second part is "2x3",
  // which ParseLong refuses.
  const std::string width(text, static_cast<std::size_t>(x - text));
  long a = 0, b = 0;
  if (!ParseLong(width.c_str(), a) || !ParseLong(x + 1, b) || a < 1 || b < 1 || a > kMax || b > kMax) return false;
  // Both sides are written together and only when both are valid, so a bad size never leaves half
  // a window size.
  w = a, h = b;
  return true;
}

}  // namespace

const char* Usage() {
  return "usage: kalvu [options]\n"
         "  --disc DIR        the disc root (default: the demo disc)\n"
         "  --flash DIR       internal memory folder for save data\n"
         "  --input FILE      scripted pad and pointer states, one line a frame\n"
         "  --shots DIR       folder of the screen shots (default: the current one)\n"
         "  --headless        no window and no audio device\n"
         "  --window WxH      the window's size (default: the largest multiple of\n"
         "                    640x480 that fits the desktop)\n"
         "  --fullscreen      the window fills the screen\n"
         "  --frames N        press the power button after N frames\n"
         "  --fixed-frame     fixed time step, for reproducible runs\n"
         "  --exec \"LINE\"     run a console line once the start-up script is done\n"
         "                    (may repeat: one line a frame, in order)\n"
         "  --shot-at N       run \"ScreenShot\" as frame N starts (may repeat)\n"
         "  --lang N          system language number\n"
         "  --aspect 4:3|16:9 system aspect ratio\n"
         "  --trace-memory    print the memory map's tables at start-up\n"
         "  --help            this text\n";
}

ParseResult ParseOptions(int argc, const char* const* argv, Options& out, std::string& message) {
  // Whatever the caller had in out is discarded. After Error or Help it holds the options read up
  // to that point, so it should be used only on Run.
  out = Options{};
  out.flash = DefaultFlash();
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Fetches an option's value and moves i past it, so the loop does not read the value as an
    // option. On null the message is already set, and the caller just returns Error.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        message = std::string("kalvu: ") + name + " needs a value\n" + Usage();
        return nullptr;
      }
      // The next argument is taken as it stands, even if it begins with dashes.
      return argv[++i];
    };
    // Help wins over what follows it, but an error earlier on the line is reported first.
    if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
      message = Usage();
      return ParseResult::Help;
    } else if (!std::strcmp(a, "--headless")) {
      out.headless = true;
    } else if (!std::strcmp(a, "--fullscreen")) {
      out.fullscreen = true;
    } else if (!std::strcmp(a, "--window")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      if (!ParseSize(v, out.windowWidth, out.windowHeight)) {
        message = std::string("kalvu: bad window size '") + v + "' (WIDTHxHEIGHT)\n" + Usage();
        return ParseResult::Error;
      }
    } else if (!std::strcmp(a, "--fixed-frame")) {
      out.fixedFrame = true;
    } else if (!std::strcmp(a, "--trace-memory")) {
      out.traceMemory = true;
    } else if (!std::strcmp(a, "--disc")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      out.disc = v;
    } else if (!std::strcmp(a, "--flash")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      out.flash = v;
    } else if (!std::strcmp(a, "--input")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      out.input = v;
    } else if (!std::strcmp(a, "--shots")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      out.shots = v;
    } else if (!std::strcmp(a, "--exec")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      // Repeats add up in the order given, as they do for --shot-at; for the other options with a
      // value the last one wins.
      out.exec.emplace_back(v);
    } else if (!std::strcmp(a, "--shot-at")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      long n = 0;
      // Zero is allowed and means the first frame; negative numbers are refused.
      if (!ParseLong(v, n) || n < 0) {
        message = std::string("kalvu: bad frame number '") + v + "'\n" + Usage();
        return ParseResult::Error;
      }
      out.shotAt.push_back(n);
    } else if (!std::strcmp(a, "--frames")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      // Negative counts are refused, so -1, the default for never, comes only from leaving the
      // option out.
      if (!ParseLong(v, out.frames) || out.frames < 0) {
        message = std::string("kalvu: bad frame count '") + v + "'\n" + Usage();
        return ParseResult::Error;
      }
    } else if (!std::strcmp(a, "--lang")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      long n = 0;
      // The accepted range is 0 to 255, which keeps -1 free to mean that no language was given.
      if (!ParseLong(v, n) || n < 0 || n > 255) {
        message = std::string("kalvu: bad language '") + v + "'\n" + Usage();
        return ParseResult::Error;
      }
      out.language = static_cast<int>(n);
    } else if (!std::strcmp(a, "--aspect")) {
      const char* v = value(a);
      if (!v) return ParseResult::Error;
      if (!std::strcmp(v, "4:3")) {
        out.wide = false;
      } else if (!std::strcmp(v, "16:9")) {
        out.wide = true;
      } else {
        message = std::string("kalvu: bad aspect ratio '") + v + "'\n" + Usage();
        return ParseResult::Error;
      }
    } else {
      // Plain words without dashes end here too, as there are no positional arguments.
      message = std::string("kalvu: unknown option '") + a + "'\n" + Usage();
      return ParseResult::Error;
    }
  }
  return ParseResult::Run;
}

const Options& GetOptions() { return Current(); }
// Assigns into the same object that GetOptions refers to, so references taken earlier see the new
// values.
void SetOptions(const Options& options) { Current() = options; }

}  // namespace host

#pragma once
// Command-line options of the Linux build: where the disc and the flash memory
// are, how the program runs (window or headless, its size, fixed frames, frame
// limit) and console lines to run once the start-up script has shown the game.
#include <cstddef>
#include <string>
#include <vector>

namespace host {

struct Options {
  std::string disc;              // disc root; empty = the demo disc built with the project
  std::string flash;             // internal memory folder (save data)
  std::string input;             // scripted input file; empty = the live controllers
  std::string shots;             // screen-shot folder; empty = the current directory
  bool headless = false;
  long windowWidth = 0;          // the window's first size; 0 = the largest multiple
  long windowHeight = 0;         // of 640×480 that fits the desktop
  bool fullscreen = false;
  long frames = -1;              // press the power button after this many frames; -1 = never
  bool fixedFrame = false;
  std::vector<std::string> exec; // console lines run once the start-up script is done
  std::vector<long> shotAt;      // frames whose start runs "ScreenShot", in any order
  int language = -1;             // system language number; -1 = English
  bool wide = false;             // 16:9 aspect ratio
  bool traceMemory = false;      // print the memory map's tables at start-up
  std::size_t mainArenaBytes = 24u << 20;
  std::size_t auxArenaBytes = 64u << 20;
};

enum class ParseResult { Run, Help, Error };

// Parses argv into out. On Help or Error, message holds the text to print.
ParseResult ParseOptions(int argc, const char* const* argv, Options& out, std::string& message);

// The options of this run (set once by the program entry; defaults otherwise).
const Options& GetOptions();
void SetOptions(const Options& options);

const char* Usage();

}  // namespace host

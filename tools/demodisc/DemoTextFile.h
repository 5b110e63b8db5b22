#pragma once
// The demo disc's text files: writing one, and laying out a scripted input
// (the line format of --input) from Remote 0's state frame by frame.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace DemoTextFile {

// Remote 0's state in one frame of a scripted input; the pointer is off the
// screen unless pointerOn.
struct Pad {
  uint32_t held = 0;
  float stickX = 0.0f, stickY = 0.0f;
  bool pointerOn = false;
  float pointerX = 0.0f, pointerY = 0.0f;
};

// The input's text: its header, then a line for each of frames 0 to
// frames - 1, the Nunchuk attached and at rest.
std::string Input(long frames, Pad (*at)(long));

// A console script: the header (its comment lines), then each line in its
// frame from the script's start (in order, a frame apart at the least), a
// DeltaTime line in each frame between, as a script runs a line a frame.
std::string Script(std::string header, const std::vector<std::pair<long, std::string>>& lines);

// Writes the file, making its folder; false with "cannot write PATH" in error.
bool Write(const std::filesystem::path& path, const std::string& text, std::string& error);

}  // namespace DemoTextFile

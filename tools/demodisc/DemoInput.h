#pragma once
// The demo disc's scripted input, DEMO.INP (the line format of --input):
// Remote 0 presses A for half a second in every second of the first five
// (while the cut-scene INTRO plays), moves the pointer across the screen
// from left to right, and once INTRO is over walks the player: the stick
// goes forward from rest to full over a second, is held a second, then let
// go, so the player walks, runs, comes to the run's end and waits.
#include <cstdint>
#include <string>

namespace DemoInput {

constexpr const char* kFile = "DEMO.INP";
// The frame of a fixed-frame run by which the start-up has played (the
// caution video, the front end, the level and its cut-scene INTRO) and the
// `--exec` lines start to run: the feature runs' scripted inputs are laid out
// from it, so a change of the start-up's length moves this one figure.
constexpr long kPlayStart = 583;
constexpr long kFrames = 720;
// The presses of A end here.
constexpr long kPressesEnd = 300;
// The stick's ramp starts, reaches full and is let go at these frames.
constexpr long kRampStart = 480;
constexpr long kRampFull = 540;
constexpr long kRelease = 600;

struct Frame {
  uint32_t held;
  float stickX, stickY;
  float pointerX, pointerY;
};

// Channel 0's state in a frame of the script (the last one after its end).
Frame At(long frame);
std::string Text();
// Writes DEMO.INP and the input bindings (DemoBindings) under the disc root.
bool WriteFile(const std::string& root, std::string& error);

}  // namespace DemoInput

#pragma once
// The demo disc's scripted input, DEMO.INP (the line format of --input):
// Remote 0 pushes the stick forward from half a second on, presses A for half
// a second in every second, and moves the pointer across the screen from
// left to right.
#include <cstdint>
#include <string>

namespace DemoInput {

constexpr const char* kFile = "DEMO.INP";
constexpr long kFrames = 300;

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

/*
 * Computes the pad's state from the frame number alone, so frames can be asked for in any order;
 * WriteFile saves the bindings only if the input was written.
 */
#include "tools/demodisc/DemoInput.h"

#include <filesystem>

#include "tools/demodisc/DemoBindings.h"

namespace DemoInput {

namespace {
constexpr uint32_t kA = 0x0800;
}  // namespace

Frame At(long frame) {
  const long f = frame < kFrames ? frame : kFrames - 1;
  Frame s{};
  const bool jumps = (f >= kJump && f < kJump + kJumpPressFrames) || (f >= kDoubleJump && f < kDoubleJump + kJumpPressFrames);
  // The odd blocks of 30 frames press A: 30 to 59, 90 to 119, up to 270 to 299. The jump presses
  // are added to these.
  s.held = (f < kPressesEnd && (f / 30) % 2 == 1) || jumps ? kA : 0;
  // Nine digits carry the ramp's floats exactly.
  if (f >= kRampStart && f < kRampFull)
    s.stickY = static_cast<float>(f - kRampStart) / static_cast<float>(kRampFull - kRampStart);
  else
    s.stickY = f >= kRampFull && f < kRelease ? 1.0f : 0.0f;
  // Steps of 1/128, which the text carries exactly.
  s.pointerX = -1.0f + static_cast<float>(f % 256) / 128.0f;
  // The pointer's height stays fixed while x starts again from -1 every 256 frames.
  s.pointerY = 0.25f;
  s.pointerOn = true;
  return s;
}

std::string Text() { return DemoTextFile::Input(kFrames, At); }

bool WriteFile(const std::string& root, std::string& error) {
  const std::filesystem::path base(root);
  return DemoTextFile::Write(base / kFile, Text(), error) &&
         DemoTextFile::Write(base / DemoBindings::kFile, DemoBindings::Text(), error);
}

}  // namespace DemoInput

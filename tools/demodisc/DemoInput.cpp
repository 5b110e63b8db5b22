#include "tools/demodisc/DemoInput.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tools/demodisc/DemoBindings.h"

namespace DemoInput {

namespace {
constexpr uint32_t kA = 0x0800;
}  // namespace

Frame At(long frame) {
  const long f = frame < kFrames ? frame : kFrames - 1;
  Frame s{};
  const bool jumps = (f >= kJump && f < kJump + kJumpPressFrames) || (f >= kDoubleJump && f < kDoubleJump + kJumpPressFrames);
  s.held = (f < kPressesEnd && (f / 30) % 2 == 1) || jumps ? kA : 0;
  // Nine digits carry the ramp's floats exactly.
  if (f >= kRampStart && f < kRampFull)
    s.stickY = static_cast<float>(f - kRampStart) / static_cast<float>(kRampFull - kRampStart);
  else
    s.stickY = f >= kRampFull && f < kRelease ? 1.0f : 0.0f;
  // Steps of 1/128, which the text carries exactly.
  s.pointerX = -1.0f + static_cast<float>(f % 256) / 128.0f;
  s.pointerY = 0.25f;
  return s;
}

std::string Text() {
  std::string text = "# frame channel held stickx sticky pointerx pointery|- accx accy accz [ext]\n";
  char line[160];
  for (long f = 0; f < kFrames; ++f) {
    const Frame s = At(f);
    std::snprintf(line, sizeof line, "%ld 0 0x%04x %.9g %.9g %.9g %.9g 0 0 1\n", f, s.held, s.stickX, s.stickY,
                  s.pointerX, s.pointerY);
    text += line;
  }
  return text;
}

namespace {

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out.flush()) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

bool WriteFile(const std::string& root, std::string& error) {
  const std::filesystem::path base(root);
  return WriteText(base / kFile, Text(), error) && WriteText(base / DemoBindings::kFile, DemoBindings::Text(), error);
}

}  // namespace DemoInput

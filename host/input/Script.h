#pragma once
// The scripted input of --input: one line a frame and channel,
//   frame channel held stickx sticky pointerx pointery|- accx accy accz [ext]
// held in decimal or 0x hexadecimal, the pointer "-" when it is not seen, the
// extension kind (default the Nunchuk, 1). A channel keeps the state of its
// last line until the next one, and after the end; channel 0 answers idle
// before its first line, the other channels not at all. Blank lines and lines
// starting with '#' are skipped; a bad line is reported with its number and
// skipped.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "host/input/Input.h"

namespace host::input {

class ScriptedInput : public Source {
 public:
  // A script's bound: about an hour of frames at a line each, far past any
  // run's, and it keeps a device such as /dev/zero from being read forever.
  static constexpr std::size_t kMaxBytes = 16u << 20;

  // The file's text; false, with a one-line reason in error, when it is
  // missing, a folder, unreadable or past kMaxBytes.
  static bool ReadText(const std::string& path, std::string& text, std::string& error);
  // False, with the reason in error, when the file cannot be read.
  bool Load(const std::string& path, std::string& error);
  // name is what the reports call the text.
  void Parse(const std::string& text, const std::string& name);

  // The first call starts frame 0.
  void BeginFrame() override { ++frame_; }
  int Read(int channel, Sample* out, int max) override;

  long Frame() const { return frame_; }
  // The reports of the bad lines, as printed.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  std::map<long, Sample> lines_[kChannels];
  std::vector<std::string> problems_;
  long frame_ = -1;
};

// What answers when there is neither script nor window: one controller on
// channel 0 that holds nothing.
class IdleInput : public Source {
 public:
  int Read(int channel, Sample* out, int max) override;
};

}  // namespace host::input

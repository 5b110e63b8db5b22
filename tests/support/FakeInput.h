#pragma once
// An input manager whose pads a test holds and releases by hand, and a pad
// of it that taps directions one frame at a time; Remotes for the console's
// input manager.
#include <functional>

#include "engine/platform/InputPlatForm_K.h"
#include "host/input/Input.h"

class FakeInput_K : public InputPlatForm_K {
 public:
  explicit FakeInput_K(int nbPads = 4) { nbPads_ = nbPads < kMaxPads ? nbPads : kMaxPads; }
};

class FakePad {
 public:
  enum Dir { Up, Down, Left, Right };

  FakePad(InputPlatForm_K& input, int index) : pad_(*input.GetPad(index)) {}
  void HoldMenu(bool held) { pad_.menu = held ? 1 : 0; }
  void Set(Dir d, bool down) { Button(d) = down ? 1 : 0; }
  // Presses d for one frame and releases it in the next; frame runs one
  // frame of whatever drives the menu.
  void Tap(Dir d, const std::function<void()>& frame) {
    Set(d, true);
    frame();
    Set(d, false);
    frame();
  }
  PadRecord_K& Record() { return pad_; }

 private:
  uint8_t& Button(Dir d) {
    switch (d) {
      case Up: return pad_.up;
      case Down: return pad_.down;
      case Left: return pad_.left;
      default: return pad_.right;
    }
  }
  PadRecord_K& pad_;
};

// Remotes whose samples a test sets by hand: while it lives it stands in
// front of the host's controllers. A channel answers with its samples of
// the frame (none: no Remote); the motor's switches are counted.

class FakeRemotes : public host::input::Source {
 public:
  FakeRemotes() {
    for (int c = 0; c < host::input::kChannels; ++c) count[c] = 0;
    count[0] = 1;
    host::input::SetSource(this);
  }
  ~FakeRemotes() override { host::input::SetSource(nullptr); }
  FakeRemotes(const FakeRemotes&) = delete;
  FakeRemotes& operator=(const FakeRemotes&) = delete;

  int Read(int channel, host::input::Sample* out, int max) override {
    const int n = count[channel] < max ? count[channel] : max;
    for (int i = 0; i < n; ++i) out[i] = samples[channel][i];
    return n;
  }
  void Motor(int, bool on) override { on ? ++motorOn : ++motorOff; }

  // One sample this frame on the channel.
  host::input::Sample& One(int channel) {
    count[channel] = 1;
    return samples[channel][0];
  }

  host::input::Sample samples[host::input::kChannels][host::input::kMaxSamples];
  int count[host::input::kChannels];
  int motorOn = 0, motorOff = 0;
};

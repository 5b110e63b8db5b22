#pragma once
// An input manager whose pads a test holds and releases by hand, and a pad
// of it that taps directions one frame at a time.
#include <functional>

#include "engine/platform/InputPlatForm_K.h"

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

#pragma once
// The controllers of a windowed run: SDL2 game controllers, each a Remote
// with a Nunchuk on the left stick and its motion sensor as the Remote's
// acceleration, on channels 0 to 3 in the order they were plugged in; the
// keyboard and the mouse (the pointer inside the window) add to channel 0.
// Keys: arrows the cross, W A S D the stick, Enter or Space or the left
// mouse button A, Backspace or the right mouse button B, 1 and 2, + PLUS,
// - MINUS, Shift Z, Ctrl C, Home HOME. R is the console's reset button.
#include <SDL2/SDL.h>

#include "host/input/Input.h"

namespace host::input {

class LiveInput : public Source {
 public:
  LiveInput();
  ~LiveInput() override;
  LiveInput(const LiveInput&) = delete;
  LiveInput& operator=(const LiveInput&) = delete;

  // The pointer of a mouse at (x, y) in a window of width x height: -1..1
  // across the letterboxed frame (wide: 16:9), false outside the frame.
  static bool PointerInFrame(long x, long y, long width, long height, bool wide, float out[2]);

  void BeginFrame() override;
  int Read(int channel, Sample* out, int max) override;
  void Motor(int channel, bool on) override;

 private:
  void ScanControllers();
  void ReadKeyboardAndMouse(Sample& s);
  static void ReadController(SDL_GameController* c, Sample& s);

  bool open_ = false;
  bool resetHeld_ = false;
  SDL_GameController* pads_[kChannels] = {};
};

}  // namespace host::input

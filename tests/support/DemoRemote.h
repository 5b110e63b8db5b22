#pragma once
// Remote 0 of the fake Remotes playing a frame of the demo disc's scripted
// input (DEMO.INP, or a feature run's file), as the program's --input plays
// it.
#include <cstdint>

#include "host/input/Input.h"
#include "tests/support/FakeInput.h"
#include "tools/demodisc/DemoInput.h"

inline void PlayDemoInput(FakeRemotes& remotes, long frame) {
  const DemoInput::Frame in = DemoInput::At(frame);
  host::input::Sample& one = remotes.One(0);
  one.held = in.held;
  one.stick[0] = in.stickX;
  one.stick[1] = in.stickY;
  one.pointer[0] = in.pointerX;
  one.pointer[1] = in.pointerY;
  one.pointerValid = true;
}

// A frame of a feature run's file: buttons and the stick, the pointer off
// the screen.
inline void PlayFeatureInput(FakeRemotes& remotes, uint32_t held, float stickX, float stickY) {
  host::input::Sample& one = remotes.One(0);
  one.held = held;
  one.stick[0] = stickX;
  one.stick[1] = stickY;
  one.pointerValid = false;
}

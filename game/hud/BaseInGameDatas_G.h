#pragma once
// The base of the game's head-up display objects; every construction makes the
// display look its fonts up again. For now its least form.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class BaseInGameDatas_G : public ManipulatorDraw_K {
 public:
  void Update(float) override {}

  BaseInGameDatas_G();
  // The fonts of the display, looked up again after loading (0xFF: not yet).
  static uint8_t BigFontID;
  static uint8_t SmallFontID;
};

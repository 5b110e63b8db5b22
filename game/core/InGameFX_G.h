#pragma once
// The in-game effects manipulator, drawn with the scene and handed to every
// game the script manager activates: a hook in every game whose update and
// draws do nothing.
#include "engine/core/Manipulator_K.h"

class InGameFX_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  void BeforeDraw(const DrawInfo_K&) override {}
  void Draw(const DrawInfo_K&) override {}
};

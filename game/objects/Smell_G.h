#pragma once
#include "engine/core/Manipulator_K.h"
// The smell trails of the level: for now nothing is shown.

class Smell_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
  // Start and end the display of the smell trails.
  static void Begin();
  static void End();
};

#pragma once
// The liquid streams of a level. For now its least form: made by name, it does
// nothing yet.
#include "engine/core/Manipulator_K.h"

class LiquidFlow_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
};

#pragma once
// The head-up display of the creatures. For now its least form: made by name,
// it does nothing yet.
#include "engine/core/Manipulator_K.h"

class InGameCreatures_G : public ManipulatorDraw_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

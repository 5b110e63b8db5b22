#pragma once
// The loading screen. For now its least form: made by name, it does nothing
// yet.
#include "engine/core/Manipulator_K.h"

class LoadingDraw_C : public ManipulatorDraw_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

#pragma once
// Runs the pads' rumble; the vibrations option switches it on. For now its
// least form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class VibrationManager_C : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

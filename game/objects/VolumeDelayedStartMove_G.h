#pragma once
// Counts down the delayed start of a trigger volume. For now its least form:
// made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class VolumeDelayedStartMove_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

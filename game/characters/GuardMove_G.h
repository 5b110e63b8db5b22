#pragma once
// The patrol of a guard. For now its least form: made by name, it does nothing
// yet.
#include "engine/core/Manipulator_K.h"

class GuardMove_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

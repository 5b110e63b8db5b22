#pragma once
// The lights of the characters. For now its least form: made by name, it does
// nothing yet.
#include "engine/core/Manipulator_K.h"

class PersoLight_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

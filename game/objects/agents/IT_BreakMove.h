#pragma once
// Moves the pieces of a breaking object. For now its least form: made by name,
// it does nothing yet.
#include "engine/core/Manipulator_K.h"

class IT_BreakMove : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

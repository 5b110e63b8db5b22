#pragma once
// Watches a level: difficulty after failures, movie ends and fades. For now
// its least form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class LevelManipulator_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

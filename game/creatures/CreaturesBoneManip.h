#pragma once
// Turns a creature's bones (head, spine) towards what it looks at. For now its
// least form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class CreaturesBoneManip : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

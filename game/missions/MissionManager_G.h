#pragma once
// Creates, starts, updates and ends the missions of a level. For now its least
// form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class MissionManager_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

#pragma once
// The action prompt icons. For now its least form: made by name, it does
// nothing yet.
#include "engine/core/Manipulator_K.h"

class ActionHelper_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
};

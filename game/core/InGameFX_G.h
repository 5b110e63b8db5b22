#pragma once
// The effects manipulator: screen and scene effects during play. For now its
// least form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class InGameFX_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
};

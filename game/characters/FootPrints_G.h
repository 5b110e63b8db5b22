#pragma once
// The footprints characters leave on the ground, drawn with the scene. For now
// its least form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class FootPrints_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
};

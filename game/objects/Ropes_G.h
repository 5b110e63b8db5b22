#pragma once
// The ropes and poles of a level, read from the scene and drawn with it. For
// now its least form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class Ropes_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();
};

#pragma once
// The texts placed in the scene and the dialogue subtitles. For now its least
// form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class TextGameDraw_G : public ManipulatorSceneDraw_K {
 public:
  static BaseObject_K* NewObject();

  // Gives back spare storage; nothing is kept yet.
  void Minimize() {}
};

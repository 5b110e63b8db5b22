#pragma once
// Chooses and streams the music by zone, state and cut-scene. For now its
// least form: made by name, it does nothing yet.
#include "engine/core/Manipulator_K.h"

class MusicManager_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
};

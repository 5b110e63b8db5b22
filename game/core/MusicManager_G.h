#pragma once
// Chooses and streams the music by zone, state and cut-scene. For now its
// least form: it numbers the music names the levels declare.
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Name_K.h"

class MusicManager_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float) override {}
  // The id of a music name, numbered in order of first declaration.
  long AddMusicName(const char* name);

 private:
  DynArray_K<Name_K, 8> names_;
};

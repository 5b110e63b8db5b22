#pragma once
// The mover of a ball the hero walks on. For now its least form: made by name,
// it does nothing yet.
#include "engine/agents/LodMove_K.h"

class IT_BallWalkMove_G : public LodMove_K {
 public:
  static BaseObject_K* NewObject();
};

#pragma once
// The mover of an object driven by the game's rigid-body simulation. For now
// its least form: made by name, it does nothing yet.
#include "engine/agents/LodMove_K.h"

class PhysicObj_G : public LodMove_K {
 public:
  static BaseObject_K* NewObject();
};

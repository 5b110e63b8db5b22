#pragma once
// The mover of a thrown object in flight. For now its least form: made by
// name, it does nothing yet.
#include "game/physics/PhysicObj_G.h"

class ThrownMove_G : public PhysicObj_G {
 public:
  static BaseObject_K* NewObject();
};

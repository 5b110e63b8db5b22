#pragma once
// The mover of the raft vehicle. For now its least form: made by name, it does
// nothing yet.
#include "game/physics/PhysicObj_G.h"

class V_RaftMove : public PhysicObj_G {
 public:
  static BaseObject_K* NewObject();
};

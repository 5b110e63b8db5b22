#pragma once
// The mover of an object hanging on a link. For now its least form: made by
// name, it does nothing yet.
#include "game/physics/PhysicObj_G.h"

class IT_LinkObjMove : public PhysicObj_G {
 public:
  static BaseObject_K* NewObject();
};

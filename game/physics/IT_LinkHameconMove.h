#pragma once
// The mover of the fishing hook on its line. For now its least form: made by
// name, it does nothing yet.
#include "game/physics/IT_LinkObjMove.h"

class IT_LinkHameconMove : public IT_LinkObjMove {
 public:
  static BaseObject_K* NewObject();
};

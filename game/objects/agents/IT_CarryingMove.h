#pragma once
// The mover of an object being carried. For now its least form: made by name,
// it does nothing yet.
#include "engine/agents/ObjectThrow_K.h"

class IT_CarryingMove : public ObjectThrow_K {
 public:
  static BaseObject_K* NewObject();
};

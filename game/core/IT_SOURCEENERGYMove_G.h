#pragma once
// The mover of an energy source: a plain mover with no behaviour of its own.
// For now its least form: made by name, it does nothing yet.
#include "engine/agents/ObjectMove_K.h"

class IT_SOURCEENERGYMove_G : public ObjectMove_K {
 public:
  static BaseObject_K* NewObject();
};

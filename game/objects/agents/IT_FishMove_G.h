#pragma once
// The mover of a fish. For now its least form: made by name, it does nothing
// yet.
#include "engine/agents/ObjectMove_K.h"

class IT_FishMove_G : public ObjectMove_K {
 public:
  static BaseObject_K* NewObject();
};

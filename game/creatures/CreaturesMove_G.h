#pragma once
// The mover of every character, home of the creature state machine. For now
// its least form: made by name, it does nothing yet.
#include "engine/agents/LodMove_K.h"

class CreaturesMove_G : public LodMove_K {
 public:
  static BaseObject_K* NewObject();
};

#pragma once
// The mover of the ghost chef shown beside the hero. For now its least form:
// made by name, it does nothing yet.
#include "engine/agents/LodMove_K.h"

class DravenuMove : public LodMove_K {
 public:
  static BaseObject_K* NewObject();
};

#pragma once
// Moves a group of creatures together. For now its least form: made by name,
// it does nothing yet.
#include "engine/agents/ObjectMove_K.h"

class CreaturesGroupMove_G : public ObjectMove_K {
 public:
  static BaseObject_K* NewObject();
};

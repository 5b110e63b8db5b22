#pragma once
// The rigid-body world of one game: its bodies, groups and force fields. For
// now its least form: made by name, it does nothing yet.
#include "engine/agents/ObjectsGame_K.h"

class PhysicWorld_G : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
};

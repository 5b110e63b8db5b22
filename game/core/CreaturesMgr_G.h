#pragma once
// Ranks the creatures of one game by distance from the first player. For now
// its least form: made by name, it does nothing yet.
#include "engine/agents/ObjectsGame_K.h"

class CreaturesMgr_G : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
};

#pragma once
// The spawn points that bring enemies into a game. For now its least form:
// made by name, it does nothing yet.
#include "engine/agents/ObjectsGame_K.h"

class EnemyGenerator_G : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
};

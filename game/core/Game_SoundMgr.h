#pragma once
// The sound emitters of one game. For now its least form: made by name, it
// does nothing yet.
#include "engine/agents/ObjectsGame_K.h"

class Game_SoundMgr : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
};

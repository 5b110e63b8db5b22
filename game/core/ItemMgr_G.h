#pragma once
// The pools of node-less item agents of one game. For now its least form: made
// by name, it does nothing yet.
#include "engine/agents/ObjectsGame_K.h"

class ItemMgr_G : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
};

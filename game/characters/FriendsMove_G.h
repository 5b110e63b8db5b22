#pragma once
// The mover of friendly characters (and, under the name "EnemiesMove_G", of
// enemies). For now its least form: made by name, it does nothing yet.
#include "game/creatures/CreaturesMove_G.h"

class FriendsMove_G : public CreaturesMove_G {
 public:
  static BaseObject_K* NewObject();
};

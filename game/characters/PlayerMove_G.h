#pragma once
// The mover of a player's character: the friends' mover steered by the pad.
// For now its least form: made by name, it does nothing yet.
#include "game/characters/FriendsMove_G.h"

class PlayerMove_G : public FriendsMove_G {
 public:
  static BaseObject_K* NewObject();
};

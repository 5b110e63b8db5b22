#pragma once
// A hero a player plays. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "game/characters/Player_G.h"

class P_T_BUT : public Player_G {
  ABC_AGENT_CLASS(Player_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

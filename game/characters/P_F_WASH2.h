#pragma once
// A hero a player plays. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "game/characters/P_F_WASH.h"

class P_F_WASH2 : public P_F_WASH {
  ABC_AGENT_CLASS(P_F_WASH)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

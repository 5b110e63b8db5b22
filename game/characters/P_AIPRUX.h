#pragma once
// A hero a player plays. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "game/characters/P_AIYVAR.h"

class P_AIPRUX : public P_AIYVAR {
  ABC_AGENT_CLASS(P_AIYVAR)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

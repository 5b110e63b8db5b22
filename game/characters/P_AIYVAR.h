#pragma once
// A hero a player plays. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "game/characters/P_YVARK.h"

class P_AIYVAR : public P_YVARK {
  ABC_AGENT_CLASS(P_YVARK)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

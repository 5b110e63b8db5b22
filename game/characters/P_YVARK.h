#pragma once
// A hero a player plays. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "game/characters/P_TIKO.h"

class P_YVARK : public P_TIKO {
  ABC_AGENT_CLASS(P_TIKO)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

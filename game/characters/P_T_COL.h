#pragma once
// A hero a player plays. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "game/characters/P_FORWAL.h"

class P_T_COL : public P_FORWAL {
  ABC_AGENT_CLASS(P_FORWAL)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

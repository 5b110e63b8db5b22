#pragma once
// A friendly character. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "game/creatures/Creatures_G.h"

class Friends_G : public Creatures_G {
  ABC_AGENT_CLASS(Creatures_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

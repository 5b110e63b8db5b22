#pragma once
// A ball. For now its least form: made by name, it declares no behaviour of
// its own yet.
#include "game/physics/IT_DYNBASE_G.h"

class IT_BALL : public IT_DYNBASE_G {
  ABC_AGENT_CLASS(IT_DYNBASE_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

#pragma once
// A fish. For now its least form: made by name, it declares no behaviour of
// its own yet.
#include "engine/agents/MovingAgent_K.h"

class IT_FISH_G : public MovingAgent_K {
  ABC_AGENT_CLASS(MovingAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

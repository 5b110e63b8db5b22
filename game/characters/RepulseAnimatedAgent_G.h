#pragma once
// A background agent that pushes the hero away. For now its least form: made
// by name, it declares no behaviour of its own yet.
#include "game/characters/LightVolAnimatedAgent_K.h"

class RepulseAnimatedAgent_G : public LightVolAnimatedAgent_K {
  ABC_AGENT_CLASS(LightVolAnimatedAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

#pragma once
// A group of platforms. For now its least form: made by name, it declares no
// behaviour of its own yet.
#include "engine/agents/AnimatedAgent_K.h"

class PLTF02_GROUP : public AnimatedAgent_K {
  ABC_AGENT_CLASS(AnimatedAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  // The length of the platforms' default animation; the script manager's
  // platform clock runs modulo it so that the groups start in step.
  static float animDefaultDuration;
};

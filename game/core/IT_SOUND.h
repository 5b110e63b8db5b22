#pragma once
// A sound emitter placed in a level. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "engine/agents/Agent_K.h"

class IT_SOUND : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

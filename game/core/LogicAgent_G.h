#pragma once
// The logic agent of a running game. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "engine/agents/Agent_K.h"

class LogicAgent_G : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

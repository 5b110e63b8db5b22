#pragma once
// The ghost chef shown beside the hero. For now its least form: made by name,
// it declares no behaviour of its own yet.
#include "engine/agents/MovingAgent_K.h"

class DravenuAgent : public MovingAgent_K {
  ABC_AGENT_CLASS(MovingAgent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

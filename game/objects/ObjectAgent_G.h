#pragma once
// The base agent of the interactive objects. For now its least form: made by
// name, it declares no behaviour of its own yet.
#include "game/core/BaseAgent_G.h"

class ObjectAgent_G : public BaseAgent_G {
  ABC_AGENT_CLASS(BaseAgent_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

#pragma once
// An object the hero carries. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "engine/agents/Throwable_K.h"

class IT_Carrying : public Throwable_K {
  ABC_AGENT_CLASS(Throwable_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
};

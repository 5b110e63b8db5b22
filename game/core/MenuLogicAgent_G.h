#pragma once
// The logic agent of the front end. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "game/core/LogicAgent_G.h"

class MenuLogicAgent_G : public LogicAgent_G {
  ABC_AGENT_CLASS(LogicAgent_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  long GetGameType() const override { return 2; }
};

#pragma once
// The logic agent of a playable level. For now its least form: made by name,
// it declares no behaviour of its own yet.
#include "game/core/LogicAgent_G.h"

class GameLogicAgent_G : public LogicAgent_G {
  ABC_AGENT_CLASS(LogicAgent_G)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();
  long GetGameType() const override { return 1; }
};

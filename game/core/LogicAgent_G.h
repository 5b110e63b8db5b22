#pragma once
// The logic agent of a running game. For now its least form: made by name, it
// declares no behaviour of its own yet.
#include "engine/agents/Agent_K.h"

class LogicAgent_G : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static BaseObject_K* NewObject();
  static void InitClass();

  // The registry's calls (the script manager's list of logic agents): the
  // game it runs, its kind (0 base, 1 playable level, 2 front end) and the
  // notice that its game goes.
  virtual void SetGame(const Game_KHdl& game) { game_ = game; }
  const Game_KHdl& GetLogicGame() const { return game_; }
  virtual long GetGameType() const { return 0; }
  virtual void LogicAgentRemoved() {}
};

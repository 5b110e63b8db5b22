#pragma once
// The logic agent of the front end: it starts the main menu once its game is
// shown (later at the first start after power-on, while the loading screen
// still stands) and launches a game from it through a fade to black.
#include "game/core/LogicAgent_G.h"

class MenuLogicAgent_G : public LogicAgent_G {
  ABC_AGENT_CLASS(LogicAgent_G)

 public:
  // The delay of the first menu start after power-on.
  static constexpr float kBootDelay = 1.5f;

  static BaseObject_K* NewObject();
  static void InitClass();

  void Init() override;
  long GetGameType() const override { return 2; }
  // A negative level names the level of the loaded playable game, else the
  // first level after the front end.
  void LaunchGame(long level, bool newGame);

  long ActivateGame(behavior_state_type code, ABC_Behavior* rec) override;
  long ReallyStartMenu(behavior_state_type code, ABC_Behavior* rec);
};

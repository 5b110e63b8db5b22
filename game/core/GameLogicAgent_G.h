#pragma once
// The logic agent of a playable level: it runs the level's start sequence
// when its game is activated, opens the in-game menus on pause and gives the
// players their pad back after it, restores the level's objects from the save
// buffer when the game is reset, and makes the ghost chef of the level.
#include "game/core/LogicAgent_G.h"

class GameLogicAgent_G : public LogicAgent_G {
  ABC_AGENT_CLASS(LogicAgent_G)

 public:
  // Frames without pad input after a pause.
  static constexpr long kInputDeadTime = 5;

  static BaseObject_K* NewObject();
  static void InitClass();

  void Init() override;
  long GetGameType() const override { return 1; }
  long PauseGame(long player, MENU_TYPE menuType, MenuParams* params) override;
  long StopPauseGame() override;
  void LogicAgentRemoved() override;
  void HideIngameDatas(bool hide) override;

  long ActivateGame(behavior_state_type code, ABC_Behavior* rec) override;
  long StopPauseGameBhv(behavior_state_type code, ABC_Behavior* rec);
  long GameReseted(behavior_state_type code, ABC_Behavior* rec);

  bool IsFirstActivationPending() const { return firstActivationPending_ != 0; }
  const Agent_KHdl& GetDravenuAgent() const { return dravenu_; }

 private:
  // The level start sequence of message 94.
  void StartLevel();
  void CheckPlacedCharacters() const;
  template <class Fn>
  void ForEachPlayer(Fn&& fn) const;

  uint8_t firstActivationPending_ = 0;
  Agent_KHdl dravenu_;
};

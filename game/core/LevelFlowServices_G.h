#pragma once
// What the logic agents and the level agent ask of the game folders above the
// core: the players, the missions and their volumes, the creatures, the pad
// checker, the shop's cheats and the cut-scene agent's playing state. The
// folders install their answers at start-up; until then there is no player
// and no mission, and every call does nothing.
#include "game/core/Shop.h"

class Agent_K;
class Game_K;

class LevelFlowServices_G {
 public:
  virtual ~LevelFlowServices_G() = default;

  // The cut-scene agent plays a cut-scene script.
  virtual bool IsPlayingRtc() const { return false; }
  // A cheat of the shop is switched on.
  virtual bool IsCheatOn(CHEAT_ID) const { return false; }

  // Players.
  virtual void PlayerActivateGame(Agent_K*) {}
  // The player ignores its pad for that many frames.
  virtual void SetPlayerInputDeadTime(Agent_K*, long) {}
  virtual void ShowPlayerInterface(Agent_K*, bool) {}
  // The player's current move state ignores player input.
  virtual bool IsPlayerInputIgnored(Agent_K*) const { return false; }
  virtual void SetBasicInputs() {}
  virtual void FlushEnemies() {}

  // Missions.
  virtual void StartGameActivation() {}
  virtual void MissionGameActivated() {}
  virtual void EndGameActivation() {}
  virtual void MenuActivated() {}
  virtual void MissionGameReseted() {}
  virtual bool IsMissionRunning() const { return false; }
  // The mission manager holds the player back.
  virtual bool IsMissionBlocking() const { return false; }
  virtual void InitAllVolumes() {}

  // The level's objects as the save buffer holds them.
  virtual void SetLevelObjectsFromSave() {}
  // Every creature suspended with its game and not restored yet comes back.
  virtual void RestoreCreatures() {}
  // Plays a cut-scene of the level at once, on the father dummy when given.
  virtual void PlayLevelRtc(const char*, const char*, const char*) {}
  // The character lights of a game, once it shows (the script manager's
  // character lights, which live in this folder).
  virtual void LightsGameActivated(Game_K* game);

  static LevelFlowServices_G& Get();
  // Null puts the default answers back.
  static void Install(LevelFlowServices_G* services);
};

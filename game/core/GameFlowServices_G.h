#pragma once
// What the game flow commands ask of the folders above the core: the mission
// manager and its volumes, the players and their menus, the in-game texts,
// the loading screen, the movie player and the Home Button Menu. The folders
// install their answers at start-up; until then there is no player, no
// mission volume and no menu, and every call does nothing.
#include "game/core/MenuLink_G.h"

class Game_K;
class MissionDef_G;

// What a menu opens with: the mission definition it is about, by its stable
// number (LevelAdvancement_G::GetMissionId, 0 for none; a number, not an
// address, so that a record freed meanwhile is never followed), and three
// ids (-1: unused).
struct MenuParams {
  long definition = 0;
  long ids[3] = {-1, -1, -1};
};

class GameFlowServices_G {
 public:
  virtual ~GameFlowServices_G() = default;

  // Missions, as the mission manager runs them.
  virtual void StartMission(MissionDef_G*, bool /*restart*/) {}
  // Lists the mission of the volume named by its number; false for a number
  // that names no live mission volume.
  virtual bool AddMissionOfVolume(unsigned long /*volume*/) { return false; }
  virtual void WinMission(MissionDef_G*) {}
  virtual void LoseMission() {}
  virtual void ContinueAfterMission(MissionDef_G*) {}
  virtual void SetSoonToBeCleaned(MissionDef_G*) {}
  virtual void SeeStartedMission() {}
  // The menu the running template of the mission asks for; `type` without one.
  virtual MENU_TYPE GetSuccessMenu(MissionDef_G*, MENU_TYPE type) { return type; }
  virtual MENU_TYPE GetFailureMenu(MissionDef_G*, MENU_TYPE type) { return type; }
  virtual void ClearPendingMenu() {}

  // Mission volumes.
  virtual void StartMissionVolume(MissionDef_G*) {}
  // The main player enters the mission's volume, when it has one.
  virtual void EnterMissionVolume(MissionDef_G*) {}
  virtual void CheckAutoStart() {}

  // Players.
  virtual bool HasMainPlayer() const { return false; }
  // Opens the menu of the type for the main player; false when none opened.
  virtual bool CallMenuPause(MENU_TYPE, const MenuParams&) { return false; }
  // Shows an information page for the main player; false when none opened.
  virtual bool AddTextInfos(long /*text*/, long /*value*/) { return false; }
  virtual void AddInGameTextInfos(long /*text*/, float /*seconds*/) {}
  // Puts every player of the game back at the level's start.
  virtual void ReplacePlayers(Game_K*) {}
  // Moves the main player onto the node of that name; false when none.
  virtual bool GotoDummyName(const char*) { return false; }
  // The main player's mover ends the line it is speaking.
  virtual void StopLastDialog() {}
  virtual void StopAnimLoading(bool) {}
  // The error the always-drawn error overlay shows; 0 when none.
  virtual long GetPermanentError() const { return 0; }

  // Movies. Plays a movie; true when one started.
  virtual bool PlayMovie(const char* path, unsigned long flags);
  virtual bool IsMoviePlaying() const;
  // Keeps the Home Button Menu from opening for that long.
  virtual void LockHomeButtonMgr(float seconds);

  static GameFlowServices_G& Get();
  // Null puts the default answers back.
  static void Install(GameFlowServices_G* services);
};

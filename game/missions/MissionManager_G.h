#pragma once
// The mission manager: creates, starts, updates and ends a level's missions.
// For now only the queries and notifications its callers use, with no
// mission listed: nothing is active, and the level-flow notifications are
// recorded in order for the callers to be checked. Its least mission flow
// keeps the mission started last as the current one; winning a mission marks
// it won, evaluates the unlock rules and says on the console what they opened.
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "game/core/MissionServices_G.h"
#include "game/missions/MissionEnum_G.h"

class Creatures_G;
class CreaturesMove_G;
class MissionDef_G;
class MissionTemplate_G;
class MissionVolumeAgent_G;
class ObjectThrow_K;

class MissionManager_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Update(float dt) override;

  // Whether a mission of the kind is listed and started; the first such
  // mission goes to `mission` when given (null when none).
  bool IsMissionActive(MISSION_TYPE kind, MissionTemplate_G** mission) const;
  // Whether a listed mission cancels the creature's return to the checkpoint.
  bool CancelCheckPoint(Creatures_G* creature) const;
  // Tell every listed mission.
  void CarryingEaten(ObjectThrow_K* carried, CreaturesMove_G* mover);
  void PlayerDied(Creatures_G* creature);
  void PlayerToCheckPoint(Creatures_G* creature);
  void StaticActionEnded(Creatures_G* creature);

  // Where the current missions were launched from.
  LAUNCHER launcher = LAUNCHER_STORY;
  // The listed mission of a record: no mission template is built yet.
  MissionTemplate_G* GetMissionTemplate(MissionDef_G*) const { return nullptr; }
  // The record's index in the list of running missions, -1 when it does not
  // run: the least flow lists only the current mission, at 0.
  long GetIdMission(MissionDef_G* mission) const { return mission && mission == current_ ? 0 : -1; }

  // The mission flow of the console's mission commands.
  void StartMission(MissionDef_G* mission, bool restart);
  void AddMission(MissionVolumeAgent_G& volume, bool restart);
  // Null wins the current mission.
  void WinMission(MissionDef_G* mission);
  void LoseMission();
  void ContinueAfterMission(MissionDef_G*) { Record("ContinueAfterMission"); }
  void SeeStartedMission();
  MissionDef_G* GetCurrentMission() const { return current_; }
  // Cleared by the teleport to a named node.
  uint8_t pendingMenu = 0;
  // Holds the player back while set (the level agent freezes its
  // interactions); no mission sets it yet.
  uint8_t blocking = 0;

  // Level-flow notifications, recorded by name.
  void LevelWillChange(long) { Record("LevelWillChange"); }
  // No mission forbids it yet.
  bool MissionForbidLoadingScreen() {
    Record("MissionForbidLoadingScreen");
    return false;
  }
  void StartGameActivation() { Record("StartGameActivation"); }
  void GameActivated() { Record("GameActivated"); }
  void EndGameActivation() { Record("EndGameActivation"); }
  void GameReseted() { Record("GameReseted"); }
  void MenuActivated() { Record("MenuActivated"); }
  // The menus closed: a mission waiting on them goes on (none waits yet).
  void AfterMenu() { Record("AfterMenu"); }
  // The extras, the multiplayer schedule and the championship launch the
  // missions they play from elsewhere than the story.
  void SetMissionLaunchedFrom(LAUNCHER from) {
    Record("SetMissionLaunchedFrom");
    launcher = from;
  }
  // A success dialog's restart button; no mission is kept to restart yet.
  void RestartMissionAfterMenu() { Record("RestartMissionAfterMenu"); }
  MissionDef_G* GetMissionToRestart() const { return nullptr; }
  // The mission the objectives and status dialogs show; none yet.
  MissionDef_G* GetMissionWithObjectif() const { return nullptr; }
  void PlayerLifeDecreased() { Record("PlayerLifeDecreased"); }
  const DynArray_K<const char*, 8>& GetCalls() const { return calls_; }

  // Answers the core's mission records from the script manager's mission
  // manager; installed when the missions give their classes.
  static void InstallForCore();

 private:
  void Record(const char* call) { calls_.Add(call); }
  DynArray_K<const char*, 8> calls_;
  MissionDef_G* current_ = nullptr;
};

/*
 * Runs a least mission flow around one pointer, current_: starting a mission sets it, and losing,
 * or winning that same mission, clears it. The running and won states live in the MissionDef_G
 * records, which are changed here but not deleted. The class at the end answers the core's
 * questions, taking live state from the manager found through the script manager and fixed rules
 * from the MissionInfo_G table.
 */
#include "game/missions/MissionManager_G.h"

#include <vector>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "game/missions/MissionInfo_G.h"

BaseObject_K* MissionManager_G::NewObject() { return NewObjectOf<MissionManager_G>(); }

// No mission runs yet.
void MissionManager_G::Update(float) {}

bool MissionManager_G::IsMissionActive(MISSION_TYPE, MissionTemplate_G** mission) const {
  // Cleared even though nothing is found, so the caller does not read an old pointer.
  if (mission) *mission = nullptr;
  return false;
}
bool MissionManager_G::CancelCheckPoint(Creatures_G*) const { return false; }
void MissionManager_G::CarryingEaten(ObjectThrow_K*, CreaturesMove_G*) {}
void MissionManager_G::PlayerDied(Creatures_G*) {}
void MissionManager_G::PlayerToCheckPoint(Creatures_G*) {}
void MissionManager_G::StaticActionEnded(Creatures_G*) {}

void MissionManager_G::StartMission(MissionDef_G* mission, bool) {
  // Recorded before the null check, so a start without a mission shows in the call list yet leaves
  // current_ alone.
  Record("StartMission");
  if (!mission) return;
  mission->SetRunning(true, false);
  mission->IncreaseNbTimesPlayed();
  current_ = mission;
}

void MissionManager_G::AddMission(MissionVolumeAgent_G& volume, bool restart) {
  Record("AddMission");
  // Goes through StartMission, so one call records two names, "AddMission" and then
  // "StartMission".
  StartMission(volume.mission, restart);
}

void MissionManager_G::WinMission(MissionDef_G* mission) {
  Record("WinMission");
  if (!mission) mission = current_;
  if (!mission) return;
  // The record is marked won before CheckUnlock runs further down, so the unlock rules are
  // evaluated with this win counted.
  mission->SetRunning(false, false);
  mission->SetWon(true, false);
  // Winning a mission other than the current one leaves the current one in place.
  if (mission == current_) current_ = nullptr;
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  // Without a script manager the win itself stands; only the unlock step is skipped.
  if (!sm) return;
  // The unlock screen is not built: what the win opened is said instead.
  UnLockEvents_G& rules = sm->GetUnlockEvents();
  // Remembers which rules were already flagged, so that only new unlocks are announced. With flags
  // 1,0,0 before and 1,1,0 after, only rule 1 is printed. The rules are matched by index, so
  // CheckUnlock must not reorder or add to them.
  std::vector<bool> before(static_cast<size_t>(rules.GetSize()));
  for (long i = 0; i < rules.GetSize(); ++i) before[static_cast<size_t>(i)] = rules[i].justUnlocked != 0;
  sm->CheckUnlock(false);
  for (long i = 0; i < rules.GetSize(); ++i)
    if (rules[i].justUnlocked && !before[static_cast<size_t>(i)] && gData.Cons)
      gData.Cons->MessageBold("WinMission: unlocked %s (text %d)", rules[i].target.label, rules[i].textId);
}

// With no current mission this only records the call.
void MissionManager_G::LoseMission() {
  Record("LoseMission");
  if (current_) current_->SetRunning(false, false);
  current_ = nullptr;
}

void MissionManager_G::SeeStartedMission() {
  Record("SeeStartedMission");
  // The text stays "none" when no mission is current.
  char text[64] = "none";
  if (current_) current_->GetDebugText(text, sizeof text);
  if (gData.Cons) gData.Cons->MessageBold("SEEStartedMission: %s", text);
}

namespace {

MissionManager_G* Current() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? dynamic_cast<MissionManager_G*>(ResolveHandle_K(sm->GetMissionManager())) : nullptr;
}

class MissionsForCore_G : public MissionServices_G {
 public:
  long GetLauncher() const override {
    const MissionManager_G* m = Current();
    // Without a manager the launcher is the story, the same default the manager starts with.
    return m ? m->launcher : LAUNCHER_STORY;
  }
  bool KeepsOpenedOnReset(MISSION_TYPE kind) const override {
    // A kind outside the table reads the default row and so answers false, as in the two queries
    // below.
    return MissionInfo_G::Of(kind).flags[MissionInfo_G::FLAG_KEEP_OPENED_ON_RESET] != 0;
  }
  bool CountsForAllWon(MISSION_TYPE kind) const override {
    return MissionInfo_G::Of(kind).flags[MissionInfo_G::FLAG_COUNTS_FOR_ALL_WON] != 0;
  }
  bool KeepsHighScores(MISSION_TYPE kind) const override {
    return MissionInfo_G::Of(kind).flags[MissionInfo_G::FLAG_KEEPS_HIGH_SCORES] != 0;
  }
  bool IsMissionActive(MISSION_TYPE kind) const override {
    const MissionManager_G* m = Current();
    return m && m->IsMissionActive(kind, nullptr);
  }
};

// Install is given this object's address, so it has static storage. It holds no state and finds
// the manager anew for each question.
MissionsForCore_G gForCore;

}  // namespace

void MissionManager_G::InstallForCore() { MissionServices_G::Install(&gForCore); }

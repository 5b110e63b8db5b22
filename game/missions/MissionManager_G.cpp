#include "game/missions/MissionManager_G.h"

#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/missions/MissionInfo_G.h"

BaseObject_K* MissionManager_G::NewObject() { return NewObjectOf<MissionManager_G>(); }

// No mission runs yet.
void MissionManager_G::Update(float) {}

bool MissionManager_G::IsMissionActive(MISSION_TYPE, MissionTemplate_G** mission) const {
  if (mission) *mission = nullptr;
  return false;
}
bool MissionManager_G::CancelCheckPoint(Creatures_G*) const { return false; }
void MissionManager_G::CarryingEaten(ObjectThrow_K*, CreaturesMove_G*) {}
void MissionManager_G::PlayerDied(Creatures_G*) {}
void MissionManager_G::PlayerToCheckPoint(Creatures_G*) {}
void MissionManager_G::StaticActionEnded(Creatures_G*) {}

namespace {

MissionManager_G* Current() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  return sm ? dynamic_cast<MissionManager_G*>(ResolveHandle_K(sm->GetMissionManager())) : nullptr;
}

class MissionsForCore_G : public MissionServices_G {
 public:
  long GetLauncher() const override {
    const MissionManager_G* m = Current();
    return m ? m->launcher : LAUNCHER_STORY;
  }
  bool KeepsOpenedOnReset(MISSION_TYPE kind) const override {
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

MissionsForCore_G gForCore;

}  // namespace

void MissionManager_G::InstallForCore() { MissionServices_G::Install(&gForCore); }

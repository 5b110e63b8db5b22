/*
 * Lets the core's level flow reach the players, creatures, missions and cut-scenes of the folders
 * above it. The core calls through LevelFlowServices_G, where Install publishes one object that
 * keeps no data. Calls that take an Agent_K cast it to the class they need and ignore an agent of
 * another kind. Queries that find no target answer false.
 */
#include "game/menus/LevelFlowForCore_G.h"

#include "engine/agents/Agent_K.h"
#include "engine/program/Globals.h"
#include "game/characters/EnemyGenerator_G.h"
#include "game/characters/PaddleChecker_G.h"
#include "game/characters/Player_G.h"
#include "game/core/LevelFlowServices_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptExternals_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/MoveStates.h"
#include "game/missions/MissionManager_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "game/menus/LevelMissions_G.h"

namespace {

using global_script_manager_g::Sm;

using level_missions_g::Missions;

class LevelFlowForCore : public LevelFlowServices_G {
 public:
  bool IsPlayingRtc() const override { return RtcScriptAgent_G::IsPlayingRtc(); }
  bool IsCheatOn(CHEAT_ID cheat) const override {
    ScriptManager_G* sm = Sm();
    return sm && sm->GetCTFGameMgr().GetShop().IsCheatOn(cheat);
  }

  void PlayerActivateGame(Agent_K* agent) override {
    if (auto* player = dynamic_cast<Player_G*>(agent)) player->UpdateNeedToBeDrawn();
  }
  // The count is in frames and replaces a lock still running instead of adding to it: 10 set over
  // a remaining 30 leaves 10.
  void SetPlayerInputDeadTime(Agent_K* agent, long frames) override {
    if (auto* player = dynamic_cast<Player_G*>(agent)) player->InputLockFrames = frames;
  }
  void ShowPlayerInterface(Agent_K* agent, bool show) override {
    auto* player = dynamic_cast<Player_G*>(agent);
    if (!player) return;
    if (show)
      player->ShowPlayerInterface();
    else
      player->HidePlayerInterface();
  }
  // The state's own flag word says whether it takes the pad.
  bool IsPlayerInputIgnored(Agent_K* agent) const override {
    // An agent that is not a creature, or a creature without a mover, has no state to ask, so its
    // input counts as not ignored.
    const auto* creature = dynamic_cast<Creatures_G*>(agent);
    const CreaturesMove_G* mover = creature ? creature->MoveCache : nullptr;
    return mover && (GetStateFlags(mover->currentState) & STATEFLAG_NOINPUT);
  }
  void SetBasicInputs() override {
    ScriptManager_G* sm = Sm();
    // The pad manager is reached by handle, so one that is gone resolves to null and the call does
    // nothing.
    if (auto* pads = sm ? dynamic_cast<PaddleChecker_G*>(ResolveHandle_K(sm->GetPaddleMgr())) : nullptr)
      pads->SetBasicInputs();
  }
  void FlushEnemies() override {
    ScriptManager_G* sm = Sm();
    if (auto* gen = sm ? dynamic_cast<EnemyGenerator_G*>(
                             ResolveHandle_K(sm->GetGameManager(ScriptManager_G::kEnemyGenerator)))
                       : nullptr)
      gen->Flush();
  }

  void StartGameActivation() override {
    if (MissionManager_G* m = Missions()) m->StartGameActivation();
  }
  void MissionGameActivated() override {
    if (MissionManager_G* m = Missions()) m->GameActivated();
  }
  void EndGameActivation() override {
    if (MissionManager_G* m = Missions()) m->EndGameActivation();
  }
  void MenuActivated() override {
    if (MissionManager_G* m = Missions()) m->MenuActivated();
  }
  void MissionGameReseted() override {
    if (MissionManager_G* m = Missions()) m->GameReseted();
  }
  // Running means that the manager has a current mission; whether it blocks is a separate flag,
  // read by the next method.
  bool IsMissionRunning() const override {
    const MissionManager_G* m = Missions();
    return m && m->GetCurrentMission();
  }
  bool IsMissionBlocking() const override {
    const MissionManager_G* m = Missions();
    return m && m->blocking;
  }
  void InitAllVolumes() override { MissionVolumeAgent_G::InitAllVolumes(); }

  void SetLevelObjectsFromSave() override {
    if (ScriptManager_G* sm = Sm()) sm->SetLevelObjectsFromSave();
  }
  // A creature kept running through its game's suspension and not held back
  // from its restoration comes back with the level.
  void RestoreCreatures() override {
    // Both tests must pass: kNoSuspend set and kSleeping clear. A creature with both flags is
    // passed over, and so is one with neither.
    for (long i = 0; i < Creatures_G::GetAgentCount(); ++i)
      if (Creatures_G* c = Creatures_G::GetIndAgent(i);
          c && (c->classFlags & Creatures_G::kNoSuspend) && !(c->classFlags & Creatures_G::kSleeping))
        c->Restore();
  }
  void PlayLevelRtc(const char* rtc, const char* level, const char* father) override {
    // The father moves to the last place here, behind the fixed null and true, so the order
    // differs from this method's own parameters.
    EXT_NoStackLoadAndPlayRtc(rtc, level, nullptr, true, father);
  }
};

LevelFlowForCore gLevelFlow;

}  // namespace

// The game layer installs these answers last and removes them first, so the other services it sets
// up are in place for as long as the level flow can call here.
void LevelFlowForCore_G::Install() { LevelFlowServices_G::Install(&gLevelFlow); }
void LevelFlowForCore_G::Uninstall() { LevelFlowServices_G::Install(nullptr); }

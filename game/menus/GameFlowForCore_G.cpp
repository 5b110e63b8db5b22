/*
 * Passes the core's game flow commands on to the mission manager, the mission volumes, the main
 * player and the loading screen. One object without data of its own serves them all, published by
 * Install and withdrawn by Uninstall. Targets are looked up again at each call and not kept, so a
 * command that finds none does nothing or returns false.
 */
#include "game/menus/GameFlowForCore_G.h"

#include "engine/agents/Agent_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/Player_G.h"
#include "game/core/GameFlowServices_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/hud/LoadingDraw_C.h"
#include "game/hud/PermanentDraw.h"
#include "game/missions/MissionManager_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "game/menus/LevelMissions_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;

using level_missions_g::Missions;

// Null stands both for a missing script manager and for a missing player, so callers need a single
// test.
Agent_K* MainPlayer() {
  ScriptManager_G* sm = Sm();
  return sm ? dynamic_cast<Agent_K*>(sm->GetMainPlayer(0)) : nullptr;
}

class GameFlowForCore : public GameFlowServices_G {
 public:
  void StartMission(MissionDef_G* mission, bool restart) override {
    if (MissionManager_G* m = Missions()) m->StartMission(mission, restart);
  }
  // True tells that the volume and the manager were both found and the mission was handed over.
  bool AddMissionOfVolume(unsigned long id) override {
    MissionVolumeAgent_G* volume = MissionVolumeAgent_G::GetVolumeFromId(id);
    MissionManager_G* m = Missions();
    if (!volume || !m) return false;
    m->AddMission(*volume, false);
    return true;
  }
  void WinMission(MissionDef_G* mission) override {
    if (MissionManager_G* m = Missions()) m->WinMission(mission);
  }
  void LoseMission() override {
    if (MissionManager_G* m = Missions()) m->LoseMission();
  }
  void ContinueAfterMission(MissionDef_G* mission) override {
    if (MissionManager_G* m = Missions()) m->ContinueAfterMission(mission);
  }
  void SeeStartedMission() override {
    if (MissionManager_G* m = Missions()) m->SeeStartedMission();
  }
  void ClearPendingMenu() override {
    if (MissionManager_G* m = Missions()) m->pendingMenu = 0;
  }

  // Unlike entering a volume, starting one does not require a main player: the volume is then
  // given null.
  void StartMissionVolume(MissionDef_G* mission) override {
    if (MissionVolumeAgent_G* v = MissionVolumeAgent_G::GetVolumeForMissionDef(mission))
      v->StartMission(false, dynamic_cast<Player_G*>(MainPlayer()));
  }
  void EnterMissionVolume(MissionDef_G* mission) override {
    Agent_K* player = MainPlayer();
    if (MissionVolumeAgent_G* v = MissionVolumeAgent_G::GetVolumeForMissionDef(mission); v && player)
      v->EnteringNOPIF(Agent_KHdl(player->GetHandle()));
  }
  void CheckAutoStart() override {
    // The count is read again on each pass, so the loop follows a list that changes while a
    // mission starts.
    for (long i = 0; i < MissionVolumeAgent_G::GetAgentCount(); ++i)
      if (MissionVolumeAgent_G* v = MissionVolumeAgent_G::GetIndAgent(static_cast<unsigned long>(i)))
        v->CheckAutostartMission();
  }

  bool HasMainPlayer() const override { return MainPlayer() != nullptr; }
  // The menu opens through the logic agent of the player's game.
  bool CallMenuPause(MENU_TYPE type, const MenuParams& params) override {
    Agent_K* player = MainPlayer();
    ScriptManager_G* sm = Sm();
    LogicAgent_G* logic = player && sm ? sm->GetLogicAgent(player->GetGame()) : nullptr;
    if (!logic) return false;
    // PauseGame gets a copy, which keeps the caller's const parameters untouched. The copy ends
    // with this call.
    MenuParams copy = params;
    auto* p = dynamic_cast<Player_G*>(player);
    // A main player that is not a Player_G opens the menu as index 0.
    logic->PauseGame(p ? p->GetPlayerIndex() : 0, type, &copy);
    return true;
  }
  // Each lookup yields null when the one before it did, so a single test covers a missing player,
  // game, world or dummy. Nothing has moved when it returns false.
  bool GotoDummyName(const char* name) override {
    Agent_K* player = MainPlayer();
    const Game_K* game = player ? player->GetGame().GetPtr() : nullptr;
    const World_K* world = game ? game->GetWorldPtr() : nullptr;
    Node_K* target = world ? world->GetNodeByName(Name_K(name)).GetPtr() : nullptr;
    Node_K* node = player ? player->GetNode().GetPtr() : nullptr;
    if (!target || !node) return false;
    // Through the creature's mover, as a teleport: its speed model would
    // otherwise take the jump for a speed of hundreds of units a second.
    auto* creature = dynamic_cast<Creatures_G*>(player);
    if (CreaturesMove_G* mover = creature ? creature->MoveCache : nullptr) {
      mover->SetMyPosAndRot(target->GetWorldTranslation(), target->GetRotInWorld(), true, false, true);
      return true;
    }
    // An agent without a mover has its node placed directly. Update comes after both the position
    // and the rotation are set, so it works from the finished placement.
    node->SetFromWorldTrans(target->GetWorldTranslation());
    node->SetFromWorldRot(target->GetRotInWorld());
    node->Update();
    return true;
  }
  void StopAnimLoading(bool stop) override {
    ScriptManager_G* sm = Sm();
    if (auto* loading = sm ? dynamic_cast<LoadingDraw_C*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kLoadingDraw)))
                           : nullptr)
      loading->StopAnimLoading(stop);
  }
  // This is the raw code from the overlay's last draw and not the shown one: an error 9 stays 9
  // here though the overlay shows 4.
  long GetPermanentError() const override { return PermanentDrawCurError; }
};

GameFlowForCore gForCore;

}  // namespace

// The object is static, so the pointer stays valid until Uninstall puts null in its place.
void GameFlowForCore_G::Install() { GameFlowServices_G::Install(&gForCore); }
void GameFlowForCore_G::Uninstall() { GameFlowServices_G::Install(nullptr); }

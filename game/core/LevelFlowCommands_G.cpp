// The console commands of the level flow that the logic agents and the level
// agent answer, and the two that their pushed lines run.
#include "game/core/LevelFlowCommands_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/CommandWords_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;
using namespace CommandWords_G;

// "SetGameLogicAgent world class": the logic agent of the world's game.
bool SetGameLogicAgent() {
  if (Argc() != 3 || !gData.ClassMgr || !gData.GameMgr) return false;
  const BaseObject_KHdl world = gData.ClassMgr->GetObjectByName(Name_K(Word(1)), Name_K("WORLD_K"));
  if (!ResolveHandle_K(world)) return false;
  const long id = gData.GameMgr->GetGameIdByWorld(World_KHdl(world));
  Game_K* game = id >= 0 ? gData.GameMgr->GetGame(id) : nullptr;
  ScriptManager_G* sm = Sm();
  if (!game || !sm) return false;
  const ABC_AgentHdl agent = sm->NewAgent(Name_K(Word(2)), nullptr);
  if (!dynamic_cast<LogicAgent_G*>(agent.GetPtr())) {
    // Any other agent made by the line goes again.
    if (agent.GetPtr()) gData.ClassMgr->DeleteHandle(agent);
    return gData.Cons->RefuseLine("the class is not a logic agent");
  }
  sm->AddLogicAgent(agent, Game_KHdl(game->GetHandle()));
  return true;
}

bool BackToMenu() {
  ScriptManager_G* sm = Sm();
  auto* level = sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  if (!level) return false;
  level->BackToMenu();
  return true;
}

bool UnMuteSounds() {
  if (gData.SoundMgr) gData.SoundMgr->SetMuteState(0);
  return true;
}

bool UnPauseFade() {
  ScriptManager_G* sm = Sm();
  if (HudLink_G* hud = sm ? sm->GetHud() : nullptr)
    if (!hud->IsFaderBlocked()) hud->SetFadePreDelay(0.0f);
  return true;
}

// "CreatGlobalInGameDatas": the shared head-up display, made once.
bool CreatGlobalInGameDatas() {
  ScriptManager_G* sm = Sm();
  if (!sm || !gData.ClassMgr) return false;
  BaseObject_KHdl& hud = sm->GetInGameDatas();
  if (!ResolveHandle_K(hud)) hud = gData.ClassMgr->NewObject("GlobalInGameDatas_G");
  HudLink_G* link = sm->GetHud();
  if (!link) return false;
  link->InitInGame3D(Game_KHdl());
  // Shown at once on the whole screen, until the games show it themselves.
  if (auto* manip = dynamic_cast<Manipulator_K*>(ResolveHandle_K(hud))) manip->Activate();
  return true;
}

}  // namespace

void RegisterLevelFlowDevCommands_G() {
  if (gData.Cons) gData.Cons->AddCommand("CreatGlobalInGameDatas", CreatGlobalInGameDatas, "No Comment");
}

void ProvideLevelFlowCommands_G() {
  SetGameCommandHandler_G("SetGameLogicAgent", SetGameLogicAgent);
  SetGameCommandHandler_G("BackToMenu", BackToMenu);
  SetGameCommandHandler_G("UnMuteSounds", UnMuteSounds);
  SetGameCommandHandler_G("UnPauseFade", UnPauseFade);
}

#include "game/menus/MenuManager_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/GlobalScriptManager_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/missions/MissionManager_G.h"

BaseObject_K* MenuManager_G::NewObject() { return NewObjectOf<MenuManager_G>(); }

MenuManager_G::MenuManager_G() { SetInitialGroup(kGroup); }

void MenuManager_G::ActiveInGameMenu(long viewport, MENU_TYPE type, MenuParams*) {
  activeMenu_ = type;
  lastMenu_ = type;
  viewport_ = viewport;
  if (!gData.Cons || !gData.Cons->IsFlagEnable(CONSOLE_PAUSED)) return;
  KillMenu();
  gData.Cons->DisableFlag(CONSOLE_PAUSED);
}

void MenuManager_G::KillMenu() {
  if (auto* logic = dynamic_cast<LogicAgent_G*>(owner.GetPtr()))
    logic->StopPauseGame();
  else
    DeactivateDatas();
  ScriptManager_G* sm = global_script_manager_g::Sm();
  if (auto* missions = sm ? dynamic_cast<MissionManager_G*>(ResolveHandle_K(sm->GetMissionManager())) : nullptr)
    missions->AfterMenu();
}

void MenuManager_G::DeactivateDatas() {
  activeMenu_ = MENU_NONE;
  viewport_ = -1;
}

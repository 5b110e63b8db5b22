#pragma once
// What the logic agents in the core ask of the menu manager above it: open a
// menu on a viewport, close the menus, and the handles it keeps of its owner
// and its game. The menu manager implements it; the logic agent that made it
// reaches it through its handle and this interface.
#include "engine/agents/ABC_Agent.h"
#include "engine/program/Game_K.h"

// The menus a logic agent opens.
enum MENU_TYPE : long {
  MENU_NONE = 0,
  MENU_MAIN = 1,
  MENU_PAUSE = 2,
  MENU_MISSION_SUCCESS = 3,
  MENU_MINIGAME_SUCCESS = 4,
  MENU_MISSION_FAILED = 5,
  // A yes/no question (a change-level volume asks whether to go).
  MENU_YESNO = 9,
  MENU_TUTORIAL = 10,
  MENU_SAVE = 11,
  MENU_OBJECTIVES = 12,
  MENU_LEVEL_SUCCESS = 13,
  MENU_CHAMPIONSHIP_NEXT = 16,
  MENU_CHAMPIONSHIP_RESULT = 17,
  MENU_CHAMPIONSHIP_START = 19,
  MENU_SPLASH = 20,
  MENU_GAME_WON = 21,
  MENU_MISSION_COLLECT = 23
};

struct MenuParams;

class MenuLink_G {
 public:
  virtual ~MenuLink_G() = default;
  virtual void InitAfterSharedLoad() {}
  virtual void ActiveInGameMenu(long viewport, MENU_TYPE type, MenuParams* params) = 0;
  virtual void DeactivateDatas() = 0;
  virtual void MovieStarted() {}
  virtual void MovieEnded() {}

  Agent_KHdl owner;
  Game_KHdl game;
};

#pragma once
// The front-end and in-game menu system with its styles. For now its least
// form: made by a logic agent, it records the menu it is asked to open and
// whether a movie plays, and opens nothing yet. A menu asked for by a console
// line that holds the console for it has no screen to close it later: it
// closes as it opens, ending its game's pause and giving the console back.
// Closing the menus (KillMenu) hands control back to the mission manager.
#include "game/core/MenuLink_G.h"
#include "game/hud/BaseInGameDatas_G.h"

class MenuManager_G : public BaseInGameDatas_G, public MenuLink_G {
 public:
  static constexpr ActivableGroup_K kGroup = static_cast<ActivableGroup_K>(20);

  static BaseObject_K* NewObject();
  MenuManager_G();

  void ActiveInGameMenu(long viewport, MENU_TYPE type, MenuParams* params) override;
  void DeactivateDatas() override;
  // Closes the menus and tells the mission manager (AfterMenu).
  void KillMenu();
  void MovieStarted() override { moviePlaying_ = true; }
  void MovieEnded() override { moviePlaying_ = false; }

  // The menu asked for last and its viewport; MENU_NONE once closed.
  MENU_TYPE GetActiveMenu() const { return activeMenu_; }
  // The menu asked for last, kept once it closes.
  MENU_TYPE GetLastMenu() const { return lastMenu_; }
  long GetMenuViewport() const { return viewport_; }
  bool IsMoviePlaying() const { return moviePlaying_; }

 private:
  MENU_TYPE activeMenu_ = MENU_NONE;
  MENU_TYPE lastMenu_ = MENU_NONE;
  long viewport_ = -1;
  bool moviePlaying_ = false;
};

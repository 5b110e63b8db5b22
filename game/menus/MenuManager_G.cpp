#include "game/menus/MenuManager_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* MenuManager_G::NewObject() { return NewObjectOf<MenuManager_G>(); }

MenuManager_G::MenuManager_G() { SetInitialGroup(kGroup); }

void MenuManager_G::ActiveInGameMenu(long viewport, MENU_TYPE type, MenuParams*) {
  activeMenu_ = type;
  viewport_ = viewport;
}

void MenuManager_G::DeactivateDatas() {
  activeMenu_ = MENU_NONE;
  viewport_ = -1;
}

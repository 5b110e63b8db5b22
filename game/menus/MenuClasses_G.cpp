/*
 * Passes on the creation functions of the menu and memory card managers under their class names,
 * then provides the save commands.
 */
#include "game/menus/MenuClasses_G.h"

#include "game/core/GameClassFactories_G.h"
#include "game/menus/MemoryCardManager_C.h"
#include "game/menus/MenuManager_G.h"
#include "game/menus/SaveCommands_G.h"

void ProvideMenuClasses_G() {
  ProvideGameClass_G("MenuManager_G", MenuManager_G::NewObject);
  ProvideGameClass_G("MemoryCardManager_C", MemoryCardManager_C::NewObject);
  ProvideSaveCommands_G();
}

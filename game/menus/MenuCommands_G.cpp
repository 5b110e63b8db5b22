#include "game/menus/MenuCommands_G.h"

// The menu commands come with the menu system.
void RegisterMenuCommand() {}

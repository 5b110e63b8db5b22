#pragma once
// The game's script manager, as the program's globals hold it: null until
// the game layer installs one, and when the installed one is not the game's.
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"

namespace global_script_manager_g {

inline ScriptManager_G* Sm() { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); }

}  // namespace global_script_manager_g

#pragma once
// The mission manager of the game's script manager, as the game layer's
// answers to the core reach it: null until both are in place.
#include "game/core/GlobalScriptManager_G.h"
#include "game/missions/MissionManager_G.h"

namespace level_missions_g {

inline MissionManager_G* Missions() {
  ScriptManager_G* sm = global_script_manager_g::Sm();
  return sm ? dynamic_cast<MissionManager_G*>(ResolveHandle_K(sm->GetMissionManager())) : nullptr;
}

}  // namespace level_missions_g

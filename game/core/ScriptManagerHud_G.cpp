// The shared head-up display as the level flow reaches it.
#include <cstdio>

#include "engine/core/ConsoleSink_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/ScriptManager_G.h"

HudLink_G* ScriptManager_G::GetHud() const { return dynamic_cast<HudLink_G*>(ResolveHandle_K(inGameDatas_)); }

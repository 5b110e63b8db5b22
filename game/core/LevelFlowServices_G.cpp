/*
 * Keeps one pointer to the installed services and answers with a built-in default object while
 * none is installed, so callers of Get need no null test. The default's own work is passing a
 * game's activation to the character lights.
 */
#include "game/core/LevelFlowServices_G.h"

#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "game/core/PersoLight_G.h"
#include "game/core/ScriptManager_G.h"

namespace {
LevelFlowServices_G gDefault;
LevelFlowServices_G* gInstalled = nullptr;
}  // namespace

LevelFlowServices_G& LevelFlowServices_G::Get() { return gInstalled ? *gInstalled : gDefault; }
void LevelFlowServices_G::Install(LevelFlowServices_G* services) { gInstalled = services; }

void LevelFlowServices_G::LightsGameActivated(Game_K* game) {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  if (!sm || !game) return;
  if (auto* lights = dynamic_cast<PersoLight_G*>(ResolveHandle_K(sm->GetSingleton(ScriptManager_G::kPersoLight))))
    lights->GameActivated(Game_KHdl(game->GetHandle()));
}

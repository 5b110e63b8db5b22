// The script manager's least hooks for the per-game services, until the level
// loading builds the games' agent set-up (which replaces this file).
#include "engine/core/ClassManager_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "game/core/PersoLight_G.h"
#include "game/core/ScriptManager_G.h"

void ScriptManager_G::GameAgentSet(const Game_KHdl& game) {
  ClassManager_K* cm = gData.ClassMgr;
  Game_K* g = game.GetPtr();
  if (!cm || !g) return;
  for (const char* cls : {"CreaturesMgr_G", "ProGroundMgr_G"}) {
    const ObjectGame_KHdl manager(cm->NewObject(cls));
    if (manager.IsValid()) g->DeclareObjectGame(manager);
  }
}

void ScriptManager_G::ActivateGame(const Game_KHdl& game) {
  if (auto* lights = dynamic_cast<PersoLight_G*>(ResolveHandle_K(singletons_[kPersoLight]))) lights->GameActivated(game);
}

void ScriptManager_G::RemoveGame(const Game_KHdl& game) {
  auto* lights = dynamic_cast<PersoLight_G*>(ResolveHandle_K(singletons_[kPersoLight]));
  if (lights && lights->GetGame() == game) lights->GameRemoved();
}

// The script manager's answers to the save buffer: the current level's index,
// the story's completion and the main player.
#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicLevel_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/ScriptManager_G.h"

// Both sides are resolved and compared as objects, so it does not matter which handle the caller
// holds. A handle that no longer resolves is turned away first; otherwise it would match a dead
// entry of the list, null against null.
long ScriptManager_G::GetLevelDataId(const BaseObject_KHdl& level) const {
  BaseObject_K* wanted = ResolveHandle_K(level);
  if (!wanted) return -1;
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (ResolveHandle_K(levels_[i]) == wanted) return i;
  return -1;
}

float ScriptManager_G::GetLogicAdvancement() const {
  long total = 0;
  long won = 0;
  // A null mission changes neither number, so a level without a collect or colony mission does not
  // hold the share down.
  auto count = [&](const MissionDef_G* m) {
    if (!m) return;
    ++total;
    if (m->IsWon(true)) ++won;
  };
  for (long s = 0; s < logicLevels_.GetSize(); ++s) {
    auto* step = dynamic_cast<LogicLevel_G*>(ResolveHandle_K(logicLevels_[s]));
    if (!step) continue;
    for (long i = 0; i < step->missions.GetSize(); ++i) count(step->missions[i].mission);
    for (long i = 0; i < step->levels.GetSize(); ++i)
      if (auto* level = dynamic_cast<LevelData_G*>(ResolveHandle_K(step->levels[i]))) {
        count(level->GetMissionCollect());
        count(level->GetMissionColony());
      }
  }
  // The equality test also catches 0 of 0, which would otherwise divide by zero: no missions count
  // as complete. 3 won of 4 gives 0.75.
  return won == total ? 1.0f : static_cast<float>(won) / static_cast<float>(total);
}

Agent_K* ScriptManager_G::GetMainPlayer(long slot) const {
  // The first game's player count bounds the slot for the whole search.
  if (!gData.GameMgr || gData.GameMgr->GetGameCount() <= 0) return nullptr;
  Game_K* first = gData.GameMgr->GetGame(0);
  if (!first || slot < 0 || slot >= first->GetPlayerCount()) return nullptr;
  // Games are asked in order, and one whose slot holds no Agent_K is passed over for the next.
  for (long g = 0; g < gData.GameMgr->GetGameCount(); ++g) {
    Game_K* game = gData.GameMgr->GetGame(g);
    if (!game) continue;
    if (auto* agent = dynamic_cast<Agent_K*>(game->GetPlayer(slot).GetPtr())) return agent;
  }
  return nullptr;
}

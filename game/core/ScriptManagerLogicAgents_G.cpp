// The script manager's list of logic agents and the shared head-up display as
// the level flow reaches it.
#include <cstdio>

#include "engine/core/ConsoleSink_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/ScriptManager_G.h"

namespace {
// Keeps the list that ties logic agents to their games, and answers which agent serves a game. An
// agent is bound to its game, listed once and declared to that game when it is added; the lookups
// then compare games and skip handles that no longer resolve. When a game goes, its agents are
// told, their messages flushed and their entries removed.
LogicAgent_G* AsLogicAgent(const BaseObject_KHdl& h) { return dynamic_cast<LogicAgent_G*>(ResolveHandle_K(h)); }
}  // namespace

void ScriptManager_G::AddLogicAgent(const ABC_AgentHdl& agent, const Game_KHdl& game) {
  LogicAgent_G* logic = AsLogicAgent(agent);
  if (!logic) return;
  // An agent already listed is left alone, its game included, since the return comes before
  // SetGame.
  for (long i = 0; i < logicAgents_.GetSize(); ++i)
    if (logicAgents_[i] == agent) return;
  logic->SetGame(game);
  logicAgents_.Add(agent);
  if (Game_K* g = game.GetPtr()) g->DeclareOtherAgent(Agent_KHdl(agent));
}

void ScriptManager_G::RemoveLogicAgent(const Game_KHdl& game) {
  // The index moves on only past entries that stay; after a removal the entry now at i is
  // examined, so two neighbouring agents of the same game both go. An entry whose handle no longer
  // resolves is kept.
  for (long i = 0; i < logicAgents_.GetSize();) {
    LogicAgent_G* logic = AsLogicAgent(logicAgents_[i]);
    if (!logic || logic->GetLogicGame() != game) {
      ++i;
      continue;
    }
    FlushTimedMessagesTo(logic, 0);
    logic->LogicAgentRemoved();
    logic->FlushAllMessages(false);
    logicAgents_.Remove(i);
  }
}

LogicAgent_G* ScriptManager_G::GetLogicAgent(const Game_KHdl& game) const {
  for (long i = 0; i < logicAgents_.GetSize(); ++i) {
    LogicAgent_G* logic = AsLogicAgent(logicAgents_[i]);
    if (logic && logic->GetLogicGame() == game) return logic;
  }
  return nullptr;
}

LogicAgent_G* ScriptManager_G::GetGameLogicAgent() const {
  const GameManager_K* gm = gData.GameMgr;
  if (!gm) return nullptr;
  // Goes by rising game id, so with several games of type 1 the lowest id wins.
  for (long id = 0; id < gm->GetGameCount(); ++id) {
    Game_K* game = gm->GetGame(id);
    if (!game) continue;
    LogicAgent_G* logic = GetLogicAgent(Game_KHdl(game->GetHandle()));
    if (logic && logic->GetGameType() == 1) return logic;
  }
  return nullptr;
}

HudLink_G* ScriptManager_G::GetHud() const { return dynamic_cast<HudLink_G*>(ResolveHandle_K(inGameDatas_)); }

bool ScriptManager_G::PlayLevel(const char* level, long, long*, const char*, const char*) {
  const LevelData_G* data = GetLevelData(level ? level : "");
  if (!data) {
    ConsoleSink_K::PrintErrorString(0, "PlayLevel: no level %s in the catalogue", level ? level : "(null)");
    return false;
  }
  std::printf("PlayLevel %s: level loading is not built yet\n", data->levelName);
  return false;
}

void ScriptManager_G::RemoveAllMaterialLib(const Name_K& name, bool now) {
  for (long i = 0; i < GetNbLevels(); ++i) {
    LevelData_G* level = GetLevelData(i);
    if (level && level->IsMaterialLibLoaded(name)) level->FreeMaterialLib(name, now);
  }
}

#include "game/core/LevelCommands_G.h"

#include <cctype>
#include <cstdio>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/scene/World_K.h"
#include "game/core/CommandWords_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;
using namespace CommandWords_G;

// Characters a multi-player line names at most.
constexpr int kMaxCharacters = 6;

// Word i in capitals, cut to the buffer.
void Upper(int i, char* out, std::size_t size) {
  std::snprintf(out, size, "%s", Word(i));
  for (char* p = out; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

// "PlayLevel" level [character [start [cut-scene]]].
bool PlayLevel() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  if (Argc() < 2 || Argc() > 5) return gData.Cons->RefuseLine("needs a level and at most three words after it");
  char level[64];
  Upper(1, level, sizeof level);
  if (Argc() == 2) {
    sm->PlayLevel(level, 0, nullptr, nullptr, nullptr);
    return true;
  }
  char perso[64];
  Upper(2, perso, sizeof perso);
  const long id = sm->GetIdCharacter(perso);
  // Reported by the lookup: no level is loaded for a character nobody declared.
  if (id < 0) return false;
  sm->PlayLevel(level, 1, &id, Argc() > 3 ? Word(3) : nullptr, Argc() > 4 ? Word(4) : nullptr);
  return true;
}

// "PlayLevelMulti" level character...
bool PlayLevelMulti() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  if (Argc() < 3) return gData.Cons->RefuseLine("needs a level and at least one character");
  char level[64];
  Upper(1, level, sizeof level);
  long ids[kMaxCharacters];
  long count = 0;
  for (int i = 2; i < Argc() && count < kMaxCharacters; ++i) {
    ids[count] = sm->GetIdCharacter(Word(i));
    if (ids[count] < 0) return false;
    ++count;
  }
  sm->PlayLevel(level, ScriptManager_G::IsBuildMode() ? 1 : count, ids, nullptr, nullptr);
  return true;
}

// The level's world comes with its packed file and its game with "SetGame":
// the map line of a level load has nothing left to do.
bool LoadMap() { return true; }

// Until the logic agents' own commands come: "SetGameLogicAgent" world class
// makes an agent of the class and registers it as the game's logic agent.
bool SetGameLogicAgent() {
  ScriptManager_G* sm = Sm();
  if (!sm || Argc() != 3) return false;
  const World_KHdl world(gData.ClassMgr ? gData.ClassMgr->GetObjectByName(Name_K(Word(1)), Name_K("WORLD_K"))
                                        : BaseObject_KHdl());
  GameManager_K* gm = gData.GameMgr;
  const long id = gm && !world.IsNull() ? gm->GetGameIdByWorld(world) : -1;
  Game_K* game = id >= 0 ? gm->GetGame(id) : nullptr;
  if (!game) return gData.Cons->RefuseLine("no game of that world");
  const ABC_AgentHdl agent = sm->NewAgent(Name_K(Word(2)), nullptr);
  if (agent.IsNull()) return gData.Cons->RefuseLine("not an agent class");
  sm->AddLogicAgent(agent, game->GetHandle());
  return true;
}

}  // namespace

void ProvideLevelCommands_G() {
  SetGameCommandHandler_G("PlayLevel", PlayLevel);
  SetGameCommandHandler_G("PlayLevelMulti", PlayLevelMulti);
  SetGameCommandHandler_G("SetGameLogicAgent", SetGameLogicAgent);
  if (gData.Cons) gData.Cons->AddCommand("LoadMap", LoadMap, "No Comment");
}

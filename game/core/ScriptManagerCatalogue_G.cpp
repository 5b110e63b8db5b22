// The script manager's catalogues: the levels, story steps, characters and
// dialogue groups the data scripts declare, the queries that find them, and
// the players and logic agents of the running games.
#include <strings.h>

#include <cstdio>

#include "engine/agents/ABC_Agent.h"
#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/SystemDatas_K.h"
#include "game/core/CharsData_G.h"
#include "game/core/DialogGroup_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/LogicLevel_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/HandleGet_G.h"

namespace {

using handle_get_g::Get;

// A mission of the collect or colony kind counts like a story mission.
void Count(const MissionDef_G* m, long& won, long& total) {
  if (!m) return;
  // The total grows with each mission that exists, the won count only with those won, so won can
  // never pass total.
  ++total;
  if (m->IsWon(true)) ++won;
}
}  // namespace

LevelData_G* ScriptManager_G::AddLevelData() {
  if (!gData.ClassMgr) return nullptr;
  const BaseObject_KHdl h = gData.ClassMgr->NewObject("LevelData_G");
  auto* level = Get<LevelData_G>(h);
  // The object is checked before its handle is added, so a failed creation leaves no entry behind.
  if (!level || levels_.Add(h) < 0) return nullptr;
  // Read after the add: the third level declared gets index 2, its own place in levels_.
  level->index = static_cast<int32_t>(levels_.GetSize() - 1);
  return level;
}

LevelData_G* ScriptManager_G::GetLevelData(long index) const {
  // A bad index and a dead handle both come back as null, so the searches below need only one test
  // for each entry.
  return index >= 0 && index < levels_.GetSize() ? Get<LevelData_G>(levels_[index]) : nullptr;
}

LevelData_G* ScriptManager_G::GetLevelData(const char* name) const {
  if (!name || !*name) return nullptr;
  // Two full passes, so a world name wins over a level name even when the level carrying that
  // level name was declared earlier. Case is ignored in both.
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (LevelData_G* l = GetLevelData(i); l && !strcasecmp(l->worldName, name)) return l;
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (LevelData_G* l = GetLevelData(i); l && !strcasecmp(l->levelName, name)) return l;
  return nullptr;
}

long ScriptManager_G::GetLevelDataId(const LevelData_G* level) const {
  // The null test sits in the loop condition: a null level skips the search and cannot match an
  // entry whose handle is dead.
  for (long i = 0; level && i < levels_.GetSize(); ++i)
    if (GetLevelData(i) == level) return i;
  return -1;
}

LevelData_G* ScriptManager_G::GetMenuLevelData(long n) const {
  // The countdown is the last test of the condition, so n drops only at menu levels. With menu
  // flags 0, 1, 1 and n = 1, the third entry is returned.
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (LevelData_G* l = GetLevelData(i); l && l->menuLevel != 0 && n-- == 0) return l;
  return nullptr;
}

LevelData_G* ScriptManager_G::GetLevelOfMission(const MissionDef_G* mission) const {
  // The first level whose advancement holds the mission wins; levels without an advancement are
  // passed over.
  for (long i = 0; mission && i < levels_.GetSize(); ++i) {
    LevelData_G* l = GetLevelData(i);
    LevelAdvancement_G* adv = l ? l->GetAdvancement() : nullptr;
    if (adv && adv->Holds(mission)) return l;
  }
  return nullptr;
}

long ScriptManager_G::GetLevelDataIdForMission(const MissionDef_G* mission) const {
  // An unknown or null mission becomes a null level, and that becomes -1.
  return GetLevelDataId(GetLevelOfMission(mission));
}

LevelRTC_G* ScriptManager_G::GetLevelRtc(const char* rtc, const char* level) const {
  // A null level name means the current level; a name that is given but not found does not fall
  // back to it.
  LevelData_G* l = level ? GetLevelData(level) : Get<LevelData_G>(currentLevel_);
  if (!l || !rtc) return nullptr;
  const long i = l->GetRTCIndex(Name_K(rtc));
  // Points at the record inside the level's own list, so a change made through it is a change to
  // the level.
  return i >= 0 ? &l->rtcs[i] : nullptr;
}

MissionDef_G* ScriptManager_G::GetMission(const char* level, const char* mission) const {
  // Without a level name the current level's world name is used, and the level is then looked up
  // by it like any other.
  if (!level) {
    const LevelData_G* current = Get<LevelData_G>(currentLevel_);
    if (!current) return nullptr;
    level = current->worldName;
  }
  LevelData_G* l = GetLevelData(level);
  if (!l) return nullptr;
  MISSION_TYPE kind;
  long number;
  // The mission's name is split into a kind and a number, which together pick the mission in the
  // level. A name that yields no kind gives null.
  LevelAdvancement_G::GetMissionType(Name_K(mission ? mission : ""), kind, number);
  return kind == MISSION_NONE ? nullptr : l->GetMission(kind, number);
}

LogicLevel_G* ScriptManager_G::AddLogicLevel() {
  if (!gData.ClassMgr) return nullptr;
  const BaseObject_KHdl h = gData.ClassMgr->NewObject("LogicLevel_G");
  auto* logic = Get<LogicLevel_G>(h);
  // The object is returned only when it was really added, so a caller never fills in a step the
  // catalogue does not list.
  return logic && logicLevels_.Add(h) >= 0 ? logic : nullptr;
}

LogicLevel_G* ScriptManager_G::GetLogicLevel(long index) const {
  return index >= 0 && index < logicLevels_.GetSize() ? Get<LogicLevel_G>(logicLevels_[index]) : nullptr;
}

LogicLevel_G* ScriptManager_G::GetLogicLevel(const char* name) const {
  const Name_K id(name ? name : "");
  for (long i = 0; i < logicLevels_.GetSize(); ++i)
    if (LogicLevel_G* l = GetLogicLevel(i); l && l->nameId == id) return l;
  return nullptr;
}

long ScriptManager_G::GetLogicLevelId(const LogicLevel_G* logic) const {
  for (long i = 0; logic && i < logicLevels_.GetSize(); ++i)
    if (GetLogicLevel(i) == logic) return i;
  return -1;
}

LogicLevel_G* ScriptManager_G::GetLastLogicLevel(const LogicLevel_G* logic) const {
  const long i = GetLogicLevelId(logic);
  // Greater than 0 covers two cases at once: the first step, which has none before it, and an
  // unknown step at -1.
  return i > 0 ? GetLogicLevel(i - 1) : nullptr;
}

LogicLevel_G* ScriptManager_G::GetCurrentLogicLevel() const {
  for (long i = 0; i < logicLevels_.GetSize(); ++i) {
    LogicLevel_G* l = GetLogicLevel(i);
    if (!l || !l->IsOpened()) continue;
    // The current step is the first opened one whose follower is not opened. With opened, opened,
    // closed it is the second. Past the last step GetLogicLevel gives null, so an opened last step
    // is found too.
    const LogicLevel_G* next = GetLogicLevel(i + 1);
    if (!next || !next->IsOpened()) return l;
  }
  return nullptr;
}

LogicLevel_G* ScriptManager_G::GetLogicLevelForLevelData(const LevelData_G* level) const {
  for (long i = 0; level && i < logicLevels_.GetSize(); ++i)
    if (LogicLevel_G* l = GetLogicLevel(i); l && l->GetLevelData(level->GetHandle()) >= 0) return l;
  return nullptr;
}

LogicLevel_G* ScriptManager_G::GetLocalLogicLevel() const {
  // With no current level the search gets null and answers null.
  return GetLogicLevelForLevelData(Get<LevelData_G>(currentLevel_));
}

LogicLevel_G* ScriptManager_G::GetLogicLevelForMission(const MissionDef_G* mission) const {
  // Goes from the mission to its level and from there to the step, so the mission itself is not
  // looked for in the steps' own lists.
  return GetLogicLevelForLevelData(GetLevelOfMission(mission));
}

const char* ScriptManager_G::GetCharacterName(long i) const {
  const CharsData_G* c = i >= 0 && i < characters_.GetSize() ? Get<CharsData_G>(characters_[i]) : nullptr;
  // The text belongs to the character's record and is not a copy.
  return c ? c->className : nullptr;
}

long ScriptManager_G::GetIdCharacter(const Name_K& name) const {
  // An unknown name gives -1 quietly here, while the overload taking text reports it.
  for (long i = 0; i < characters_.GetSize(); ++i)
    if (const char* n = GetCharacterName(i); n && Name_K(n) == name) return i;
  return -1;
}

long ScriptManager_G::GetIdCharacter(const char* name) const {
  for (long i = 0; name && i < characters_.GetSize(); ++i)
    if (const char* n = GetCharacterName(i); n && !strcasecmp(n, name)) return i;
  // A null name skips the loop and is reported as well, with an empty name in the message.
  char message[64];
  std::snprintf(message, sizeof message, "Unknown perso : %s", name ? name : "");
  ExceptionFonc_K("FALSE", __FILE__, __LINE__, message);
  return -1;
}

bool ScriptManager_G::IsCurrentPerso(const char* name) const {
  return name && gData.SystemDatas && gData.SystemDatas->GetGameObjectByObjectName(Name_K(name), 5).IsValid();
}

MultiGame* ScriptManager_G::GetMultiGame(const Name_K& name) {
  for (long i = 0; i < multiGames_.GetSize(); ++i)
    if (multiGames_[i].nameId == name) return &multiGames_[i];
  return nullptr;
}

Championship* ScriptManager_G::GetChampionship(const Name_K& name) {
  for (long i = 0; i < championships_.GetSize(); ++i)
    if (championships_[i].nameId == name) return &championships_[i];
  return nullptr;
}

long ScriptManager_G::GetNbPlayer() const {
  const GameManager_K* gm = gData.GameMgr;
  const Game_K* g = gm && gm->GetGameCount() > 0 ? gm->GetGame(0) : nullptr;
  // The first game alone gives the count. With no game it is 0, which makes GetMainPlayer refuse
  // every slot.
  return g ? g->GetPlayerCount() : 0;
}

ABC_Agent* ScriptManager_G::GetMainPlayer(long slot) const {
  const GameManager_K* gm = gData.GameMgr;
  if (!gm || slot < 0 || slot >= GetNbPlayer()) return nullptr;
  // The first game that has an agent in the slot answers, so an empty place in one game does not
  // hide the player in another.
  for (long i = 0; i < gm->GetGameCount(); ++i)
    if (const Game_K* g = gm->GetGame(i))
      if (ABC_Agent* p = g->GetPlayer(slot).GetPtr()) return p;
  return nullptr;
}

float ScriptManager_G::GetLogicAdvancement() const {
  long won = 0, total = 0;
  for (long i = 0; i < logicLevels_.GetSize(); ++i) {
    LogicLevel_G* step = GetLogicLevel(i);
    if (!step) continue;
    for (long m = 0; m < step->missions.GetSize(); ++m) Count(step->missions[m].mission, won, total);
    for (long l = 0; l < step->levels.GetSize(); ++l)
      if (LevelData_G* level = Get<LevelData_G>(step->levels[l])) {
        Count(level->GetMissionCollect(), won, total);
        Count(level->GetMissionColony(), won, total);
      }
  }
  // Won equal to total includes the case of no missions at all, where the division would be 0 by
  // 0. 5 won of 20 gives 0.25.
  return won == total ? 1.0f : static_cast<float>(won) / static_cast<float>(total);
}

// ---------------------------------------------------------------------------
// The logic agents of the running games.

void ScriptManager_G::AddLogicAgent(const ABC_AgentHdl& agent, const Game_KHdl& game) {
  auto* logic = dynamic_cast<LogicAgent_G*>(agent.GetPtr());
  if (!logic) return;
  // An agent already listed is left as it is: it keeps the game it was first given, even when this
  // call names another.
  for (long i = 0; i < logicAgents_.GetSize(); ++i)
    if (ResolveHandle_K(logicAgents_[i]) == logic) return;
  // The game is set before the agent is listed, because GetLogicAgent and RemoveLogicAgent find
  // entries by it.
  logic->SetGame(game);
  logicAgents_.Add(agent);
  // A game handle that does not resolve skips only this declaration; the agent stays listed.
  if (Game_K* g = game.GetPtr()) g->DeclareOtherAgent(Agent_KHdl(agent));
}

void ScriptManager_G::RemoveLogicAgent(const Game_KHdl& game) {
  // The index moves on only past an entry that stays. After a removal the same index is looked at
  // again, so the entry that took the freed place is not missed.
  for (long i = 0; i < logicAgents_.GetSize();) {
    auto* logic = Get<LogicAgent_G>(logicAgents_[i]);
    if (!logic || logic->GetLogicGame() != game) {
      ++i;
      continue;
    }
    // Messages waiting on a timer go first, then the agent is told, then its remaining messages
    // are dropped. The list entry goes last, so the agent can still be found through its game
    // while LogicAgentRemoved runs.
    FlushTimedMessagesTo(logic, 0);
    logic->LogicAgentRemoved();
    logic->FlushAllMessages(false);
    logicAgents_.Remove(i);
  }
}

LogicAgent_G* ScriptManager_G::GetLogicAgent(const Game_KHdl& game) const {
  // When several agents share a game, the one added first is returned.
  for (long i = 0; i < logicAgents_.GetSize(); ++i)
    if (auto* logic = Get<LogicAgent_G>(logicAgents_[i]); logic && logic->GetLogicGame() == game) return logic;
  return nullptr;
}

LogicAgent_G* ScriptManager_G::GetGameLogicAgent() const {
  const GameManager_K* gm = gData.GameMgr;
  // The order of the running games decides, not the order in which agents were added. Each game is
  // tested through the one agent GetLogicAgent gives for it.
  for (long i = 0; gm && i < gm->GetGameCount(); ++i)
    if (const Game_K* g = gm->GetGame(i))
      if (LogicAgent_G* logic = GetLogicAgent(g->GetHandle()); logic && logic->GetGameType() == 1)
        return logic;
  return nullptr;
}

ABC_Agent* ScriptManager_G::GetRtcScriptAgent(long n) const {
  const GameManager_K* gm = gData.GameMgr;
  // The number runs on across games and skips empty slots: with two cut-scene agents in the first
  // game and three in the second, n = 3 is the second agent of the second game.
  for (long i = 0; gm && i < gm->GetGameCount(); ++i)
    if (const Game_K* g = gm->GetGame(i))
      for (long r = 0; r < g->GetRtcNb(); ++r)
        if (ABC_Agent* a = g->GetRtcAgent(r).GetPtr(); a && n-- == 0) return a;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Dialogue groups and clone-class texts.

long ScriptManager_G::AddInGameDialog(const Name_K& name, float a, float b, float c, float d, bool flag) {
  if (!gData.ClassMgr) return -1;
  const BaseObject_KHdl h = gData.ClassMgr->NewObject("DialogGroup_G");
  auto* group = Get<DialogGroup_G>(h);
  if (!group) return -1;
  group->nameId = name;
  // The record keeps the third and fourth reals the other way round.
  group->values[0] = a;
  group->values[1] = b;
  // Arguments 1, 2, 3, 4 are thus stored as 1, 2, 4, 3; code reading values has to expect that
  // order.
  group->values[2] = d;
  group->values[3] = c;
  group->flag = flag;
  // The group is added once it is filled in, and the caller gets AddDialogGroup's answer.
  return AddDialogGroup(h);
}

void ScriptManager_G::AddTTDialog(long index, long textId) {
  if (index < 0 || index >= dialogGroups_.GetSize()) {
    ConsoleSink_K::PrintErrorString(0, "AddTTDialog: no dialogue group %ld (%ld declared): text %ld ignored", index,
                                    dialogGroups_.GetSize(), textId);
    return;
  }
  if (auto* group = Get<DialogGroup_G>(dialogGroups_[index])) {
    group->textIds.Add(textId);
    // Comes after the add, so the new text is already in the list when the group randomizes.
    group->RandomizeTT();
  }
}

void ScriptManager_G::CloneClassDone() {
  if (!gData.ClassMgr) return;
  // The two arrays go together by position: clones of the first parent class fill cloneTextsA_,
  // those of the second cloneTextsB_.
  CloneClassTextList* lists[2] = {&cloneTextsA_, &cloneTextsB_};
  const char* parents[2] = {"IT_COLLECT_G", "IT_Carrying"};
  for (int k = 0; k < 2; ++k) {
    DynArray_K<Name_K, 32, 0, 1, 4> clones;
    gData.ClassMgr->GetCloneClass(Name_K(parents[k]), clones);
    for (long i = 0; i < clones.GetSize(); ++i) {
      // A fresh record for each clone, so nothing carries over from the one before; only the class
      // is set here. The loop does not look for classes already listed, so it relies on being run
      // once, after the clone classes are declared.
      CloneClassTextInfo info;
      info.classId = clones[i];
      lists[k]->Add(info);
    }
  }
}

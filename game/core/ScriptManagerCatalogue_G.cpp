// The script manager's catalogues: the levels, story steps, characters and
// dialogue groups the data scripts declare, and the queries that find them.
#include <strings.h>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/CharsData_G.h"
#include "game/core/DialogGroup_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicLevel_G.h"
#include "game/core/ScriptManager_G.h"

namespace {
template <class T>
T* Get(const BaseObject_KHdl& h) {
  return dynamic_cast<T*>(ResolveHandle_K(h));
}
}  // namespace

LevelData_G* ScriptManager_G::AddLevelData() {
  if (!gData.ClassMgr) return nullptr;
  const BaseObject_KHdl h = gData.ClassMgr->NewObject("LevelData_G");
  auto* level = Get<LevelData_G>(h);
  if (!level || levels_.Add(h) < 0) return nullptr;
  level->index = static_cast<int32_t>(levels_.GetSize() - 1);
  return level;
}

LevelData_G* ScriptManager_G::GetLevelData(long index) const {
  return index >= 0 && index < levels_.GetSize() ? Get<LevelData_G>(levels_[index]) : nullptr;
}

LevelData_G* ScriptManager_G::GetLevelData(const char* name) const {
  if (!name || !*name) return nullptr;
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (LevelData_G* l = GetLevelData(i); l && !strcasecmp(l->levelName, name)) return l;
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (LevelData_G* l = GetLevelData(i); l && !strcasecmp(l->worldName, name)) return l;
  return nullptr;
}

LevelData_G* ScriptManager_G::GetLevelOfMission(const MissionDef_G* mission) const {
  for (long i = 0; i < levels_.GetSize(); ++i) {
    LevelData_G* l = GetLevelData(i);
    LevelAdvancement_G* adv = l ? l->GetAdvancement() : nullptr;
    if (adv && adv->Holds(mission)) return l;
  }
  return nullptr;
}

MissionDef_G* ScriptManager_G::GetMission(const char* level, const char* mission) const {
  LevelData_G* l = GetLevelData(level);
  if (!l) return nullptr;
  MISSION_TYPE kind;
  long number;
  LevelAdvancement_G::GetMissionType(Name_K(mission ? mission : ""), kind, number);
  return kind == MISSION_NONE ? nullptr : l->GetMission(kind, number);
}

LogicLevel_G* ScriptManager_G::AddLogicLevel() {
  if (!gData.ClassMgr) return nullptr;
  const BaseObject_KHdl h = gData.ClassMgr->NewObject("LogicLevel_G");
  auto* logic = Get<LogicLevel_G>(h);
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

long ScriptManager_G::GetIdCharacter(const char* className) const {
  for (long i = 0; i < characters_.GetSize(); ++i)
    if (auto* c = Get<CharsData_G>(characters_[i]); c && className && !strcasecmp(c->className, className)) return i;
  return -1;
}

long ScriptManager_G::AddInGameDialog(const Name_K& name, float a, float b, float c, float d, bool flag) {
  if (!gData.ClassMgr) return -1;
  const BaseObject_KHdl h = gData.ClassMgr->NewObject("DialogGroup_G");
  auto* group = Get<DialogGroup_G>(h);
  if (!group) return -1;
  group->nameId = name;
  group->values[0] = a;
  group->values[1] = b;
  group->values[2] = c;
  group->values[3] = d;
  group->flag = flag;
  return AddDialogGroup(h);
}

void ScriptManager_G::AddTTDialog(long index, long textId) {
  if (index < 0 || index >= dialogGroups_.GetSize()) return;
  if (auto* group = Get<DialogGroup_G>(dialogGroups_[index])) group->textIds.Add(textId);
}

void ScriptManager_G::CloneClassDone() {
  if (!gData.ClassMgr) return;
  DynArray_K<Name_K, 32, 0, 1, 4> clones;
  gData.ClassMgr->GetCloneClass(Name_K("IT_COLLECT_G"), clones);
  for (long i = 0; i < clones.GetSize(); ++i) cloneClasses_.Add(clones[i]);
}

/*
 * Searches one story step's levels and missions and decides whether the step is open.
 */
#include "game/core/LogicLevel_G.h"

#include "engine/core/ClassManager_K.h"
#include "game/core/MissionDef_G.h"
#include "game/core/MissionServices_G.h"

BaseObject_K* LogicLevel_G::NewObject() { return NewObjectOf<LogicLevel_G>(); }

LogicLevel_G::~LogicLevel_G() {
  levels.Flush();
  missions.Flush();
}

bool LogicLevel_G::MarkHandles() { return BaseObject_K::MarkHandles(); }

long LogicLevel_G::GetLevelData(const BaseObject_KHdl& level) const {
  for (long i = 0, n = levels.GetSize(); i < n; ++i)
    if (levels[i] == level) return i;
  return -1;
}

// Appends to out without emptying it. The pointers lead into missions, so that array must not
// change while they are in use.
void LogicLevel_G::GetLogicMissions(LOGICMISSIONTYPE kind, DynArray_K<LogicMission*, 4, 1, 1, 4>& out) {
  for (long i = 0, n = missions.GetSize(); i < n; ++i)
    if (missions[i].kind == kind) out.Add(&missions[i]);
}

// A step without an opening mission is open; otherwise a listed success or the mission's own won
// state opens it.
bool LogicLevel_G::IsOpened() const {
  if (!openingMission) return true;
  if (MissionServices_G::Get().HasListedSuccess(openingMission)) return true;
  return openingMission->IsWon(true);
}

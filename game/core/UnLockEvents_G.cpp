#include "game/core/UnLockEvents_G.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/program/Globals.h"
#include "game/core/CommandWords_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/ScriptManager_G.h"

using namespace CommandWords_G;

UnlockInfo_G UnLockEvents_G::ReadReference(int first) {
  UnlockInfo_G ref;
  ref.GetValues(Word(first), Word(first + 1), Word(first + 2));
  return ref;
}

bool UnLockEvents_G::AddUnlockEvent() {
  UnlockElem_G rule;
  rule.target = ReadReference(1);
  int condition;
  switch (rule.target.kind) {
    case UnlockInfo_G::MISSION:
      condition = 4;
      break;
    case UnlockInfo_G::LEVEL:
    case UnlockInfo_G::ABILITY:
    case UnlockInfo_G::DIFFICULTY:
      condition = 3;
      break;
    default:
      return true;
  }
  rule.condition = ReadReference(condition);
  if (rule.condition.kind == UnlockInfo_G::INVALID) return true;
  Add(rule);
  return true;
}

UnlockElem_G* UnLockEvents_G::FirstWithTarget(const UnlockInfo_G& target) {
  for (long i = 0, n = GetSize(); i < n; ++i)
    if ((*this)[i].target.SameTarget(target)) return &(*this)[i];
  return nullptr;
}

bool UnLockEvents_G::AddUnlockTTInfos() {
  if (UnlockElem_G* rule = FirstWithTarget(ReadReference(2))) rule->textId = static_cast<int32_t>(Int(1));
  return true;
}

bool UnLockEvents_G::AddUnlockRTCInfos() {
  UnlockElem_G* rule = FirstWithTarget(ReadReference(2));
  if (!rule) return true;
  if (std::strlen(Word(1)) > static_cast<size_t>(UnlockElem_G::kRtcMax)) {
    Console_K::PrintErrorString(~0ull, "UnlockRTC: cut-scene name %s longer than %ld characters: line refused",
                                Word(1), UnlockElem_G::kRtcMax);
    return false;
  }
  std::snprintf(rule->rtcName, sizeof rule->rtcName, "%s", Word(1));
  return true;
}

bool UnLockEvents_G::AddUnlockPlayMission() {
  const UnlockInfo_G ref = ReadReference(1);
  MissionDef_G* mission = ref.GetMission();
  if (!mission) return true;
  const UnlockInfo_G target = ReadReference(4);
  for (long i = 0, n = GetSize(); i < n; ++i)
    if ((*this)[i].target.SameTarget(target)) {
      (*this)[i].playMission = mission;
      (*this)[i].playLevelIndex = ref.value;
    }
  return true;
}

namespace {

// The mission records that one evaluation reads, found once: the levels met,
// each with its missions by kind and number (the first declared of a pair,
// as the level's own lookup finds it).
class MissionLookup {
 public:
  // The record of a mission reference; null for other kinds and for a
  // mission that does not exist, which the reference's own tests answer.
  MissionDef_G* Find(const UnlockInfo_G& ref) {
    if (ref.kind != UnlockInfo_G::MISSION) return nullptr;
    if (ref.missionKind < 0 || ref.missionKind >= MISSION_TYPE_COUNT || ref.missionNumber < 0 ||
        ref.missionNumber >= LevelAdvancement_G::kMaxMissionsPerKind)
      return ref.GetMission();
    const std::vector<MissionDef_G*>* table = Level(ref.value);
    return table ? (*table)[Slot(ref.missionKind, ref.missionNumber)] : nullptr;
  }

 private:
  static size_t Slot(long kind, long number) {
    return static_cast<size_t>(kind * LevelAdvancement_G::kMaxMissionsPerKind + number);
  }
  const std::vector<MissionDef_G*>* Level(long index) {
    for (const auto& [level, table] : levels_)
      if (level == index) return &table;
    auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
    LevelData_G* level = sm ? sm->GetLevelData(index) : nullptr;
    LevelAdvancement_G* adv = level ? level->GetAdvancement() : nullptr;
    if (!adv) return nullptr;
    std::vector<MissionDef_G*> table(Slot(MISSION_TYPE_COUNT, 0), nullptr);
    for (long i = 0; i < adv->GetNbMissions(); ++i) {
      MissionDef_G& m = adv->Mission(i);
      if (m.kind < 0 || m.kind >= MISSION_TYPE_COUNT || m.number < 0 ||
          m.number >= LevelAdvancement_G::kMaxMissionsPerKind)
        continue;
      MissionDef_G*& slot = table[Slot(m.kind, m.number)];
      if (!slot) slot = &m;
    }
    levels_.emplace_back(index, std::move(table));
    return &levels_.back().second;
  }

  std::vector<std::pair<long, std::vector<MissionDef_G*>>> levels_;
};

bool TargetLess(const UnlockInfo_G& a, const UnlockInfo_G& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (a.value != b.value) return a.value < b.value;
  if (a.missionKind != b.missionKind) return a.missionKind < b.missionKind;
  return a.missionNumber < b.missionNumber;
}

}  // namespace

void UnLockEvents_G::CheckUnlock(bool resetJustUnlocked) {
  // The rules of each target and the mission records are found once for the
  // whole evaluation (records never move while their level lives, and the
  // rules change nothing but flags), so that a pass costs one look at each
  // rule and at the rules of its target. A reference whose mission does not
  // exist is still asked itself, which reports it.
  const long n = GetSize();
  MissionLookup lookup;
  std::vector<MissionDef_G*> targets(static_cast<size_t>(n)), conditions(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) {
    targets[static_cast<size_t>(i)] = lookup.Find((*this)[i].target);
    conditions[static_cast<size_t>(i)] = lookup.Find((*this)[i].condition);
  }
  // The rules in target order, declaration order within a target; each rule
  // knows where the rules of its target start and how many there are.
  std::vector<long> order(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](long a, long b) { return TargetLess((*this)[a].target, (*this)[b].target); });
  std::vector<long> groupStart(static_cast<size_t>(n)), groupSize(static_cast<size_t>(n));
  for (long at = 0; at < n;) {
    long end = at + 1;
    while (end < n && (*this)[order[static_cast<size_t>(end)]].target.SameTarget((*this)[order[static_cast<size_t>(at)]].target))
      ++end;
    for (long k = at; k < end; ++k) {
      groupStart[static_cast<size_t>(order[static_cast<size_t>(k)])] = at;
      groupSize[static_cast<size_t>(order[static_cast<size_t>(k)])] = end - at;
    }
    at = end;
  }
  const auto opened = [&](long i) {
    const MissionDef_G* m = targets[static_cast<size_t>(i)];
    return m ? m->IsOpened(false) : (*this)[i].target.AlreadyUnlocked();
  };
  const auto holds = [&](long i) {
    const MissionDef_G* m = conditions[static_cast<size_t>(i)];
    return m ? m->IsWon(false) : (*this)[i].condition.ConditionOkToUnlock(false);
  };

  // Another pass runs only when one opened a target for good: a target that
  // cannot open (an undeclared mission, a level past the list) does not count,
  // or the passes would never end. Each pass opens one more target at least,
  // so there are never more passes than rules.
  for (long pass = 0, any = 1; any && pass <= n; ++pass) {
    any = 0;
    for (long i = 0; i < n; ++i) {
      UnlockElem_G& rule = (*this)[i];
      if (opened(i)) continue;
      bool all = true;
      const long first = groupStart[static_cast<size_t>(i)];
      for (long k = first; all && k < first + groupSize[static_cast<size_t>(i)]; ++k)
        all = holds(order[static_cast<size_t>(k)]);
      if (!all) continue;
      if (rule.condition.kind != UnlockInfo_G::ALWAYS && rule.textId >= 0) rule.justUnlocked = 1;
      if (MissionDef_G* m = targets[static_cast<size_t>(i)])
        m->SetOpened(true);
      else
        rule.target.Unlock();
      if (opened(i)) any = 1;
    }
  }
  if (resetJustUnlocked) ResetJustUnlocked();
}

void UnLockEvents_G::ResetJustUnlocked() {
  for (long i = 0, n = GetSize(); i < n; ++i) (*this)[i].justUnlocked = 0;
}

void UnLockEvents_G::ForceUnlock(long index) {
  if (index < 0 || index >= GetSize()) return;
  // The rules on the chain being forced: one met again is a cycle of rules
  // that need each other, which is reported and not followed.
  std::vector<bool> onChain(static_cast<size_t>(GetSize()), false);
  ForceUnlock(index, onChain);
}

void UnLockEvents_G::ForceUnlock(long index, std::vector<bool>& onChain) {
  const UnlockInfo_G target = (*this)[index].target;
  if (target.AlreadyUnlocked()) return;
  if (onChain[static_cast<size_t>(index)]) {
    Console_K::PrintErrorString(~0ull, "ForceUnlock: the rules for \"%s\" need each other: cycle not followed",
                                target.label);
    return;
  }
  onChain[static_cast<size_t>(index)] = true;
  for (long i = 0, n = GetSize(); i < n; ++i) {
    const UnlockElem_G& rule = (*this)[i];
    if (!rule.target.SameTarget(target) || rule.condition.ConditionOkToUnlock(false)) continue;
    for (long j = 0; j < n; ++j)
      if ((*this)[j].target.SameTarget(rule.condition)) {
        ForceUnlock(j, onChain);
        break;
      }
    rule.condition.ConditionOkToUnlock(true);
  }
  onChain[static_cast<size_t>(index)] = false;
}

void UnLockEvents_G::ForceUnlock(MissionDef_G* mission) {
  if (!mission) return;
  for (long i = 0, n = GetSize(); i < n; ++i)
    if ((*this)[i].target.kind == UnlockInfo_G::MISSION && (*this)[i].target.GetMission() == mission) {
      ForceUnlock(i);
      return;
    }
  mission->SetOpened(true);
}

void UnLockEvents_G::ForceLevelUnLock(long levelIndex) {
  for (long i = 0, n = GetSize(); i < n; ++i)
    if ((*this)[i].target.kind == UnlockInfo_G::LEVEL && (*this)[i].target.value == levelIndex) {
      ForceUnlock(i);
      return;
    }
}

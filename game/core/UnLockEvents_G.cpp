#include "game/core/UnLockEvents_G.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/core/CommandWords_G.h"
#include "game/core/MissionDef_G.h"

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

bool UnLockEvents_G::AllConditionsHold(const UnlockInfo_G& target) const {
  for (long i = 0, n = GetSize(); i < n; ++i)
    if ((*this)[i].target.SameTarget(target) && !(*this)[i].condition.ConditionOkToUnlock(false)) return false;
  return true;
}

void UnLockEvents_G::CheckUnlock(bool resetJustUnlocked) {
  // Another pass runs only when one opened a target for good: a target that
  // cannot open (an undeclared mission, a level past the list) does not count,
  // or the passes would never end. Each pass opens one more target at least,
  // so there are never more passes than rules.
  const long n = GetSize();
  for (long pass = 0, opened = 1; opened && pass <= n; ++pass) {
    opened = 0;
    for (long i = 0; i < n; ++i) {
      UnlockElem_G& rule = (*this)[i];
      if (rule.target.AlreadyUnlocked() || !AllConditionsHold(rule.target)) continue;
      if (rule.condition.kind != UnlockInfo_G::ALWAYS && rule.textId >= 0) rule.justUnlocked = 1;
      rule.target.Unlock();
      if (rule.target.AlreadyUnlocked()) opened = 1;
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

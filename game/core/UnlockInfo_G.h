#pragma once
// One reference to something that can be unlocked or tested: a mission, a
// level, an ability, a difficulty, "always" or "all missions". The unlock
// rules, the briefings, the logic missions and the condition volumes parse
// their three words into it.
#include <cstdint>

#include "game/core/MissionEnum_G.h"

class MissionDef_G;

class UnlockInfo_G {
 public:
  enum Kind : int32_t { MISSION = 0, LEVEL = 1, ABILITY = 2, DIFFICULTY = 3, ALWAYS = 4, ALLMISSIONS = 5, INVALID = 6 };
  static constexpr long kLabelSize = 64;

  // Kind and values from the words; an unknown kind word leaves the kind.
  bool GetValues(const char* kindWord, const char* first, const char* second);
  bool GetAbility(const char* name);
  bool GetDifficulty(const char* name);
  bool GetLevel(const char* levelName);
  bool GetMission(const char* levelName, const char* missionName);
  // The mission record of a mission reference, null otherwise or when absent.
  MissionDef_G* GetMission() const;
  bool ConditionOkToUnlock(bool force) const;
  bool AlreadyUnlocked() const;
  void Unlock() const;
  // Same kind and values.
  bool SameTarget(const UnlockInfo_G& o) const {
    return kind == o.kind && value == o.value && missionKind == o.missionKind && missionNumber == o.missionNumber;
  }

  char label[kLabelSize] = {};
  int32_t kind = INVALID;
  int32_t value = 0;
  int32_t missionKind = MISSION_NONE;
  int32_t missionNumber = 0;
};

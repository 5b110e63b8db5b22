/*
 * Turns three script words into a reference, then tests, forces or opens what it refers to.
 * GetValues stores a kind and plain numbers, not pointers, and the later calls look the level or
 * mission up again through the script manager each time. The state itself lives in the mission
 * records, the level progress, the ability mask and the difficulty bytes, which is why const
 * methods can change it. The meaning of value depends on kind: a level index, an ability bit or a
 * difficulty number.
 */
#include "game/core/UnlockInfo_G.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/core/Exception_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionServices_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;

struct NamedValue {
  const char* name;
  int32_t value;
};
// One bit each, since the abilities are kept together in one mask: 5 means WALLJUMP and SMASHJUMP.
constexpr NamedValue kAbilities[] = {{"WALLJUMP", 1}, {"POWERJUMP", 2}, {"SMASHJUMP", 4}, {"LONGJUMP", 8}};
// Plain numbers, not bits: each is passed to DifficultyUnlocked, which gives the byte to test or
// set.
constexpr NamedValue kDifficulties[] = {
    {"MODE_EASY", 1}, {"MODE_NORMAL", 2}, {"MODE_HARD", 3}, {"MODE_NIGHTMARE", 4}};

template <size_t N>
bool Lookup(const NamedValue (&table)[N], const char* name, int32_t& value) {
  // An unknown name leaves zero, which for an ability is a mask with no bit: no test finds it set,
  // even after forcing.
  value = 0;
  for (const NamedValue& row : table)
    if (name && !strcasecmp(row.name, name)) {
      value = row.value;
      return true;
    }
  return false;
}

// The mission name without its first "MISSION_".
const char* ShortMission(const char* name) {
  const char* at = name ? std::strstr(name, "MISSION_") : nullptr;
  if (!at) return name ? name : "";
  // The result lives in a per-thread buffer that the next call overwrites, so it must be used at
  // once, as GetValues does. A name without the prefix comes back as the caller's own pointer.
  static thread_local char out[UnlockInfo_G::kLabelSize];
  // at + 8 skips the eight characters of "MISSION_", and what stood before them is kept:
  // "A_MISSION_B" gives "A_B".
  std::snprintf(out, sizeof out, "%.*s%s", static_cast<int>(at - name), name, at + 8);
  return out;
}

// The progress of the level at an index, null when there is none.
LevelAdvancement_G* AdvancementAt(ScriptManager_G* sm, long index) {
  LevelData_G* level = sm ? sm->GetLevelData(index) : nullptr;
  return level ? level->GetAdvancement() : nullptr;
}

// The readable form, cut to its field; a form too long for it is reported.
void SetLabel(char* label, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SetLabel(char* label, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(label, UnlockInfo_G::kLabelSize, format, args);
  va_end(args);
  // vsnprintf returns the length the whole text needed, without its final zero: 63 fits the field
  // of 64, while 64 loses a character.
  if (length >= UnlockInfo_G::kLabelSize)
    Console_K::PrintErrorString(~0ull, "unlock reference \"%s...\" longer than %ld characters: cut", label,
                                UnlockInfo_G::kLabelSize - 1);
}

void UnknownMission() {
  ExceptionFonc_K("FALSE", "UnlockInfo_G", __LINE__, "Mission non connue : voir console");
}

}  // namespace

bool UnlockInfo_G::GetAbility(const char* name) { return Lookup(kAbilities, name, value); }
bool UnlockInfo_G::GetDifficulty(const char* name) { return Lookup(kDifficulties, name, value); }

bool UnlockInfo_G::GetLevel(const char* levelName) {
  ScriptManager_G* sm = Sm();
  LevelData_G* level = sm ? sm->GetLevelData(levelName) : nullptr;
  if (!level) return false;
  // Written only when the level is found; otherwise value keeps what it held.
  value = level->index;
  return true;
}

bool UnlockInfo_G::GetMission(const char* levelName, const char* missionName) {
  if (!GetLevel(levelName)) return false;
  MISSION_TYPE k;
  long n;
  LevelAdvancement_G::GetMissionType(Name_K(missionName ? missionName : ""), k, n);
  missionKind = k;
  missionNumber = static_cast<int32_t>(n);
  return k != MISSION_NONE;
}

bool UnlockInfo_G::GetValues(const char* kindWord, const char* first, const char* second) {
  const char* w = kindWord ? kindWord : "";
  if (!strcasecmp(w, "MISSION")) {
    // The kind is set before the names are looked up and stays whatever the lookup gives. The
    // lookup's result is not passed on: GetValues returns true in every case.
    kind = MISSION;
    GetMission(first, second);
    SetLabel(label, "M %s %s", first ? first : "", ShortMission(second));
  } else if (!strcasecmp(w, "LEVEL")) {
    kind = LEVEL;
    GetLevel(first);
    SetLabel(label, "L %s", first ? first : "");
  } else if (!strcasecmp(w, "ABILITY")) {
    kind = ABILITY;
    GetAbility(first);
    SetLabel(label, "A %s", first ? first : "");
  } else if (!strcasecmp(w, "DIFFICULTY")) {
    kind = DIFFICULTY;
    GetDifficulty(first);
    SetLabel(label, "D %s", first ? first : "");
  } else if (!strcasecmp(w, "ALWAYS")) {
    kind = ALWAYS;
    SetLabel(label, "ALWAYS");
  } else if (!strcasecmp(w, "ALLMISSIONS")) {
    kind = ALLMISSIONS;
    SetLabel(label, "ALLMISSIONS");
  }
  return true;
}

MissionDef_G* UnlockInfo_G::GetMission() const {
  if (kind != MISSION) return nullptr;
  ScriptManager_G* sm = Sm();
  LevelData_G* level = sm ? sm->GetLevelData(value) : nullptr;
  return level ? level->GetMission(static_cast<MISSION_TYPE>(missionKind), missionNumber) : nullptr;
}

bool UnlockInfo_G::ConditionOkToUnlock(bool force) const {
  ScriptManager_G* sm = Sm();
  switch (kind) {
    case MISSION: {
      MissionDef_G* m = GetMission();
      if (!m) {
        UnknownMission();
        return false;
      }
      // Forcing comes before the test, so the answer describes the state after it. A mission
      // condition asks for a win, whereas AlreadyUnlocked asks only that the mission be open.
      if (force) m->SetWon(true, false);
      return m->IsWon(false);
    }
    case LEVEL: {
      LevelAdvancement_G* adv = AdvancementAt(sm, value);
      if (!adv) return false;
      if (force) adv->levelOpened = 1;
      return adv->levelOpened != 0;
    }
    case ABILITY:
      if (!sm) return false;
      if (force) sm->AbilityMask() |= static_cast<uint32_t>(value);
      // With a mask of 5, SMASHJUMP (4) gives 4 and holds, while POWERJUMP (2) gives 0 and does
      // not.
      return (sm->AbilityMask() & static_cast<uint32_t>(value)) != 0;
    case DIFFICULTY: {
      if (!sm) return false;
      uint8_t* byte = sm->GetCTFGameMgr().DifficultyUnlocked(value);
      if (!byte) return false;
      if (force) *byte = 1;
      return *byte != 0;
    }
    case ALWAYS:
      return true;
    case ALLMISSIONS: {
      if (!sm) return true;
      const MissionServices_G& services = MissionServices_G::Get();
      // The loops go on after the first mission not won, because force has to reach them all.
      // Kinds that CountsForAllWon rejects are forced too, but cannot make the answer false. With
      // no mission to look at, the answer is true.
      bool all = true;
      for (long l = 0; l < sm->GetNbLevels(); ++l) {
        LevelAdvancement_G* adv = AdvancementAt(sm, l);
        if (!adv) continue;
        for (long i = 0; i < adv->GetNbMissions(); ++i) {
          MissionDef_G& m = adv->Mission(i);
          if (force) m.SetWon(true, false);
          if (!m.IsWon(false) && services.CountsForAllWon(m.kind)) all = false;
        }
      }
      return all;
    }
    default:
      return false;
  }
}

bool UnlockInfo_G::AlreadyUnlocked() const {
  ScriptManager_G* sm = Sm();
  switch (kind) {
    case MISSION: {
      MissionDef_G* m = GetMission();
      if (!m) {
        UnknownMission();
        return false;
      }
      return m->IsOpened(false);
    }
    case LEVEL: {
      const LevelAdvancement_G* adv = AdvancementAt(sm, value);
      return adv && adv->levelOpened;
    }
    case ABILITY:
      return sm && (sm->AbilityMask() & static_cast<uint32_t>(value)) != 0;
    case DIFFICULTY: {
      uint8_t* byte = sm ? sm->GetCTFGameMgr().DifficultyUnlocked(value) : nullptr;
      return byte && *byte;
    }
    default:
      // ALWAYS, ALLMISSIONS and INVALID have nothing to open, so they count as open and the unlock
      // passes skip them.
      return true;
  }
}

void UnlockInfo_G::Unlock() const {
  ScriptManager_G* sm = Sm();
  switch (kind) {
    case MISSION:
      // A missing mission is passed over without a report here; CheckUnlock finds out whether
      // anything opened by testing the target again.
      if (MissionDef_G* m = GetMission()) m->SetOpened(true);
      break;
    case LEVEL:
      if (LevelAdvancement_G* adv = AdvancementAt(sm, value)) adv->levelOpened = 1;
      break;
    case ABILITY:
      if (sm) sm->AbilityMask() |= static_cast<uint32_t>(value);
      break;
    case DIFFICULTY:
      if (uint8_t* byte = sm ? sm->GetCTFGameMgr().DifficultyUnlocked(value) : nullptr) *byte = 1;
      break;
    default:
      break;
  }
}

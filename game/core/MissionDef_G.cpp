#include "game/core/MissionDef_G.h"

#include <cstdio>
#include <cstring>

#include "engine/program/Globals.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionServices_G.h"
#include "game/core/ScriptManager_G.h"

// GetDebugText indexes this table with the kind, so its order has to follow the values of
// MISSION_TYPE.
const char* const MissionNames[MISSION_TYPE_COUNT] = {
    "GLOBAL",         "TUTORIAL",       "MINIGAME",       "CHECK",           "COLONY",          "COLLECT",
    "COLLECTTRIGGER", "GOTO",           "CHASE",          "TIMECOUNT",       "SWITCH",          "CONTAINER",
    "RAFT",           "DREAM",          "GLISSADE",       "MULTI_RACE",      "MULTI_COLLECT",   "MULTI_BALL",
    "MULTI_ROPE",     "WII_FISH",       "WII_WASH",       "WII_CREPE",       "HEIST",           "COOKINGCAKE",
    "COOKINGSOUP",    "COOKINGSOUPYESNO", "PUSHLIFT",     "PUSHBUTTON",      "SEMAPHORE",       "SHOOTTARGET",
    "CONTROLPANEL",   "WIRECONNECT",    "CUTTINGPOTATOES", "COOKINGFORWALDI", "FORWALDIMAKING", "PREFORWALDIMAKING",
    "COOKINGPLATE"};

MissionDef_G::MissionDef_G() {
  // The arrays have no initialisers in the class, so they are filled here. An empty score of -1
  // loses to a score of 0, which can therefore enter the table.
  for (long r = 0; r < kNbBest; ++r) {
    bestScores[r] = -1;
    bestTimes[r] = -1.0f;
    bestNames[r][0] = 0;
  }
}

// Non-zero for a launcher other than LAUNCHER_STORY; this is what makes Flag and Read switch to
// the replay copies.
long MissionDef_G::IsMissionLaunchedFrom() { return MissionServices_G::Get().GetLauncher(); }

void MissionDef_G::StoreTime(long rank, float time, const char* name) {
  bestTimes[rank] = time;
  // A longer name is cut to 18 characters plus the terminator.
  std::snprintf(bestNames[rank], kNameSize, "%s", name ? name : "");
}

long MissionDef_G::UpdateBestTimes(float time, const char* name) {
  for (long r = 0; r < kNbBest; ++r) {
    // The shorter time wins and an equal one ranks behind. With 30, 50 and an empty rank, a time
    // of 40 passes 30, pushes 50 down to the last rank and returns 1.
    const bool better = bestTimes[r] > time;
    if (better) {
      // Runs from the last rank upwards so that an entry is copied before it is overwritten.
      for (long k = kNbBest - 1; k > r; --k) {
        bestTimes[k] = bestTimes[k - 1];
        std::memcpy(bestNames[k], bestNames[k - 1], kNameSize);
      }
    }
    // An empty rank is not greater than a real time, so it needs its own test; nothing has to be
    // shifted there.
    if (better || bestTimes[r] == -1.0f) {
      StoreTime(r, time, name);
      return r;
    }
  }
  return -1;
}

void MissionDef_G::UpdateBestScore() {
  const char* name = "";
  if (auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr)) name = sm->GetCTFGameMgr().GetProfileName();
  for (long r = 0; r < kNbBest; ++r) {
    // The higher score wins: 80 against 90, 70 and -1 gives 90, 80, 70. An unset score of -1
    // enters nowhere, since the comparison is strict.
    if (bestScores[r] < currentScore) {
      for (long k = kNbBest - 1; k > r; --k) {
        bestScores[k] = bestScores[k - 1];
        std::memcpy(bestNames[k], bestNames[k - 1], kNameSize);
      }
      bestScores[r] = currentScore;
      std::snprintf(bestNames[r], kNameSize, "%s", name);
      break;
    }
  }
  UpdateBestTimes(currentTime, name);
}

void MissionDef_G::GetDebugText(char* out, unsigned long size) const {
  const char* kindName = kind >= 0 && kind < MISSION_TYPE_COUNT ? MissionNames[kind] : "NONE";
  if (auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr)) {
    if (LevelData_G* level = sm->GetLevelOfMission(this)) {
      std::snprintf(out, size, "%s %s_%d", level->levelName, kindName, static_cast<int>(number + 1));
      return;
    }
  }
  // The number counts from 0 in the record and from 1 in the text.
  std::snprintf(out, size, "%s_%d", kindName, static_cast<int>(number + 1));
}

void MissionDef_G::ResetProgress(bool keepOpened) {
  won = 0;
  running = 0;
  timesPlayed = 0;
  savedCounter = 0;
  currentTime = -1.0f;
  currentScore = -1;
  for (long r = 0; r < kNbBest; ++r) {
    bestScores[r] = -1;
    bestTimes[r] = -1.0f;
    bestNames[r][0] = 0;
  }
  // ForceOpened writes the story flag directly. SetOpened could land in the replay copy, depending
  // on the launcher.
  if (!keepOpened) ForceOpened(false);
}

namespace Time {
void Display(float seconds, char* out) {
  if (seconds == -1.0f) {
    std::snprintf(out, 256, "???");
    return;
  }
  const long whole = static_cast<long>(seconds);
  // The fraction is truncated, not rounded: 75.5 seconds gives "01:15:50". Minutes are not carried
  // into hours, so 3600 seconds shows as "60:00:00".
  const long hundredths = static_cast<long>((seconds - static_cast<float>(whole)) * 100.0f);
  std::snprintf(out, 256, "%02d:%02d:%02d", static_cast<int>(whole / 60), static_cast<int>(whole % 60),
                static_cast<int>(hundredths));
}
}  // namespace Time

namespace Name {
void Display(const char* name, char* out) { std::snprintf(out, 256, "%s", name && *name ? name : "___"); }
}  // namespace Name

namespace Score {
void Display(long score, char* out) {
  if (score == -1)
    std::snprintf(out, 256, "???");
  else
    std::snprintf(out, 256, "%ld", score);
}
}  // namespace Score

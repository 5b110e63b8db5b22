#pragma once
// One mission of a level, stored by value in the level's progress: its story
// flags and the copies used while it is replayed from outside the story, its
// counters, its declaration and its best results.
#include <cstdint>

#include "engine/core/Memory_K.h"
#include "game/core/MissionEnum_G.h"

class MissionDef_G : public MemObject_K {
 public:
  static constexpr long kNbBest = 3;
  static constexpr long kNameSize = 19;
  // Platform bits of the mask.
  enum : int32_t { PF_PC = 1, PF_MAC = 2, PF_PS2 = 4, PF_GC = 8, PF_WII = 16, PF_ALL = 31 };

  MissionDef_G();

  // story true: the story flag; otherwise the replay copy while the missions
  // are launched from outside the story.
  bool IsOpened(bool story) const { return Read(story, opened, openedReplay); }
  bool IsWon(bool story) const { return Read(story, won, wonReplay); }
  bool IsRunning(bool story) const { return Read(story, running, runningReplay); }
  void SetOpened(bool value) { Flag(false, opened, openedReplay) = value; }
  void SetWon(bool value, bool story) { Flag(story, won, wonReplay) = value; }
  void SetRunning(bool value, bool story) { Flag(story, running, runningReplay) = value; }
  void ForceOpened(bool value) { opened = value; }
  static long IsMissionLaunchedFrom();
  bool IsMissionOnCurrentPlateform() const { return platformMask == PF_ALL || (platformMask & PF_WII) != 0; }
  void IncreaseNbTimesPlayed() { ++timesPlayed; }

  // Enters the current score and time into the best tables under the
  // player's profile name.
  void UpdateBestScore();
  // Enters a time under a name; the rank taken, or -1.
  long UpdateBestTimes(float time, const char* name);
  // "<level> <kind>_<n>", or "<kind>_<n>" when no level holds the mission.
  void GetDebugText(char* out, unsigned long size) const;
  // Back to the progress of a new game (replay copies and declaration kept).
  void ResetProgress(bool keepOpened);

  uint8_t opened = 0;
  uint8_t won = 0;
  uint8_t running = 0;
  uint8_t openedReplay = 0;
  uint8_t wonReplay = 0;
  uint8_t runningReplay = 0;
  uint8_t savedFlag = 0;
  int32_t timesPlayed = 0;
  int32_t savedCounter = 0;
  uint8_t openedByDefault = 0;
  MISSION_TYPE kind = MISSION_NONE;
  int32_t number = 0;
  int32_t levelIndex = -1;
  int32_t value1 = -1;
  int32_t value2 = 0;
  int32_t platformMask = PF_ALL;
  int32_t reserved = -1;
  int32_t currentScore = -1;
  int32_t bestScores[kNbBest];
  float currentTime = -1.0f;
  float bestTimes[kNbBest];
  char bestNames[kNbBest][kNameSize];

 private:
  static uint8_t& Flag(bool story, uint8_t& storyFlag, uint8_t& replay) {
    return !story && IsMissionLaunchedFrom() ? replay : storyFlag;
  }
  static bool Read(bool story, uint8_t storyFlag, uint8_t replay) {
    return (!story && IsMissionLaunchedFrom() ? replay : storyFlag) != 0;
  }
  void StoreTime(long rank, float time, const char* name);
};

// Texts of the result and extras screens (256 bytes).
namespace Time {
// "???" for -1.0, else minutes, seconds and hundredths as "%02d:%02d:%02d".
void Display(float seconds, char* out);
}  // namespace Time
namespace Name {
void Display(const char* name, char* out);
}  // namespace Name
namespace Score {
void Display(long score, char* out);
}  // namespace Score

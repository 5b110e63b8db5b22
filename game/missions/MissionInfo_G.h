#pragma once
// What the mission manager knows of each mission kind: its priority, whether
// the play-through tester completes it, and its 15 flag bytes.
#include <cstdint>

#include "game/missions/MissionEnum_G.h"

struct MissionInfo_G {
  // The flag bytes, by position (0-based) among the 15.
  enum : int {
    FLAG_KEEP_OPENED_ON_RESET = 1,
    FLAG_COUNTS_FOR_ALL_WON = 10,
    FLAG_KEEPS_HIGH_SCORES = 14,
    kNbFlags = 15
  };
  int32_t priority = 0;
  uint8_t autoCompletion = 0;
  uint8_t flags[kNbFlags] = {};

  // The table of the mission manager, indexed by kind.
  static const MissionInfo_G& Of(MISSION_TYPE kind);
};

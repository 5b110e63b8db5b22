#pragma once
// The base of every mission kind. For now only what the creatures read of
// the missions stands: the kinds and the few records of the station games.
#include "game/missions/MissionEnum_G.h"

class MissionTemplate_G {
 public:
  virtual ~MissionTemplate_G() = default;
  // What the multiplayer result screen asks of an ended mission: each
  // player's place and, when the mission times its players, their times.
  // A kind that ranks nobody leaves the tables as they are.
  virtual void GetPlayersPosition(long* /*places*/) {}
  virtual bool HasTimeInMission() { return false; }
  virtual void GetPlayersTime(float* /*times*/) {}
  MISSION_TYPE Type = MISSION_NONE;
};

#pragma once
// The base of every mission kind. For now only what the creatures read of
// the missions stands: the kinds and the few records of the station games.
#include "game/missions/MissionEnum_G.h"

class MissionTemplate_G {
 public:
  virtual ~MissionTemplate_G() = default;
  MISSION_TYPE Type = MISSION_NONE;
};

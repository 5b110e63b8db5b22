#pragma once
// The push-lift mission: what the push-lift states read and set of it.
#include <cstdint>

#include "game/missions/MissionTemplate_G.h"

class Mission_PushLift : public MissionTemplate_G {
 public:
  // 0 to 1: how hard the hero pushes.
  float effortRatio = 0.0f;
  uint8_t liftStarted = 0;
  uint8_t liftRaised = 0;
  uint8_t letGo = 0;
};

#pragma once
// The control-panel station: what the control-panel states read of it, the
// standing positions the hero steps between and the two switches of each.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/scene/Node_K.h"
#include "game/missions/MissionTemplate_G.h"

class Mission_ControlPanel : public MissionTemplate_G {
 public:
  static constexpr int kMaxPositions = 8;

  // The speed that takes the hero from the current standing position to the
  // target one in `time` seconds: (dx / time, 0, dz / time). Zero for a
  // target outside the positions, a position node that does not resolve or
  // a time that is not positive.
  void GetStrafSpeed(unsigned char target, float time, Vec3f* speed) const;

  uint8_t currentPosition = 0;
  uint8_t positionCount = 0;
  Node_KHdl positions[kMaxPositions];
  // Per standing position k: switch 2k on the left, 2k + 1 on the right.
  Node_KHdl switches[2 * kMaxPositions];
  uint8_t switchPulled = 0;
};

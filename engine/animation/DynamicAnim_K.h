#pragma once
// The base of the manipulators that swing bones after the animation has
// posed a skeleton. It runs in its own update group, after the players.
#include "engine/core/Manipulator_K.h"

class DynamicAnim_K : public Manipulator_K {
 public:
  static constexpr int kGroup = 17;
  // The base's links, then the group after the animation players.
  void Init() override;
  // Only the object's own mark: the skeleton and node belong to the player.
  bool MarkHandles() override;
};

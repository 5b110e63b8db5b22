#pragma once
// The companion of a delayed-start volume: active while a player is pending
// in it, it lets the volume react once that player has landed and is in a
// state that may be interrupted, and drops the players that are gone.
#include "engine/core/Manipulator_K.h"

class Player_G;
class VolumeDelayedStart_G;

class VolumeDelayedStartMove_G : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();

  // Nothing to rewind: the volume's reset clears what is pending.
  void Reset() override {}
  void Update(float dt) override;
  // Reacts for the player and clears his byte, or waits: true when it
  // reacted.
  bool TestDelayedStart(Player_G* player);

  VolumeDelayedStart_G* volume = nullptr;
};

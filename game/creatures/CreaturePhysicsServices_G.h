#pragma once
// What the creatures ask of the game's rigid-body physics, which stands
// above them: the force fields that creatures lay on the current game's
// physics world. The physics installs its answers at start-up; until then
// there is no physics world and a force field goes nowhere.
#include "engine/core/Math3D_K.h"

class Node_K;

class CreaturePhysicsServices_G {
 public:
  virtual ~CreaturePhysicsServices_G() = default;

  // Whether the current game has a physics world.
  virtual bool HasPhysicsWorld() const;
  // Adds to the current game's physics world, when there is one, a force
  // field that follows the node, at the point, along the direction, with the
  // three values and the flag word (players: their weight force, 0, 0.05
  // and 0x88).
  virtual void AddForceField(Node_K* node, const Vec3f& point, const Vec3f& dir, float a, float b, float c,
                             unsigned long flags) const;

  static const CreaturePhysicsServices_G& Get();
  // Null puts the empty answers back.
  static void Install(const CreaturePhysicsServices_G* services);
};

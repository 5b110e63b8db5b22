#pragma once
// The physics' answers to what the creatures below ask of it, and its raft
// states, put in place at start-up.
#include "game/creatures/CreaturePhysicsServices_G.h"

class PhysicsForCreatures_G : public CreaturePhysicsServices_G {
 public:
  bool HasPhysicsWorld() const override;
  void AddForceField(Node_K* node, const Vec3f& point, const Vec3f& dir, float a, float b, float c,
                     unsigned long flags) const override;

  // Installs the answers and binds the raft's states; Uninstall takes the
  // answers back.
  static void Install();
  static void Uninstall();
};

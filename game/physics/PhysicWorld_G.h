#pragma once
// The rigid-body physics world of a game, made by the script manager when
// the game is set: for now only the calls that the creatures make of it. The bodies, groups, force fields and their
// simulation come with the physics.
#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/Math3D_K.h"

class Node_K;

class PhysicWorld_G : public ObjectGame_K {
 public:
  static BaseObject_K* NewObject();
  // Adds a force field following the node, at the point, along the
  // direction, with the three values and the flag word.
  void AddForceField(Node_K* node, const Vec3f& point, const Vec3f& dir, float a, float b, float c,
                     unsigned long flags);
};

// The physics world of the game set last; null before the first.
PhysicWorld_G* GetCurrentPhysicsWorldPtr();

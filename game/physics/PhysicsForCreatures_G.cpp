/*
 * Answers the creatures' physics questions by looking up the current physics world at each call,
 * so the answers hold no state.
 */
#include "game/physics/PhysicsForCreatures_G.h"

#include "game/physics/PhysicWorld_G.h"
#include "game/physics/RaftStates.h"

namespace {
const PhysicsForCreatures_G kPhysics;
}  // namespace

bool PhysicsForCreatures_G::HasPhysicsWorld() const { return GetCurrentPhysicsWorldPtr() != nullptr; }

void PhysicsForCreatures_G::AddForceField(Node_K* node, const Vec3f& point, const Vec3f& dir, float a, float b,
                                          float c, unsigned long flags) const {
  // Without a current world the force field is dropped silently.
  if (PhysicWorld_G* world = GetCurrentPhysicsWorldPtr()) world->AddForceField(node, point, dir, a, b, c, flags);
}

void PhysicsForCreatures_G::Install() {
  // The installed pointer stays valid because kPhysics has static lifetime.
  CreaturePhysicsServices_G::Install(&kPhysics);
  BindRaftStates_G();
}

void PhysicsForCreatures_G::Uninstall() { CreaturePhysicsServices_G::Install(nullptr); }

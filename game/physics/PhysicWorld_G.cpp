#include "game/physics/PhysicWorld_G.h"

#include "engine/core/ClassManager_K.h"

BaseObject_K* PhysicWorld_G::NewObject() { return NewObjectOf<PhysicWorld_G>(); }

void PhysicWorld_G::AddForceField(Node_K*, const Vec3f&, const Vec3f&, float, float, float, unsigned long) {}

PhysicWorld_G* GetCurrentPhysicsWorldPtr() { return nullptr; }

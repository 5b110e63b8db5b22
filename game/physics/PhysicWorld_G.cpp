/*
 * Makes physics worlds and finds the current one through the script manager's handle.
 */
#include "game/physics/PhysicWorld_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"

BaseObject_K* PhysicWorld_G::NewObject() { return NewObjectOf<PhysicWorld_G>(); }

void PhysicWorld_G::AddForceField(Node_K*, const Vec3f&, const Vec3f&, float, float, float, unsigned long) {}

PhysicWorld_G* GetCurrentPhysicsWorldPtr() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  // Null comes back when there is no script manager or its handle does not lead to a
  // PhysicWorld_G, so callers must test the result.
  return sm ? dynamic_cast<PhysicWorld_G*>(ResolveHandle_K(sm->GetPhysicWorld())) : nullptr;
}

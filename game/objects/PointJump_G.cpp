/*
 * Answers the jump-point search with null whatever is asked, leaving `nodePos` unwritten.
 */
#include "game/objects/PointJump_G.h"
#include "engine/core/ClassManager_K.h"

ObjPointJump_G* PointJump_G::GetNearestPointJumpFromArrayPos(long, const Vec3f&, Vec3f*, float, Vec3f*) {
  return nullptr;
}

BaseObject_K* PointJump_G::NewObject() { return NewObjectOf<PointJump_G>(); }

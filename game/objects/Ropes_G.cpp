/*
 * Answers both rope searches with null whatever the arguments; `found` is not written, so callers
 * must test the result first.
 */
#include "game/objects/Ropes_G.h"
#include "engine/core/ClassManager_K.h"

ObjRopes_G* Ropes_G::GetNearestRopeFromPos(const Vec3f&, Vec3f*, float, ROPE_TYPE, Vec3f*, bool) { return nullptr; }
ObjRopes_G* Ropes_G::GetNearestRopeFromArrayPos(long, Vec3f*, Vec3f*, float, ROPE_TYPE, Vec3f*, bool) {
  return nullptr;
}

BaseObject_K* Ropes_G::NewObject() { return NewObjectOf<Ropes_G>(); }

/*
 * Reports that nothing carried was seen: the handle query empties its output, while the position
 * query leaves the caller's vector untouched, so test its result first.
 */
#include "game/objects/DetectVolumeAgent_G.h"
#include "engine/core/ClassManager_K.h"

bool DetectVolumeAgent_G::GetLastCarryingObject(BaseObject_KHdl& out) {
  out = BaseObject_KHdl();
  return false;
}
bool DetectVolumeAgent_G::GetLastCarryingObjectPos(Vec3f&) { return false; }

ABC_CategoryList DetectVolumeAgent_G::categories;
BaseObject_K* DetectVolumeAgent_G::NewObject() { return NewObjectOf<DetectVolumeAgent_G>(); }
void DetectVolumeAgent_G::InitClass() { VolumeAgent_K::InitClass(); }

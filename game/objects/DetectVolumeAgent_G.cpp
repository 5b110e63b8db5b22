#include "game/objects/DetectVolumeAgent_G.h"

bool DetectVolumeAgent_G::GetLastCarryingObject(BaseObject_KHdl& out) {
  out = BaseObject_KHdl();
  return false;
}
bool DetectVolumeAgent_G::GetLastCarryingObjectPos(Vec3f&) { return false; }

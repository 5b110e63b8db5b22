#include "game/objects/PointJump_G.h"

ObjPointJump_G* PointJump_G::GetNearestPointJumpFromArrayPos(long, const Vec3f&, Vec3f*, float, Vec3f*) {
  return nullptr;
}

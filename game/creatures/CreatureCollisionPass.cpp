// The creature's hooks in the engine's collision pass. Until they are built
// the creature collides as the engine's level-of-detail mover does.
#include "game/creatures/CreaturesMove_G.h"

#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/scene/World_K.h"

namespace {
// The surfaces a creature stands on.
constexpr uint64_t kGroundRayMask = MoverHigh(0x87E3) | MoverLow(2);
}  // namespace

void CreaturesMove_G::Update(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt,
                             long piece) {
  LodMove_K::Update(zone, pos, newPos, aim, dt, piece);
}

void CreaturesMove_G::RestoreCollision(SeadZone_K& zone, long piece) { LodMove_K::RestoreCollision(zone, piece); }

void CreaturesMove_G::UpdateShadow(SeadZone_K& zone, float dt, long piece) { LodMove_K::UpdateShadow(zone, dt, piece); }

long CreaturesMove_G::UpdateCollisionLineFlag(const ColLineResult_K& result, const Vec3f& pos, long piece) {
  return LodMove_K::UpdateCollisionLineFlag(result, pos, piece);
}

long CreaturesMove_G::UpdateCollisionSphereFlag(const ColSphereResult_K& result, const Vec3f& pos) {
  return LodMove_K::UpdateCollisionSphereFlag(result, pos);
}

bool CreaturesMove_G::GetCollisionLinesGround(const Segment_K& segment, float* distance, Vec3f* normal, bool,
                                              ColLineResult_K* result) {
  World_K* world = NodeWorld();
  if (!world) return false;
  DisableCollision(world, 1.0f, 0);
  ColLineResult_K hit;
  const bool found = world->GetCollisionLines(segment, hit, kGroundRayMask, 0);
  if (found) {
    if (distance) *distance = hit.distance;
    if (normal) *normal = Vec3f(hit.normal.x, hit.normal.y, hit.normal.z);
  }
  CollisionBack();
  if (result) *result = hit;
  return found;
}

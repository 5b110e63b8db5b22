// The creature's hooks in the engine's collision pass. Until they are built
// the creature collides as the engine's level-of-detail mover does.
#include "game/creatures/CreaturesMove_G.h"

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

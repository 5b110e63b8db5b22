#include "engine/agents/ObjectsBounce_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/agents/MoverFlags_K.h"

namespace {

using mover_flags_k::Limit;
using mover_flags_k::kCeiling;
using mover_flags_k::kCollideLod;
using mover_flags_k::kCollideWorld;
using mover_flags_k::kGround;
using mover_flags_k::kGroundCosine;
using mover_flags_k::kHitSphereKind;
using mover_flags_k::kMaxSpeed;
using mover_flags_k::kShadowOnce;
using mover_flags_k::kSurfaceGap;
using mover_flags_k::kWall;

}  // namespace

BaseObject_K* ObjectsBounce_K::NewObject() { return NewObjectOf<ObjectsBounce_K>(); }

ObjectsBounce_K::~ObjectsBounce_K() = default;

void ObjectsBounce_K::Init() {
  ObjectsMove_K::Init();
  flags_ &= ~kCollideLod;
}

void ObjectsBounce_K::EndLiveTimeObject(long piece) { ObjectsMove_K::EndLiveTimeObject(piece); }

bool ObjectsBounce_K::UpdateCollision(const ColLineResult_K& hit, ObjectMoveSphereColl_K& sweep, float, long piece) {
  if (!IsPieceInUse(piece)) return true;
  const Vec3f n = hit.normal.Xyz();
  pieces_[piece].flags |= n.y < -kGroundCosine ? kCeiling : (n.y > kGroundCosine ? kGround : kWall);

  sweep.end = hit.point.Xyz() - sweep.offset + n * kSurfaceGap;
  UpdateCollisionLineFlag(hit, sweep.end, piece);
  sweep.remaining -= (sweep.end - sweep.start).GetNorm();
  // The messages of the hit may have ended the piece.
  if (!IsPieceInUse(piece)) return true;
  ObjectMove& p = pieces_[piece];

  const Vec3f v = p.speed;
  const float speed = v.GetNorm();
  Vec3f out = v;
  const float into = v * n;
  if (into < 0) out = v - n * (2.0f * into);

  const bool sphereKind = (ColMaskHigh(hit.flags) & kHitSphereKind) != 0;
  // A normal of y 0.707 is a wall here too, as the flags above have it.
  const bool wall = n.y <= kGroundCosine || sphereKind;
  bool rests;
  if (wall) {
    rests = false;
    if (speed < p.slowSpeed) {
      out *= p.wallFactor;
      rests = p.wallFactor == 0.0f;
    }
  } else {
    rests = speed < p.slowSpeed || p.groundFactor == 0.0f;
    if (!rests) out *= p.groundFactor;
  }

  if (rests) {
    if (!sphereKind && hit.node) ChangeLink(p.pieceNode, hit.node, false, 0);
    p.flags &= ~kCollideWorld;
    p.flags |= kShadowOnce;
    p.speed = VEC3F_NULL;
    p.accel = VEC3F_NULL;
    return true;
  }
  p.speed = out;
  Limit(p.speed);
  // The rest of the sweep leaves the surface: along the first direction it
  // would meet the same surface again at once and take the damping again.
  const float d = sweep.direction * n;
  if (d < 0) sweep.direction -= n * (2.0f * d);
  return false;
}

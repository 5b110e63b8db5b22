/*
 * Keeps the speed, rotation and carry links of an object that is carried, let go and bounced
 * through the world. SetCarrying ties two movers together through carried_ on one side and
 * carrier_ on the other, and UnLinkThrow undoes that tie and loads the flight values. In flight,
 * Update(dt) builds up speed_, while the zone version of UpdateCollision sweeps the sphere and
 * calls the per-hit version until the path is used up or the object rests. A throw or a rest sets
 * curRot_ as start and lastRot_ as goal and zeroes blendTime_, and the position Update then turns
 * the node step by step.
 */
#include "engine/agents/ObjectThrow_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/World_K.h"
#include "engine/agents/MoverFlags_K.h"

namespace {

using mover_flags_k::Limit;
using mover_flags_k::KeepCollidable;
using mover_flags_k::GiveCollidableBack;
using mover_flags_k::kCeiling;
using mover_flags_k::kCollideLod;
using mover_flags_k::kCollideMore;
using mover_flags_k::kCollideWorld;
using mover_flags_k::kGround;
using mover_flags_k::kGroundCosine;
using mover_flags_k::kHitSphereKind;
using mover_flags_k::kMaxCasts;
using mover_flags_k::kMaxSpeed;
using mover_flags_k::kNodeCollidableKept;
using mover_flags_k::kNodeMovingSupport;
using mover_flags_k::kNodeNotSolid;
using mover_flags_k::kNodeSolid;
using mover_flags_k::kSavedShadow;
using mover_flags_k::kSavedSurfaceKind;
using mover_flags_k::kSavedVolumes;
using mover_flags_k::kShadow;
using mover_flags_k::kSurfaceGap;
using mover_flags_k::kSurfaceKind;
using mover_flags_k::kSurfaceSilent;
using mover_flags_k::kThrown;
using mover_flags_k::kTinyMove;
using mover_flags_k::kVolumes;
using mover_flags_k::kWall;

// Mover flags.
constexpr uint64_t kPlayerKind = MoverLow(0x4);
constexpr uint64_t kPickUpByTouch = MoverLow(0x100000);
constexpr uint64_t kThrowInit = MoverLow(0x803C00);
constexpr uint64_t kCarriedHigh = MoverHigh(0x20);
constexpr uint64_t kSteep = MoverHigh(0x20000);
// Covers the live and the saved bits alike, so one DisableFlag wipes both sets before the wanted
// one is written.
constexpr uint64_t kCarrySaved = kSavedShadow | kSavedSurfaceKind | kSavedVolumes | kVolumes | kShadow | kSurfaceKind;

// Node flags.
constexpr unsigned long kNodeAnimated = 0x4000;

// The count is raised before the test, so the eleventh ground contact since the throw ends the
// flight, unless friction_ is at least kKeepsSliding.
constexpr unsigned long kMaxGroundContacts = 10;
constexpr float kKeepsSliding = 0.99f;
// cos 20°: steeper slopes rest on a normal tilted 20° from the vertical.
constexpr float kSlopeCosine = 0.9396926f;
// 10° in radians, half of the 20° tilt, because a quaternion is built from the sine and cosine of
// half its angle.
constexpr float kHalfSlopeTilt = 0.1745329f;

const Vec3f kUp(0, 1, 0);

// Mirrors v only when it points into the surface; a v already leaving is kept, so a second call
// with the same normal changes nothing. With n (0, 1, 0) and v (0, -3, 0), d is -3 and v becomes
// (0, 3, 0).
void Reflect(Vec3f& v, const Vec3f& n) {
  const float d = v * n;
  if (d < 0) v -= n * (2.0f * d);
}

Node_K* NodeOfMover(ObjectMove_K* m) { return m ? m->GetNode(0).GetPtr() : nullptr; }

// The skeleton an animated node's object data holds: the skin's own data, or
// that of a level of detail's first level when it is a skin.
Skel_K* SkeletonOf(Node_K* n) {
  Object_K* object = n->GetObject();
  if (!object) return nullptr;
  if (object->GetType() == OBJ_TYPE_SKIN) return dynamic_cast<Skel_K*>(n->GetObjectDatas());
  if (object->GetType() != OBJ_TYPE_LOD) return nullptr;
  auto* lod = dynamic_cast<Lod_K*>(object);
  auto* datas = dynamic_cast<LodData_K*>(n->GetObjectDatas());
  // Level 0 is read from both lists below, so both must have an entry.
  if (!lod || !datas || lod->GetLevels().GetSize() == 0 || datas->GetLevels().GetSize() == 0) return nullptr;
  Object_K* level = lod->GetLevels()[0].GetPtr();
  if (!level || level->GetType() != OBJ_TYPE_SKIN) return nullptr;
  return dynamic_cast<Skel_K*>(datas->GetLevels()[0].GetPtr());
}

// Moves the carry bits from the live set to the saved one (carried) or back.
void SaveCarryBits(ObjectMove_K& m) {
  // All three bits are read before the clear, which would otherwise erase them.
  const bool shadow = m.HasFlag(kShadow), volumes = m.HasFlag(kVolumes), kind = m.HasFlag(kSurfaceKind);
  m.DisableFlag(kCarrySaved);
  if (shadow) m.EnableFlag(kSavedShadow);
  if (volumes) m.EnableFlag(kSavedVolumes);
  if (kind) m.EnableFlag(kSavedSurfaceKind);
}

// Must run once per save. A second call finds the saved bits empty, clears the live ones and sets
// nothing again.
void RestoreCarryBits(ObjectMove_K& m) {
  const bool shadow = m.HasFlag(kSavedShadow), volumes = m.HasFlag(kSavedVolumes), kind = m.HasFlag(kSavedSurfaceKind);
  m.DisableFlag(kCarrySaved);
  if (shadow) m.EnableFlag(kShadow);
  if (volumes) m.EnableFlag(kVolumes);
  if (kind) m.EnableFlag(kSurfaceKind);
}

}  // namespace

// These values repeat the member initialisers of the struct, so a changed default has to be
// changed in both places.
void ObjectMoveData_K::Reset() {
  gravity = -9.8f;
  frictionFactor = 0.8f;
  liveTime = -1.0f;
  spareD = 0.0f;
  throwSpeed[0] = throwSpeed[1] = 5.0f;
  throwAngle[0] = throwAngle[1] = -1.396263f;
  spareA = -1.0f;
  spareB = 0.0f;
  bounceFactor = 1.1f;
  restSpeed = 2.0f;
  spareVecA = spareVecB = VEC3F_NULL;
  spareIndex = -1;
  spareVecC = VEC3F_NULL;
  spareScale = 1.0f;
  speed = VEC3F_NULL;
  spareWordA = spareWordB = 0;
}

Quat SlerpShorter(const Quat& a, const Quat& b0, float t) {
  Quat b = b0;
  float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // b and -b are the same rotation, and a negative dot product means the long way round. A c of
  // -0.5 becomes 0.5, which cuts the arc between the quaternions from 120° to 60°.
  if (c < 0) {
    b = Quat(-b.x, -b.y, -b.z, -b.w);
    c = -c;
  }
  c = Clamp(c, -1.0f, 1.0f);
  float ka = 1.0f - t, kb = t;
  // For equal rotations the sine is 0 and could not be divided by, so the plain weights 1 - t and
  // t stay in use.
  if (c < 1.0f) {
    const float w = O_ACos(c);
    const float s = O_Sin(w);
    if (s > 0.0f) {
      ka = O_Sin((1.0f - t) * w) / s;
      kb = O_Sin(t * w) / s;
    }
  }
  Quat q(a.x * ka + b.x * kb, a.y * ka + b.y * kb, a.z * ka + b.z * kb, a.w * ka + b.w * kb);
  q.Normalize();
  return q;
}

BaseObject_K* ObjectThrow_K::NewObject() { return NewObjectOf<ObjectThrow_K>(); }

ObjectThrow_K::~ObjectThrow_K() = default;

Agent_K* ObjectThrow_K::AgentOfMover(const ObjectMove_KHdl& mover) {
  ObjectMove_K* m = mover.GetPtr();
  return m ? m->GetAgent().GetPtr() : nullptr;
}

// ------------------------------------------------------------- lifecycle

void ObjectThrow_K::Init() {
  ObjectMove_K::Init();
  flags_ |= kThrowInit;
  // A blend time of kBlendTime means no turn is under way, so the position Update leaves the
  // node's rotation alone.
  blendTime_ = kBlendTime;
  friction_ = 0.0f;
  bounce_ = 0.0f;
  groundContacts_ = 0;
}

void ObjectThrow_K::Reset() {
  if (ObjectThrow_K* c = carrier_.GetPtr()) {
    // The own handle is emptied before the call, or SetCarrying would find it still set and call
    // the carrier a second time.
    carrier_ = ObjectThrow_KHdl();
    c->SetCarrying(ObjectThrow_KHdl());
  }
  flags_ &= ~kCarriedHigh;
  carrier_ = ObjectThrow_KHdl();
  ObjectMove_K::Reset();
  flags_ |= kThrowInit;
  EndCollisionNode(false, 0);
  if (Node_K* n = NodePtr()) {
    n->EnableFlag(Node_K::NF_COLLIDABLE);
    if (ObjectDatas_K* d = n->GetObjectDatas()) d->UnHideObject(-1);
    curRot_ = lastRot_ = n->GetRotation();
  }
  blendTime_ = kBlendTime;
  accel_ = VEC3F_NULL;
  target_ = ObjectMove_KHdl();
  thrower_ = ObjectMove_KHdl();
  friction_ = 0.0f;
  bounce_ = 0.0f;
  groundContacts_ = 0;
}

Skel_K* ObjectThrow_K::SkeletonOfNode(Node_K* node) { return node ? SkeletonOf(node) : nullptr; }

void ObjectThrow_K::SetNodeObject(const Node_KHdl& node, long piece) {
  ObjectMove_K::SetNodeObject(node, piece);
  Node_K* n = NodePtr();
  if (n) curRot_ = lastRot_ = n->GetRotation();
  blendTime_ = kBlendTime;
  Object_K* object = n ? n->GetObject() : nullptr;
  lodObject_ = object ? Object_KHdl(object->GetHandle()) : Object_KHdl();
  if (n && (n->GetFlag() & kNodeAnimated))
    if (Skel_K* skel = SkeletonOf(n)) skelObject_ = Skel_KHdl(skel->GetHandle());
}

void ObjectThrow_K::UnHideMesh(const Name_K& name) {
  if (Skel_K* skel = skelObject_.GetPtr()) skel->UnhideObjectNamed(name, true);
}

void ObjectThrow_K::Update(float dt) {
  // The default of -1 never enters here. With 0.05 left and a dt of 0.1 the time drops to -0.05,
  // EndLiveTimeObject runs once, and the test for > 0 keeps it from running again.
  if ((flags_ & kThrown) && liveTime_ > 0) {
    liveTime_ -= dt;
    if (liveTime_ < 0) EndLiveTimeObject();
  }
  speed_ += accel_ * dt;
  Limit(speed_);
}

void ObjectThrow_K::FatherUnLinked(long piece) {
  ObjectMove_K::FatherUnLinked(piece);
  // Zero friction makes the first ground contact bring the object to rest, as long as it has no
  // collision partner; walls still bounce it by 1.1.
  friction_ = 0.0f;
  liveTime_ = -1.0f;
  bounce_ = 1.1f;
  restSpeed_ = 2.0f;
}

void ObjectThrow_K::Abort() {
  ObjectMove_K::Abort();
  blendTime_ = kBlendTime;
  target_ = ObjectMove_KHdl();
  thrower_ = ObjectMove_KHdl();
}

Quat ObjectThrow_K::UprightRotation(const Vec3f& up) const {
  Node_K* n = NodePtr();
  if (!n) return QUAT_NULL;
  const Quat world = n->GetRotInWorld();
  const Quat turn(world * kUp, up);
  Quat q = turn * world;
  // World rotation is parent times local, so the parent's conjugate on the left leaves the local
  // part. Without it the parent's turn would be applied twice.
  if (const Node_K* parent = n->GetParent()) q = parent->GetRotInWorld().Conjugate() * q;
  q.Normalize();
  return q;
}

// ------------------------------------------------------------- carrying

void ObjectThrow_K::SetCarrying(ObjectThrow_KHdl carried) {
  // Releases the old object first, then takes the new one; an empty handle only releases. Passing
  // the object already carried releases it and takes it again, message included.
  if (ObjectThrow_K* old = carried_.GetPtr()) {
    // Emptied before anything else, so the nested SetCarrying call below finds nothing to release
    // and the carry bits are not restored twice.
    carried_ = ObjectThrow_KHdl();
    if (Agent_K* from = old->AgentPtr()) from->Send(MSG_RELEASED, AgentPtr());
    RestoreCarryBits(*old);
    if (ObjectMove_K* p = partner_.GetPtr()) {
      p->SetCollisionPartner(ObjectMove_KHdl());
      partner_ = ObjectMove_KHdl();
    }
    if (ObjectThrow_K* c = old->carrier_.GetPtr()) {
      old->carrier_ = ObjectThrow_KHdl();
      c->SetCarrying(ObjectThrow_KHdl());
    }
    old->flags_ &= ~kCarriedHigh;
    old->carrier_ = ObjectThrow_KHdl();
  }
  if (ObjectThrow_K* nw = carried.GetPtr()) {
    Node_K* n = NodeOfMover(nw);
    if (n && n->GetParent() && (n->GetParent()->GetFlag() & kNodeMovingSupport)) {
      const Node_KHdl root = n->GetRoot();
      nw->ChangeLink(nw->GetNode(0), root.GetPtr(), true, 0);
    }
    // Its former carrier lets go first: the release gives back the bits
    // that are saved here, which would otherwise be lost.
    if (ObjectThrow_K* c = nw->carrier_.GetPtr()) {
      nw->carrier_ = ObjectThrow_KHdl();
      if (c != this) c->SetCarrying(ObjectThrow_KHdl());
    }
    SaveCarryBits(*nw);
    nw->speed_ = VEC3F_NULL;
    nw->accel_ = VEC3F_NULL;
    nw->flags_ &= ~(kThrown | kCarriedHigh);
    nw->carrier_ = ObjectThrow_KHdl(GetHandle());
    // DisableCollision adds dt to this, so it reaches zero once ten seconds of steps have passed
    // since the pick-up.
    carryTimer_ = -10.0f;
  }
  carried_ = carried;
}

void ObjectThrow_K::UnLinkThrow(ObjectMoveData_K* d) {
  if (!d) return;
  target_ = d->target;
  thrower_ = d->thrower;
  friction_ = d->frictionFactor;
  bounce_ = d->bounceFactor;
  restSpeed_ = d->restSpeed;
  liveTime_ = d->liveTime;
  speed_ = d->speed;
  Limit(speed_);
  // Gravity is signed: a negative value pulls down.
  accel_ = Vec3f(0, d->gravity, 0);
  flags_ |= kThrown;
  blendTime_ = kBlendTime;
  partner_ = thrower_;
  if (ObjectThrow_K* c = carrier_.GetPtr()) {
    carrier_ = ObjectThrow_KHdl();
    // The release half of SetCarrying does not itself touch speed_, accel_ or kThrown, so the
    // values set above survive; only taking an object clears them.
    c->SetCarrying(ObjectThrow_KHdl());
  }
  flags_ &= ~kCarriedHigh;
  carrier_ = ObjectThrow_KHdl();
  EndCollisionNode(false, 0);
  groundContacts_ = 0;
  // The goal is upright and the start is the present rotation; zeroing blendTime_ begins the turn
  // between them.
  lastRot_ = UprightRotation(kUp);
  blendTime_ = 0.0f;
  if (const Node_K* n = NodePtr()) curRot_ = n->GetRotation();
}

// ------------------------------------------------------------- the move

void ObjectThrow_K::Update(const Vec3f&, const Vec3f& newPos, const Vec3f&, float dt, long piece) {
  SetPos(newPos, piece);
  const float t = Min(blendTime_, kBlendTime) / kBlendTime;
  if (t >= 1.0f) return;
  // Each step starts from the last result, not from the first rotation, so t is a share of what is
  // left. With a dt of 0.05, the steps at t 0.25 and 0.5 leave 0.75 and then 0.375 of the angle.
  const Quat q = t == 0.0f ? curRot_ : SlerpShorter(curRot_, lastRot_, t);
  curRot_ = q;
  curRot_.Normalize();
  if (Node_K* n = NodePtr()) {
    n->SetRotation(curRot_);
    n->Changed();
  }
  blendTime_ += dt;
}

// ------------------------------------------------------------- collision

void ObjectThrow_K::DisableCollision(World_K* world, float dt, long piece) {
  ObjectMove_K::DisableCollision(world, dt, piece);
  // RestoreCollision makes the matching calls for carrier and carried object, so a change to one
  // method needs the same change in the other.
  KeepCollidable(NodeOfMover(carrier_.GetPtr()));
  KeepCollidable(NodeOfMover(carried_.GetPtr()));
  carryTimer_ += dt;
}

void ObjectThrow_K::RestoreCollision(SeadZone_K& zone, long piece) {
  ObjectMove_K::RestoreCollision(zone, piece);
  GiveCollidableBack(NodeOfMover(carrier_.GetPtr()));
  GiveCollidableBack(NodeOfMover(carried_.GetPtr()));
}

void ObjectThrow_K::EndUpdateCollision(SeadZone_K& zone, const Vec3f& pos, const Vec3f& pos2, const Vec3f& newPos,
                                       float dt, long piece) {
  ObjectMove_K::EndUpdateCollision(zone, pos, pos2, newPos, dt, piece);
  if (flags_ & kPickUpByTouch) UpdateCollisionCarrying(zone, pos, newPos);
}

void ObjectThrow_K::UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& aim, Vec3f& dir,
                                    float dt, long piece) {
  if (!(flags_ & (kCollideLod | kCollideWorld))) {
    EndUpdateCollision(zone, pos, newPos, newPos, dt, 0);
    return;
  }
  Sphere_K s;
  if (!GetSphere(s, 0, 0)) return;
  // The sphere's centre is kept relative to the position, so the sweep can work in positions and
  // add o only for the cast.
  const Vec3f o = s.center - pos;
  const float r = s.radius;
  const Sphere_K probe(o, r);
  const Vec3f depl = UpdateCollisionNode(zone, pos, probe, dir, aim, piece, true);
  SetNodeDepl(depl, dt);

  const Vec3f d = (newPos - pos) + depl;
  const float L = d.GetNorm();
  if (L > kTinyMove) {
    uint64_t wanted = MoverHigh((flags_ & kCollideMore) ? 0xE2 : 0xE0) | MoverLow(0x2);
    uint64_t excluded = MoverLow(0x8);
    if (flags_ & kCollideLod)
      wanted |= MoverHigh(0x700);
    else
      excluded |= MoverHigh(0x700);
    World_K* world = static_cast<World_K*>(zone.GetWorld());
    ObjectMoveSphereColl_K sweep;
    sweep.offset = o;
    sweep.radius = r;
    sweep.start = pos + depl;
    sweep.end = newPos + depl;
    sweep.direction = d / L;
    sweep.remaining = L;
    int hits = 0;
    while (world) {
      ColLineResult_K hit;
      if (!world->GetCollisionMovingSphere(zone, Capsule_K(sweep.start + o, sweep.direction, sweep.remaining, r), hit,
                                           wanted, excluded))
        break;
      // The hit that reaches kMaxCasts gets no response: the object stays at the last contact
      // point for this step, instead of moving on through the surface.
      if (++hits == kMaxCasts) {
        sweep.end = sweep.start;
        break;
      }
      if (UpdateCollision(hit, sweep, dt, 0)) break;
      if (sweep.remaining <= 0) break;
      // The response has moved end to the contact point and mirrored the direction, so the next
      // cast spends the remaining length from there. If it hits nothing, end is already the final
      // position.
      sweep.start = sweep.end;
      sweep.end = sweep.start + sweep.direction * sweep.remaining;
    }
    newPos = sweep.end;
  }
  UpdateCollisionNode(zone, newPos, probe, dir, aim, piece, false);
  EndUpdateCollision(zone, pos, pos + depl, newPos, dt, piece);
}

bool ObjectThrow_K::UpdateCollision(const ColLineResult_K& result, ObjectMoveSphereColl_K& s, float, long piece) {
  const Vec3f n = result.normal.Xyz();
  const float a = GetSLidingSlopeAngle();
  flags_ |= n.y < -a ? kCeiling : (n.y > a ? kGround : kWall);

  // The gap along the normal keeps the sphere just off the surface it has hit.
  s.end = result.point.Xyz() - s.offset + n * kSurfaceGap;
  // Called before the reflection, so speed_ is still the incoming speed here.
  UpdateCollisionLineFlag(result, s.end, piece);
  s.remaining -= (s.end - s.start).GetNorm();

  Reflect(speed_, n);
  Limit(speed_);
  Reflect(s.direction, n);

  const bool sphereKind = (ColMaskHigh(result.flags) & kHitSphereKind) != 0;
  const bool bounce = !(n.y >= kGroundCosine && !sphereKind);
  blendTime_ = kBlendTime;
  // With a collision partner the hit only mirrors speed and direction: no damping, no contact
  // count, no coming to rest.
  if (partner_.GetPtr()) return false;

  bool stop;
  if (bounce) {
    speed_ *= bounce_;
    Limit(speed_);
    s.remaining *= bounce_;
    stop = bounce_ == 0.0f;
  } else {
    // Measured before friction is applied. With a rest speed of 2 and friction 0.8, a contact at
    // 2.4 slides on at 1.92, and a next contact at that speed ends the flight.
    const float before = speed_.GetNorm();
    speed_ *= friction_;
    Limit(speed_);
    s.remaining *= friction_;
    stop = before < restSpeed_ || friction_ == 0.0f;
    if (!stop && ++groundContacts_ > kMaxGroundContacts && friction_ < kKeepsSliding) stop = true;
  }
  // An override of Bounce that returns 0 ends this step's sweep without putting the object to
  // rest.
  if (!stop) return Bounce(result) == 0 || s.remaining < kTinyMove;

  // Has to come before the blend is set up, since Abort sets blendTime_ to its finished value and
  // would cancel the turn onto the slope.
  Abort();
  if (!(flags_ & kPlayerKind) && !sphereKind && result.node) ChangeLink(node_, result.node, false, piece);
  // Both rotations are local to the parent, so they are taken after ChangeLink.
  lastRot_ = UprightRotation(n);
  blendTime_ = 0.0f;
  if (const Node_K* node = NodePtr()) curRot_ = node->GetRotation();
  return true;
}

// ------------------------------------------------------------- messages

long ObjectThrow_K::UpdateCollisionLineFlag(const ColLineResult_K& result, const Vec3f& pos, long piece) {
  const long r = ObjectMove_K::UpdateCollisionLineFlag(result, pos, piece);
  if (ColMaskLow(result.flags) & kSurfaceSilent) return r;
  const Vec3f n = result.normal.Xyz();
  lastHitNormal_ = n;
  groundNormal_ = n;
  if (n.y > 0 && n.y < kSlopeCosine) {
    // The axis is up cross n, level and at right angles to the slope. For a 45° normal (0.707,
    // 0.707, 0) it becomes (0, 0, -1), and the stored normal is (0.342, 0.940, 0). It cannot be
    // zero, as a unit normal with y below 0.94 has a level part.
    Vec3f axis(n.z, 0, -n.x);
    axis.Normalize();
    Vec2f sc;
    O_SinCos(sc, kHalfSlopeTilt);
    const Quat tilt(axis.x * sc.x, axis.y * sc.x, axis.z * sc.x, sc.y);
    groundNormal_ = tilt * kUp;
  }
  // Walls and ceilings count as steep too, since their y is also below the limit.
  if (n.y < GetSLidingSlopeAngle()) flags_ |= kSteep;
  return r;
}

void ObjectThrow_K::UpdateCollisionMsg(Node_K* hit, const Vec3f&, unsigned long long surfaceFlags, long) {
  if (!hit) return;
  Agent_K* me = AgentPtr();
  Agent_K* h = hit->GetAgent().GetPtr();
  Agent_K* thrower = AgentOfMover(thrower_);
  Agent_K* target = AgentOfMover(target_);
  const bool silent = (ColMaskLow(surfaceFlags) & kSurfaceSilent) != 0;
  // A silent surface sets these two ids to 0 but does not skip their Send calls; the contact and
  // target messages keep their ids.
  const int collision = silent ? 0 : MSG_COLLISION;
  const int byThrown = silent ? 0 : MSG_HIT_BY_THROWN;
  if (h) {
    int id = 0;
    // The thrower, when there is one, gets this message in place of the object's own agent.
    if (me && me->GetCollisionMessageContactActive(id)) (thrower ? thrower : me)->Send(id, h);
    if (h->GetCollisionMessageContactPassive(id)) h->Send(id, me);
    h->Send(collision, me);
    if (me && (hit->GetFlag() & kNodeSolid) && !(hit->GetFlag() & kNodeNotSolid)) me->Send(MSG_HIT_SOLID, h);
    // h is not null here, so a match also proves that target is not null.
    if (h == target) {
      target->Send(MSG_HIT_TARGET, me);
      if (thrower) target->Send(MSG_HIT_TARGET, thrower);
    }
  } else if (me) {
    // A node without an agent has nobody to tell, so the object's own agent gets the collision
    // with itself as the other party.
    me->Send(collision, me);
  }
  if (me && thrower) me->Send(byThrown, thrower);
  if (target && target == h) {
    Send(MSG_HIT_TARGET_MOVER, me);
    if (thrower) Send(MSG_HIT_TARGET_MOVER, thrower);
  }
}

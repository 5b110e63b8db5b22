/*
 * Works out where a mover ends up in a step: it pushes spheres out of the world, snaps the mover
 * to the ground, hangs it from ledges and lets it climb, and places the object it carries.
 * UpdateCollision tries its routes in a fixed order: base step, thrown, carried, no world
 * collision, clinging, and last a walk in sub-steps. The phases talk through the bits of flags_.
 * The ledge or ground is remembered in link_ in the node's local space, so a moving node takes the
 * mover along, and carried_ and carrier_ tie a stack of movers together.
 */
#include "engine/agents/LodMove_K.h"

#include <cmath>

#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/Throwable_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/ClingLineResult_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/scene/World_K.h"
#include "engine/agents/MoverFlags_K.h"

namespace {

using mover_flags_k::kCeiling;
using mover_flags_k::kCollideLod;
using mover_flags_k::kCollideMore;
using mover_flags_k::kCollideWorld;
using mover_flags_k::kNodeNotSolid;
using mover_flags_k::kNodeSolid;
using mover_flags_k::kSavedShadow;
using mover_flags_k::kSavedSurfaceKind;
using mover_flags_k::kSavedVolumes;
using mover_flags_k::kShadow;
using mover_flags_k::kSupportMoved;
using mover_flags_k::kSurfaceKind;
using mover_flags_k::kThrown;
using mover_flags_k::kVolumes;
using mover_flags_k::kZoneExcluded;
using mover_flags_k::kZoneRequired;

// Low flags of a level-of-detail mover: the kind itself, the climb-up
// landing point, and the second and the carried object's spheres in the
// collision step.
constexpr uint64_t kLodFlags = MoverLow(0x30400004);
constexpr uint64_t kLineHit = MoverHigh(0x800000);

constexpr uint64_t kIsLodMove = MoverLow(0x4);
constexpr uint64_t kClingAllowed = MoverLow(0x200000);
constexpr uint64_t kLandAtCatch = MoverLow(0x400000);
constexpr uint64_t kAlignToBone = MoverLow(0x800000);
constexpr uint64_t kBaseCollision = MoverLow(0x1000000);
constexpr uint64_t kSecondSphere = MoverLow(0x10000000);
constexpr uint64_t kCarriedSphere = MoverLow(0x20000000);
constexpr uint64_t kGotoRunning = MoverLow(0xC0000000u) | MoverHigh(0xF);
constexpr uint64_t kHanging = MoverHigh(0x10);
constexpr uint64_t kHeld = MoverHigh(0x20);
constexpr uint64_t kRayExtended = MoverHigh(0x80);
constexpr uint64_t kNoGroundLink = MoverHigh(0x200);
constexpr uint64_t kGroundReached = MoverHigh(0x400);
constexpr uint64_t kGroundAccepted = MoverHigh(0x800) | MoverHigh(0x4000);
constexpr uint64_t kPushedBack = MoverHigh(0x2000);
constexpr uint64_t kStill = MoverHigh(0x8000);
constexpr uint64_t kLodWall = MoverHigh(0x10000);
constexpr uint64_t kUnsettled = MoverHigh(0x200000);

// The collision step's limits.
constexpr int kMaxSubSteps = 20;
constexpr int kMaxPushPasses = 20;
// A push-out pass whose push is no longer than this ends the passes of a sub-step.
constexpr float kSettled = 0.002f;
constexpr float kTiny2 = 1e-6f;
constexpr float kTiny = 1e-6f;
// Near-horizontal contacts on these surfaces push horizontally only.
constexpr uint32_t kHorizontalPushHigh = 0x480;
// Bounds on the upward part of a unit push direction, which is the sine of its slope: pushes
// within about 20 degrees of horizontal lie between them. Below kCeilingUp a push points down by
// more than about 45 degrees and counts as a ceiling.
constexpr float kFlatPushLow = -0.34f;
constexpr float kFlatPushHigh = 0.342f;
constexpr float kCeilingUp = -0.707f;

// Masks of the collision step, high word first; the no-collision flags join
// the second masks.
constexpr uint64_t kStepGroundWanted = 0x000000E000000002ull;
// Against the plain masks, the Lod ones move the bits 0x700 of the high word from the excluded
// mask to the wanted one. Both masks of a pair must be switched together, or those bits would be
// wanted and excluded at once.
constexpr uint64_t kStepGroundWantedLod = 0x000007E000000002ull;
constexpr uint64_t kStepGroundExcluded = 0x0000070200000008ull;
constexpr uint64_t kStepGroundExcludedLod = 0x0000000200000008ull;
constexpr uint64_t kStepSphereWanted = 0x000080E000000002ull;
constexpr uint64_t kStepSphereWantedLod = 0x000087E000000002ull;
constexpr uint64_t kStepSphereExcluded = 0x0000070000000008ull;
constexpr uint64_t kStepSphereExcludedLod = 0x0000000000000008ull;

// Clinging: the tilt beyond which no ledge is caught, the end margin in
// main-sphere radii, and the masks of the probes at the catch and the climb.
constexpr float kClingUpright = 0.95f;
constexpr float kClingMargin = 0.6f;
constexpr float kLiftProbe = 0.5f;
constexpr float kDropProbe = 2.0f;
constexpr uint64_t kCatchProbeWanted = 0x0000000000000001ull;
constexpr uint64_t kCatchProbeExcluded = 0x0000000000000018ull;
constexpr uint64_t kClimbWanted = 0x000007E200000002ull;
constexpr uint64_t kClimbExcluded = 0x0000000000000018ull;
constexpr uint32_t kEdgeGoesOnAtStart = 0x2;
constexpr uint32_t kEdgeGoesOnAtEnd = 0x4;

// Carrying: the pick-up contacts, the release point's sweep, the agents'
// interaction kinds and the gap kept from a wall.
constexpr uint64_t kPickUpWanted = 0x0000070000008000ull;
constexpr uint64_t kReleaseWanted = 0x000007E200000002ull;
constexpr uint64_t kReleaseExcluded = 0x0000000000000008ull;
constexpr float kCollectGrow = 1.1f;
constexpr float kReleaseGap = 0.02f;
constexpr unsigned long long kInteractCarry = 1;
constexpr unsigned long long kInteractCarried = 2;
constexpr unsigned long long kRefused = 1;
constexpr unsigned long kCarriedZoneFlag = 4;

// Surface bits of a line hit: told to the agent, and animating the node.
constexpr uint32_t kSurfaceTold = 0x8;
constexpr uint32_t kSurfaceAnimated = 0x20;

// What the ground placement's ray meets.
constexpr uint64_t kGroundWanted = 0x000007E000000002ull;
constexpr uint64_t kGroundExcluded = 0x0000000200000008ull;

}  // namespace

BaseObject_K* LodMove_K::NewObject() { return NewObjectOf<LodMove_K>(); }

LodMove_K::~LodMove_K() = default;

void LodMove_K::CameraDefaults() {
  cameraFocus = VEC3F_NULL;
  vehiculeDelta = VEC3F_NULL;
  cameraDistance = VEC3F_NULL;
  cameraDelta = VEC3F_NULL;
  cameraNodeDisable_ = Node_KHdl();
  focusCameraEnable = 1;
  fixCameraEnable = 1;
  downVec_ = Vec3f(0, -1, 0);
}

void LodMove_K::Init() {
  ObjectThrow_K::Init();
  // Set after the base call, here and in Reset, so that the bits are on whatever the base leaves
  // in flags_.
  flags_ |= kLodFlags;
  rayAddDown_ = 0.1f;
  spareBoneId = 17;
  clingBoneA = 5;
  clingBoneB = 6;
  CameraDefaults();
}

void LodMove_K::Reset() {
  rayAddDown_ = 0.1f;
  SetCarrying(ObjectThrow_KHdl());
  // A reset lets go of a ledge; it never climbs.
  EndCollisionNode(true, 0);
  ObjectThrow_K::Reset();
  flags_ |= kLodFlags;
  CameraDefaults();
}

void LodMove_K::Update(float dt) { ObjectThrow_K::Update(dt); }

bool LodMove_K::MarkHandles() {
  if (!ObjectThrow_K::MarkHandles()) return false;
  if (Node_K* n = node_.GetPtr()) n->MarkHandles();
  return true;
}

void LodMove_K::Update(const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt, long piece) {
  if (flags_ & kThrown) {
    ObjectThrow_K::Update(pos, newPos, aim, dt, piece);
    return;
  }
  // Carried: the carrier places it; it stays where it was before the frame.
  if (carrier_.GetPtr()) {
    // Names the base version to pass by the override in this class, which would place this mover's
    // own load too. The load of a stack is placed from below, when the carrier's LinkCarrying
    // calls itself for the next mover up.
    ObjectMove_K::SetPos(pos, 0);
    return;
  }
  const unsigned long nodeFlags = IsNodeFlag(~0ul, piece);
  if ((nodeFlags & kNodeSolid) && !(nodeFlags & kNodeNotSolid)) {
    ObjectMove_K::SetPos(newPos, piece);
    return;
  }
  // The mover turns about the vertical axis alone, whatever the height of the aim point. The
  // quaternion takes the sine and cosine of half the angle: an aim straight along +z gives yaw 0,
  // and one along +x gives 90 degrees and (0, 0.707, 0, 0.707).
  const float yaw = O_Atan2(aim.x - newPos.x, aim.z - newPos.z);
  Vec2f sc;
  O_SinCos(sc, 0.5f * yaw);
  SetPosAndRot(newPos, Quat(0, sc.x, 0, sc.y), piece);
}

void LodMove_K::SetPos(const Vec3f& pos, long piece) {
  ObjectMove_K::SetPos(pos, piece);
  // A load follows each placement of its carrier, so code that moves the mover must come through
  // these overrides, or call LinkCarrying itself, to keep the two together.
  if (carried_.GetPtr()) {
    const Node_K* n = NodePtr();
    LinkCarrying(pos, n ? n->GetRotInWorld() : QUAT_NULL);
  }
}

void LodMove_K::SetPosAndRot(const Vec3f& pos, const Quat& rot, long piece) {
  ObjectMove_K::SetPosAndRot(pos, rot, piece);
  if (carried_.GetPtr()) LinkCarrying(pos, rot);
}

// ------------------------------------------------------------- collision step

namespace {

// Leaves the part of v at right angles to d, which must have unit length. For v = (3, -2, 0) and d
// = (0, -1, 0) the dot product is 2 and the result is (3, 0, 0).
Vec3f Across(const Vec3f& v, const Vec3f& d) { return v - d * (v * d); }

}  // namespace

// Turns the wanted move from pos to newPos into one the world allows and writes the result back to
// newPos. The early routes must stay in this order, since a mover can have several of these flags
// at once and the first match wins. The routes handled here report to EndUpdateCollision with the
// final position, except when the mover has no main sphere: then newPos stays as it came in.
void LodMove_K::UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f& target, Vec3f& dir,
                                float dt, long piece) {
  const unsigned long nodeFlags = IsNodeFlag(~0ul, piece);
  if (((nodeFlags & kNodeSolid) && !(nodeFlags & kNodeNotSolid)) || (flags_ & kBaseCollision)) {
    ObjectMove_K::UpdateCollision(zone, pos, newPos, target, dir, dt, piece);
    return;
  }
  if (flags_ & kThrown) {
    ObjectThrow_K::UpdateCollision(zone, pos, newPos, target, dir, dt, piece);
    return;
  }
  if (carrier_.GetPtr()) {
    // Cancels the move, since the carrier decides where this mover goes.
    newPos = pos;
    EndUpdateCollision(zone, pos, pos, newPos, dt, piece);
    return;
  }
  if (!(flags_ & kCollideWorld)) {
    target = pos + dir;
    EndUpdateCollision(zone, pos, pos, newPos, dt, 0);
    return;
  }

  const Vec3f& d = downVec_;
  Vec3f move = newPos - pos;
  // Compares a squared length, so a move of less than 0.001 across the down direction counts as
  // standing still, even while the mover falls.
  if (Across(move, d).GetNorm2() < kTiny2) flags_ |= kStill;
  // A mover that hangs or has just caught a ledge gets its move from the ledge, and the walk below
  // must not run: its ground snap would pull the mover off again.
  if (UpdateCollisionCling(zone, pos, move, dir, target, dt)) {
    newPos = pos + move;
    EndUpdateCollision(zone, pos, pos, newPos, dt, 0);
    return;
  }

  Sphere_K mainSphere;
  if (!GetSphere(mainSphere, 0, 0)) return;
  // Sphere centres are kept relative to the mover's origin, so that the sub-steps can try them at
  // any position by adding newPos.
  mainSphere.center -= pos;

  // The displacement returned for the linked node joins the move before it is split, so being
  // taken along by a support is collided in the same sub-steps as the mover's own motion.
  const Vec3f depl = UpdateCollisionNode(zone, pos, mainSphere, dir, target, piece, true);
  SetNodeDepl(depl, dt);
  move += depl;

  LodSphereSet_K spheres;
  float maxRadius = mainSphere.radius;
  Sphere_K s;
  if ((flags_ & kSecondSphere) && GetSphere(s, 1, 0)) {
    s.center -= pos;
    spheres.Add(s);
    maxRadius = s.radius > maxRadius ? s.radius : maxRadius;
  }
  ObjectThrow_K* carried = carried_.GetPtr();
  // A load takes part in the collision once its lift has ended and kHeld is set; before that it is
  // still swinging up to the carrier and would push it about. Its radius does not raise maxRadius,
  // so the sub-step length depends on the mover's own spheres.
  if (carried && carried->HasFlag(kHeld) && (flags_ & kCarriedSphere) && carried->GetSphere(s, 0, 0)) {
    s.center -= pos;
    spheres.Add(s);
  }
  spheres.Add(mainSphere);

  // In double: in float a move of an exact number of half radii would
  // round up to one sub-step more.
  int n = static_cast<int>(static_cast<double>(move.GetNorm()) / (0.5 * maxRadius) + 0.9999999);
  // Up to the cap, a sub-step is at most half the largest radius, so a sphere cannot jump over a
  // thin wall. A move of 1.1 with a radius of 0.5 gives 4.4, hence 5 steps of 0.22. A move of zero
  // still runs one step, which pushes out and snaps to the ground; beyond 20 the steps grow longer
  // instead.
  n = n < 1 ? 1 : (n > kMaxSubSteps ? kMaxSubSteps : n);
  const Vec3f step = move / static_cast<float>(n);

  // Cleared once, ahead of the loop and not inside it: the ground that one sub-step finds in its
  // final snap is what the next one starts from.
  ColLineResult.Reset();
  Vec3f cur = pos;
  for (int i = 0; i < n; ++i) {
    UpdateCollisionMovingSphere(zone, cur, step, maxRadius, spheres, mainSphere, newPos);
    cur = newPos;
  }

  // Lets go of the old ledge or ground before a new link is made; the other way round, it would
  // wipe the new link's node.
  EndCollisionNode(true, 0);
  if (!(flags_ & kNoGroundLink) && ColLineResult.node && ColLineResult.found &&
      !(ColMaskHigh(ColLineResult.flags) & 0x400))
    InitLinkCollisionNode(ColLineResult, dir, 0);
  // The target gives the facing. A mover with no motion across the down direction looks along dir,
  // since its move would give no heading. During a goto or on a support that moved, the target is
  // left as it was set.
  if (!(flags_ & (kGotoRunning | kSupportMoved))) {
    const Vec3f m = Across(move, d).GetNorm2() < kTiny2 ? dir : move;
    target = newPos + m;
  }
  EndUpdateCollision(zone, pos, pos, newPos, dt, 0);
}

// Does one sub-step from cur in four phases: follow the ground when going down, push the spheres
// out of contacts, test whether a wall threw the mover back, and snap to the ground. newPos is the
// mover's origin throughout, not a sphere centre, and ColLineResult carries the ground from phase
// to phase and on to the next sub-step.
void LodMove_K::UpdateCollisionMovingSphere(SeadZone_K& zone, const Vec3f& cur, const Vec3f& step, float,
                                            LodSphereSet_K& spheres, const Sphere_K& mainSphere, Vec3f& newPos) {
  World_K* world = static_cast<World_K*>(zone.GetWorld());
  const bool lod = (flags_ & kCollideLod) != 0;
  const uint64_t groundWanted = lod ? kStepGroundWantedLod : kStepGroundWanted;
  const uint64_t groundExcluded = (lod ? kStepGroundExcludedLod : kStepGroundExcluded) | noCollision_;
  uint64_t sphereWanted = lod ? kStepSphereWantedLod : kStepSphereWanted;
  if (flags_ & kCollideMore) sphereWanted |= MoverHigh(0x2);
  const uint64_t sphereExcluded = (lod ? kStepSphereExcludedLod : kStepSphereExcluded) | noCollision_;

  const Vec3f& d = downVec_;
  const float e = (flags_ & kRayExtended) ? rayAddDown_ : 0.0f;
  const Quat q(VEC3F_DOWN, d);
  // q turns an offset measured for an upright mover to the current down direction. o is then the
  // main centre seen from the origin, and oa its sideways part, which is taken off a ground point
  // to get the origin that stands over it.
  const Vec3f o = q * mainSphere.center;
  const Vec3f oa = Across(o, d);
  // The ground rays start at the main sphere's centre, so they have to span at least its height
  // above the origin to reach the feet; for a low centre the radius is taken instead.
  const float height = mainSphere.center.y > mainSphere.radius ? mainSphere.center.y : mainSphere.radius;
  ColLineResult_K& ground = ColLineResult;

  // Ground phase: a step going down follows the ground's plane.
  const float sd = step * d;
  // The plain step stands when the move is level or upward, or when no ground is met.
  newPos = cur + step;
  if (sd > 0 && world) {
    bool onGround = ground.found != 0;
    if (!onGround) onGround = world->GetCollisionLines(zone, Segment_K(cur + o, d, height + e + sd), ground,
                                                        groundWanted, groundExcluded);
    if (onGround) {
      const Vec3f h = step - d * sd;
      const float L = h.GetNorm();
      const Vec3f P = ground.point.Xyz() - oa;
      ground.point = Vec4f(P.x, P.y, P.z, 1.0f);
      const Vec3f nrm = ground.normal.Xyz();
      const float nd = nrm * d;
      // Moves P + h along d until it lies in the ground's plane, then gives the slide the length L
      // of the level step, so that a slope does not change the speed. On a 45 degree slope a level
      // step of 1 becomes (1, 1, 0) with length 1.414 and is scaled back to 1. A plane that
      // contains d cannot be met this way, and the level step is used.
      const Vec3f G = nd != 0.0f ? P + h - d * ((nrm * h) / nd) : P + h;
      Vec3f sl = G - P;
      const float sLen = sl.GetNorm();
      sl = sLen < kTiny ? VEC3F_NULL : sl * (L / sLen);
      newPos = P + sl;
      if (flags_ & kRayExtended) flags_ |= kGroundReached;
      if (UpdateCollisionLineFlag(ground, newPos, 0)) flags_ |= kGroundAccepted;
    }
  }

  // Push-out passes.
  bool touched = false;
  if (world) {
    ColSphereResultArray_K contacts;
    // Caps the push of one pass at half the step, but at no less than 0.1, so that several
    // contacts adding up cannot throw the mover far. A step of 0.4 allows 0.2 a pass, and a step
    // of 0.1 still allows 0.1.
    const float limit = step.GetNorm() * 0.5f > 0.1f ? step.GetNorm() * 0.5f : 0.1f;
    for (int k = 1;; ++k) {
      Vec3f push(0, 0, 0);
      for (long i = 0; i < spheres.GetSize(); ++i) {
        const float r = spheres[i].radius;
        const Vec3f c = newPos + q * spheres[i].center;
        if (!world->GetCollisionSphere(zone, Sphere_K(c, r), contacts, sphereWanted, sphereExcluded)) continue;
        touched = true;
        for (long j = 0; j < contacts.GetSize(); ++j) {
          const ColSphereResult_K& contact = contacts[j];
          UpdateCollisionSphereFlag(contact, newPos);
          Vec3f u = c - contact.point;
          // A contact right at the sphere's centre gives no direction to push in.
          if (u.GetNorm2() < kTiny2 * kTiny2) continue;
          u.Normalize();
          Vec3f cn = contact.normal;
          if (cn.GetNorm2() > 0) cn.Normalize();
          const float cosine = cn * u;
          // The contact's normal points away from the push, so the sphere is on the far side of
          // the surface and must not be pulled through it.
          if (cosine < 0) continue;
          // The overlap counts by how squarely the surface faces the sphere: with a radius of 0.5
          // and a distance of 0.3, a cosine of 1 gives 0.2 and a cosine of 0.5 gives 0.1.
          float depth = (r - contact.distance) * cosine;
          float up = -(d * u);
          if ((ColMaskHigh(contact.flags) & kHorizontalPushHigh) && up > kFlatPushLow && up < kFlatPushHigh) {
            // Takes the vertical part out of the direction and lengthens the depth to match, so
            // the level push still clears the surface. With up at 0.3 the level part is 0.954
            // long, and a depth of 0.2 becomes about 0.21. Setting up to 0 makes the test below
            // judge the contact by the flattened push.
            const Vec3f flat = u + d * up;
            const float len = flat.GetNorm();
            if (len >= kTiny) {
              u = flat / len;
              depth /= len;
              up = 0;
            }
          }
          // Sorts the contact by its push direction: steeply down is a ceiling, anything else
          // under the limit of GetHCollMinAngle is a wall, and the rest is floor and sets nothing.
          // The wall flag is what opens the reflex test after the passes.
          if (up < kCeilingUp)
            flags_ |= kCeiling;
          else if (up < GetHCollMinAngle())
            flags_ |= kLodWall;
          push += u * depth;
        }
      }
      // A push never moves the mover down.
      if (-(d * push) < 0) push -= d * (push * d);
      const float len = push.GetNorm();
      if (len > limit) push *= limit / len;
      newPos += push;
      // The count is tested after the push is applied, so a 21st pass still moves the mover and
      // then gives up. That pass marks it unsettled, however small its push was.
      if (k > kMaxPushPasses) {
        flags_ |= kUnsettled;
        break;
      }
      if (push.GetNorm() <= kSettled) break;
    }
  }

  // Wall test: pushed back against the motion.
  if (touched && (flags_ & kLodWall)) {
    // Compares where the mover really went with where it wanted to go, both without their vertical
    // part. The limit is held against a dot product of unit vectors: a limit of 0.5 would flag
    // directions more than 120 degrees apart. A mover that barely moved has no direction, and is
    // not flagged.
    wallMoveDir_ = newPos - cur;
    if (wallMoveDir_.GetNorm() > kTiny) {
      wallMoveDir_.Normalize();
      Vec3f a = Across(wallMoveDir_, d), b = Across(step, d);
      if (a.GetNorm() > kTiny && b.GetNorm() > kTiny) {
        a.Normalize();
        b.Normalize();
        if (a * b < -GetReflexLimitAngle()) flags_ |= kPushedBack;
      }
    }
  }

  // Final snap onto the ground under the main sphere.
  if (world && world->GetCollisionLines(zone, Segment_K(newPos + o, d, height + e + 0.0001f), ground, groundWanted,
                                        groundExcluded)) {
    // Runs on level and rising steps as well, so a mover with ground in reach is put back on it.
    // The ray is 0.0001 longer than needed, so that ground exactly at the feet is still met, and a
    // difference of up to 0.001 is left alone to keep a resting mover from trembling.
    const Vec3f P = ground.point.Xyz() - oa;
    ground.point = Vec4f(P.x, P.y, P.z, 1.0f);
    if ((newPos - P).GetNorm() > 0.001f) newPos = P;
    if (flags_ & kRayExtended) flags_ |= kGroundReached;
    if (UpdateCollisionLineFlag(ground, newPos, 0)) flags_ |= kGroundAccepted;
  }
}

// ------------------------------------------------------------- ground placement

uint64_t LodMove_K::SetAtGroundAndRot(SeadZone_K& zone, const Vec3f& pos, const Quat& rot, float up, float down) {
  volumes_.Empty();
  Node_K* n = NodePtr();
  const bool collidable = n && (n->GetFlag() & Node_K::NF_COLLIDABLE);
  // Keeps the ray and the volume and shadow queries from finding the mover's own node. The earlier
  // state is remembered, so a node that was not collidable does not become so at the end.
  if (n) n->DisableFlag(Node_K::NF_COLLIDABLE);

  World_K* world = static_cast<World_K*>(zone.GetWorld());
  ColLineResult_K hit;
  Vec3f at = pos;
  // The ray starts up above pos and is down long in all, so with up 1 and down 3 at a height of 10
  // it covers 11 to 8. If it meets nothing, the mover is placed at pos itself and the result is 0.
  const Segment_K ray(Vec3f(pos.x, pos.y + up, pos.z), Vec3f(0, -1, 0), down);
  if (world && world->GetCollisionLines(zone, ray, hit, kGroundWanted, kGroundExcluded) && hit.node) {
    if (n) {
      // Takes the light and fog of the ground it is put on, so that the node is shaded like its
      // surroundings from the first frame.
      if (auto* datas = dynamic_cast<LodData_K*>(n->GetObjectDatas())) datas->SetLightingData(n, hit.node, 0.0f);
      n->SetHFog(hit.node->GetHFog());
    }
    at = hit.point.Xyz();
  }
  SetPosAndRot(at, rot, 0);
  if (n) n->Update();
  if (flags_ & kVolumes) UpdateCollisionVolume(world, true);
  if (flags_ & kShadow) UpdateCollisionShadow(world, 0.0f);
  if (n && collidable) n->EnableFlag(Node_K::NF_COLLIDABLE);
  return hit.found ? hit.flags : 0;
}

uint64_t LodMove_K::SetAtGroundAndRot(const World_KHdl& worldHdl, const Vec3f& pos, const Quat& rot, float up,
                                      float down) {
  World_K* world = worldHdl.GetPtr();
  // Without a world nothing is moved, and 0 is returned just as for missing ground.
  if (!world) return 0;
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, kZoneRequired, kZoneExcluded);
  zone.SetWorld(world);
  world->GetCollisionZone(zone, Vec2f(pos.x, pos.z), Vec2f(pos.x, pos.z), kZoneRequired, kZoneExcluded);
  const uint64_t found = SetAtGroundAndRot(zone, pos, rot, up, down);
  // Uses the position that the placement found, not the pos passed in, which may lie above the
  // ground.
  ResetPosAndRot(GetPos(0), rot);
  zone.Flush();
  return found;
}

// ------------------------------------------------------------- shadow and hits

void LodMove_K::UpdateShadow(SeadZone_K& zone, float dt, long piece) {
  ObjectThrow_K* carried = carried_.GetPtr();
  if (carried && carried->HasFlag(kSavedShadow | kSavedSurfaceKind)) {
    // The load's shadow and surface flags are switched on for this one call from their saved
    // copies and off again afterwards. The saved bits stay set, so the next frame can do the same.
    if (carried->HasFlag(kSavedShadow)) carried->EnableFlag(kShadow);
    if (carried->HasFlag(kSavedSurfaceKind)) carried->EnableFlag(kSurfaceKind);
    carried->UpdateShadow(zone, dt, piece);
    carried->DisableFlag(kShadow | kSurfaceKind);
  }
  ObjectThrow_K::UpdateShadow(zone, dt, piece);
}

long LodMove_K::UpdateCollisionLineFlag(const ColLineResult_K& hit, const Vec3f& pos, long piece) {
  const long r = ObjectThrow_K::UpdateCollisionLineFlag(hit, pos, piece);
  const uint32_t surface = ColMaskLow(hit.flags);
  if (surface & kSurfaceTold) {
    flags_ |= kLineHit;
    // Stores straight up and not the hit's own normal. The flag and the normal are set even when
    // the node has no agent to tell.
    lastHitNormal_ = Vec3f(0, 1, 0);
    if (Agent_K* from = hit.node ? hit.node->GetAgent().GetPtr() : nullptr) from->Send(MSG_LINE_HIT, AgentPtr());
  }
  if ((surface & kSurfaceAnimated) && hit.node && gCore->WorldMgr) gCore->WorldMgr->StartAnimationOnNode(hit.node->GetNodeHdl());
  return r;
}

// ------------------------------------------------------------- clinging

bool LodMove_K::BoneWorldPos(long bone, Vec3f& out) const {
  const Skel_K* skel = skelObject_.GetPtr();
  const BoneNode_K* b = skel ? skel->GetBoneNode(bone) : nullptr;
  const Node_K* n = NodePtr();
  // out is written on success alone; callers must test the result before they use it.
  if (!b || !n) return false;
  out = n->GetWorldMatrix().TransformPoint(b->GetWorldTranslation());
  return true;
}

// Serves two states: a hanging mover is drawn to its ledge, and one that may cling looks for a
// ledge to catch. True means that move now holds the step and the walk is skipped. A refused catch
// returns before move, flags_ or link_ are changed, so the ordinary step goes on as if nothing had
// been tried.
bool LodMove_K::UpdateCollisionCling(SeadZone_K& zone, const Vec3f& pos, Vec3f& move, Vec3f& dir, Vec3f& target,
                                     float dt) {
  if (!(flags_ & (kHanging | kClingAllowed))) return false;
  Vec3f pA, pB;
  if (flags_ & kHanging) {
    // Without both hands there is nothing to hang by.
    if (!BoneWorldPos(clingBoneA, pA) || !BoneWorldPos(clingBoneB, pB)) return false;
    const Vec3f mid = (pA + pB) * 0.5f;
    const Vec3f d = GetCollisionNodeDepl(mid, dir, target);
    // Eases the hands onto the ledge: link_.spare counts the time hanging, and halfway through
    // kLiftTime half of the remaining distance is applied. From kLiftTime on the whole of it is,
    // which keeps the mover fixed to a moving ledge.
    move = d * (Min(link_.spare, kLiftTime) / kLiftTime);
    link_.spare += dt;
    return true;
  }

  Sphere_K durl;
  if (!GetSphere(durl, 0, 0)) return false;
  const float R = durl.radius;
  if (!BoneWorldPos(clingBoneA, pA) || !BoneWorldPos(clingBoneB, pB)) return false;
  Node_K* me = NodePtr();
  if (!me || (me->GetRotInWorld() * VEC3F_UP).y < kClingUpright) return false;
  World_K* world = static_cast<World_K*>(zone.GetWorld());
  if (!world) return false;

  // Looks for ledges at the height of the hands but from the mover's own axis, so the reach does
  // not depend on how far the arms stretch forward.
  const Vec3f H(pos.x, (pA.y + pB.y) * 0.5f, pos.z);
  ClingLineResult_K cling;
  if (!world->GetClingLines(zone, Segment_K(H, dir, R + ClingEdgeRayAdd()), cling) || !cling.node || !cling.object)
    return false;
  float t = Clamp(cling.parameter, 0.0f, 1.0f);
  const long e = static_cast<long>(cling.clingEdge);
  Node_K* N = cling.node;
  Surface_K* S = cling.object;
  Vec3f P = cling.point;
  // The set-back and the inward direction are taken across the edge in the
  // ground plane: the edge's normal loses its vertical part first (a normal
  // tilted by a sloping wall would lift or sink the hanging point), and an
  // upright normal, which leaves no way across, catches nothing.
  Vec3f nrm = cling.normal;
  nrm.y = 0;
  if (nrm.GetNorm2() < kTiny2) return false;
  nrm.Normalize();
  const Mat4x4& M = N->GetWorldMatrix();
  const EdgeCol* edge = S->GetClingEdge(e);
  if (!edge) return false;

  // Keeps the hanging point a margin away from an end where the edge stops. With a radius of 0.5
  // the margin is 0.3: on an edge of length 2, a catch at 0.1 slides to 0.3 and one at 1.9 slides
  // to 1.7. Where the edge goes on past an end, that end needs no margin.
  const float edgeLength = S->GetEdgeLengthAndPosFromT(M, e, 1.0f, nullptr);
  const float atLength = S->GetEdgeLengthAndPosFromT(M, e, t, &P);
  const float margin = kClingMargin * R;
  if (edgeLength < margin && !(edge->flags & (kEdgeGoesOnAtStart | kEdgeGoesOnAtEnd))) return false;
  if (atLength < margin && !(edge->flags & kEdgeGoesOnAtStart))
    t = S->GetEdgePosAndTFromLen(M, e, margin, P);
  else if (edgeLength - atLength < margin && !(edge->flags & kEdgeGoesOnAtEnd))
    t = S->GetEdgePosAndTFromLen(M, e, edgeLength - margin, P);

  // Sets the hanging point off from the wall and to the hanging height; w then points from there
  // in over the ledge.
  P += nrm * ClingEdgeBack();
  P.y += ClingEdgeAddY();
  const Vec3f w = -nrm;

  Vec3f landing(0, 0, 0);
  if (flags_ & kLandAtCatch) {
    const float L = ClingEdgeLandDist();
    // Checks that there is room to climb before the catch is taken. Two level lines, 0.5 and 1.0
    // above P, run from L before the edge to L beyond it and must be clear. A ray then drops 2.0
    // from the far end, from 1.0 above P to 1.0 below, and must land on the ledge's own node.
    const Vec3f a = P - w * L + Vec3f(0, kLiftProbe, 0);
    const Vec3f b = a + w * (2.0f * L);
    ColLineResult_K probe;
    if (world->GetCollisionLines(zone, Segment_K(a, b), probe, kCatchProbeWanted, kCatchProbeExcluded)) return false;
    const Vec3f up(0, kLiftProbe, 0);
    if (world->GetCollisionLines(zone, Segment_K(a + up, b + up), probe, kCatchProbeWanted, kCatchProbeExcluded))
      return false;
    if (!world->GetCollisionLines(zone, Segment_K(b + up, VEC3F_DOWN, kDropProbe), probe, kCatchProbeWanted,
                                  kCatchProbeExcluded) ||
        probe.node != N)
      return false;
    landing = probe.point.Xyz();
  }

  ColLineResult_K link;
  // Dresses the ledge up as a line hit so that it can be linked like ground; distance carries the
  // place t along the edge and index the edge number.
  link.point = Vec4f(P.x, P.y, P.z, 1.0f);
  link.node = N;
  link.object = S;
  link.objectDatas = N->GetObjectDatas();
  link.distance = t;
  link.index = e;
  link.flags = 0;
  InitLinkCollisionNode(link, w, 0);
  // Kept in the node's local space, so that the landing point moves with the ledge until
  // EndCollisionNode reads it for the climb.
  if (flags_ & kLandAtCatch) link_.unused = N->GetInverseWorldMatrix().TransformPoint(landing);

  // Called for what it does to dir and target; the displacement it returns is dropped. The frame
  // of the catch stands still, and the pull to the ledge begins with the next step, when kHanging
  // is on.
  GetCollisionNodeDepl(pos, dir, target);
  move = VEC3F_NULL;
  flags_ |= kHanging;
  return true;
}

// With reset set, lets go at once and reports 1. Otherwise it tries to climb onto the ledge, and
// gives 1 when the mover now stands there or 0 when it was not hanging or the climb is refused. A
// refused climb leaves kHanging on and the position as it was.
long LodMove_K::EndCollisionNode(bool reset, long piece) {
  if (reset) {
    flags_ &= ~kHanging;
    link_.node = Node_KHdl();
    return 1;
  }
  if (!(flags_ & kHanging)) return 0;
  Node_K* N = link_.node.GetPtr();
  World_K* world = N && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(N->GetWorldId()) : nullptr;
  if (!N || !world) return 0;
  DisableCollision(world, 0.0f, piece);
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, kZoneRequired, kZoneExcluded);
  zone.SetWorld(world);

  const Mat4x4& M = N->GetWorldMatrix();
  // Worked out from the node's present matrix, so a ledge that has moved since the catch is
  // climbed where it is now.
  const Vec3f hang = M.TransformPoint(link_.localHit);
  if (!(flags_ & kLandAtCatch)) {
    Vec3f u = M.TransformPoint(link_.localSecond) - hang;
    if (u.GetNorm2() < kTiny2) {
      zone.Flush();
      return 0;
    }
    u.Normalize();
    const Vec3f A = hang + u * ClingEdgeBack();
    const float L = ClingEdgeLandDist();
    const Vec3f up(0, kLiftProbe, 0);
    ColLineResult_K probe;
    const bool found = !world->GetCollisionLines(zone, Segment_K(A - u * L + up, A + u * L + up), probe,
                                                 kClimbWanted, kClimbExcluded) &&
                       !world->GetCollisionLines(zone, Segment_K(A - u * L + up * 2.0f, A + u * L + up * 2.0f),
                                                 probe, kClimbWanted, kClimbExcluded) &&
                       world->GetCollisionLines(zone, Segment_K(A + u * L + Vec3f(0, 1.0f, 0), VEC3F_DOWN, kDropProbe),
                                                probe, kClimbWanted, kClimbExcluded);
    if (!found) {
      zone.Flush();
      return 0;
    }
    link_.unused = N->GetInverseWorldMatrix().TransformPoint(probe.point.Xyz());
  }

  const Vec3f LW = M.TransformPoint(link_.unused);
  const Vec3f v = LW - hang;
  Sphere_K durl;
  if (GetSphere(durl, 0, 0)) {
    // Tries the main sphere at the landing place: its offset from the mover's origin is kept and
    // the origin moved to LW. The climb is refused if it touches anything there, since the mover
    // would appear inside a wall or another object.
    const Sphere_K at(durl.center - GetPos(0) + LW, durl.radius);
    ColSphereResultArray_K contacts;
    if (world->GetCollisionSphere(zone, at, contacts, kClimbWanted, kClimbExcluded)) {
      zone.Flush();
      return 0;
    }
  }

  // Also takes away the permission to cling, or the next step could catch the edge that was just
  // climbed.
  flags_ &= ~(kClingAllowed | kHanging);
  ColLineResult_K stand;
  stand.point = Vec4f(LW.x, LW.y, LW.z, 1.0f);
  stand.node = N;
  InitLinkCollisionNode(stand, v, 0);
  // Read before SetPos, because the camera offset below needs the old place. The mover jumps to
  // the landing point in one go, and cameraDelta holds the distance it jumped.
  const Vec3f old = GetPos(0);
  EndUpdateCollision(zone, old, old, LW, 0.0f, 0);
  SetPos(LW, 0);
  if (Node_K* n = NodePtr()) n->Update();
  cameraDelta = old - LW;
  RestoreCollision(zone, piece);
  zone.Flush();
  return 1;
}

// ------------------------------------------------------------- carrying

namespace {

// Whether carrying `object` would close a loop of carriers back to `carrier`.
bool ClosesCarryLoop(const ObjectThrow_K* carrier, const ObjectThrow_K* object) {
  // Walks up through what the object carries and then down through whoever carries the carrier. If
  // A carries B and B now tries to take A, the first walk meets B and the pair is refused. A null
  // object gives false.
  for (const ObjectThrow_K* c = object; c; c = c->GetCarrying().GetPtr())
    if (c == carrier) return true;
  for (const ObjectThrow_K* c = carrier; c; c = c->GetCarrier().GetPtr())
    if (c == object) return true;
  return false;
}

// Gives null for a null agent, for one that is not a moving agent, and for one whose mover cannot
// be thrown.
ObjectThrow_K* MoverOfAgent(Agent_K* agent) {
  auto* moving = dynamic_cast<MovingAgent_K*>(agent);
  return moving ? dynamic_cast<ObjectThrow_K*>(moving->GetObjectMove().GetPtr()) : nullptr;
}

}  // namespace

// Looks for the nearest object within reach and picks it up if both agents agree. Reach is the
// mover's third sphere, grown by a tenth; a mover without that sphere picks up nothing.
void LodMove_K::UpdateCollisionCarrying(SeadZone_K& zone, const Vec3f&, const Vec3f&) {
  Sphere_K collect;
  if (!GetSphere(collect, 2, 0)) return;
  collect.radius *= kCollectGrow;
  carryCandidate_.Reset();
  World_K* world = static_cast<World_K*>(zone.GetWorld());
  if (!world) return;
  const float r = collect.radius;
  zone.ValidZone(world->CollisionGrid(), Vec2f(collect.center.x - r, collect.center.z - r),
                 Vec2f(collect.center.x + r, collect.center.z + r));
  const Node_K* me = NodePtr();
  ColSphereResultArray_K contacts;
  for (long i = 0; i < zone.GetCount(); ++i) {
    SeadZoneData_K& d = zone[i];
    // Leaves out the mover's own node and nodes without an agent, since the agent has to be asked
    // below.
    if (!d.object || !d.node || d.node == me || d.node->GetAgent().IsNull()) continue;
    if (d.object->GetCollisionSphere(d.node, d.datas, collect, contacts, kPickUpWanted, 0) && contacts.GetSize() > 0 &&
        (!carryCandidate_.found || contacts[0].distance < carryCandidate_.distance)) {
      carryCandidate_.node = d.node;
      carryCandidate_.distance = contacts[0].distance;
      carryCandidate_.found = 1;
    }
    // The array is shared by all entries of the zone, so it is emptied to keep one object's
    // contacts from being taken for the next one's.
    contacts.Empty();
  }
  if (!carryCandidate_.found) return;

  Agent_K* mine = AgentPtr();
  Agent_K* theirs = carryCandidate_.node->GetAgent().GetPtr();
  if (!mine || !theirs) return;
  Agent_KHdl theirHdl(theirs->GetHandle()), myHdl(mine->GetHandle());
  if (mine->AuthorizeInteractionWith(theirHdl, kInteractCarry) == kRefused) return;
  if (theirs->AuthorizeInteractionWith(myHdl, kInteractCarried) == kRefused) return;
  // Comes after the two questions, so both agents are asked even when the mover has its hands
  // full. A node with children is not picked up either.
  if (carried_.GetPtr() || carryCandidate_.node->GetHeadSon()) return;
  if (!(theirs->classFlags & MovingAgent_K::AF_HAS_MOVER)) return;
  ObjectThrow_K* object = MoverOfAgent(theirs);
  if (!object || object == this || ClosesCarryLoop(this, object)) return;
  // A level-of-detail mover can be taken even while it has a carrier or a partner; other movers
  // must have neither.
  if (object->HasFlag(kIsLodMove) || (!object->GetCarrier().GetPtr() && !object->GetCollisionPartner().GetPtr()))
    SetCarrying(ObjectThrow_KHdl(object->GetHandle()));
}

// Places the load relative to a carrier standing at pos with rot, and calls itself for what the
// load carries in turn. During the lift the load travels from where it was picked up to the carry
// bone; after that it sits on the bone. If the bone cannot be read, the carry is dropped.
void LodMove_K::LinkCarrying(const Vec3f& pos, const Quat& rot) {
  ObjectThrow_K* object = carried_.GetPtr();
  if (!object) return;
  // A loop of carriers would place one another for ever.
  if (ClosesCarryLoop(this, object->GetCarrying().GetPtr())) {
    carried_ = ObjectThrow_KHdl();
    return;
  }
  Mat4x4 C;
  C.SetTRS(pos, rot, VEC3F_ONE);
  const Skel_K* skel = skelObject_.GetPtr();
  Mat4x4 boneMat;
  Quat boneRot;
  if (!skel || !skel->GetLocalMatrix(kCarryBone, boneMat) || !skel->GetLocalRot(kCarryBone, boneRot)) {
    carried_ = ObjectThrow_KHdl();
    return;
  }
  const Vec3f bone = boneMat.GetRow3(3);
  Node_K* cn = object->GetNode(0).GetPtr();
  if (!cn) return;

  // A negative timer marks a carry whose lift has not begun. The start pose is stored here once,
  // relative to the carrier, so the lift keeps its shape while the carrier walks and turns.
  if (carryTimer_ < 0) {
    if (Agent_K* a = object->GetAgent().GetPtr()) a->Send(MSG_CARRY_LINKED, AgentPtr());
    if (Agent_K* me = AgentPtr()) me->Send(MSG_CARRY_TAKEN, object->GetAgent().GetPtr());
    carry_.carryBoneStart = bone;
    Mat4x4 invC;
    Inverse2(C, invC);
    const Mat4x4 R = invC * cn->GetWorldMatrix();
    carry_.carryStartRot = rot.Conjugate() * cn->GetRotInWorld();
    carry_.carryStartRot.Normalize();
    carry_.carryStartPos = R.GetRow3(3);
    // Keeps just the heading of the load, without its tilt, so that it ends upright on the bone
    // but still faces the way it was picked up.
    const Vec3f f = carry_.carryStartRot * VEC3F_FRONT;
    Vec2f sc;
    O_SinCos(sc, 0.5f * O_Atan2(f.x, f.z));
    carry_.carryStartYaw = Quat(0, sc.x, 0, sc.y);
    // Coefficients of a cubic that runs from the start position to the bone with no speed at
    // either end. At s = 0.5 the first two terms come to -0.5 of the start and 0.5 of the bone,
    // which with the start added gives the midpoint.
    carry_.carryCurveA = carry_.carryStartPos * 2.0f - carry_.carryBoneStart * 2.0f;
    carry_.carryCurveB = carry_.carryBoneStart * 3.0f - carry_.carryStartPos * 3.0f;
    carry_.carryCurveC = VEC3F_NULL;
    carry_.carryCurveD = carry_.carryStartPos;
    carryTimer_ = 0.0f;
  }

  const float s = Min(carryTimer_, kLiftTime) / kLiftTime;
  Vec3f p = bone;
  if (carryTimer_ < kLiftTime) {
    // The bone itself moves with the animation during the lift; past s = 0.1 its travel since the
    // start is mixed in, and at s = 0.6 half of it counts.
    p = ((carry_.carryCurveA * s + carry_.carryCurveB) * s + carry_.carryCurveC) * s + carry_.carryCurveD;
    if (s > 0.1f) p += (bone - carry_.carryBoneStart) * (s - 0.1f);
  }
  const Quat toward = object->HasFlag(kAlignToBone) ? boneRot : boneRot * carry_.carryStartYaw;
  const Quat q = SlerpShorter(carry_.carryStartRot, toward, s);
  Mat4x4 local;
  local.SetTRS(p, q, VEC3F_ONE);
  const Mat4x4 W = C * local;
  Quat worldRot = rot * q;
  worldRot.Normalize();
  const Vec3f at = W.GetRow3(3);
  // The current and the last rotation are set alike, so the load's mover sees no turn between the
  // two.
  object->SetCurRot(worldRot);
  object->SetLastRot(worldRot);
  cn->SetFromWorldTransRot(at, worldRot);
  cn->Update();

  if (object->HasFlag(kSavedVolumes)) {
    World_K* world = gCore->WorldMgr ? gCore->WorldMgr->GetWorld(cn->GetWorldId()) : nullptr;
    if (world) {
      SeadZoneData_K entries[World_K::kQueryZoneSize];
      SeadZone_K zone(entries, World_K::kQueryZoneSize, kZoneRequired, kZoneExcluded);
      zone.SetWorld(world);
      zone.SetSeadFlag(kCarriedZoneFlag);
      object->ObjectMove_K::UpdateVolume(zone, false);
      zone.Flush();
    }
  }
  // Marks the end of the lift. The flag makes the message go out once per carry, and lets
  // UpdateCollision add the load's sphere to the carrier's.
  if (carryTimer_ > kLiftTime && !object->HasFlag(kHeld)) {
    object->EnableFlag(kHeld);
    if (Agent_K* me = AgentPtr()) me->Send(MSG_CARRY_HELD, object->GetAgent().GetPtr());
  }
  if (object->HasFlag(kIsLodMove) && object->GetCarrying().GetPtr())
    if (auto* stacked = dynamic_cast<LodMove_K*>(object)) stacked->LinkCarrying(at, worldRot);
}

// Releases the load at a place free of walls, floor and ceiling and hands it its speed. Without a
// load or throw data nothing happens. The world tests need a world and a main sphere on both
// movers; lacking them, the load is thrown from where it is.
void LodMove_K::ThrowCarrying(ObjectMoveData_K* data, long) {
  ObjectThrow_K* object = carried_.GetPtr();
  if (!object || !data) return;
  Node_K* me = NodePtr();
  Node_K* cn = object->GetNode(0).GetPtr();
  const bool meCollidable = me && (me->GetFlag() & Node_K::NF_COLLIDABLE);
  const bool itCollidable = cn && (cn->GetFlag() & Node_K::NF_COLLIDABLE);
  // Neither of the two nodes may stop the sweeps that follow, as they start inside the carrier and
  // end at the load. Both get their earlier state back below.
  if (me) me->DisableFlag(Node_K::NF_COLLIDABLE);
  if (cn) cn->DisableFlag(Node_K::NF_COLLIDABLE);

  Sphere_K its, mine;
  World_K* world = me && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(me->GetWorldId()) : nullptr;
  if (world && object->GetSphere(its, 0, 0) && GetSphere(mine, 0, 0)) {
    Vec3f p = object->GetPos(0);
    const Vec3f off = its.center - p;
    SeadZoneData_K entries[World_K::kQueryZoneSize];
    SeadZone_K zone(entries, World_K::kQueryZoneSize, kZoneRequired, kZoneExcluded);
    zone.SetWorld(world);
    world->GetCollisionZone(zone, Vec2f(p.x, p.z), Vec2f(p.x, p.z), kZoneRequired, kZoneExcluded);
    // Sweeps the load's sphere from the carrier's centre out to the load's. A wall in between
    // stops it on the carrier's side, a gap of 0.02 off the surface, instead of letting it be
    // released behind the wall.
    Vec3f way = its.center - mine.center;
    const float length = way.GetNorm();
    ColLineResult_K hit;
    if (length > kTiny) {
      way /= length;
      if (world->GetCollisionMovingSphere(zone, Capsule_K(mine.center, way, length, its.radius), hit, kReleaseWanted,
                                          kReleaseExcluded))
        p = hit.point.Xyz() - off + hit.normal.Xyz() * kReleaseGap;
    }
    if (off.y > 0 && world->GetCollisionLines(zone, Segment_K(p + off, VEC3F_DOWN, off.y), hit, kReleaseWanted,
                                              kReleaseExcluded))
      p.y = hit.point.y;
    // Length from the load's origin to the top of its sphere. If a ceiling is met sooner, the load
    // is lowered by the part that sticks out: for a length of 1.0 and a hit at 0.7, by 0.3. This
    // comes after the floor test, so under a low ceiling it has the last word.
    const float upLength = off.y + its.radius;
    if (upLength > 0 &&
        world->GetCollisionLines(zone, Segment_K(p, VEC3F_UP, upLength), hit, kReleaseWanted, kReleaseExcluded))
      p.y -= upLength - hit.distance;
    object->SetPos(p, 0);
    if (cn) cn->Update();
    zone.Flush();
  }
  if (me && meCollidable) me->EnableFlag(Node_K::NF_COLLIDABLE);
  if (cn && itCollidable) cn->EnableFlag(Node_K::NF_COLLIDABLE);

  Vec2f sc;
  // Tilts the forward speed about the right axis by the throw angle first, and then turns it with
  // the carrier, so that the angle is measured from the carrier's own heading.
  O_SinCos(sc, 0.5f * data->throwAngle[0]);
  const Quat tilt(sc.x * VEC3F_RIGHT.x, sc.x * VEC3F_RIGHT.y, sc.x * VEC3F_RIGHT.z, sc.y);
  const Vec3f v = tilt * Vec3f(0, 0, data->throwSpeed[0]);
  data->speed = (me ? me->GetRotInWorld() : QUAT_NULL) * v;
  data->thrower = ObjectMove_KHdl(GetHandle());
  // Needs the speed and the thrower filled in above, as the load takes its throw from data.
  object->UnLinkThrow(data);

  Agent_K* theirs = object->GetAgent().GetPtr();
  if (auto* throwable = dynamic_cast<Throwable_K*>(theirs)) throwable->UnLinked();
  if (theirs) {
    Send(MSG_CARRY_THROWN, theirs);
    theirs->DeactivateCategory(1);
    theirs->ActivateCategory(1);
  }
  // The link to the load is let go last, once its agent has been told; partner_ still names the
  // object afterwards.
  partner_ = ObjectMove_KHdl(object->GetHandle());
  SetCarrying(ObjectThrow_KHdl());
}

// The creature's part in the engine's mover pass: what it records of the
// ground and walls it touched, its answers to the pass's slope, cling and
// depth questions, and the zone update that gives the node its final place
// and rotation for the frame. Also the ground ray and the position test the
// states ask directly, and the light-volume step.
#include <cmath>

#include "engine/agents/ObjectsGame_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/scene/World_K.h"
#include "game/core/ExtScript_G.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreaturePhysicsServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"

namespace {
using creature_state_tools::kOnGround;
using creature_state_tools::kTiny;
using creature_state_tools::FlatUnit;

// The surfaces a creature stands on.
constexpr uint64_t kGroundRayMask = MoverHigh(0x87E3) | MoverLow(2);
// What a creature's body touches.
constexpr uint64_t kBodyMask = MoverHigh(0x2E3) | MoverLow(2);
// A ground whose low word has this bit does not start the landing animation.
constexpr uint32_t kNoLandingBit = 0x8;
constexpr float kLandingBlend = 0.1f;
// Ground kinds, in bits 22-25 of the low flag word.
constexpr int kGroundKindShift = 22;
constexpr uint32_t kGroundKindMask = 0xF;
constexpr uint32_t kDashNoWallGround = 8;
constexpr float kDashWallHeight = 0.07f;
// |cos| to the down direction under which a contact is a wall (steeper
// than 60 degrees).
constexpr float kWallCos = 0.5f;
constexpr float kWalkDirBlendTime = 0.2f;
constexpr float kFacingReached = 0.0001f;
// Move flags (high word) and low-word options of the collision flags.
constexpr uint64_t kEngineGoto = MoverHigh(0xF) | MoverLow(0xC0000000u);
constexpr uint64_t kLowGroundOption = MoverLow(0x800);
constexpr uint64_t kLowTurned = MoverLow(0x80);
constexpr uint64_t kLowShadowFound = MoverLow(0x20000);
constexpr unsigned long kNodeTransformChanged = 0x10;
constexpr uint32_t kDisplayHidden = 0x2;
// Tilt and tail smoothing bases, per 0.033 s.
constexpr float kTiltBase = 1.12f;
constexpr float kTailBase = 1.25f;
constexpr float kTailTurnFactor = -0.2f;
constexpr float kTailMax = 0.2f;
// A player's weight on the physics bodies beneath.
constexpr float kWeightScale = 1.5f;
constexpr float kGravity = 9.81f;
constexpr float kWeightBValue = 0.0f, kWeightCValue = 0.05f;
constexpr unsigned long kWeightFieldFlags = 0x88;
constexpr float kLightAtOnce = 1000.0f;
// The light volume's query sphere.
constexpr unsigned short kLightSphere = 2;

// A fraction of the gap closed in dt for a smoothing base per 0.033 s.
float SmoothFraction(float base, float dt) { return 1.0f - 1.0f / std::pow(base, dt / 0.033f); }

}  // namespace

float CreaturesMove_G::ClingEdgeBack() { return Tunable(212); }
float CreaturesMove_G::ClingEdgeRayAdd() { return Tunable(214); }
float CreaturesMove_G::ClingEdgeLandDist() { return Tunable(213); }

void CreaturesMove_G::RestoreCollision(SeadZone_K& zone, long) { LodMove_K::RestoreCollision(zone, 0); }

long CreaturesMove_G::UpdateCollisionLineFlag(const ColLineResult_K& result, const Vec3f& pos, long piece) {
  LodMove_K::UpdateCollisionLineFlag(result, pos, piece);
  groundHitNode = result.node ? result.node->GetNodeHdl() : Node_KHdl();
  groundFlags = result.flags;
  if (!(result.flags & kNoLandingBit) && landingAnim != 0) {
    PST_TOOLS_SwitchAnimSmoothNoLag(this, landingAnim, kLandingBlend);
    landingAnim = 0;
  }
  return 1;
}

bool CreaturesMove_G::IsWallContact(const ColSphereResult_K& result) const {
  if (effectiveSpeed * result.normal >= 0.0f) return false;
  if (currentState == DASH) {
    const uint32_t kind = (static_cast<uint32_t>(result.flags) >> kGroundKindShift) & kGroundKindMask;
    return kind != kDashNoWallGround && result.point.y > framePos.y + kDashWallHeight;
  }
  return std::fabs(result.normal * downVec_) < kWallCos;
}

long CreaturesMove_G::UpdateCollisionSphereFlag(const ColSphereResult_K& result, const Vec3f& pos) {
  ObjectMove_K::UpdateCollisionSphereFlag(result, pos);
  if (!sphereContact && IsWallContact(result)) {
    sphereContact = 1;
    sphereContactVector = result.normal;
  }
  return 1;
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

bool CreaturesMove_G::DoesPositionCollide(Vec3f& pos, ColSphereResult_K& result) {
  UpdateFastPtrs();
  World_K* world = NodeWorld();
  if (!nodePtr || !world) return false;
  const unsigned long was = nodePtr->GetFlag() & Node_K::NF_COLLIDABLE;
  nodePtr->DisableFlag(Node_K::NF_COLLIDABLE);
  Sphere_K s;
  if (!GetSphere(s, 0, 0)) {
    nodePtr->EnableFlag(was);
    return false;
  }
  s.center += pos - GetPos(0);
  ColSphereResultArray_K contacts;
  if (world->GetCollisionSphere(s, contacts, kBodyMask, 0) && contacts.GetSize() > 0) {
    // Left out of the collision until the next parameter update puts it back.
    result = contacts[0];
    return true;
  }
  nodePtr->EnableFlag(was);
  return false;
}

void CreaturesMove_G::UpdateShadow(SeadZone_K& zone, float dt, long piece) {
  // The engine's shadow on the ground stays; the creature adds its light.
  LodMove_K::UpdateShadow(zone, dt, piece);
  UpdateFastPtrs();
  if (shadowReset) {
    shadowReset = 0;
    lightVolume = BaseObject_KHdl();
    flags_ &= ~kLowShadowFound;
    Sphere_K s;
    if (GetSphere(s, kLightSphere, 0))
      if (Agent_K* found = CreatureObjectServices_G::Get().GetSmallestLightVolume(zone, s))
        lightVolume = found->GetHandle();
  }
  auto* volume = dynamic_cast<Agent_K*>(ResolveHandle_K(lightVolume));
  if (!volume || !nodePtr) return;
  if (shadowReset2) {
    shadowReset2 = 0;
    EXT_SetVolumeLight(nodePtr, volume, kLightAtOnce);
  } else {
    EXT_SetVolumeLight(nodePtr, volume, dt);
  }
}

void CreaturesMove_G::PlaceNode(const Vec3f& pos, const Quat& rot) {
  nodePtr->SetFromWorldTransRot(pos, rot);
  nodePtr->Update();
  if (GetCarrying().GetPtr()) LinkCarrying(pos, nodePtr->GetRotInWorld());
}

void CreaturesMove_G::BlendWalkDirection(float dt) {
  if (!walkDirSet) {
    walkDirSmoothed = walkDir = walkDirFrom = VEC3F_NULL;
    return;
  }
  walkDirSet = 0;
  walkDirBlend += dt;
  const float t = walkDirBlend / kWalkDirBlendTime;
  if (t > 1.0f) {
    walkDirSmoothed = walkDir;
    return;
  }
  walkDirSmoothed = walkDir * t + walkDirFrom * (1.0f - t);
  if (walkDirSmoothed.GetNorm2() > kTiny) walkDirSmoothed.Normalize();
}

void CreaturesMove_G::UpdateTailRoll(const Vec3f& turn, float dt) {
  float target = 0.0f;
  // With no time step (a frozen mover) there is no turn rate to roll into.
  if ((currentState == WALK || currentState == RUN) && dt > 0.0f)
    target = Clamp(kTailTurnFactor * turn.y / dt, -kTailMax, kTailMax);
  if (std::fabs(tailRoll - target) < kTiny)
    tailRoll = target;
  else
    tailRoll += (target - tailRoll) * SmoothFraction(kTailBase, dt);
}

void CreaturesMove_G::PressOnPhysics(float dt) {
  Vec3f a = VEC3F_NULL;
  if (dt > 0.001f) a = (effectiveSpeed - effectiveSpeed2) / dt;
  const float force = kWeightScale * (kGravity + std::max(a.y, 0.0f));
  const CreaturePhysicsServices_G& physics = CreaturePhysicsServices_G::Get();
  if (physics.HasPhysicsWorld())
    physics.AddForceField(nodePtr, nodePtr->GetWorldTranslation(), VEC3F_DOWN, force, kWeightBValue, kWeightCValue,
                          kWeightFieldFlags);
}

void CreaturesMove_G::Update(SeadZone_K&, const Vec3f&, const Vec3f& newPos, const Vec3f& aim, float dt, long) {
  UpdateFastPtrs();
  if (!nodePtr) return;
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  lastTimeStep = dt;
  BlendWalkDirection(dt);

  // A placement asked for by the states wins over everything.
  if (futurePosRotValid) {
    futurePosRotValid = 0;
    futurePosValid = 0;
    Quat q = futureRot;
    q.Normalize();
    PlaceNode(futurePos, q);
    MoveLinkedObjects(true);
    faceTargetValid = 0;
    return;
  }

  // The engine drives the mover to a target and faces where it goes.
  if (flags_ & kEngineGoto) {
    const Quat q0 = nodePtr->GetRotInWorld();
    Quat q = Quat(q0 * VEC3F_FRONT, aim - newPos) * q0;
    q.Normalize();
    futurePosRotValid = 0;
    futurePosValid = 0;
    PlaceNode(newPos, q);
    teleported = 1;
    MoveLinkedObjects(true);
    smoothUp = q0 * VEC3F_UP;
    faceTargetValid = 0;
    return;
  }

  const bool player = IsPlayerCreature();
  // A creature whose collision is thinned out stands on what was kept.
  if (!player && !(flags_ & kLowGroundOption)) {
    groundFlags = storedGroundFlags;
    flags_ |= storedMoveFlags;
    keptGroundNormal = storedGroundNormal;
  }

  // The heading, without the tilt.
  const Quat q0 = nodePtr->GetRotInWorld();
  Quat qyaw0 = Quat(VEC3F_UP, smoothUp).Conjugate() * q0;
  qyaw0.Normalize();
  flags_ |= kLowTurned;
  Vec3f f = FlatUnit(qyaw0 * VEC3F_FRONT);

  Vec3f d;
  if (faceTargetValid) {
    d = FlatUnit(faceTarget - newPos);
    if ((d - f).GetNorm2() < kFacingReached) faceTargetValid = 0;
  } else {
    watchSpeed.y = 0.0f;
    watchSpeed = supportRot_ * watchSpeed;
    watchSpeed.y = 0.0f;
    f = FlatUnit((supportRot_ * qyaw0) * VEC3F_FRONT);
    d = watchSpeed.GetNorm2() > kTiny ? FlatUnit(watchSpeed) : f;
  }

  // The turn, bounded. Facing exactly away turns left about up: the
  // rotation between opposite directions has no axis of its own (the
  // engine's picks one square to the facing, which may be level).
  Vec3f r(Quat(f, d));
  if (f * d < 0.0f && (r.GetNorm() < 0.01f || (f ^ d).GetNorm2() < kTiny)) r = VEC3F_UP * 3.14f;

  const bool tilt = tiltToGround != 0.0f || (tiltToGroundOnFlag && (flags_ & kOnGround));
  const Vec3f up = tilt ? groundUp : VEC3F_UP;
  if ((up - smoothUp).GetNorm2() < kTiny)
    smoothUp = up;
  else
    smoothUp += (up - smoothUp) * SmoothFraction(kTiltBase, dt);
  const Quat qtilt(VEC3F_UP, smoothUp);

  const float maxTurn = dt * turnSpeed;
  if (r.GetNorm() > maxTurn) r *= maxTurn / r.GetNorm();
  Quat turn;
  turn = r;
  const Vec3f f2 = turn * f;
  const float yaw = O_Atan2(f2.x, f2.z);
  const Quat qyaw(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
  Quat q = qtilt * qyaw;
  q.Normalize();

  if (futurePosValid) {
    futurePosValid = 0;
    futurePosRotValid = 0;
    PlaceNode(futurePos, q);
    MoveLinkedObjects(true);
    faceTargetValid = 0;
  } else {
    Vec3f p = newPos;
    if (forcedHeight != 0.0f) p.y = forcedHeight;
    futurePosRotValid = 0;
    futurePosValid = 0;
    PlaceNode(p, q);
  }

  if (player) UpdateTailRoll(r, dt);
  OrientPelvisFromGround(dt);
  OrientHead(dt);
  if (Creatures_G* creature = agentPtr ? game.GetCreature(*agentPtr) : nullptr) {
    if (currentState == INACTIVE)
      creature->StopParticles();
    else
      creature->UpdateParticles();
  }
  MoveLinkedObjects(true);
  forcedHeight = 0.0f;
  nodePtr->EnableFlag(kNodeTransformChanged);

  if (player) {
    PressOnPhysics(dt);
    if (ObjectDatas_K* datas = nodePtr->GetObjectDatas()) {
      const uint32_t flags = datas->GetFlags();
      datas->SetFlags(game.IsPlayerInvisible() ? flags | kDisplayHidden : flags & ~kDisplayHidden);
    }
  }
}

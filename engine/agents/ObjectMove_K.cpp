/*
 * Moves one node a step at a time: ComputeNewPos proposes a position from the speed or from a
 * timed goto, the collision step corrects it, and Update writes it to the node. ComputeNewPos
 * comes first because it clears the flags of the previous step. The world queries belong between
 * DisableCollision and RestoreCollision, which take the mover's own node out of collision and put
 * it back. The ground hit of the step travels to UpdateShadow in the static ColLineResult, so the
 * shadow has to be computed before RestoreCollision resets it. Volumes, supports and gotos keep
 * their state in the mover from step to step and report to the agents by messages.
 */
#include "engine/agents/ObjectMove_K.h"

#include <cmath>

#include "engine/agents/Agent_K.h"
#include "engine/agents/VolumeAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/scene/CollisionVol_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Spline_K.h"
#include "engine/scene/World_K.h"
#include "engine/agents/MoverFlags_K.h"

// One result shared by all movers. UpdateShadow resets it on each of its exits, and
// RestoreCollision does too, so that one mover's ground is not taken for the next one's.
ColLineResult_K ObjectMove_K::ColLineResult;

namespace {

using mover_flags_k::KeepCollidable;
using mover_flags_k::GiveCollidableBack;
using mover_flags_k::kDown;
using mover_flags_k::kDynamicPush;
using mover_flags_k::kFirstShadowProbe;
using mover_flags_k::kGroundLight;
using mover_flags_k::kMaxSpeed;
using mover_flags_k::kNodeCollidableKept;
using mover_flags_k::kNodeMovingSupport;
using mover_flags_k::kNodeShadow;
using mover_flags_k::kShadow;
using mover_flags_k::kShadowExcluded;
using mover_flags_k::kShadowRaise;
using mover_flags_k::kShadowReach;
using mover_flags_k::kShadowWanted;
using mover_flags_k::kSnap;
using mover_flags_k::kSupportMoved;
using mover_flags_k::kSurfaceKind;
using mover_flags_k::kSurfaceSilent;
using mover_flags_k::kThrown;
using mover_flags_k::kVolumes;

// The update group of the movers.
constexpr ActivableGroup_K kMoverGroup = static_cast<ActivableGroup_K>(6);

// Node flags the movers read and write.
constexpr unsigned long kNodeSurface = 0x4000;
constexpr unsigned long kNodeNoRelink = 0x80000;
constexpr unsigned long kNodeCollidable = Node_K::NF_COLLIDABLE;
constexpr unsigned long kNodeHidden = Node_K::NF_HIDDEN;

// Object data bits of the ground's surface kind.
constexpr uint32_t kDataSurfaceA = 0x20;
constexpr uint32_t kDataSurfaceB = 0x40;

// Agent class flag of the agents that play animations.
constexpr uint32_t kAgentPlaysAnims = 0x80;
// RecurseMsg leaves out the nodes of collision volumes (object type 14).
constexpr unsigned long kSkipVolumes = 1ul << OBJ_TYPE_COLLISIONVOL;

// Flags the start of every move step clears.
constexpr uint64_t kPerStep = MoverLow(0x1 | 0x2 | 0x80 | 0x100 | 0x200) | MoverHigh(0xFFFFFC00u);
// Any one of these bits makes IsInGoto true, so a goto has ended only when the whole group is
// cleared.
constexpr uint64_t kGotoFlags = MoverLow(0x40000000u | 0x80000000u) | MoverHigh(0x1 | 0x2 | 0x4 | 0x8);
constexpr uint64_t kGotoFace = MoverLow(0x80000000u);
constexpr uint64_t kGotoSubtract = MoverHigh(0x2);
constexpr uint64_t kGotoFade = MoverHigh(0x4);
constexpr uint64_t kGotoSegment = MoverHigh(0x8);
constexpr uint64_t kSupportFollowsPos = MoverHigh(0x10);
constexpr uint64_t kSupportTurns = MoverHigh(0x8000);
constexpr uint64_t kWaitFree = MoverHigh(0x100);
constexpr uint64_t kInLiquid = MoverHigh(0x400000);
constexpr uint64_t kDepth = MoverLow(0x40000);
constexpr uint64_t kCollectable = MoverLow(0x80000);
// The sum of 0x4000, 0x8000, 0x10000 and 0x20000: shadow, dynamic push, surface kind and ground
// light. Volumes, depth, collecting and the ground snap stay off until something sets their bits.
constexpr uint64_t kInitFlags = MoverLow(0x3C000);
constexpr uint32_t kResetKept = 0x4 | 0x8;

// Surface masks of the world queries, high word first.
constexpr uint64_t kSnapWanted = MoverHigh(0xE0) | MoverLow(0x2);
constexpr uint64_t kSnapExcluded = MoverHigh(0x2) | MoverLow(0x8);
constexpr uint64_t kFreeWanted = MoverHigh(0x702) | MoverLow(0x2);
constexpr uint64_t kFreeExcluded = MoverLow(0x8);
constexpr uint64_t kPartnerWanted = MoverHigh(0x700) | MoverLow(0x2);
constexpr uint64_t kDynamicWanted = MoverHigh(0x700) | MoverLow(0x10000);
constexpr uint64_t kDynamicExcluded = MoverHigh(0x1);
constexpr uint64_t kDepthWanted = MoverHigh(0xE0) | MoverLow(0x8);
constexpr uint64_t kDepthAgainWanted = MoverHigh(0xE0);
constexpr uint64_t kVolumeWanted = MoverHigh(0x4);
constexpr uint64_t kSupportWanted = MoverHigh(0x80300) | MoverLow(0x2);
constexpr uint64_t kSupportExcluded = MoverLow(0x8);
// A remembered ground serves the shadow when it is one of these.
constexpr uint32_t kShadowGroundHigh = 0x240;
constexpr uint32_t kShadowGroundLow = 0x2;
// Surface bits of the ground: no shadow, the two surface kinds, and the
// surfaces that report no collision to the agent.
constexpr uint32_t kGroundNoShadow = 0x200;
constexpr uint32_t kGroundKindA = 0x40;
constexpr uint32_t kGroundKindB = 0x80;
constexpr uint32_t kSupportPatchHigh = 0x80000;

constexpr float kSnapLength = 5.0f;
constexpr float kSupportMargin = 0.2f;
// Below this sine the two goto rotations are blended linearly.
constexpr float kTinySine = 1e-4f;

// Names of the collision spheres of a level of detail, by sphere kind.
const Name_K kSphereMain("DURL");
const Name_K kSphereAdd("DUR_ADD");
const Name_K kSphereCollect("COLLECT");
const Name_K kSphereStrength("STRENGTH");

World_K* WorldOf(SeadZone_K& zone) { return static_cast<World_K*>(zone.GetWorld()); }

Agent_K* AgentOf(const Node_K* node) { return node ? node->GetAgent().GetPtr() : nullptr; }

// Removes entry i of the memory, keeping the order of the others.
void RemoveAt(ObjectMove_K::VolumeMemory_K& memory, long i) {
  // Goes through a copy, since the memory is only emptied and refilled here. An index outside the
  // memory removes nothing.
  Node_KHdl kept[ObjectMove_K::kMaxVolumes];
  long n = 0;
  for (long j = 0; j < memory.GetSize(); ++j)
    if (j != i) kept[n++] = memory[j];
  memory.Empty();
  for (long j = 0; j < n; ++j) memory.Add(kept[j]);
}

}  // namespace

BaseObject_K* ObjectMove_K::NewObject() { return NewObjectOf<ObjectMove_K>(); }

ObjectMove_K::~ObjectMove_K() = default;

// The handle is resolved through the class manager on every call, so a node that is gone gives
// null; only the dynamic_cast is remembered.
Node_K* ObjectMove_K::NodePtr() const {
  BaseObject_K* o = node_.IsNull() || !gCore->ClassMgr ? nullptr : gCore->ClassMgr->GetPtr(node_);
  if (!o) return nullptr;
  // Both address and handle must match, because a new object may be created at the address of a
  // deleted one and would otherwise inherit its cast.
  if (o != nodeSeen_.object || !(node_ == nodeSeen_.hdl)) nodeSeen_ = {node_, o, dynamic_cast<Node_K*>(o)};
  return static_cast<Node_K*>(nodeSeen_.ptr);
}

Agent_K* ObjectMove_K::AgentPtr() const {
  BaseObject_K* o = agent_.IsNull() || !gCore->ClassMgr ? nullptr : gCore->ClassMgr->GetPtr(agent_);
  if (!o) return nullptr;
  if (o != agentSeen_.object || !(agent_ == agentSeen_.hdl)) agentSeen_ = {agent_, o, dynamic_cast<Agent_K*>(o)};
  return static_cast<Agent_K*>(agentSeen_.ptr);
}

Lod_K* ObjectMove_K::LodOf(Object_K* object) const {
  // A failed cast is remembered as null as well, so an object of another class is cast only once
  // while it stays the last one seen. The object must not be null.
  if (object != lodSeen_.object || !(object->GetHandle() == lodSeen_.hdl))
    lodSeen_ = {object->GetHandle(), object, dynamic_cast<Lod_K*>(object)};
  return static_cast<Lod_K*>(lodSeen_.ptr);
}

// ------------------------------------------------------------- lifecycle

void ObjectMove_K::Init() {
  Manipulator_K::Init();
  speed_ = VEC3F_NULL;
  accel_ = VEC3F_NULL;
  flags_ = kInitFlags;
  noCollision_ = 0;
  // A negative height means that no ground is known yet: UpdateShadow then starts with its fixed
  // first probe.
  shadowHeight_ = -1.0f;
  node_ = Node_KHdl();
  interaction_ = Node_KHdl();
  partner_ = ObjectMove_KHdl();
  // Slot 0 always exists after this; HoldPiece adds the slots of further pieces when they are
  // first stored.
  startPos_.SetSize(1);
  startRot_.SetSize(1);
  startScale_.SetSize(1);
  startParent_.SetSize(1);
  collData_.SetSize(1);
  startPos_[0] = VEC3F_NULL;
  startRot_[0] = QUAT_NULL;
  startScale_[0] = 1.0f;
  startParent_[0] = Node_KHdl();
  collData_[0] = ObjectMoveCollData_K();
  SetGroup(kMoverGroup);
  supportRot_ = QUAT_NULL;
}

void ObjectMove_K::Reset() {
  RestoreStartingPos(0);
  speed_ = VEC3F_NULL;
  accel_ = VEC3F_NULL;
  interaction_ = Node_KHdl();
  partner_ = ObjectMove_KHdl();
  // Keeps only the bits 0x4 and 0x8 of the old flags. A goto or throw under way is dropped
  // silently here, whereas Abort would tell the agent.
  flags_ = (flags_ & kResetKept) | kInitFlags;
  noCollision_ = 0;
  shadowHeight_ = -1.0f;
  // No exit is reported for the volumes forgotten. A volume still touched at the next UpdateVolume
  // counts as newly entered.
  volumes_.Empty();
  gotoSpline_ = Node_KHdl();
  gotoTarget_ = Node_KHdl();
  supportRot_ = QUAT_NULL;
}

void ObjectMove_K::Update(float) { speed_ = VEC3F_NULL; }

void ObjectMove_K::SendToAgent(int id, float param) const {
  if (Agent_K* a = AgentPtr()) Send(id, a, param);
}

// ------------------------------------------------------------- the move

void ObjectMove_K::Update(const Vec3f&, const Vec3f& newPos, const Vec3f&, float, long) { SetPos(newPos, 0); }

void ObjectMove_K::Update(SeadZone_K&, const Vec3f& pos, const Vec3f& newPos, const Vec3f& aim, float dt,
                          long piece) {
  // The zone is not needed to place the node, so this form ends in the one without it.
  Update(pos, newPos, aim, dt, piece);
}

void ObjectMove_K::ComputeNewPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, float dt, long) {
  // The mask takes the high-word bits from 0x400 upward, which include the wall, ceiling and
  // ground contacts. The goto bits, kThrown (0x40) and kWaitFree (0x100) lie below that and
  // outlive the step.
  flags_ &= ~kPerStep;
  if (IsInGoto()) {
    ComputeGotoPos(pos, newPos, dir, dt);
    return;
  }
  // Only the speed counts here; accel_ is not added. A speed of 3 along x and a dt of 0.02 move
  // the position by 0.06.
  newPos = pos + speed_ * dt;
  const Node_K* n = NodePtr();
  dir = n ? n->GetWorldMatrix().RotateVector(VEC3F_FRONT) : VEC3F_FRONT;
}

bool ObjectMove_K::IsInGoto() const { return (flags_ & kGotoFlags) != 0; }

void ObjectMove_K::StartGoto(const ObjectMoveGoto_K& go) {
  gotoDuration_ = go.duration;
  gotoElapsed_ = 0.0f;
  gotoSpline_ = go.spline;
  for (int i = 0; i < 4; ++i) gotoCurve_[i] = go.curve[i];
  gotoOffset_ = go.offset;
  gotoStartRot_ = go.startRot;
  gotoEndRot_ = go.endRot;
  // The shorter way round, so that the angle stays below a half turn.
  float d = Clamp(gotoStartRot_.x * gotoEndRot_.x + gotoStartRot_.y * gotoEndRot_.y +
                      gotoStartRot_.z * gotoEndRot_.z + gotoStartRot_.w * gotoEndRot_.w,
                  -1.0f, 1.0f);
  // A quaternion and its negative are the same rotation, so flipping the end changes the path and
  // not the goal. A dot product of -0.5 becomes 0.5, and the angle between the quaternions falls
  // from about 2.09 to 1.05 radians.
  if (d < 0) {
    gotoEndRot_ = Quat(-gotoEndRot_.x, -gotoEndRot_.y, -gotoEndRot_.z, -gotoEndRot_.w);
    d = -d;
  }
  gotoSlerpAngle_ = std::acos(d);
  const float s = std::sin(gotoSlerpAngle_);
  // A factor of 0 tells ComputeGotoPos to blend linearly, since the division by the sine would be
  // useless there.
  gotoSlerpFactor_ = s > kTinySine ? 1.0f / s : 0.0f;
  gotoTarget_ = go.target;
  // A goto still running is replaced without MSG_GOTO_ABORTED. The segment bit goes too, so the
  // new goto can report its own segment change.
  flags_ &= ~kGotoFlags;
  uint64_t on = MoverHigh(0x1) | (go.faceMotion ? kGotoFace : MoverLow(0x40000000u));
  if (go.subtractOffset) on |= kGotoSubtract;
  if (go.fadeOffset) on |= kGotoFade;
  flags_ |= on;
}

void ObjectMove_K::ComputeGotoPos(const Vec3f& pos, Vec3f& newPos, Vec3f& dir, float dt) {
  bool finishing = false;
  float r;
  // A negative elapsed time marks a goto whose end was reached in the previous step. With a
  // duration of 1 and a dt of 0.5, the calls see 0, 0.5 and 1; the third sets the mark, and the
  // fourth finishes. The dt added below must stay under 1, or the mark would turn positive again.
  if (gotoElapsed_ < 0) {
    r = 1.0f;
    finishing = true;
  } else {
    // A duration of zero or less counts as finished at once: the first call lands at the end and
    // the second closes the goto.
    r = gotoDuration_ > 0 ? gotoElapsed_ / gotoDuration_ : 1.0f;
  }
  if (r >= 1.0f) {
    gotoElapsed_ = -1.0f;
    r = 0.999999f;
  } else if (r < 0.001f) {
    r = 0.001f;
  }

  newPos = pos;
  float value = 0.0f;
  Node_K* splineNode = gotoSpline_.GetPtr();
  const auto* spline = splineNode ? dynamic_cast<const Spline_K*>(splineNode->GetObject()) : nullptr;
  if (spline) {
    value = spline->GetValueOnTrack(gotoSpline_, r, newPos);
    if (flags_ & kGotoFade) {
      // The offset is gone after the first second; the end mark (elapsed
      // -1) would otherwise double it on the last two steps.
      const float fade = gotoElapsed_ < 0 ? 0.0f : 1.0f - Min(gotoElapsed_, 1.0f);
      newPos -= gotoOffset_ * fade;
    } else if (flags_ & kGotoSubtract) {
      newPos -= gotoOffset_;
    }
    // The bit makes this a single message for the whole goto, sent at the first step whose segment
    // id is not 0.
    if (!(flags_ & kGotoSegment) && spline->GetSplineId(r) != 0) {
      flags_ |= kGotoSegment;
      SendToAgent(MSG_GOTO_SEGMENT);
    }
  } else {
    const Vec3f& A = gotoCurve_[0];
    const Vec3f& B = gotoCurve_[1];
    const Vec3f& C = gotoCurve_[2];
    const Vec3f& D = gotoCurve_[3];
    // The cubic evaluated by Horner's scheme, with D as the point at r = 0 and A + B + C + D as
    // the point at r = 1.
    newPos = ((A * r + B) * r + C) * r + D;
    Vec3f a = A, b = B, c = C, d = D;
    value = Spline_K::CalcSplineLen(a, b, c, d, r);
  }

  if (flags_ & kGotoFace) {
    dir = newPos - pos;
    // Without motion the direction stays the zero vector, since normalizing it would divide by
    // zero. Callers must accept a zero dir.
    if (dir.GetNorm2() > 0) dir.Normalize();
  } else {
    Quat q = gotoStartRot_;
    const float w = gotoSlerpAngle_;
    // An angle of exactly 0 means equal rotations, and the start rotation is used as it is.
    if (w != 0.0f) {
      const Quat& a = gotoStartRot_;
      const Quat& b = gotoEndRot_;
      if (gotoSlerpFactor_ != 0.0f) {
        // Spherical interpolation: the weights are sin((1-r)w)/sin w and sin(rw)/sin w. Halfway
        // through an angle of a quarter turn both are about 0.707, which keeps the result at unit
        // length, where plain halves would shrink it.
        const float sa = std::sin((1.0f - r) * w) * gotoSlerpFactor_;
        const float sb = std::sin(r * w) * gotoSlerpFactor_;
        q = Quat(a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb);
      } else {
        // Rotations this close: 1/sin w would blow up; blend them linearly.
        q = Quat(a.x * (1 - r) + b.x * r, a.y * (1 - r) + b.y * r, a.z * (1 - r) + b.z * r, a.w * (1 - r) + b.w * r);
        q.Normalize();
      }
    }
    dir = q * VEC3F_FRONT;
  }

  // The time advances after the position is taken, so the first call places the mover at the start
  // of the curve.
  gotoElapsed_ += dt;
  // A goto that runs its full course also ends through Abort, so the agent hears MSG_GOTO_ABORTED
  // in that case too, and the last call sends no step message.
  if (finishing)
    Abort();
  else
    SendToAgent(MSG_GOTO_STEP, value);
}

void ObjectMove_K::Abort() {
  // The messages go out before the flags and gotoTarget_ are cleared, because both are needed to
  // decide who is told. Outside a goto or throw no message is sent, but the mover is still brought
  // to rest.
  if (IsInGoto()) {
    SendToAgent(MSG_GOTO_ABORTED);
    Agent_K* me = AgentPtr();
    if (Agent_K* target = AgentOf(gotoTarget_.GetPtr()); me && target) me->Send(MSG_GOTO_ABORTED, target);
  }
  if (flags_ & kThrown) SendToAgent(MSG_THROW_ENDED);
  flags_ &= ~(kGotoFlags | kThrown);
  speed_ = VEC3F_NULL;
  accel_ = VEC3F_NULL;
  gotoSpline_ = Node_KHdl();
  gotoTarget_ = Node_KHdl();
}

void ObjectMove_K::ResetPosAndRot(const Vec3f& pos, const Quat& rot) {
  SetPosAndRot(pos, rot, 0);
  if (Node_K* n = NodePtr()) n->Update();
}

// ------------------------------------------------------------- the node

void ObjectMove_K::SetNodeObject(const Node_KHdl& node, long piece) {
  // The agent is replaced by the node's own, so a null node leaves the mover without an agent. The
  // node's present transform becomes the one Reset returns to.
  node_ = node;
  const Node_K* n = NodePtr();
  agent_ = n ? n->GetAgent() : Agent_KHdl();
  StoreStartingPos(piece);
}

Node_KHdl& ObjectMove_K::GetNode(long) { return node_; }

unsigned long ObjectMove_K::IsNodeFlag(unsigned long mask, long) {
  const Node_K* n = NodePtr();
  // Gives the masked bits themselves, so a mask of several bits is met in part by any non-zero
  // result.
  return n ? n->GetFlag() & mask : 0;
}

void ObjectMove_K::SetNodeFlag(unsigned long flags, long) {
  if (Node_K* n = NodePtr()) {
    // Clearing all bits first makes this a replacement of the whole flag word, unlike
    // EnableNodeFlag, which only adds.
    n->DisableFlag(~0ul);
    n->EnableFlag(flags);
  }
}

void ObjectMove_K::EnableNodeFlag(unsigned long mask, long) {
  if (Node_K* n = NodePtr()) n->EnableFlag(mask);
}

void ObjectMove_K::DisableNodeFlag(unsigned long mask, long) {
  if (Node_K* n = NodePtr()) n->DisableFlag(mask);
}

Vec3f ObjectMove_K::GetPos(long) {
  const Node_K* n = NodePtr();
  return n ? n->GetWorldTranslation() : VEC3F_NULL;
}

float ObjectMove_K::GetScale(long) {
  const Node_K* n = NodePtr();
  return n ? n->GetWorldScale() : 1.0f;
}

Quat ObjectMove_K::GetRot(long) {
  const Node_K* n = NodePtr();
  return n ? n->GetRotInWorld() : QUAT_NULL;
}

void ObjectMove_K::SetPos(const Vec3f& pos, long) {
  if (Node_K* n = NodePtr()) n->SetFromWorldTrans(pos);
}

void ObjectMove_K::SetPosAndRot(const Vec3f& pos, const Quat& rot, long) {
  if (Node_K* n = NodePtr()) n->SetFromWorldTransRot(pos, rot);
}

void ObjectMove_K::SetPosAndScale(const Vec3f& pos, float scale, long) {
  if (Node_K* n = NodePtr()) n->SetFromWorldTransScale(pos, scale);
}

void ObjectMove_K::SetPosRotAndScale(const Vec3f& pos, const Quat& rot, float scale, long) {
  if (Node_K* n = NodePtr()) n->SetFromWorldTransRotScale(pos, rot, scale);
}

void ObjectMove_K::SetScale(float scale, long) {
  if (Node_K* n = NodePtr()) n->SetFromWorldScale(scale);
}

bool ObjectMove_K::HoldPiece(long piece) {
  if (piece < 0) return false;
  // The size of startPos_ stands for all five arrays, so they have to grow together. Asking for
  // piece 3 with one slot held makes four slots and gives 1 to 3 their defaults.
  const long size = startPos_.GetSize();
  if (piece < size) return true;
  const long n = piece + 1;
  if (!startPos_.SetSize(n) || !startRot_.SetSize(n) || !startScale_.SetSize(n) || !startParent_.SetSize(n) ||
      !collData_.SetSize(n))
    return false;
  for (long i = size; i < n; ++i) {
    startPos_[i] = VEC3F_NULL;
    startRot_[i] = QUAT_NULL;
    startScale_[i] = 1.0f;
    startParent_[i] = Node_KHdl();
    collData_[i] = ObjectMoveCollData_K();
  }
  return true;
}

void ObjectMove_K::StoreStartingPos(long piece) {
  Node_K* n = NodePtr();
  if (!n || !HoldPiece(piece)) return;
  // These values are relative to the parent, which is why the parent is stored with them. A node
  // without one stores a null parent, and RestoreStartingPos then leaves its transform alone.
  startPos_[piece] = n->GetTranslation();
  startRot_[piece] = n->GetRotation();
  startScale_[piece] = n->GetScale();
  startParent_[piece] = n->GetParent() ? n->GetParent()->GetNodeHdl() : Node_KHdl();
}

bool ObjectMove_K::ParentLink(long piece) {
  if (piece < 0 || piece >= startParent_.GetSize()) return false;
  Node_K* parent = startParent_[piece].GetPtr();
  Node_K* n = NodePtr();
  if (!parent || !n) return false;
  // Relinks only when the parent differs, so a node still in its starting place is not taken out
  // of the tree and added again.
  if (n->GetParent() != parent) {
    n->Remove(false, false);
    parent->AddSon(node_, true, true);
  }
  return true;
}

void ObjectMove_K::RestoreStartingPos(long piece) {
  speed_ = VEC3F_NULL;
  // The parent must be back before the stored local values are written, or they would be read in
  // another parent's space.
  if (!ParentLink(piece)) return;
  Node_K* n = NodePtr();
  n->SetTranslation(startPos_[piece]);
  n->SetRotation(startRot_[piece]);
  n->SetScale(startScale_[piece]);
  n->Changed();
  n->Update();
}

void ObjectMove_K::ChangeLink(const Node_KHdl& node, Node_K* father, bool updateNow, long) {
  Node_K* n = node.GetPtr();
  // A node with kNodeNoRelink stays where it is, and the caller gets no sign of the refusal.
  if (!n || !father || (n->GetFlag() & kNodeNoRelink)) return;
  n->Remove(false, false);
  father->AddSon(node, true, true);
  if (updateNow) n->Update();
}

void ObjectMove_K::FatherUnLinked(long piece) {
  if (Node_K* n = NodePtr()) {
    const Node_KHdl root = n->GetRoot();
    // A node that is its own root has no parent left to leave.
    if (root.GetPtr() != n) ChangeLink(node_, root.GetPtr(), true, piece);
  }
  // Sets a downward gravity of 9.8 even when there was no node or no parent to leave.
  accel_ = Vec3f(0, -9.8f, 0);
}

Vec3f ObjectMove_K::GetLastEffectiveSpeed(long) { return speed_; }
Vec3f ObjectMove_K::GetLastEffectiveAccel(long) { return accel_; }

long ObjectMove_K::SetCollideData(const Node_KHdl&, const ObjectMoveCollData_K& data) {
  // The node is ignored and the data always goes to piece 0.
  SetCollideData(data, 0);
  return 0;
}

void ObjectMove_K::SetCollideData(const ObjectMoveCollData_K& data, long piece) {
  if (!HoldPiece(piece)) return;
  collData_[piece] = data;
}

ObjectMove_K::VolumeMemory_K& ObjectMove_K::GetVolumeMemory(long) { return volumes_; }

// ------------------------------------------------------------- spheres

bool ObjectMove_K::GetSphere(Sphere_K& out, unsigned short kind, long) { return SphereOf(NodePtr(), out, kind); }

bool ObjectMove_K::SphereOf(Node_K* n, Sphere_K& out, unsigned short kind) const {
  Object_K* object = n ? n->GetObject() : nullptr;
  if (!object) return false;
  // An object without levels of detail has one bounding sphere, which serves for every kind asked.
  if (object->GetType() != OBJ_TYPE_LOD) {
    out = n->GetWorldMatrix() * object->GetBSphere();
    return true;
  }
  Lod_K* lod = LodOf(object);
  if (!lod) return false;
  if (kind == 3) return lod->GetWorldShadowSphere(n, out);
  const Name_K* name = kind == 0 ? &kSphereMain
                       : kind == 1 ? &kSphereAdd
                       : kind == 2 ? &kSphereCollect
                       : kind == 4 ? &kSphereStrength
                                   : nullptr;
  // Kinds above 4 have no sphere. Here, and when the object has no sphere of that name, the result
  // is false and out is left as it was.
  if (!name) return false;
  long cursor = 0;
  const SphereCol_K* s = lod->ItSphere(cursor, *name);
  if (!s) return false;
  const Vec3f at = n->GetWorldTranslation();
  switch (kind) {
    case 0:
    case 1: {
      const float scale = n->GetWorldScale();
      // Only the height of the stored centre is used, so the sphere stays on the node's vertical
      // axis however the node turns. A node at height 2 with scale 2, a centre height of 0.9 and a
      // radius of 0.3 gives a centre at 3.8 and a radius of 0.6.
      out = Sphere_K(Vec3f(at.x, at.y + s->sphere.center.y * scale, at.z), s->sphere.radius * scale);
      return true;
    }
    case 2:
      // The collect sphere follows the node's position only; neither rotation nor scale changes
      // its offset or radius.
      out = Sphere_K(at + s->sphere.center, s->sphere.radius);
      return true;
    default:
      out = n->GetWorldMatrix() * s->sphere;
      return true;
  }
}

// ------------------------------------------------------------- collision

void ObjectMove_K::DisableCollision(World_K*, float, long) {
  // Without this the mover's own queries could hit its own node, or the nodes it is paired with.
  // The flag is set aside only where it was set, so a node that was not collidable does not become
  // so in RestoreCollision.
  KeepCollidable(NodePtr());
  KeepCollidable(interaction_.GetPtr());
  if (ObjectMove_K* p = partner_.GetPtr()) KeepCollidable(p->GetNode(0).GetPtr());
}

void ObjectMove_K::RestoreCollision(SeadZone_K& zone, long) {
  GiveCollidableBack(interaction_.GetPtr());
  if (ObjectMove_K* p = partner_.GetPtr()) GiveCollidableBack(p->GetNode(0).GetPtr());
  if (flags_ & kWaitFree) {
    Sphere_K s;
    World_K* world = WorldOf(zone);
    ColSphereResultArray_K contacts;
    // The agent is told once, in the first step in which the main sphere touches nothing of the
    // wanted surfaces. Without a world or a sphere the wait goes on.
    if (world && GetSphere(s, 0, 0) && !world->GetCollisionSphere(zone, s, contacts, kFreeWanted, kFreeExcluded)) {
      flags_ &= ~kWaitFree;
      SendToAgent(MSG_FREE_OF_WORLD);
    }
  }
  // The own node is given back last, after the query above, which it must not answer itself.
  GiveCollidableBack(NodePtr());
  ColLineResult.Reset();
}

void ObjectMove_K::BeforeUpdateCollision(SeadZone_K& zone, const Vec3f& pos) {
  if (flags_ & kCollectable) UpdateCollisionCollectable(zone, pos);
}

void ObjectMove_K::UpdateCollisionCollectable(SeadZone_K& zone, const Vec3f&) {
  Sphere_K s;
  if (GetSphere(s, 2, 0)) UpdateSphereCollisionCollectable(zone, s);
}

void ObjectMove_K::UpdateSphereCollisionCollectable(SeadZone_K&, const Sphere_K&) {}

void ObjectMove_K::UpdateCollision(SeadZone_K& zone, const Vec3f& pos, Vec3f& newPos, Vec3f&, Vec3f&, float dt,
                                   long piece) {
  Sphere_K s;
  World_K* world = WorldOf(zone);
  if (GetSphere(s, 0, 0) && (flags_ & kSnap) && world) {
    // The sphere is read from the node, which has not moved yet, so pos must be the node's present
    // position for this offset to hold.
    const Vec3f offset = s.center - pos;
    const Vec3f c = newPos + offset;
    const Segment_K down(Vec3f(c.x, c.y + s.radius, c.z), kDown, kSnapLength);
    if (world->GetCollisionLines(zone, down, ColLineResult, kSnapWanted, kSnapExcluded)) {
      const Vec4f& h = ColLineResult.point;
      // Rests the bottom of the sphere on the ground. With the centre 0.5 above the position, a
      // radius of 0.5 and ground at height 0, the new height is 0 - 0.5 + 0.5 = 0. The ray starts
      // at the top of the sphere, so ground slightly above its bottom is found as well.
      newPos = Vec3f(h.x - offset.x, h.y - offset.y + s.radius, h.z - offset.z);
    }
  }
  EndUpdateCollision(zone, pos, pos, newPos, dt, piece);
}

void ObjectMove_K::EndUpdateCollision(SeadZone_K& zone, const Vec3f& pos, const Vec3f&, const Vec3f& newPos, float,
                                      long) {
  if (flags_ & kDynamicPush) UpdateDynamic(zone, pos, newPos, 0);
  if (flags_ & kVolumes) UpdateVolume(zone, false);
  if (flags_ & kDepth) UpdateDepth(zone, newPos);

  ObjectMove_K* partner = partner_.GetPtr();
  // The rest concerns only a mover paired with another one, whose mutual collision is off until
  // they separate.
  if (!partner) return;
  Vec3f speed = speed_;
  Node_KHdl partnerNode = partner->GetNode(0);
  if (UpdateRestoreNodeCollide(partnerNode, pos, newPos, speed)) {
    // Apart again: the two may collide with each other from now on.
    if (Node_K* p = partnerNode.GetPtr()) {
      // RestoreCollision reaches this node only through partner_, which is dropped just below, so
      // its flags have to be settled here.
      p->EnableFlag(kNodeCollidable);
      p->DisableFlag(kNodeCollidableKept);
    }
    partner->partner_ = ObjectMove_KHdl();
    partner_ = ObjectMove_KHdl();
    return;
  }
  // Repeated pushes while the two overlap could add up without limit. A speed of 250 is scaled by
  // 0.4 to 100, keeping its direction.
  if (speed.GetNorm2() > kMaxSpeed * kMaxSpeed) speed *= kMaxSpeed / speed.GetNorm();
  speed_ = speed;
}

bool ObjectMove_K::UpdateRestoreNodeCollide(Node_KHdl& partnerNode, const Vec3f& pos, const Vec3f& newPos,
                                            Vec3f& speed) {
  Sphere_K s;
  // False keeps the pair together and true releases it. Without a sphere nothing can be decided,
  // so the pair stays; a partner node or object that is gone releases it.
  if (!GetSphere(s, 0, 0)) return false;
  // The node still stands at the old position, so the sphere is carried to the new one before the
  // test.
  s.center += newPos - pos;
  Node_K* pn = partnerNode.GetPtr();
  Object_K* object = pn ? pn->GetObject() : nullptr;
  if (!object) return true;
  ColSphereResultArray_K raw, contacts;
  // Asks the partner's object directly, because its node has its collidable flag set aside during
  // the step.
  object->GetCollisionSphere(pn, pn->GetObjectDatas(), s, raw, kPartnerWanted, 0);
  World_K::FilterSphereResult(s, raw, contacts);
  if (contacts.GetSize() == 0) return true;
  const Vec3f& n = contacts[0].normal;
  const float e = contacts[0].distance;
  // A mover already heading out, with a horizontal speed of at least 0.001, is left to leave by
  // itself.
  const bool leaving = speed * n > 0 && speed.x * speed.x + speed.z * speed.z >= 0.000001f;
  // Adds speed along the contact normal instead of moving the position. With a radius of 0.5, a
  // distance of 0.1 adds 0.2, while a distance of -0.1 adds 2 * 0.6 = 1.2.
  if (!leaving) speed += e >= 0 ? n * (2.0f * e) : n * (2.0f * (s.radius - e));
  return false;
}

void ObjectMove_K::UpdateDynamic(SeadZone_K& zone, const Vec3f& pos, const Vec3f& newPos, long piece) {
  Sphere_K s;
  World_K* world = WorldOf(zone);
  if (!world || !GetSphere(s, 4, piece)) return;
  const float moved = (newPos - pos).GetNorm();
  ColSphereResultArray_K contacts;
  if (!world->GetCollisionSphere(zone, s, contacts, kDynamicWanted, kDynamicExcluded)) return;
  for (long i = 0; i < contacts.GetSize(); ++i) {
    Agent_K* a = AgentOf(contacts[i].node);
    if (!a || !(a->classFlags & kAgentPlaysAnims)) return;
    // The force grows with the distance moved but is capped by the radius: with a radius of 0.4, a
    // move of 0.1 gives 2 and a move of 0.9 gives 8. A mover at rest pushes with 0.
    if (PlayAnim_K* player = a->GetPlayAnim().GetPtr()) player->AddSphericForce(s, 20.0f * Min(s.radius, moved), 1.3f);
  }
}

void ObjectMove_K::UpdateDepth(SeadZone_K& zone, const Vec3f& newPos) {
  World_K* world = WorldOf(zone);
  if (!world) return;
  const float add = GetDepthAdd();
  // The ray starts add above the new position, so this length makes it end 4 below that position.
  const float length = 4.0f + add;
  ColLineResult_K hit;
  if (world->GetCollisionLines(zone, Segment_K(Vec3f(newPos.x, newPos.y + add, newPos.z), kDown, length), hit,
                               kDepthWanted, 0)) {
    const float h = hit.point.y;
    SetDepthOrigin(h);
    // Positive when the surface lies above the position: a surface at 1.6 over a position at 1
    // gives a depth of 0.6. Only then is the hit reported as a collision, not when the mover is
    // still above the surface.
    SetDepthValue(h - newPos.y);
    flags_ |= kInLiquid;
    if (h > newPos.y) UpdateCollisionLineFlag(hit, newPos, 0);
    return;
  }
  if (!(flags_ & kInLiquid)) {
    SetNoDepthFound();
    return;
  }
  // A mover deeper than add starts the first ray below the surface, so this one starts from the
  // last surface height. With add 1, a remembered surface at 5 and the position at 2, the first
  // ray starts at 3 and misses; this one starts at 6, finds the surface at 5 and gives a depth of
  // 3.
  const float s = add + GetDepthOrigin();
  if (std::fabs(s - newPos.y) <= 0.000001f) return;
  if (world->GetCollisionLines(zone, Segment_K(Vec3f(newPos.x, s, newPos.z), kDown, length), hit, kDepthAgainWanted,
                               0)) {
    UpdateCollisionLineFlag(hit, newPos, 0);
    SetDepthValue(hit.point.y - newPos.y);
  } else {
    flags_ &= ~kInLiquid;
    SetDepthValue(0.0f);
  }
}

// ------------------------------------------------------------- volumes

void ObjectMove_K::VolumeLeft(Node_K* volume, Agent_K* me) {
  // A volume without an agent has nobody to tell, and the mover's agent is not told either.
  Agent_K* va = AgentOf(volume);
  if (!va) return;
  const Agent_KHdl meHdl(me->GetHandle());
  if (auto* v = dynamic_cast<VolumeAgent_K*>(va)) v->Exiting(meHdl);
  const auto* vol = dynamic_cast<const CollisionVol_K*>(volume->GetObject());
  // The default message stands unless the volume's object supplies its own.
  int out = MSG_VOLUME_OUT;
  if (vol) vol->GetOutMessage(out);
  va->Send(out, me, 0.0f);
  int own = 0;
  if (me->GetCollisionMessageOut(own)) {
    me->Send(own, va, 0.0f);
    // Passes the message on through RecurseMsg as well, leaving out volume nodes.
    me->RecurseMsg(volume, own, 0.0f, kSkipVolumes, false);
  }
}

void ObjectMove_K::VolumeTouched(Node_K* volume, Agent_K* me, bool inside) {
  Agent_K* va = AgentOf(volume);
  if (!va) return;
  const Agent_KHdl meHdl(me->GetHandle());
  auto* v = dynamic_cast<VolumeAgent_K*>(va);
  const auto* vol = dynamic_cast<const CollisionVol_K*>(volume->GetObject());
  int in = 0;
  const bool hasIn = vol && vol->GetInMessage(in);
  int own = 0;
  if (inside) {
    if (v) v->Inside(meHdl);
    // Without an in-message of its own the volume hears MSG_VOLUME_INSIDE, and the mover's agent
    // hears nothing.
    if (!hasIn) {
      va->Send(MSG_VOLUME_INSIDE, me, 0.0f);
      return;
    }
    va->Send(in, me, 0.0f);
    // Unlike on entry, the message is not passed through RecurseMsg.
    if (me->GetCollisionMessageIn(own)) me->Send(own, va, 0.0f);
    return;
  }
  if (v) v->Entering(meHdl);
  va->Send(hasIn ? in : MSG_VOLUME_IN, me, 0.0f);
  if (me->GetCollisionMessageIn(own)) {
    me->Send(own, va, 0.0f);
    me->RecurseMsg(volume, own, 0.0f, kSkipVolumes, false);
  }
}

void ObjectMove_K::UpdateVolume(SeadZone_K& zone, bool inside) {
  Sphere_K s;
  Agent_K* me = AgentPtr();
  World_K* world = WorldOf(zone);
  if (!GetSphere(s, 2, 0) || !me || !world) return;
  ColLineResult_K contacts[kMaxVolumes];
  const long n = world->GetCollisions(zone, s, kDown, 1.0f, contacts, kMaxVolumes, kVolumeWanted, 0);
  // Marks the contacts that match a remembered volume. What stays unmarked after the first loop is
  // new.
  bool marked[kMaxVolumes] = {};

  // The volumes left, newest memory first; a volume node that is gone is
  // forgotten without a word.
  for (long i = volumes_.GetSize() - 1; i >= 0; --i) {
    Node_K* v = volumes_[i].GetPtr();
    long found = -1;
    for (long j = 0; v && j < n && found < 0; ++j)
      if (!marked[j] && contacts[j].node == v) found = j;
    if (found >= 0) {
      marked[found] = true;
      if (auto* va = dynamic_cast<VolumeAgent_K*>(AgentOf(v))) va->Staying(Agent_KHdl(me->GetHandle()));
      continue;
    }
    // Going from the last entry down, a removal shifts only entries already handled. The volume is
    // forgotten before its exit is told.
    RemoveAt(volumes_, i);
    if (v) VolumeLeft(v, me);
  }

  for (long j = 0; j < n; ++j) {
    // Without inside, a volume already known has had its Staying call and needs no more. With
    // inside, known and new volumes alike are told that the mover is inside, and a new one gets no
    // Entering call.
    if (!inside && marked[j]) continue;
    Node_K* v = contacts[j].node;
    if (!v) continue;
    if (!marked[j]) {
      // Every volume entered is remembered, so that it hears of the exit:
      // with the memory full, it is entered once a place frees.
      if (volumes_.GetSize() >= kMaxVolumes) continue;
      volumes_.Add(v->GetNodeHdl());
    }
    VolumeTouched(v, me, inside);
  }
}

void ObjectMove_K::UpdateCollisionVolume(World_K* world, bool inside) {
  if (!world) return;
  // Builds its own zone on the stack, for callers that have none from a collision step.
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, kNodeCollidable, world->GetQueryExcludedFlags());
  zone.SetWorld(world);
  UpdateVolume(zone, inside);
}

// ------------------------------------------------------------- messages

long ObjectMove_K::UpdateCollisionLineFlag(const ColLineResult_K& result, const Vec3f&, long piece) {
  UpdateCollisionMsg(result.node, result.point.Xyz(), result.flags, piece);
  return 1;
}

long ObjectMove_K::UpdateCollisionSphereFlag(const ColSphereResult_K& result, const Vec3f&) {
  UpdateCollisionMsg(result.node, result.point, result.flags, 0);
  return 1;
}

void ObjectMove_K::UpdateCollisionMsg(Node_K*, const Vec3f&, unsigned long long surfaceFlags, long) {
  // Surfaces with this bit still take part in the collision; only the message is left out.
  if (ColMaskLow(surfaceFlags) & kSurfaceSilent) return;
  if (Agent_K* a = AgentPtr()) a->Send(MSG_COLLISION, a);
}

// ------------------------------------------------------------- support

Vec3f ObjectMove_K::UpdateCollisionNode(SeadZone_K& zone, const Vec3f& pos, const Sphere_K& probe, Vec3f& a,
                                        Vec3f& b, long piece, bool keep) {
  // Two uses: with keep, returns how far the linked support has carried the mover; without it,
  // drops the link and looks for a new support. A search always returns zero, so the motion of a
  // new support first shows in a later call with keep.
  if (keep) return GetCollisionNodeDepl(pos, a, b);
  EndCollisionNode(false, piece);
  World_K* world = WorldOf(zone);
  if (!world) return VEC3F_NULL;
  const Vec3f o = probe.center;
  ColLineResult_K hit;
  // The ray starts at the probe's centre and goes 0.2 past its offset length. For an offset of (0,
  // 0.5, 0) it ends 0.2 below the position.
  if (world->GetCollisionLines(zone, Segment_K(pos + o, kDown, o.GetNorm() + kSupportMargin), hit, kSupportWanted,
                               kSupportExcluded) &&
      hit.node) {
    // Takes the probe's horizontal offset off again, so that the link is anchored under the
    // position and not under the probe.
    hit.point.x -= o.x;
    hit.point.z -= o.z;
    const Node_K* mine = GetNode(piece).GetPtr();
    const uint32_t f = hit.node->GetFlag();
    // A moving support that is already the node's parent is left out, since the node follows its
    // parent anyway and would be carried twice.
    if (((f & kNodeMovingSupport) && (!mine || mine->GetParent() != hit.node)) || (f & kNodeSurface))
      InitLinkCollisionNode(hit, a, piece);
  }
  return VEC3F_NULL;
}

Object_K* ObjectMove_K::InitLinkCollisionNode(ColLineResult_K& result, const Vec3f& v, long) {
  Node_K* support = result.node;
  if (!support) return nullptr;
  const Vec3f h = result.point.Xyz();
  const Mat4x4& inv = support->GetInverseWorldMatrix();
  link_.node = support->GetNodeHdl();
  link_.worldHit = h;
  // The hit is kept in the support's space as well as in the world, so that GetCollisionNodeDepl
  // can compare where the point was with where the support has taken it. The second point does the
  // same for the direction v.
  link_.localHit = inv.TransformPoint(h);
  link_.localSecond = inv.TransformPoint(h + v);
  link_.front = support->GetRotInWorld() * VEC3F_FRONT;
  link_.patchId = static_cast<uint32_t>(result.index);
  link_.u = result.u;
  link_.v = result.v;
  link_.surfaceFlags = result.flags;
  link_.distance = result.distance;
  link_.object = result.object;
  link_.objectDatas = result.objectDatas;
  link_.spare = 0.0f;
  return result.object;
}

long ObjectMove_K::EndCollisionNode(bool, long) {
  // Only the node handle is cleared. The other link fields keep their old values and mean nothing
  // while it is null.
  link_.node = Node_KHdl();
  return 1;
}

Node_K* ObjectMove_K::GetLinkCollisionNode(Vec3f& hit, Vec3f& local, Vec3f& second, Vec3f& front, long) {
  hit = link_.worldHit;
  local = link_.localHit;
  second = link_.localSecond;
  front = link_.front;
  Node_K* support = link_.node.GetPtr();
  // For such a surface the local point is computed anew from the stored patch and its u and v, in
  // place of the point saved at linking.
  if (support && (support->GetFlag() & kNodeSurface) && (ColMaskHigh(link_.surfaceFlags) & kSupportPatchHigh))
    if (auto* surface = dynamic_cast<Surface_K*>(link_.object))
      local = surface->GetLocalCoordFromPatchIdAndUV(link_.objectDatas, link_.patchId, Vec2f(link_.u, link_.v));
  return support;
}

Vec3f ObjectMove_K::GetCollisionNodeDepl(const Vec3f& pos, Vec3f& a, Vec3f& b) {
  supportRot_ = QUAT_NULL;
  Node_K* support = link_.node.GetPtr();
  if (!support) return VEC3F_NULL;
  const Mat4x4& m = support->GetWorldMatrix();
  const Vec3f p = m.TransformPoint(link_.localHit);
  // Normally the way the anchor has moved since the link was made: from x = 2 to 2.3 gives 0.3.
  // worldHit is not advanced here, so a second call without a new link gives the whole way again.
  // With kSupportFollowsPos it is the way from pos to the anchor instead.
  const Vec3f depl = (flags_ & kSupportFollowsPos) ? p - pos : p - link_.worldHit;
  if (flags_ & (kSupportFollowsPos | kSupportTurns)) {
    supportRot_ = Quat(link_.front, support->GetRotInWorld() * VEC3F_FRONT);
    b = m.TransformPoint(link_.localSecond);
    // The caller's vector now runs from the carried position to the moved second point, so it
    // turns with the support.
    a = b - (pos + depl);
    flags_ |= kSupportMoved;
  }
  return depl;
}

// ------------------------------------------------------------- shadow

void ObjectMove_K::UpdateShadow(SeadZone_K& zone, float dt, long) {
  Sphere_K s;
  Node_K* n = NodePtr();
  World_K* world = WorldOf(zone);
  if (!n || !(flags_ & (kShadow | kSurfaceKind | kGroundLight)) || !GetSphere(s, 3, 0)) {
    ColLineResult.Reset();
    return;
  }
  float L = shadowHeight_ + kShadowRaise;
  // The first ray reaches just past the last ground found: a height of 1.5 gives 1.6. The unknown
  // height of -1 gives -0.9 and falls back to the probe of 2. The upper cap stays below the full
  // reach to keep the budget positive, as the loop would otherwise not cast at all.
  if (L < 0)
    L = kFirstShadowProbe;
  else if (L >= kShadowReach)
    L = 9.999999f;
  float budget = kShadowReach - L;
  const Vec3f origin(s.center.x, s.center.y + kShadowRaise, s.center.z);

  ColLineResult_K& ground = ColLineResult;
  const float dx = ground.point.x - origin.x, dz = ground.point.z - origin.z;
  // A ground left by the collision step saves the query if it lies within 0.2 horizontally (0.04
  // squared) and is of a kind that takes a shadow.
  const bool remembered = ground.found && ground.node && dx * dx + dz * dz < 0.04f &&
                          ((ColMaskHigh(ground.flags) & kShadowGroundHigh) || (ColMaskLow(ground.flags) & kShadowGroundLow));
  bool found = remembered;
  if (!remembered && world) {
    ground.Reset();
    Vec3f start = origin;
    while (budget > 0) {
      if (world->GetCollisionLines(zone, Segment_K(start, kDown, L), ground, kShadowWanted, kShadowExcluded)) {
        found = true;
        break;
      }
      // Each miss continues from the end of the last ray in steps of 1. From a first probe of 2
      // the budget of 8 falls to 6, and six more rays use it up.
      budget -= L;
      start.y -= L;
      L = 1.0f;
    }
  }
  ObjectDatas_K* datas = n->GetObjectDatas();
  if (!found || !ground.node) {
    // shadowHeight_ keeps its last value here, so the next search starts with the same first
    // length.
    n->DisableFlag(kNodeShadow);
    if (datas) datas->SetFlags(datas->GetFlags() & ~(kDataSurfaceA | kDataSurfaceB));
    ColLineResult.Reset();
    return;
  }

  // Measured from the raised origin, so adding the raise next time carries the first ray 0.1
  // beyond ground at this same height.
  shadowHeight_ = origin.y - ground.point.y;
  if (datas) datas->SetShadowData(n, origin, ground, s.radius);
  const uint32_t surface = ColMaskLow(ground.flags);
  if ((surface & kGroundNoShadow) || !(flags_ & kShadow)) n->DisableFlag(kNodeShadow);
  if (datas) {
    // The two kind bits are cleared first so that the kind of a ground left behind does not
    // linger. When a surface has both kinds, A wins.
    uint32_t f = datas->GetFlags() & ~(kDataSurfaceA | kDataSurfaceB);
    if ((surface & (kGroundKindA | kGroundKindB)) && (flags_ & kSurfaceKind))
      f |= (surface & kGroundKindA) ? kDataSurfaceA : kDataSurfaceB;
    datas->SetFlags(f);
  }
  if ((flags_ & kGroundLight) && n->GetObject() && n->GetObject()->GetType() == OBJ_TYPE_LOD)
    if (auto* lodData = dynamic_cast<LodData_K*>(datas)) lodData->SetLightingData(n, ground.node, dt);
  ColLineResult.Reset();
}

void ObjectMove_K::UpdateCollisionShadow(World_K* world, float dt) {
  if (!world) return;
  // A zone of its own, so that the shadow can be updated outside a collision step; hidden nodes
  // are left out of it.
  SeadZoneData_K entries[World_K::kQueryZoneSize];
  SeadZone_K zone(entries, World_K::kQueryZoneSize, kNodeCollidable, kNodeHidden);
  zone.SetWorld(world);
  UpdateShadow(zone, dt, 0);
}

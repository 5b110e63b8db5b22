// The player's body adjusted on top of its animation: the pelvis follows the
// slope of the ground, the head turns toward a point of interest or the way
// the stick points; the guards' head turn toward the player; bone helpers;
// and the root-motion lock that lets an animation move the node.
#include <algorithm>
#include <cmath>

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesBoneManip.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"

namespace {

using creature_state_tools::kTiny;
using creature_state_tools::Flat;

// The tilt bone is turned through the bone manipulator, while the pelvis bone is moved directly in
// the skeleton.
constexpr long kHeadBone = 82, kGuardHeadBone = 83, kPelvisTilt = 94, kPelvisBone = 25;
constexpr long kFeet[2] = {86, 90};
// The steepest ground the pelvis follows: n.y 0.82, about 35 degrees.
constexpr float kMinNormalY = 0.82f;
// In radians: the head strays at most about 43 degrees from its rest front.
constexpr float kHeadLimit = 0.75f;
// In radians per second: a frame of 0.033 s allows about 0.5 before smoothing.
constexpr float kHeadTurnSpeed = 15.0f;
constexpr float kPi = 3.14159265f;

// A vector too short to have a direction comes back as it is, not normalised, so callers may still
// get zero.
Vec3f Unit(Vec3f v) {
  if (v.GetNorm2() > kTiny) v.Normalize();
  return v;
}

Quat AboutUp(float angle) {
  Quat q;
  q = VEC3F_UP * angle;
  return q;
}

// The direction turned toward `to` by at most `limit` radians.
Vec3f Limited(const Vec3f& from, const Vec3f& to, float limit) {
  Quat q(from, to);
  // Maximize caps the angle: with a limit of 0.75, a target 1.2 away gives a direction 0.75 away,
  // and one 0.3 away is reached.
  q.Maximize(limit);
  return Unit(q * from);
}

// The installed services answer first. The default ones know no creature, so the cast on the agent
// itself is then what finds it.
Creatures_G* CreatureOfAgent(Agent_K* agent) {
  if (!agent) return nullptr;
  if (Creatures_G* c = CreatureGameServices_G::Get().GetCreature(*agent)) return c;
  return dynamic_cast<Creatures_G*>(agent);
}

Skel_K* SkelOfAgent(const Agent_K* agent) {
  const PlayAnim_K* p = agent ? agent->GetPlayAnim().GetPtr() : nullptr;
  return p ? p->GetSkel().GetPtr() : nullptr;
}

// The head's rest front in the world, and the frames it is built from.
struct HeadFrame {
  BoneNode_K* bone;
  BoneNode_K* parent;
  Quat parentWorld;  // the parent bone in the world
  Vec3f rest;        // the rest front R
};

// On false nothing in `out` has been filled, so callers must stop there.
bool HeadFrameOf(Node_K* node, Skel_K* skel, long index, HeadFrame& out) {
  BoneNode_K* bone = skel ? skel->GetBoneNode(index) : nullptr;
  const BoneNode_K* org = skel ? skel->GetOrgBoneNode(index) : nullptr;
  if (!bone || !org || !node) return false;
  out.bone = bone;
  out.parent = bone->GetParent();
  const BoneNode_K* orgParent = org->GetParent();
  Quat parentNow = out.parent ? out.parent->GetRotInWorld() : QUAT_NULL;
  Quat parentRest = orgParent ? orgParent->GetRotInWorld() : QUAT_NULL;
  out.parentWorld = node->GetRotInWorld() * parentNow;
  // The last two factors give the head's rest rotation relative to its parent, set here on the
  // parent's present pose. The rest front therefore follows the animated body but not the head's
  // own animation. In the rest pose the parent terms cancel, leaving the node's rotation times the
  // bone's.
  Quat q = node->GetRotInWorld() * parentNow * parentRest.Conjugate() * org->GetRotInWorld();
  q.Normalize();
  out.rest = Unit(q * VEC3F_FRONT);
  return true;
}

// Steps 2 to 4 of a head turn: the wanted direction limited from rest, and
// the current one turned, smoothed and limited.
void TurnCurrent(float dt, bool reset, const Vec3f& rest, Vec3f wanted, Vec3f& current) {
  wanted = Limited(rest, Unit(wanted), kHeadLimit);
  // A reset only places the direction at rest; the turn toward the target starts with the next
  // call.
  if (reset) {
    current = rest;
    return;
  }
  // A direction never set is near zero and has no heading, so the rest front stands in for it.
  const Vec3f old = current.GetNorm2() > kTiny ? Unit(current) : rest;
  const Vec3f turned = Limited(old, wanted, kHeadTurnSpeed * dt);
  Vec3f c;
  FastSmooth(old.x, turned.x, 1.5f, dt, c.x);
  FastSmooth(old.y, turned.y, 1.5f, dt, c.y);
  FastSmooth(old.z, turned.z, 1.5f, dt, c.z);
  // Smoothing each axis alone changes the length, hence Unit. The limit is applied again because
  // the rest front moves with the body, and last frame's direction may now lie outside its range.
  current = Limited(rest, Unit(c), kHeadLimit);
}

// The rotation taking the rest front to the current one, in the parent
// bone's frame.
Quat TurnInParent(const HeadFrame& f, const Vec3f& current) {
  // Bone rotations are relative to the parent, so both world directions are brought into its frame
  // before the turn between them is taken.
  const Quat toParent = f.parentWorld.Conjugate();
  return Quat(Unit(toParent * f.rest), Unit(toParent * current));
}

}  // namespace

Skel_K* CreaturesMove_G::GetSkel() const { return SkelOfAgent(agentPtr); }

long CreaturesMove_G::GetSkelBoneCount() const {
  const Skel_K* skel = GetSkel();
  return skel ? skel->GetNbNodes() : 0;
}

CreaturesBoneManip* CreaturesMove_G::GetBoneManip() const {
  const Creatures_G* c = agentPtr ? CreatureOfAgent(agentPtr) : nullptr;
  return c ? dynamic_cast<CreaturesBoneManip*>(c->BoneManip.GetPtr()) : nullptr;
}

// The zero vector returned when the bone, the node or its matrix is missing cannot be told from a
// bone really at the origin.
Vec3f CreaturesMove_G::GetBoneOrgPosInWorld(int bone) {
  UpdateFastPtrs();
  const Skel_K* skel = GetSkel();
  const BoneNode_K* b = skel ? skel->GetBoneNode(bone) : nullptr;
  if (!b || !nodePtr || !nodePtr->GetWorldMatrixPtr()) return VEC3F_NULL;
  return nodePtr->GetWorldMatrixPtr()->TransformPoint(b->GetWorldTranslation());
}

// The parent's rest rotation is undone from the bone's own. A bone without a parent gives
// QUAT_NULL, not its own rotation.
Quat CreaturesMove_G::GetBoneOrgRotLocal(int bone) {
  const Skel_K* skel = GetSkel();
  const BoneNode_K* org = skel ? skel->GetOrgBoneNode(bone) : nullptr;
  const BoneNode_K* parent = org ? org->GetParent() : nullptr;
  if (!parent) return QUAT_NULL;
  Quat p = parent->GetRotInWorld(), o = org->GetRotInWorld();
  p.Normalize();
  o.Normalize();
  Quat q = p.Conjugate() * o;
  q.Normalize();
  return q;
}

// Keeps the bone named by the animation still in the world by moving the node against it. If the
// bone slides 0.02 backward relative to the node in 0.02 s, the node's speed gains 1.0 forward.
void CreaturesMove_G::MoveNodeFromAnim(float dt) {
  long b = -1;
  PST_TOOLS_GetAnimLockNode(this, b);
  // Forgetting the bone makes the next lock start afresh. Its first frame only records a position,
  // since a difference from an old one would give a sudden jump in speed.
  if (b < 0) {
    animLockBone = -1;
    return;
  }
  Vec3f p = VEC3F_NULL;
  const Skel_K* skel = GetSkel();
  if (const BoneNode_K* bone = skel ? skel->GetBoneNode(b) : nullptr; bone && nodePtr)
    p = nodePtr->GetRotInWorld() * bone->GetWorldTranslation();
  // No time step gives no speed (it would divide by it).
  if (b == animLockBone && dt > 0.0f) SetSpeed(GetSpeed() - (p - animLockBonePos) * (1.0f / dt));
  // Recorded on every locked frame, even one without a time step, as the base of the next
  // difference.
  animLockBonePos = p;
  animLockBone = static_cast<int32_t>(b);
}

void CreaturesMove_G::OrientPelvisFromGround(float dt) {
  UpdateFastPtrs();
  const Creatures_G* self = CreatureOfAgent(agentPtr);
  if (!IsPlayerCreature() && !(self && const_cast<Creatures_G*>(self)->IsPlayer())) return;
  Vec3f n = GetGroundNormal();
  if (n.y < kMinNormalY) {
    Vec3f h = Flat(n);
    const float len2 = h.GetNorm2();
    // Scales the horizontal part so that the limited normal keeps unit length: (0.8, 0.6, 0)
    // becomes about (0.57, 0.82, 0). With no horizontal part there is no slope direction, and the
    // normal is simply vertical.
    h = len2 > kTiny ? h * std::sqrt((1.0f - kMinNormalY * kMinNormalY) / len2) : VEC3F_NULL;
    n = Vec3f(h.x, kMinNormalY, h.z);
  }
  if (PlayAnim_K* p = agentPtr ? agentPtr->GetPlayAnim().GetPtr() : nullptr) p->SetVColGroundNormal(n);

  const uint32_t flags = GetStateFlags(currentState);
  // The weight rises fully in a quarter of a second on sloping ground and falls in half a second
  // elsewhere. A jump state cuts it to zero at once, so no tilt lingers in the air.
  if (n.y < 0.99f && (flags & STATEFLAG_GROUNDMOVE)) {
    pelvisGroundWeight = std::min(pelvisGroundWeight + 4.0f * dt, 1.0f);
  } else {
    if (flags & STATEFLAG_JUMP) pelvisGroundWeight = 0.0f;
    pelvisGroundWeight = std::max(pelvisGroundWeight - 2.0f * dt, 0.0f);
  }
  const float w = pelvisGroundWeight;
  if (w == 0.0f || !nodePtr) return;
  // The skeleton's positions are relative to the node, so the normal is turned into the node's
  // frame before it is compared with them.
  const Vec3f nl = Unit(nodePtr->GetRotInWorld().Conjugate() * n);
  if (CreaturesBoneManip* manip = GetBoneManip(); manip && manip->GetBoneInfo(kPelvisTilt))
    manip->ChangeBoneRotation(kPelvisTilt, Quat(VEC3F_UP, nl), w);

  Skel_K* skel = GetSkel();
  BoneNode_K* pelvis = skel ? skel->GetBoneNode(kPelvisBone) : nullptr;
  if (!pelvis || !skel->GetBoneNode(kFeet[0]) || !skel->GetBoneNode(kFeet[1])) return;
  for (long f : kFeet) {
    const BoneNode_K* foot = skel->GetBoneNode(f);
    const BoneNode_K* rest = skel->GetOrgBoneNode(f);
    const float restHeight = rest ? rest->GetWorldTranslation().y : 0.0f;
    // Taking off the foot bone's rest height gives the point that should touch the ground.
    const Vec3f o = foot->GetWorldTranslation() - VEC3F_UP * restHeight;
    // Signed distance from the sloping plane through the node's origin; negative means the foot is
    // below it.
    const float d = o * nl;
    if (d >= 0.0f) continue;
    // As d is negative, this lifts the pelvis along the normal: d = -0.1 at weight 0.5 raises it
    // by 0.05.
    pelvis->SetFromWorldTrans(pelvis->GetWorldTranslation() - nl * (w * d));
    // Updated inside the loop so that the second foot is measured after the first one's lift. Two
    // feet equally deep then do not lift the pelvis twice at full weight.
    skel->Update(pelvis, true);
  }
}

// Three stages in order of priority, one per call: look at a point of interest, fade back to rest
// after losing it, or follow the stick. The stick gets the head only once lookWeight has reached
// zero.
void CreaturesMove_G::OrientHead(float dt) {
  UpdateFastPtrs();
  Creatures_G* self = CreatureOfAgent(agentPtr);
  if (!nodePtr || (!IsPlayerCreature() && !(self && self->IsPlayer()))) return;
  const uint32_t flags = GetStateFlags(currentState);
  const Vec3f front = nodePtr->GetRotInWorld() * VEC3F_FRONT;
  const Vec3f at = framePos;

  // The point of interest: a taller creature or a guard just in front.
  const Node_K* target = nullptr;
  if (!(flags & STATEFLAG_NOHEADLOOK)) {
    const auto consider = [&](const Node_K* other) {
      if (!other || other == nodePtr) return;
      const Vec3f d = Flat(const_cast<Node_K*>(other)->GetWorldTranslation() - at);
      // Accepts nodes less than 3 units away on the ground plane and in the front half. The last
      // one accepted wins, not the nearest, and guards are considered after creatures.
      if (d.GetNorm2() < 9.0f && d * front > 0.0f) target = other;
    };
    const float height = self       ? self->GetPersoHeight()
                         : agentPtr ? CreatureGameServices_G::Get().GetPersoHeight(*agentPtr)
                                    : 1.0f;
    for (long i = 0; i < Creatures_G::GetAgentCount(); ++i) {
      Creatures_G* c = Creatures_G::GetIndAgent(i);
      if (c && c != self && c->GetPersoHeight() > height + 0.2f) consider(c->GetNode().GetPtr());
    }
    const CreatureGameServices_G& game = CreatureGameServices_G::Get();
    for (long i = 0; i < game.GetGuardCount(); ++i) consider(game.GetGuardNode(i));
  }

  // A local copy, because TurnHeadTowards clears it through its reference. It is written back
  // afterwards, and stays set if the head's bones were not found.
  bool reset = lookReset != 0;
  if (target) {
    // The first frame of a new look has no weight, as the direction is only being placed at rest.
    const float weight = reset ? 0.0f : 1.0f;
    lookWeight = 1.0f;
    Vec3f d = const_cast<Node_K*>(target)->GetWorldTranslation() - at;
    const float h2 = Flat(d).GetNorm2();
    // Dividing by the horizontal length keeps the slope up or down to the target. TurnCurrent
    // makes the vector unit later.
    if (h2 > kTiny) d = d * (1.0f / std::sqrt(h2));
    lookTargetDir = d;
    TurnHeadTowards(dt, reset, lookTargetDir, lookCurrentDir, nodePtr, false, weight);
    lookReset = reset ? 1 : 0;
    return;
  }
  if (lookWeight > 0.0f) {
    // The fade never goes past zero: a negative weight would turn the head
    // the other way.
    lookWeight = std::max(lookWeight - 5.0f * dt, 0.0f);
    // The head turns back to its rest front, not to the lost target, while the weight runs out in
    // a fifth of a second.
    TurnHeadTowards(dt, reset, lookTargetDir, lookCurrentDir, nodePtr, true, lookWeight);
    lookReset = reset ? 1 : 0;
    return;
  }

  // The next point of interest will start from the rest front, not from the direction of an old
  // look.
  lookReset = 1;
  const Vec3f f = Unit(Flat(front));
  Vec3f s = Flat(commandMoveDir);
  float wanted = 0.0f;
  if (s.GetNorm() > 0.5f && !(flags & STATEFLAG_NOHEADLOOK)) {
    s.Normalize();
    const float cosine = f * s;
    // A stick within about 8 degrees of the front leaves the head straight.
    if (cosine < 0.99f) {
      // The head leads the stick by half as much again, up to 45 degrees: 20 degrees off gives 30,
      // and 40 gives 45.
      wanted = std::min(1.5f * O_ACos(Clamp(cosine, -1.0f, 1.0f)), kPi / 4.0f);
      // The cosine has no side; the sign of the cross product on the ground plane supplies it.
      if (-f.z * s.x + f.x * s.z < 0.0f) wanted = -wanted;
    }
  }
  // The share of the gap closed depends on dt, about 41 percent in 0.033 s, so the turn takes the
  // same time at any frame rate.
  if (std::fabs(wanted - headYaw) < kTiny)
    headYaw = wanted;
  else
    headYaw += (wanted - headYaw) * (1.0f - 1.0f / std::pow(1.7f, dt / 0.033f));
  if (CreaturesBoneManip* manip = GetBoneManip()) manip->ChangeBoneRotation(kHeadBone, AboutUp(-headYaw), 1.0f);
}

void CreaturesMove_G::TurnHeadTowards(float dt, bool& reset, const Vec3f& wanted, Vec3f& current, Node_K* node,
                                      bool backToRest, float weight) {
  Agent_K* agent = node ? node->GetAgent().GetPtr() : nullptr;
  Skel_K* skel = SkelOfAgent(agent);
  if (agent == agentPtr) skel = GetSkel();
  HeadFrame f;
  // Leaves `reset` untouched, so the turn still starts from rest once the skeleton is there.
  if (!HeadFrameOf(node, skel, kHeadBone, f)) return;
  TurnCurrent(dt, reset, f.rest, backToRest ? f.rest : wanted, current);
  Creatures_G* c = CreatureOfAgent(agent);
  CreaturesBoneManip* manip =
      agent == agentPtr ? GetBoneManip() : (c ? dynamic_cast<CreaturesBoneManip*>(c->BoneManip.GetPtr()) : nullptr);
  if (manip) {
    Quat rest = QUAT_NULL;
    const BoneNode_K* org = skel->GetOrgBoneNode(kHeadBone);
    if (const BoneNode_K* op = org ? org->GetParent() : nullptr) {
      rest = op->GetRotInWorld().Conjugate() * org->GetRotInWorld();
      rest.Normalize();
    }
    // The turn is applied on top of the bone's rest rotation relative to its parent, so a head
    // looking along its rest front gets just that rotation.
    manip->ChangeBoneRotation(kHeadBone, TurnInParent(f, current) * rest, weight);
  }
  reset = false;
}

// The guards' variant: it aims at player 0, uses the guards' head bone and bypasses the bone
// manipulator. Without a player node or head bone it changes nothing, `reset` included.
void CreaturesMove_G::TurnHeadTowardsPlayer(float dt, bool& reset, Vec3f& current, Node_K* node, bool backToRest) {
  Agent_K* agent = node ? node->GetAgent().GetPtr() : nullptr;
  Agent_K* player = CreatureGameServices_G::Get().GetPlayerAgent(0);
  Node_K* playerNode = player ? player->GetNode().GetPtr() : nullptr;
  Skel_K* skel = SkelOfAgent(agent);
  HeadFrame f;
  if (!agent || !playerNode || !HeadFrameOf(node, skel, kGuardHeadBone, f)) return;
  // The direction is taken from the head bone in the world, not from the node's origin.
  const Vec3f head = node->GetWorldMatrixPtr() ? node->GetWorldMatrixPtr()->TransformPoint(f.bone->GetWorldTranslation())
                                              : node->GetWorldTranslation();
  TurnCurrent(dt, reset, f.rest, backToRest ? f.rest : playerNode->GetWorldTranslation() - head, current);
  // Written straight into the skeleton: the present local rotation, first
  // relaxed toward its rest by at most 0.2 rad/s, then turned.
  const BoneNode_K* org = skel->GetOrgBoneNode(kGuardHeadBone);
  Quat rest = org ? org->GetRotation() : QUAT_NULL;
  const Quat local = f.bone->GetRotation();
  // The rotation from the present pose to the rest one; capped, it takes back 0.0066 radians in a
  // frame of 0.033 s.
  Quat relax = rest * local.Conjugate();
  relax.Normalize();
  relax.Maximize(0.2f * dt);
  // Read from right to left: the present rotation, the step toward rest, then the look. Swapping
  // the factors would turn about other axes.
  Quat q = TurnInParent(f, current) * relax * local;
  q.Normalize();
  f.bone->SetRotation(q);
  skel->Update(f.bone, false);
  reset = false;
}

/*
 * Keeps a creature balanced on a rope while it lands, climbs up, waits, walks, turns round or
 * nearly falls. Its place is ropeAbscissa, which RopePointOf turns into a world point, and its
 * balance is ropeLeanAngle, which UpdateAnglePenche lets grow or settle. Helpers that lose the
 * rope change the state themselves and show it by their return value or by a null currentRope, so
 * the state functions check after such calls and return before doing more. WAITROPE is the hub to
 * which landings, climb, walk, turn and near-fall lead.
 */
#include "game/creatures/RopeStates.h"

#include <cmath>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureRope_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/GlideHopTools.h"
#include "game/creatures/ImpactStates.h"
#include "game/creatures/StateHelpers.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSoundHop;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kTiny;
using creature_state_tools::Animated;
using creature_state_tools::CurrentTime;

constexpr long kAnimLand = 65, kAnimJumpHop = 66, kAnimJumpEnd = 67, kAnimWait = 68, kAnimWalk = 69,
               kAnimUTurn = 70, kAnimBalance = 71, kAnimNearFallPositive = 72, kAnimNearFall = 73, kAnimHang = 74,
               kAnimClimbUp = 75;
constexpr long kSoundHopEnd = 94;
constexpr long kBalanceLayer = 1;
// The tunables: lean growth rate, stick gain per radian of lean, near-fall
// lean, walking speed, and the lean from which the balancing plays.
constexpr long kLeanGrowth = 181, kLeanGain = 182, kNearFallLean = 183, kWalkSpeed = 184, kBalanceLean = 185;
constexpr float kSmallestLean = 0.08f;
constexpr float kIdleDialogTime = 360.0f;
constexpr float kFallSpeed = 0.8f;
constexpr float kGrabDelay = 0.3f;
constexpr float kHangGlide = 0.1f;
constexpr float kNearFallLoad = 2.0f;
constexpr float kNearFallLoadTime = 0.5f;
constexpr uint64_t kClinging = MoverLow(0x200000);

void ClearBalanceLayer(CreaturesMove_G* m) {
  if (AnimatedAgent_K* a = Animated(m)) a->ClearAnim(kBalanceLayer, true);
}

// The balancing on its layer, unless one of the layers plays it already.
void PlayBalance(CreaturesMove_G* m) {
  AnimatedAgent_K* a = Animated(m);
  if (!a) return;
  // PlayBalance is called on each frame of a large lean, so without this search the animation
  // would be set anew each time.
  const Animation_K* balance = a->GetAnimation(kAnimBalance).GetPtr();
  if (PlayAnim_K* p = a->GetPlayAnim().GetPtr())
    for (long slot = 0; slot < PlayAnim_K::kNbSlots; ++slot)
      if (balance && p->GetSlot(slot).animation.GetPtr() == balance) return;
  a->SetAnim(kAnimBalance, kBalanceLayer);
}

// The first frame of most rope states.
void EnterOrdinary(CreaturesMove_G* m) {
  m->keepGroundNormal = 1;
  PST_TOOLS_InitNormalState(m);
}

void TiltOn(CreaturesMove_G* m) {
  m->tiltToGroundOnFlag = 1;
  m->tiltToGround = 1.0f;
}

// Also clears keepGroundNormal, which EnterOrdinary sets rather than TiltOn, so one call undoes
// both.
void TiltOff(CreaturesMove_G* m) {
  m->keepGroundNormal = 0;
  m->tiltToGroundOnFlag = 0;
  m->tiltToGround = 0.0f;
}

// What most rope states do when they are left.
void LeaveRope(CreaturesMove_G* m) {
  TiltOff(m);
  m->SetInteractionNode(Node_KHdl());
}

// The first frame is left out, so the jump press that led into a state does not throw the creature
// off at once.
bool JumpPressed(CreaturesMove_G* m, const PCommand_K& command) {
  return !m->isFirstFrame && command.buttons[PCommand_K::JUMP].pressed;
}

// Jumping off: the rope is dropped.
int32_t JumpOff(CreaturesMove_G* m) {
  m->SetCurrentRope(nullptr);
  return StateGoTo(m, JUMP);
}

// The near-fall's animation by the side of the lean.
long NearFallAnim(const CreaturesMove_G* m) { return m->ropeLeanAngle > 0.0f ? kAnimNearFallPositive : kAnimNearFall; }

// Begins a glide to the rope point, taking the arrival speed; false when the
// rope does not answer.
bool GlideToRope(CreaturesMove_G* m) {
  Vec3f point;
  if (!RopePointOf(m, point, nullptr)) return false;
  PST_ToolsInitSmoothPos(m, point, true);
  return true;
}

// A glide step toward the rope point as it is now; false when the rope does
// not answer.
bool GlideStep(CreaturesMove_G* m, float duration) {
  if (!RopePointOf(m, m->smoothTarget, nullptr)) return false;
  PST_Tools_SmoothPos(m, duration);
  return true;
}

}  // namespace

// ------------------------------------------------------------- rope tools

bool RopePointOf(CreaturesMove_G* mover, Vec3f& point, Vec3f* tangent) {
  // A failure here is more than an answer: the rope is dropped and the state is already FALL, so
  // callers must return without choosing another state.
  CreatureRope_G* rope = mover->currentRope;
  ColRopeInfo_G info;
  if (!rope || !rope->GetRopePos(mover->ropeAbscissa, info, mover->ropeHangOffset)) {
    FallOffRope(mover);
    return false;
  }
  // The radius lifts the point to the top of the rope: height 3 with radius 0.05 gives 3.05.
  point = info.point + VEC3F_UP * rope->radius;
  if (tangent) *tangent = info.tangent;
  return true;
}

// Takes out of the up direction its part along the rope. A level rope gives straight up; the
// tangent (0.6, 0.8, 0) gives (-0.8, 0.6, 0). A vertical rope leaves a zero vector, which is
// returned as it is.
Vec3f RopeUprightNormal(const Vec3f& t) {
  const Vec3f across = t ^ VEC3F_UP;
  Vec3f n = across ^ t;
  if (n.GetNorm2() > kTiny) n.Normalize();
  return n;
}

void FallOffRope(CreaturesMove_G* mover) {
  mover->SetCurrentRope(nullptr);
  mover->ropeGrabDelay = kGrabDelay;
  // Replaces whatever speed the creature had, so the fall starts straight down.
  mover->SetTotalSpeed(VEC3F_DOWN * kFallSpeed);
  mover->GoToState(FALL);
}

// True means that the rope is gone and the state is IMPACT, so the caller must return.
bool RopeImpact(CreaturesMove_G* mover) {
  if (!PST_DoesImpactPlayer(mover)) return false;
  mover->SetCurrentRope(nullptr);
  mover->GoToState(IMPACT);
  return true;
}

bool RunForceOver(const CreaturesMove_G* mover, float length) { return mover->runForce.GetNorm() > length; }

Vec3f FacingOf(CreaturesMove_G* mover) {
  Vec3f h;
  mover->GetPersoHDir(h);
  return h;
}

// The time is that of the mover and only the length depends on the argument, so the animation
// passed must be the one playing.
bool RopeAnimFinished(CreaturesMove_G* mover, long anim) {
  return CurrentTime(mover) >= PST_TOOLS_GetAnimLength(mover, anim, 0.0f);
}

void ClearClinging(CreaturesMove_G* mover) { mover->DisableFlag(kClinging); }

void SetClinging(CreaturesMove_G* mover) { mover->EnableFlag(kClinging); }

void RopeSound(CreaturesMove_G* mover, long sound) {
  if (mover->agentPtr) mover->agentPtr->SetSound(sound, kSoundFlags);
}

// Returns 1 whether or not the rope answered; callers look at currentRope afterwards to learn
// whether the creature fell.
int32_t PutPersoOnRope(CreaturesMove_G* mover) {
  Vec3f point;
  if (RopePointOf(mover, point, nullptr)) mover->SetMyPos(point, true, true, true);
  return 1;
}

int32_t OrientMoveOnRope(CreaturesMove_G* mover, float dt, bool balance, bool turn, bool settle) {
  Vec3f point, t;
  if (!RopePointOf(mover, point, &t)) return 1;
  // The creature faces along the rope, in whichever of the two directions is nearer its present
  // facing.
  Vec3f f = FacingOf(mover) * t > 0.0f ? t : -t;
  if (turn) {
    f = -f;
    // The lean is measured relative to the facing, so reversing the facing must reverse its sign.
    // A lean of 0.2 becomes -0.2, and the body still tilts to the same side in the world.
    mover->ropeLeanAngle = -mover->ropeLeanAngle;
  }
  mover->SetWatchTotalSpeed(VEC3F_NULL);
  mover->SetMyPositionToFaceNow(mover->GetPos(0) + f, true, true);
  // Nonzero means that the state has changed, through a lost rope or too great a lean.
  return balance ? UpdateAnglePenche(mover, dt, turn, settle) : 0;
}

int32_t UpdateAnglePenche(CreaturesMove_G* mover, float dt, bool, bool settle) {
  CreaturesMove_G* m = mover;
  float& lean = m->ropeLeanAngle;
  const Vec3f h = FacingOf(m);
  if (!settle) {
    // Never quite upright: the lean starts again on a side drawn at random.
    if (std::fabs(lean) < kSmallestLean) lean = Random() > 0.5f ? kSmallestLean : -kSmallestLean;
    // The further the creature leans, the faster it tips: with a rate of 0.5 and a step of 0.1 s,
    // 0.2 becomes 0.21. A freeze stops this growth, but the stick still acts below.
    if (!CreatureGameServices_G::Get().ArePlayerInteractionsFrozen()) lean *= 1.0f + dt * m->Tunable(kLeanGrowth);
    if (std::fabs(lean) > m->Tunable(kBalanceLean))
      PlayBalance(m);
    else
      ClearBalanceLayer(m);
    if (RunForceOver(m, 0.5f)) {
      // Only the sideways part of the push changes the lean. Its effect grows with the lean, so a
      // large one can still be countered: with a gain of 2, a lean of 0.5 doubles it.
      const float s = m->runForce * (VEC3F_UP ^ h);
      lean += dt * (1.0f + std::fabs(lean) * m->Tunable(kLeanGain)) * s;
    }
    // Leaves before the ground normal is updated; the near-fall state does that with settling on.
    if (std::fabs(lean) > m->Tunable(kNearFallLean)) return StateGoTo(m, FALLAGGRIPROPE);
  } else {
    // The share removed depends on the elapsed time, not on the number of frames. A step of 0.033
    // s takes away one sixth, so 0.6 becomes 0.5, and two half steps give the same result.
    lean += (0.0f - lean) * (1.0f - std::pow(1.2f, -dt / 0.033f));
    // The decay alone would only approach zero, so a tiny rest is cut off.
    if (std::fabs(lean) < kTiny) lean = 0.0f;
  }
  Vec3f point, t;
  if (!RopePointOf(m, point, &t)) return 1;
  // About the facing along the rope, by -lean.
  const float angle = t * h > 0.0f ? -lean : lean;
  Vec2f sc;
  O_SinCos(sc, angle / 2.0f);
  // A quaternion takes half the angle, with the sine (x) on the axis and the cosine (y) as the
  // last part; the tangent must have unit length.
  const Quat q(t.x * sc.x, t.y * sc.x, t.z * sc.x, sc.y);
  m->SetGroundUp(q * RopeUprightNormal(t));
  return 0;
}

int32_t MovePlayerOnRope(CreaturesMove_G* mover, float dt, float speed, bool stop, MOVE_STATES state) {
  CreaturesMove_G* m = mover;
  // Zero is returned only for a slack stick. A result of 1 also covers a blocked step, a push not
  // forward enough and a fall, so callers must still check currentRope.
  if (!RunForceOver(m, 0.5f)) return 0;
  const Vec3f h = FacingOf(m);
  // A sideways or backward push does not walk; with stop set it also sends the creature to the
  // given state.
  if (m->runForce * h <= 0.1f) {
    if (stop) m->GoToState(state);
    return 1;
  }
  CreatureRope_G* rope = m->currentRope;
  Vec3f here, t;
  if (!RopePointOf(m, here, &t)) return 1;
  // Kept so that a blocked step can be undone. The abscissa runs from 0 to 1 over the rope, so
  // distances are divided by its length: speed 2 for 0.05 s on a length of 10 is a step of 0.01.
  const float old = m->ropeAbscissa;
  // The rope's length was checked when it was bound.
  const float step = dt * speed / rope->length;
  float& a = m->ropeAbscissa;
  if (t * h > 0.0f) {
    a += step;
    // On a closed rope the end joins the start: 1.004 becomes 0.004.
    if (rope->closed && a > 1.0f) a -= 1.0f;
  } else {
    a -= step;
    if (rope->closed && a < 0.0f) a += 1.0f;
  }
  // A blocked end holds the creature at the end. Without a block the abscissa stays out of range,
  // and the lookup below decides whether it falls.
  if (a < 0.0f && rope->blockAtStart) a = 0.0f;
  if (a > 1.0f && rope->blockAtEnd) a = 1.0f;
  Vec3f target;
  // Off an open end: the creature falls.
  if (!RopePointOf(m, target, nullptr)) return 1;
  if (!rope->noCollide) {
    ColSphereResult_K contact;
    Vec3f d = target - m->GetPos(0);
    if (d.GetNorm2() > kTiny) d.Normalize();
    // Only a step against the contact's normal is refused, so a creature already touching
    // something can still walk away from it.
    if (m->DoesPositionCollide(target, contact) && d * contact.normal < 0.0f) {
      a = old;
      return 1;
    }
  }
  m->SetMyPos(target, true, true, true);
  return 1;
}

// ------------------------------------------------------------- states

int32_t PST_Func_LandRope(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveRope(m);
    return 0;
  }
  if (m->isFirstFrame) {
    EnterOrdinary(m);
    PST_TOOLS_SetAnim(m, kAnimLand);
    // Starts upright, but the balance update below gives it its first small lean on this same
    // frame.
    m->ropeLeanAngle = 0.0f;
    if (!GlideToRope(m)) return 1;
    TiltOn(m);
  }
  if (RopeImpact(m)) return 1;
  if (OrientMoveOnRope(m, dt, true, false, false)) return 1;
  // The glide is given the length of the landing animation, so both are meant to end together.
  if (!GlideStep(m, PST_TOOLS_GetAnimLength(m, kAnimLand, 0.0f))) return 1;
  if (RopeAnimFinished(m, kAnimLand)) return StateGoTo(m, WAITROPE);
  return 0;
}

int32_t PST_Func_LandRopeJump(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  Vec3f point;
  if (m->isFirstFrame) {
    RopeSound(m, kSoundHop);
    m->ropeLeanAngle = 0.0f;
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_SetAnim(m, kAnimJumpHop);
    if (!RopePointOf(m, point, nullptr)) return 1;
    PST_TOOLS_CalcTimeForLink(m, point);
  }
  // Balance is left off during the hop, so the lean stays at zero until the landing.
  if (OrientMoveOnRope(m, dt, false, false, false)) return 1;
  // Read again on each frame, because the rope may move while the creature is in the air.
  if (!RopePointOf(m, point, nullptr)) return 1;
  PST_TOOLS_UpdateTimeForLink(m, point);
  if (m->timeInState > m->linkDuration) return StateGoTo(m, LANDROPEJUMPEND);
  return 0;
}

int32_t PST_Func_LandRopeJumpEnd(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    m->ropeLeanAngle = 0.0f;
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_SetAnim(m, kAnimJumpEnd);
    RopeSound(m, kSoundHopEnd);
    if (m->agentPtr) CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "CONTEXT_MOVE");
  }
  if (OrientMoveOnRope(m, dt, true, false, false)) return 1;
  PutPersoOnRope(m);
  if (!m->currentRope) return 1;
  if (JumpPressed(m, command)) return JumpOff(m);
  // Pushing the stick cuts the landing animation short.
  if (RunForceOver(m, 0.5f)) return StateGoTo(m, WAITROPE);
  if (RopeAnimFinished(m, kAnimJumpEnd)) return StateGoTo(m, WAITROPE);
  return 0;
}

int32_t PST_Func_AggripRope(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveRope(m);
    return 0;
  }
  if (m->isFirstFrame) {
    EnterOrdinary(m);
    PST_TOOLS_SetAnim(m, kAnimHang);
    m->ropeLeanAngle = 0.0f;
    if (!GlideToRope(m)) return 1;
    TiltOn(m);
  }
  if (RopeImpact(m)) return 1;
  if (OrientMoveOnRope(m, dt, false, false, false)) return 1;
  // This glide has its own short duration, so the creature can reach the rope while the hanging
  // animation is still playing.
  if (!GlideStep(m, kHangGlide)) return 1;
  if (RopeAnimFinished(m, kAnimHang)) return StateGoTo(m, UPAGGRIPROPE);
  return 0;
}

int32_t PST_Func_UpAggripRope(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveRope(m);
    return 0;
  }
  if (m->isFirstFrame) {
    EnterOrdinary(m);
    PST_TOOLS_SetAnim(m, kAnimClimbUp);
    m->ropeLeanAngle = 0.0f;
    TiltOn(m);
  }
  if (RopeImpact(m)) return 1;
  // The climb does not place the creature itself; this call turns it and still notices a rope that
  // stops answering.
  if (OrientMoveOnRope(m, dt, false, false, false)) return 1;
  if (RopeAnimFinished(m, kAnimClimbUp)) return StateGoTo(m, WAITROPE);
  return 0;
}

int32_t PST_Func_WaitRope(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveRope(m);
    ClearBalanceLayer(m);
    return 0;
  }
  if (m->isFirstFrame) {
    EnterOrdinary(m);
    PST_TOOLS_SetAnim(m, kAnimWait);
    m->SetTotalSpeed(VEC3F_NULL);
    TiltOn(m);
  }
  if (OrientMoveOnRope(m, dt, true, false, false)) return 1;
  if (m->timeInState > kIdleDialogTime && m->agentPtr && StateIsPlayer(m))
    CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "NO_EVENT");
  PutPersoOnRope(m);
  if (!m->currentRope) return 1;
  if (RopeImpact(m)) return 1;
  if (JumpPressed(m, command)) return JumpOff(m);
  if (RunForceOver(m, 0.5f)) {
    // For a push of length 1, walking needs it within 45 degrees of the facing, and turning needs
    // it about 143 degrees or more away. In between, say at 60 degrees with a product of 0.5, it
    // only affects the lean.
    const float d = m->runForce * FacingOf(m);
    if (d > 0.707f) return StateGoTo(m, WALKROPE);
    if (d < -0.8f) return StateGoTo(m, UTURNROPE);
  }
  ClearClinging(m);
  return 0;
}

int32_t PST_Func_UturnRope(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    TiltOff(m);
    return 0;
  }
  if (m->isFirstFrame) {
    EnterOrdinary(m);
    PST_TOOLS_SetAnim(m, kAnimUTurn);
    m->SetTotalSpeed(VEC3F_NULL);
    m->tiltToGroundOnFlag = 1;
    // Unlike TiltOn, the flag is set with a weight of zero.
    m->tiltToGround = 0.0f;
    // The balance is updated on the turn's first frame only.
    if (OrientMoveOnRope(m, dt, true, true, false)) return 1;
  }
  if (RopeImpact(m)) return 1;
  PutPersoOnRope(m);
  if (!m->currentRope) return 1;
  // The result is ignored because only a lost rope matters here. With stop false the state
  // argument is not used; a push along the new facing already moves the creature during the turn.
  MovePlayerOnRope(m, dt, m->Tunable(kWalkSpeed), false, UTURNROPE);
  if (!m->currentRope) return 1;
  if (RopeAnimFinished(m, kAnimUTurn)) return StateGoTo(m, WAITROPE);
  ClearClinging(m);
  return 0;
}

int32_t PST_Func_WalkRope(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    TiltOff(m);
    ClearBalanceLayer(m);
    return 0;
  }
  if (m->isFirstFrame) {
    EnterOrdinary(m);
    PST_TOOLS_SetAnim(m, kAnimWalk);
    m->SetTotalSpeed(VEC3F_NULL);
    TiltOn(m);
  }
  if (JumpPressed(m, command)) return JumpOff(m);
  if (RopeImpact(m)) return 1;
  if (OrientMoveOnRope(m, dt, true, false, false)) return 1;
  // Zero means that the stick was released. The position on the rope is set inside this call, so
  // this state does not use PutPersoOnRope.
  if (MovePlayerOnRope(m, dt, m->Tunable(kWalkSpeed), true, WAITROPE) == 0) {
    if (m->currentRope) return StateGoTo(m, WAITROPE);
    return 1;
  }
  if (!m->currentRope) return 1;
  // Also when the move itself went to the wait.
  ClearClinging(m);
  return 0;
}

// Does nothing, by design.
int32_t PST_Func_JumpRope(CreaturesMove_G*, float, PCommand_K&) { return 1; }

int32_t PST_Func_FallAggripRope(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveRope(m);
    // Restored here too, so leaving early, by an impact say, does not keep the raised factor.
    m->ropeFactor = 1.0f;
    return 0;
  }
  if (m->isFirstFrame) {
    EnterOrdinary(m);
    m->ropeFactor = kNearFallLoad;
    // The side must be read now, because the settling below brings the lean back to zero.
    PST_TOOLS_SetAnim(m, NearFallAnim(m));
    m->SetTotalSpeed(VEC3F_NULL);
    TiltOn(m);
  }
  // With settling on, the lean shrinks instead of growing, so this state cannot send the creature
  // into another near-fall.
  if (OrientMoveOnRope(m, dt, true, false, true)) return 1;
  PutPersoOnRope(m);
  if (!m->currentRope) return 1;
  if (RopeImpact(m)) return 1;
  if (CurrentTime(m) > kNearFallLoadTime) m->ropeFactor = 1.0f;
  // Either of two animations may be playing, so the current one is asked for.
  if (RopeAnimFinished(m, m->currentAnim)) return StateGoTo(m, WAITROPE);
  ClearClinging(m);
  return 0;
}

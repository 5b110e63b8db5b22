/*
 * Flies a creature through its jumps, from take-off to landing, on an arc planned once and then
 * integrated frame by frame. The plan leaves gravity, start speed and decay time on the mover, and
 * the per-frame updates and the position prediction read them back, so a plan has to come before
 * either. Each state function deals with leaving first, then with its first-frame set-up, and
 * otherwise tests for a change of state and moves the speed. Between frames the states remember
 * their phase in the mover's fields: whether the descent has begun, whether the landing was told,
 * whether a second jump is open and whether the high fall was announced.
 */
#include "game/creatures/JumpStates.h"

#include <algorithm>
#include <cmath>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/BallStates.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/ImpactStates.h"
#include "game/creatures/PoleStates.h"
#include "game/creatures/SkidStates.h"
#include "game/creatures/SlideStates.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"
#include "game/creatures/StickyStates.h"
#include "game/creatures/WallClimbStates.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSoundJump;
using creature_state_tools::kSoundLand;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kJumpDescendEvent;
using creature_state_tools::kOnGround;
using creature_state_tools::kSlowEffects;
using creature_state_tools::kLandMessage;
using creature_state_tools::kLandParam;
using creature_state_tools::kTiny;
using creature_state_tools::Sound;
using creature_state_tools::Animated;
using creature_state_tools::CurrentTime;
using creature_state_tools::AnimEnded;
using creature_state_tools::Flat;

// The landing numbers double as the phase of a jump: the states compare currentAnim with them to
// know that the creature has touched down.
constexpr long kAnimHighFall = 28, kAnimJump = 36, kAnimJumpLand = 37, kAnimDoubleJump = 38,
               kAnimDoubleJumpLand = 39, kAnimDashJump = 247, kAnimDashJumpLand = 248;
constexpr long kSoundDoubleJump = 4, kSoundJumpVoice = 90;
constexpr uint64_t kGrabReady = MoverLow(0x200000);
// The grab parameters the engine mover keeps while a jump may catch an edge.
constexpr int32_t kGrabParams[2] = {79, 75};
constexpr uint64_t kHiddenHitEvent = 0x4;
constexpr uint64_t kDegagHitEvent = 0x800000;
// The ceiling's ray: the walls' collision flags.
constexpr uint64_t kCeilMask = 0x000002E300000002ull;
// Starts the ceiling ray slightly above the node's origin instead of exactly on it.
constexpr float kCeilLift = 0.05f;
// Has two roles. As the rate in the exponent it cancels out, provided the plan, the frame update
// and the prediction all use the same value. PlanFromTunables also passes it as the share of
// horizontal speed lost over the jump, so changing it changes those jumps: 0.1 means landing at
// 90% of the start speed.
constexpr float kDecay = 0.1f;
constexpr uint32_t kMaterialDust = 10;
constexpr long kDoubleJumpBone = 70;

// The creature agent: the game's answer, else the agent itself when it is one.
Creatures_G* CreatureOf(CreaturesMove_G* m) {
  // The cast is needed when the first lookup finds nothing; it yields null when the agent is of
  // another type, so callers must test the result.
  if (Creatures_G* c = StateCreatureOf(m)) return c;
  return dynamic_cast<Creatures_G*>(m->agentPtr);
}

bool IsPlayer(CreaturesMove_G* m) {
  // Either source may say yes: the state helper is asked first, and the creature only when it says
  // no.
  if (StateIsPlayer(m)) return true;
  Creatures_G* c = CreatureOf(m);
  return c && c->IsPlayer();
}

// Tunable n of the creature's own block.
float JumpTunable(CreaturesMove_G* m, long n) {
  const Creatures_G* c = CreatureOf(m);
  // Without a creature the mover's own tunable of the same number is used, so a state's plan works
  // for both.
  return c ? c->Parameter(static_cast<int32_t>(n)) : m->Tunable(n);
}

// Falls back on the game service for an agent that is no creature, and on 1 when there is no
// agent, so the tests scaled by body height still have a usable figure.
float PersoHeight(CreaturesMove_G* m) {
  if (Creatures_G* c = CreatureOf(m)) return c->GetPersoHeight();
  return m->agentPtr ? CreatureGameServices_G::Get().GetPersoHeight(*m->agentPtr) : 1.0f;
}

bool HasDoubleJump(CreaturesMove_G* m) {
  if (Creatures_G* c = CreatureOf(m)) return c->HasDoubleJump();
  return m->agentPtr && CreatureGameServices_G::Get().HasDoubleJump(*m->agentPtr);
}

float RunningGravity(CreaturesMove_G* m) {
  float g = 0.0f;
  if (Creatures_G* c = CreatureOf(m))
    g = c->GetRunningGravity();
  else if (m->agentPtr)
    g = CreatureGameServices_G::Get().GetRunningGravity(*m->agentPtr);
  // This gravity feeds the fallback plan, where a value that is not finite would spread into the
  // vertical speed on the next frame; zero stops that.
  return std::isfinite(g) ? g : 0.0f;
}

bool OnGround(const CreaturesMove_G* m) { return m->HasFlag(kOnGround); }

void Effect(CreaturesMove_G* m, const char* name, long bone, const Vec3f* at) {
  if (!m->nodePtr) return;
  // Without a given point the effect is placed at the node's world position.
  const Vec3f pos = at ? *at : m->nodePtr->GetWorldTranslation();
  CreatureGameServices_G::Get().PlayParticle(name, *m->nodePtr, m->agentPtr, bone, true, &pos);
}

// "FX_Jump" at the node, its up turned onto the ground the jump leaves.
void JumpEffect(CreaturesMove_G* m) {
  if (!m->nodePtr) return;
  const Vec3f pos = m->nodePtr->GetWorldTranslation();
  CreatureGameServices_G::Get().PlayParticleOriented("FX_Jump", *m->nodePtr, m->agentPtr,
                                                      Quat(VEC3F_UP, m->keptGroundNormal), true, &pos);
}

// Sound 11 and the jump voice.
void JumpSounds(CreaturesMove_G* m) {
  Sound(m, kSoundJump);
  PST_TOOLS_PlayJumpVoice(m);
}

void StopEffect(CreaturesMove_G* m, const char* name) {
  if (m->nodePtr) CreatureGameServices_G::Get().StopParticle(name, *m->nodePtr);
}

// Sound 13 and message 235 to the creature's own agent.
void LandSoundAndMessage(CreaturesMove_G* m) {
  Sound(m, kSoundLand);
  if (m->agentPtr) m->agentPtr->Send(kLandMessage, m->agentPtr, kLandParam);
}

// The landing event: what the player came down on is told, then the sound
// and the message.
void LandingEvent(CreaturesMove_G* m) {
  CreatureObjectServices_G::Get().PlayerLanded();
  LandSoundAndMessage(m);
}

void LandingParticle(CreaturesMove_G* m) {
  // The ground material sits in four bits from bit 18 up. Flags of 0x280000 shifted right by 18
  // give 10, which picks the dust effect; other values get the plain one.
  const uint32_t material = (static_cast<uint32_t>(m->groundFlags) >> 18) & 0xF;
  Effect(m, material == kMaterialDust ? "FX_LandDust" : "FX_Land", -1, nullptr);
}

// The high fall is announced once the jump is high enough to hurt.
void HighFall(CreaturesMove_G* m, bool updateHeight) {
  // Keeps the highest point reached so far, so the top only rises during a jump. It is updated
  // before the height test below, and the first frame skips it because the state has just stored
  // the current height.
  if (updateHeight) m->fallTopHeight = std::max(m->fallTopHeight, m->framePos.y);
  // stateValue is -1 until the fall is announced and holds the animation number afterwards, so the
  // event and the animation start once a jump. A state must reset it to -1 before its first call
  // here.
  if (m->stateValue != -1 || !PST_DoesImpactHeight(m)) return;
  m->eventFlags |= kJumpDescendEvent;
  m->stateValue = kAnimHighFall;
  if (AnimatedAgent_K* a = Animated(m)) a->SetAnim(kAnimHighFall, 1);
}

void GrabReadiness(CreaturesMove_G* m, long landingAnim) {
  // Catching an edge is allowed only while coming down and before the landing animation. The
  // states call this ahead of StartOfDescent, so the flag follows on the frame after the descent
  // is noticed.
  if (PST_TOOLS_CanGrab(m) && m->currentAnim != landingAnim && m->jumpDescending) {
    m->SetGrabParams(kGrabParams[0], kGrabParams[1]);
    m->EnableFlag(kGrabReady);
  } else {
    m->DisableFlag(kGrabReady);
  }
}

void StartOfDescent(CreaturesMove_G* m, bool opensSecondJump) {
  // Latches on the first frame the effective speed points down, and later calls do nothing.
  // Written as a negated comparison, it also ignores a speed that is not a number.
  if (m->jumpDescending || !(m->effectiveSpeed.y < 0.0f)) return;
  m->jumpDescending = 1;
  // stateByte is the permission SecondJump looks for, so the plain and dash jumps allow a double
  // jump only once the descent has begun.
  if (opensSecondJump) m->stateByte = 1;
}

bool SecondJump(CreaturesMove_G* m, PCommand_K& command, float height) {
  if (!HasDoubleJump(m) || !m->stateByte || PST_DoesImpactHeight(m)) return false;
  // Rejects the press that started this jump: the button must have gone down at least 0.05 after
  // the state began. At 0.6 into the state, a press 0.2 ago passes since 0.2 is under 0.55, while
  // one made 0.6 ago is refused.
  if (command.buttons[PCommand_K::JUMP].timeSincePress > m->timeInState - 0.05f) return false;
  // Close to the ground the press is left for the landing code, which can start a plain jump
  // instead. With a height of 2 the creature must be more than 0.6 up.
  return height > 0.3f * PersoHeight(m);
}

bool SpecialGround(CreaturesMove_G* m, bool onGround) {
  ColLineResult_K hit;
  // Only this test depends on ground contact; the other three run whenever the function is called,
  // even in the air. A true result means the state change has been requested, so the caller must
  // return at once.
  if (onGround && PST_Tools_IsGlissadeUnder(m, hit, true, 0.1f)) return StateGoTo(m, GLISMOVE);
  if (PST_Tools_IsGlissadeObjectUnder(m)) return StateGoTo(m, GLISMOVEONOBJECT);
  if (PST_Tools_IsSkidUnder(m)) return StateGoTo(m, SKIDWAIT);
  if (PST_Tools_IsSkickyUnder(m)) return StateGoTo(m, STICKYWAIT);
  return false;
}

bool ClimbsWall(CreaturesMove_G* m, PCommand_K& command) {
  ColLineResult_K hit;
  return PST_TOOLS_CanClimbWall(m, command, hit, true, false, VEC3F_NULL, 0.0f);
}

// The first frame's plan of a state's jump from its three tunables.
void PlanFromTunables(CreaturesMove_G* m, long first) {
  // The three consecutive tunables are height, length and a multiple of the run speed, so a faster
  // runner covers the same length in less time. The landing offset is 0: take-off and landing are
  // level.
  PST_TOOLS_DynamicJump(m, JumpTunable(m, first), JumpTunable(m, first + 1),
                        JumpTunable(m, first + 2) * m->GetRunSpeed(), kDecay, 0.0f);
}

// The frame's horizontal speed factor, and the clock moves on.
float SpeedFactor(CreaturesMove_G* m, float dt) {
  // The factor is taken before the clock advances, so the first frame after a plan gets the full
  // start speed. After a whole planned duration it has fallen to 1 minus the planned decay.
  const float s = m->jumpStartSpeed * std::exp(-kDecay * m->jumpTime / m->jumpDecayTime);
  m->jumpSpeedFactor = std::isfinite(s) ? s : 0.0f;
  m->jumpTime += dt;
  return m->jumpSpeedFactor;
}

// The player's drift rule, the total speed and the ceiling.
void ApplyJumpSpeed(CreaturesMove_G* m, float dt, Vec3f h, float vy, bool face, bool backward) {
  // A player drifting slower than a third of the run speed gets no horizontal speed at all, so a
  // slight push of the stick does not make the jump creep. With a run speed of 6 the limit is
  // 1.98.
  if (IsPlayer(m) && Flat(h).GetNorm() < 0.33f * m->GetRunSpeed()) h = VEC3F_NULL;
  m->SetTotalSpeed(Vec3f(h.x, vy, h.z));
  if (face) m->watchSpeed = backward ? -m->totalSpeed : m->totalSpeed;
  // Must follow SetTotalSpeed, because the ceiling test reads the new vertical speed. Setting it
  // to -0.1 ends the rise at once, and the test then stays quiet, as it only looks at rising
  // players.
  if (PST_TOOLS_CheckCeil(m, dt)) m->SetTotalSpeed(Vec3f(m->totalSpeed.x, -0.1f, m->totalSpeed.z));
}

}  // namespace

void PST_TOOLS_PlayJumpVoice(CreaturesMove_G* m) {
  const auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  // The cast gives null if the script manager is missing or of another type, and then no voice is
  // played.
  if (!m->agentPtr || !IsPlayer(m) || !sm || !sm->GetJumpVoice()) return;
  Sound(m, kSoundJumpVoice);
  m->agentPtr->SetSoundPitchRatio(kSoundJumpVoice, 0.7f + 0.5f * Random());
}

void PST_TOOLS_DynamicJump(CreaturesMove_G* mover, float height, float length, float speed, float decay,
                           float heightOffset) {
  // Restarting the clock belongs to the plan: the decay is measured from here, so a second plan in
  // mid-air begins again at full start speed.
  mover->jumpTime = 0.0f;
  // The decay must stay strictly inside 0 and 1, since 0 would divide by zero below and 1 would
  // take the logarithm of zero.
  bool planned = std::isfinite(height) && std::isfinite(heightOffset) && std::isfinite(length) &&
                 std::isfinite(speed) && length > 0.0f && speed > 0.0f && decay > 0.0f && decay < 1.0f;
  float vy = 0.0f;
  if (planned) {
    // Solves the arc for duration T. With height 1, length 4, speed 8 and decay 0.1, T is 0.5,
    // gravity 32 and the vertical speed 8, which peaks at 64 / 64 = 1. The decay time is about
    // 0.475 and the start speed about 8.43, falling to about 7.59; its integral over T is exactly
    // the length 4.
    const float T = length / speed;
    const float K = -std::log(1.0f - decay) / kDecay;
    const float decayTime = T / K;
    const float gravity = 8.0f * height / (T * T);
    const float start = (kDecay * length / decay) / decayTime;
    // The offset is spread over T so that the height at T equals it: (4h + offset) - 4h. With an
    // offset the peak is no longer exactly the height asked for; height 1 and offset 1 peak at 25
    // / 16.
    vy = (4.0f * height + heightOffset) / T;
    // Finite inputs can still overflow or vanish in the divisions, so the results are tested too
    // before anything is stored on the mover.
    planned = std::isfinite(decayTime) && decayTime > 0.0f && std::isfinite(gravity) && std::isfinite(start) &&
              std::isfinite(vy);
    if (planned) {
      mover->jumpDecayTime = decayTime;
      mover->jumpGravity = gravity;
      mover->jumpStartSpeed = start;
    }
  }
  if (!planned) {
    // No jump: the creature drops with the running gravity and lands as usual.
    vy = 0.0f;
    // A decay time of 1 keeps the later divisions by it valid, and a zero start speed keeps the
    // drift at zero.
    mover->jumpDecayTime = 1.0f;
    mover->jumpGravity = RunningGravity(mover);
    mover->jumpStartSpeed = 0.0f;
    if (!mover->jumpPlanReported) {
      mover->jumpPlanReported = 1;
      const Node_K* n = mover->nodePtr;
      ConsoleSink_K::PrintErrorString(0, "Jump of %s not planned: height %g, length %g, speed %g, decay %g",
                                      n ? n->GetDebugName() : "-", height, length, speed, decay);
    }
  }
  mover->jumpSpeedFactor = mover->jumpStartSpeed;
  mover->SetTotalSpeed(Vec3f(mover->totalSpeed.x, vy, mover->totalSpeed.z));
  mover->watchSpeed = mover->totalSpeed;
  // The effective speed gets the new vertical speed as well, because StartOfDescent reads it and
  // must not see an old downward value.
  mover->SetEffectiveSpeed(Vec3f(mover->effectiveSpeed.x, vy, mover->effectiveSpeed.z));
}

void PST_TOOLS_DynamicJumpGoto(CreaturesMove_G* mover, Vec3f& target, float height, float speed, float decay) {
  const Vec3f d = target - mover->GetPos(0);
  const Vec3f flat = Flat(d);
  // The horizontal distance becomes the length and the height difference the landing offset. A
  // target straight above or below has length 0, so no jump is planned and the fallback drop
  // applies.
  PST_TOOLS_DynamicJump(mover, height, flat.GetNorm(), speed, decay, d.y);
  // With no horizontal distance there is nothing to normalise, and the earlier direction is kept.
  if (flat.GetNorm2() > kTiny) mover->jumpDirection = flat * (1.0f / flat.GetNorm());
  const Vec3f h = mover->jumpDirection * mover->jumpStartSpeed;
  const Vec3f v(h.x, mover->totalSpeed.y, h.z);
  mover->SetTotalSpeed(v);
  mover->watchSpeed = mover->totalSpeed;
  mover->SetEffectiveSpeed(mover->totalSpeed);
}

void PST_TOOLS_UpdateDynamicJumpSpeed(CreaturesMove_G* mover, float dt, bool useJumpDirection, bool faceBackward,
                                      bool slowFall) {
  const float s = SpeedFactor(mover, dt);
  // The run force is not normalised, so its size scales the drift: a force of 0.5 gives half the
  // planned speed, and releasing the stick makes the creature drop straight.
  const Vec3f h = Flat(useJumpDirection ? mover->jumpDirection : mover->runForce) * s;
  float vy = mover->totalSpeed.y - mover->jumpGravity * dt;
  // Caps the fall while the landing animation plays, so gravity does not build up speed on a
  // creature already on the ground.
  if (slowFall && vy < -0.1f) vy = -0.1f;
  ApplyJumpSpeed(mover, dt, h, vy, true, faceBackward);
}

void PST_TOOLS_UpdateDynamicConstraintJumpSpeed(CreaturesMove_G* mover, float dt, bool face, bool useJumpDirection,
                                                float brake, float steer) {
  float s = SpeedFactor(mover, dt);
  // Without its own jump direction the jump carries on along the current total speed, so whatever
  // zeroes that speed also erases the heading.
  Vec3f d = Flat(useJumpDirection ? mover->jumpDirection : mover->totalSpeed);
  const Vec3f force = Flat(mover->runForce);
  if (brake > 0.0f && d.GetNorm2() > kTiny) {
    const float against = force * (d * (1.0f / d.GetNorm()));
    // Pushing against the motion cuts this frame's speed by the opposing part of the force: -0.4
    // leaves 60%. The stored start speed is untouched, so the loss ends when the stick is let go.
    if (against < 0.0f) s *= 1.0f + against;
  }
  if (steer > 0.0f) d += force * (steer * dt);
  // Only the heading is bent; normalising hands the size back to the decayed factor, so steering
  // adds no speed.
  if (d.GetNorm2() > kTiny) d.Normalize();
  const float vy = mover->totalSpeed.y - mover->jumpGravity * dt;
  ApplyJumpSpeed(mover, dt, d * s, vy, face, false);
}

void PST_TOOLS_GetNextJumpPositions(CreaturesMove_G* mover, long count, Vec3f* out, float firstTime, float step) {
  if (!out) return;
  const Vec3f p = mover->GetPos(0);
  const float vy = mover->totalSpeed.y;
  // The drift integrated over the decay: S0 D / 0.1 (1 - e); without the
  // decay time D it would overshoot the length the plan covers.
  const float k = mover->jumpStartSpeed * mover->jumpDecayTime / kDecay;
  // The drift already covered up to the current jumpTime, taken off below so that positions count
  // from where the mover is now. It assumes the current run force holds, as in the update steered
  // by that force.
  const float e0 = std::exp(-kDecay * mover->jumpTime / mover->jumpDecayTime);
  for (long i = 0; i < count; ++i) {
    const float t = firstTime + static_cast<float>(i) * step;
    const float e = std::exp(-kDecay * (mover->jumpTime + t) / mover->jumpDecayTime);
    const float a = k * (1.0f - e) - k * (1.0f - e0);
    out[i] = Vec3f(p.x + mover->runForce.x * a, p.y + vy * t - 0.5f * mover->jumpGravity * t * t,
                   p.z + mover->runForce.z * a);
  }
}

bool PST_TOOLS_CheckCeil(CreaturesMove_G* mover, float) {
  if (!IsPlayer(mover) || !(mover->totalSpeed.y > 0.0f)) return false;
  const Node_K* node = mover->nodePtr;
  World_K* world = node && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(node->GetWorldId()) : nullptr;
  if (!world) return false;
  // The mover's own collision is off during the ray so that it cannot be what the ray meets. Every
  // path from here must reach CollisionOn, so no return may be put in between.
  mover->CollisionOff();
  ColLineResult_K hit;
  const Vec3f from = node->GetWorldTranslation() + VEC3F_UP * kCeilLift;
  const bool touched = world->GetCollisionLines(Segment_K(from, VEC3F_UP, PersoHeight(mover)), hit, kCeilMask, 0);
  mover->CollisionOn();
  return touched;
}

int32_t PST_Func_Jump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  // Leaving comes first and returns, undoing what the jump left on the mover: the grab flag, the
  // descent mark and the animation HighFall set with the same index 1.
  if (m->isLeaving) {
    m->landingAnim = 0;
    m->jumpDescending = 0;
    m->DisableFlag(kGrabReady);
    if (AnimatedAgent_K* a = Animated(m)) a->ClearAnim(1, true);
    return 0;
  }
  if (m->isFirstFrame) {
    m->GetDownVec() = VEC3F_DOWN;
    m->StartDebugJumpLength();
    JumpSounds(m);
    m->jumpLanded = 0;
    m->jumpDescending = 0;
    m->fallTopHeight = m->framePos.y;
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    m->eventFlags &= ~kJumpDescendEvent;
    PlanFromTunables(m, 1);
    PST_TOOLS_SetAnim(m, kAnimJump);
    JumpEffect(m);
    m->stateByte = 0;
    // Reset before HighFall runs, which otherwise would take the value left by an earlier state
    // for a fall already announced.
    m->stateValue = -1;
    HighFall(m, false);
  } else {
    HighFall(m, true);
  }
  GrabReadiness(m, kAnimJumpLand);

  if (PST_TOOLS_DoesGrab(m)) return StateGoTo(m, GRAB);
  if (PST_DoesLandBall(m)) return StateGoTo(m, LANDBALL);
  const bool ground = OnGround(m);
  // For the first 0.1 ground contact is ignored, as the creature may still be touching the floor
  // it leaves and would land at once.
  const bool settled = m->timeInState > 0.1f;
  if (settled) {
    StartOfDescent(m, true);
    // Tested before the landing code, so a fall high enough to hurt never becomes an ordinary
    // landing.
    if (ground && PST_DoesImpactHeight(m)) return StateGoTo(m, IMPACTFALL);
  }
  if (SpecialGround(m, settled && ground)) return 1;
  if (settled && m->currentAnim != kAnimJumpLand) {
    m->landingAnim = kAnimJumpLand;
    if (ground) PST_TOOLS_SwitchAnimSmoothNoLag(m, kAnimJumpLand, 0.1f);
  }
  // jumpLanded makes the landing event fire once, although contact lasts for many frames.
  if (settled && !m->jumpLanded && ground) {
    LandingEvent(m);
    m->jumpLanded = 1;
    return 0;
  }
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->eventFlags & kHiddenHitEvent) return StateGoTo(m, IMPACT);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  if (PST_TOOLS_CanGrabPole(m, 0.3f)) return StateGoTo(m, POLEGRAB);
  if (m->timeInState > 0.3f && ClimbsWall(m, command)) return StateGoTo(m, WALLCLIMBLAND);
  if (SecondJump(m, command, m->heightAboveGround)) return StateGoTo(m, DOUBLEJUMP);
  if (m->currentAnim == kAnimJumpLand) {
    LandingParticle(m);
    // On landing, held movement wins over the rest of the animation, then repulsion, then a new
    // jump; otherwise the creature waits for the animation to end or the ground to go.
    if (m->runForce.GetNorm() > 0.3f) return StateGoTo(m, WALK);
    if (PST_TOOLS_IsRepulsed(m)) return StateGoTo(m, REPULSED);
    if (PST_DoesJump(m, dt, command)) return StateGoTo(m, JUMP);
    if (AnimEnded(m, kAnimJumpLand) || !ground) return StateGoTo(m, WAIT);
  }
  PST_TOOLS_UpdateDynamicJumpSpeed(m, dt, false, false, m->currentAnim == kAnimJumpLand);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  if (m->jumpDescending) PST_TOOLS_CheckMagnet(m, dt);
  return 0;
}

int32_t PST_Func_DoubleJump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    StopEffect(m, "FX_DoubleJump");
    m->DisableFlag(kGrabReady);
    m->jumpDescending = 0;
    if (AnimatedAgent_K* a = Animated(m)) a->ClearAnim(1, true);
    return 0;
  }
  if (m->isFirstFrame) {
    m->StartDebugJumpLength();
    Sound(m, kSoundDoubleJump);
    m->GetDownVec() = VEC3F_DOWN;
    m->eventFlags &= ~kJumpDescendEvent;
    m->jumpLanded = 0;
    m->jumpDescending = 0;
    m->fallTopHeight = m->framePos.y;
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    PlanFromTunables(m, 4);
    PST_TOOLS_SetAnim(m, kAnimDoubleJump);
    // Index 70 exists only in a skeleton of at least 71 bones; smaller ones go without the effect.
    if (m->GetSkelBoneCount() > kDoubleJumpBone) {
      const Vec3f at = m->GetBoneOrgPosInWorld(kDoubleJumpBone);
      Effect(m, "FX_DoubleJump", -1, &at);
    }
    m->stateValue = -1;
    return 0;
  }
  HighFall(m, true);
  const bool rolling = PST_TOOLS_IsRollingFromAnim(m);
  // The roll blocks new grab readiness, wall climbing and the whole landing block below, so a
  // creature touching ground mid-roll lands only once the roll is over.
  if (!rolling) GrabReadiness(m, kAnimDoubleJumpLand);

  if (!rolling && ClimbsWall(m, command)) return StateGoTo(m, WALLCLIMBLAND);
  if (PST_TOOLS_DoesGrab(m)) return StateGoTo(m, GRAB);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->eventFlags & kHiddenHitEvent) return StateGoTo(m, IMPACTHIDE);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  if (PST_DoesLandBall(m)) return StateGoTo(m, LANDBALL);
  const bool ground = OnGround(m);
  if (m->timeInState > 0.1f && !rolling) {
    StartOfDescent(m, false);
    if (m->currentAnim != kAnimDoubleJumpLand) {
      m->landingAnim = kAnimDoubleJumpLand;
      if (ground) {
        PST_TOOLS_SwitchAnimSmoothNoLag(m, kAnimDoubleJumpLand, 0.1f);
        // Switching the animation takes this frame; the hurt test, the special grounds and the
        // landing event follow on a later one.
        return 0;
      }
    }
    if (ground && PST_DoesImpactHeight(m)) return StateGoTo(m, IMPACTFALL);
    if (SpecialGround(m, ground)) return 1;
    if (!m->jumpLanded && ground) {
      LandingParticle(m);
      StopEffect(m, "FX_DoubleJump");
      LandingEvent(m);
      m->jumpLanded = 1;
      return 0;
    }
  }
  if (PST_TOOLS_CanGrabPole(m, 0.3f)) return StateGoTo(m, POLEGRAB);
  if (m->currentAnim == kAnimDoubleJumpLand) {
    if (PST_TOOLS_IsRepulsed(m)) return StateGoTo(m, REPULSED);
    if (PST_DoesJump(m, dt, command)) return StateGoTo(m, JUMP);
    if (m->runForce.GetNorm() > 0.3f) return StateGoTo(m, WALK);
    if (!ground || AnimEnded(m, kAnimDoubleJumpLand)) return StateGoTo(m, WAIT);
  }
  PST_TOOLS_UpdateDynamicJumpSpeed(m, dt, false, false, m->currentAnim == kAnimDoubleJumpLand);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  if (m->jumpDescending) PST_TOOLS_CheckMagnet(m, dt);
  return 0;
}

int32_t PST_Func_DashJump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->jumpDescending = 0;
    m->DisableFlag(kGrabReady);
    if (AnimatedAgent_K* a = Animated(m)) a->ClearAnim(1, true);
    return 0;
  }
  if (m->isFirstFrame) {
    m->StartDebugJumpLength();
    JumpSounds(m);
    m->jumpDescending = 0;
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    PlanFromTunables(m, 31);
    PST_TOOLS_SetAnim(m, kAnimDashJump);
    m->eventFlags &= ~kJumpDescendEvent;
    JumpEffect(m);
    m->stateByte = 0;
    m->fallTopHeight = m->framePos.y;
    m->stateValue = -1;
    HighFall(m, false);
  } else {
    HighFall(m, true);
  }
  GrabReadiness(m, kAnimDashJumpLand);

  if (PST_TOOLS_DoesGrab(m)) return StateGoTo(m, GRAB);
  if (PST_DoesLandBall(m)) return StateGoTo(m, LANDBALL);
  const bool ground = OnGround(m);
  if (m->timeInState > 0.1f) {
    StartOfDescent(m, true);
    // No landed flag is needed here: starting the landing animation closes this block, so sound
    // and message come once.
    if (ground && m->currentAnim != kAnimDashJumpLand) {
      if (PST_DoesImpactHeight(m)) return StateGoTo(m, IMPACTFALL);
      if (SpecialGround(m, true)) return 1;
      CreatureObjectServices_G::Get().PlayerLanded();
      PST_TOOLS_SetAnim(m, kAnimDashJumpLand);
      LandSoundAndMessage(m);
      return 0;
    }
  }
  if (SecondJump(m, command, m->heightAboveGroundDry)) return StateGoTo(m, DOUBLEJUMP);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->eventFlags & kHiddenHitEvent) return StateGoTo(m, IMPACTHIDE);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  if (PST_TOOLS_CanGrabPole(m, 0.3f)) return StateGoTo(m, POLEGRAB);
  if (m->timeInState > 0.3f && ClimbsWall(m, command)) return StateGoTo(m, WALLCLIMBLAND);
  if (m->currentAnim == kAnimDashJumpLand) {
    LandingParticle(m);
    // Clears the heading as well, which the update at the end would otherwise carry on from the
    // total speed.
    if (m->runForce.GetNorm() < 0.1f && ground) m->SetTotalSpeed(VEC3F_NULL);
    if (m->runForce.GetNorm() > 0.3f) return StateGoTo(m, WALK);
    if (PST_TOOLS_IsRepulsed(m)) return StateGoTo(m, REPULSED);
    if (PST_DoesJump(m, dt, command)) return StateGoTo(m, JUMP);
    if (AnimEnded(m, kAnimDashJumpLand) || !ground)
      return StateGoTo(m, PST_DoesDash(m, dt, command, true) ? DASH : WAIT);
  }
  // Steering grows with time in the air: 2 at 0.4 into the state and capped at 10 from 2 on, so
  // the take-off direction is firm at first and bends more later.
  PST_TOOLS_UpdateDynamicConstraintJumpSpeed(m, dt, true, false, 0.0f, std::min(5.0f * m->timeInState, 10.0f));
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 0;
}

int32_t PST_Func_DegagJump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->jumpDescending = 0;
    return 0;
  }
  if (m->isFirstFrame) {
    // Always into the quadrant between +X and +Z.
    Vec3f d(Random(), 0.0f, Random());
    m->jumpDirection = d.GetNorm2() > kTiny ? d.Normalize() : VEC3F_FRONT;
    m->GetDownVec() = VEC3F_DOWN;
    m->jumpDescending = 0;
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    PlanFromTunables(m, 25);
    PST_TOOLS_SetAnim(m, kAnimJump);
    m->fallTopHeight = m->framePos.y;
    auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
    // A dead player goes straight on to the death state, after the jump has been planned.
    if (IsPlayer(m) && sm && sm->GetVitals().IsPlayerDead()) return StateGoTo(m, DEATHBLUR);
    return 0;
  }
  // Here the speed moves before the tests, so the landing code below can overrule it with zero in
  // the same frame.
  PST_TOOLS_UpdateDynamicConstraintJumpSpeed(m, dt, false, true, 0.5f, 0.1f);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);

  const bool ground = OnGround(m);
  if (m->timeInState > 0.1f) {
    StartOfDescent(m, false);
    if (ground && m->currentAnim != kAnimJumpLand) {
      if (PST_DoesImpactHeight(m)) return StateGoTo(m, IMPACTFALL);
      PST_TOOLS_SwitchAnimSmoothNoLag(m, kAnimJumpLand, 0.1f);
      LandSoundAndMessage(m);
      return 0;
    }
  }
  if (command.buttons[PCommand_K::JUMP].pressed) return StateGoTo(m, JUMP);
  if (m->currentAnim == kAnimJumpLand) {
    m->SetTotalSpeed(VEC3F_NULL);
    if (AnimEnded(m, kAnimJumpLand) || !ground) return StateGoTo(m, WAIT);
  } else if (m->totalSpeed.y > -0.5f * PersoHeight(m) && m->timeInState > 0.5f) {
    return StateGoTo(m, WAIT);
  }
  if (m->eventFlags & kDegagHitEvent) return StateGoTo(m, IMPACT);
  return 0;
}

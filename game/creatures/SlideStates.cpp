/*
 * Moves a creature that slides on slide ground or on a slide object, through its jumps and head-on
 * bumps. A sliding state sums gravity, push, steering and drag into slideForce, Integrate adds it
 * to slideSpeed, and the mover takes the result as its total speed. On later frames slideSpeed is
 * first eased toward effectiveSpeed, so motion lost to collisions is lost to the slide too. The
 * states share slideSpeed, slideKind and the current animation, so a speed or animation set just
 * before StateGoTo is input for the next state. The isLeaving branch of each state gives back the
 * reflex limit and down-direction flag that its entry changed.
 */
#include "game/creatures/SlideStates.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/PlayAnim_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/scene/Spline_K.h"
#include "game/core/ScriptExternals_G.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/ImpactStates.h"
#include "game/creatures/JumpStates.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSoundJump;
using creature_state_tools::kSoundLand;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kSlowEffects;
using creature_state_tools::kLandMessage;
using creature_state_tools::kLandParam;
using creature_state_tools::kTiny;
using creature_state_tools::Sound;
using creature_state_tools::CurrentTime;
using creature_state_tools::AnimEnded;
using creature_state_tools::Flat;
using creature_state_tools::FlatUnit;

constexpr long kAnimSlide = 156, kAnimBrake = 157, kAnimDashFast = 158, kAnimDashSlow = 159;
constexpr long kAnimSteerLeft = 160, kAnimDashSteerLeft = 161, kAnimSteerRight = 162, kAnimDashSteerRight = 163;
constexpr long kAnimStart = 164, kSlideAnimJump = 165, kAnimOffDash = 166, kAnimOff = 167, kAnimOffBraking = 168;
constexpr long kAnimNearLanding = 169, kAnimLanding = 170, kAnimImpact = 171;
constexpr long kSoundLoop = 91, kSoundBrake = 92, kSoundFast = 93;
// Any of the engine's contacts: ground, floor, wall and obstacle.
constexpr uint64_t kSlideContacts = MoverHigh(0x800 | 0x2000 | 0x4000 | 0x10000);
constexpr uint64_t kObstacle = MoverHigh(0x10000);
constexpr uint64_t kSlideEffects = 1ull << 49;
constexpr uint32_t kSlideFull = 1, kSlideRestricted = 2;
// The same four bits that GroundKindOf extracts, left in place so that a hit's flags can be
// compared with a kind shifted by 22.
constexpr uint64_t kGroundKindMask = 0xFull << 22;
constexpr uint32_t kSlideObjectFlag = 0x10000000;
// This bit of groundTunablesReported belongs to the slide. The field is shared with other one-time
// reports, such as the fall speed's 0x8, so a new family needs a bit of its own.
constexpr uint8_t kSlideTunablesBit = 0x1;
// The reflex limit (a cosine) while sliding and after.
constexpr float kSlideReflex = -0.5f, kOrdinaryReflex = 0.707f;
// A slope steeper than 60 degrees counts as 60 degrees.
constexpr float kSteepestNormalY = 0.5f, kSteepestNormalXZ = 0.866f;
// The restricted slide's allowance off its ground, over a whole stay.
constexpr float kOffSlideAllowance = 0.3f;
// Slide jumps: no push below this speed, the full one from kJumpFull up.
constexpr float kJumpSlowest = 0.75f, kJumpFull = 2.0f;

// The tunables 150 to 162 of the creature's block.
struct SlideTunables {
  float gravity, drag, dashDrag, brakeDrag, brakeFrom, steer, push, steerBoost, airGravity, jumpPush, airSteer,
      lookAhead, steerRamp;
};

// The brace list is positional: tunable 150 lands in gravity and 162 in steerRamp, so the order of
// the struct's fields is the order of the block. On false, t stays unset and must not be read.
bool ReadSlideTunables(CreaturesMove_G* m, SlideTunables& t) {
  float v[13];
  if (!PST_Tools_GroundTunables(m, 150, 13, v, kSlideTunablesBit, "slide")) return false;
  t = {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]};
  return true;
}

// Horizontal part zeroed when it is shorter than 0.05.
Vec3f DropSlowHorizontal(Vec3f v) {
  if (HorizontalLength(v) < 0.05f) v.x = v.z = 0.0f;
  return v;
}

bool Finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void StopSound(CreaturesMove_G* m, long sound) {
  if (m->agentPtr) m->agentPtr->StopSound(sound);
}

// The slide's loop, louder the faster it goes.
void LoopSound(CreaturesMove_G* m) {
  if (!m->agentPtr) return;
  m->agentPtr->SetSound(kSoundLoop, kSoundFlags);
  // Half the speed, capped at 1: a speed of 1 plays at 0.5, and 2 or more at full volume.
  m->agentPtr->SetSoundVolumeFactor(kSoundLoop, std::min(1.0f, 0.5f * m->slideSpeed.GetNorm()));
}

void Vibrate(CreaturesMove_G* m, long pattern) {
  if (StateIsPlayer(m)) CreatureGameServices_G::Get().PlayVibration(m->GetPlayerId(), pattern, 255);
}

// The horizontal facing F and its side R.
void Facing(CreaturesMove_G* m, Vec3f& F, Vec3f& R) {
  m->GetPersoHDir(F);
  // A quarter turn in the horizontal plane: a facing of (0, 0, 1) gives a side of (1, 0, 0).
  R = Vec3f(F.z, 0.0f, -F.x);
}

// The first frame of the slides on the ground.
void EnterGroundSlide(CreaturesMove_G* m) {
  // A creature coming from the slide jump still has its landing animation, which is kept.
  // PlaySlideAnim then switches from it directly to the chosen animation, without the start
  // animation.
  if (m->currentAnim != kAnimLanding) PST_TOOLS_SetAnim(m, kAnimStart);
  m->tiltToGround = 1.0f;
  m->tiltToGroundOnFlag = 1;
  PST_TOOLS_InitNormalState(m);
  m->DisableFlag(kOrdinaryState);
  m->slideForce = VEC3F_NULL;
  // The slide starts from the smoothed real motion, so whatever slideSpeed held before entry is
  // dropped here.
  m->slideSpeed = m->verySmoothEffectiveSpeed;
  m->restoreDownDir = 0;
  m->SetReflexLimitAngle(kSlideReflex);
  m->slideSteerTime = 0.0f;
  // Far above the one second that the states test, so a creature entering at speed can steer at
  // once. StillTest still sets it to 0 in the same frame if the creature is at rest on level
  // ground.
  m->slideMovingTime = 1000.0f;
}

// Undoes the settings of EnterGroundSlide but leaves slideSpeed alone, because GLISJUMP continues
// from the speed the ground slide computed.
void LeaveGroundSlide(CreaturesMove_G* m) {
  m->tiltToGround = 0.0f;
  m->tiltToGroundOnFlag = 0;
  m->EnableFlag(kOrdinaryState);
  m->restoreDownDir = 1;
  m->SetReflexLimitAngle(kOrdinaryReflex);
}

// Standing still on level ground; no sideways steering for a second after.
void StillTest(CreaturesMove_G* m, float dt) {
  // A down direction with |y| of 0.99 or more is within about 8 degrees of vertical. The timer is
  // held at 0 while both tests pass and counts up afterwards; steering stays off until it reaches
  // 1.
  if (m->effectiveSpeed.GetNorm() < 0.2f && std::fabs(m->GetDownVec().y) >= 0.99f)
    m->slideMovingTime = 0.0f;
  else
    m->slideMovingTime += dt;
}

// The chosen animation once the start animation has played through.
void PlaySlideAnim(CreaturesMove_G* m, long anim) {
  // While the start animation runs, the requested one is ignored. When it ends the plain slide is
  // set first, and the steering or braking animation can follow from the next frame.
  if (m->currentAnim == kAnimStart) {
    if (AnimEnded(m, kAnimStart)) PST_TOOLS_SwitchAnim(m, kAnimSlide);
    return;
  }
  PST_TOOLS_SwitchAnim(m, anim);
}

void SlideEffects(CreaturesMove_G* m, float dt) {
  PST_TOOLS_ManageEffects(m, dt, m->effectiveSpeed.GetNorm2() > 0.04f ? kSlideEffects : kSlowEffects);
}

// In a slide mission the force never pushes back along the track.
void KeepToTrack(CreaturesMove_G* m) {
  // Without a mission track, or when its node holds no spline, the function returns early and the
  // force is unchanged.
  const Node_KHdl track = CreatureObjectServices_G::Get().GetSlideMissionTrack();
  Node_K* node = track.GetPtr();
  auto* spline = node ? dynamic_cast<Spline_K*>(node->GetObject()) : nullptr;
  if (!spline) return;
  // The nearest-point search works in the spline's own space, so the world position is brought
  // there first.
  const Vec3f local = node->GetInverseWorldMatrix().TransformPoint(m->GetPos(0));
  float dist = 0.0f;
  unsigned long segment = 0;
  Vec3f nearest;
  const float ratio = spline->GetTrackRatioFromNearestPoint(local, dist, segment, nearest, -1, -1, 8, 0.0f, 1.0f);
  Vec3f tangent = VEC3F_NULL;
  EXT_GetTangentFromSpline(spline, track, ratio, tangent);
  // The part of the force along the tangent; only a negative one is removed. With a tangent of (0,
  // 0, 1), a force of (3, -5, -2) gives -2 and becomes (3, -5, 0), keeping its sideways and
  // downward parts.
  const float back = m->slideForce * tangent;
  if (back < 0.0f) m->slideForce = m->slideForce - tangent * back;
}

// The frame's step of the slide speed: a NaN anywhere keeps the old speed.
bool Integrate(CreaturesMove_G* m, float dt) {
  // Infinities are refused as well as NaN. On false the callers skip SetTotalSpeed, so a bad force
  // costs one step and does not stay in the speed.
  const Vec3f next = m->slideSpeed + m->slideForce * dt;
  if (!Finite(next)) return false;
  m->slideSpeed = next;
  return true;
}

// The side steering's ramp: the boost is reached after `ramp` seconds
// without DASH; with no ramp it is reached at once.
float SteerFactor(const SlideTunables& t, float steerTime) {
  // With a ramp of 2 s, a boost of 3 and 0.5 s of steering, the share is 0.25 and the factor 1.5.
  // The caller caps steerTime at the ramp, which keeps the share from passing 1.
  const float share = t.steerRamp > 0.0f ? steerTime / t.steerRamp : 1.0f;
  return 1.0f + share * (t.steerBoost - 1.0f);
}

}  // namespace

// One nonzero value is enough to accept the block, and the zeros beside it are then used as real
// values. The out array is filled in both cases.
bool PST_Tools_GroundTunables(CreaturesMove_G* m, long first, long count, float* out, uint8_t bit,
                              const char* family) {
  bool any = false;
  for (long i = 0; i < count; ++i) {
    out[i] = m->Tunable(first + i);
    any = any || out[i] != 0.0f;
  }
  if (any) return true;
  if (!(m->groundTunablesReported & bit)) {
    m->groundTunablesReported |= bit;
    m->UpdateFastPtrs();
    ConsoleSink_K::PrintErrorString(0, "%s: no tunables %ld to %ld for the %s: it keeps to ordinary ground",
                                    m->nodePtr ? m->nodePtr->GetDebugName() : "A creature", first,
                                    first + count - 1, family);
  }
  return false;
}

// Writes slideKind only when it returns true, so after a miss the field still names the last slide
// found, and GlisMove relies on that when it runs off the edge. The flags path never fills hit.
bool PST_Tools_IsGlissadeUnder(CreaturesMove_G* mover, ColLineResult_K& hit, bool fromGroundFlags, float reach) {
  SlideTunables t;
  if (fromGroundFlags) {
    const uint32_t kind = GroundKindOf(mover->groundFlags);
    if (kind != kSlideFull && kind != kSlideRestricted) return false;
    if (!ReadSlideTunables(mover, t)) return false;
    mover->slideKind = kind == kSlideFull ? 0 : 1;
    return true;
  }
  if (!ReadSlideTunables(mover, t)) return false;
  const float h = StatePersoHeight(mover);
  const Vec3f n = mover->GetGroundNormal();
  // The ray ends (0.2 + reach) heights below the position. For a height of 2 and a reach of 0.1 it
  // starts 0.6 above and is 1.2 long, ending 0.6 below.
  const Segment_K ray(mover->GetPos(0) + n * (0.3f * h), -n, (0.5f + reach) * h);
  for (const uint32_t kind : {kSlideFull, kSlideRestricted}) {
    // A fresh result for each kind, because the ray helper can fill it and still return false when
    // the surface is of another kind. Only a matching hit is copied out.
    ColLineResult_K found;
    if (PST_TOOLS_GetCreatureCollisionRay(mover, ray, found, static_cast<uint64_t>(kind) << 22, kGroundKindMask)) {
      hit = found;
      mover->slideKind = kind == kSlideFull ? 0 : 1;
      return true;
    }
  }
  return false;
}

// A missing ground node gives false, the same answer as a node that is no slide object;
// GlisMoveOnObject tests for the null node itself to tell them apart. The rising test keeps a
// creature on its way up from being taken as standing there.
bool PST_Tools_IsGlissadeObjectUnder(CreaturesMove_G* mover) {
  const Node_K* ground = mover->groundHitNode.GetPtr();
  const Agent_K* owner = ground ? ground->GetAgent().GetPtr() : nullptr;
  if (!owner || !(owner->classFlags & kSlideObjectFlag) || mover->totalSpeed.y > 0.0f) return false;
  SlideTunables t;
  return ReadSlideTunables(mover, t);
}

bool PST_Tools_GetNormGround(CreaturesMove_G* mover, float dt) {
  // A reference into the mover: the easing below changes its down direction in place, and the
  // probe uses the direction left by the previous call.
  Vec3f& down = mover->GetDownVec();
  const float h = StatePersoHeight(mover);
  ColLineResult_K hit;
  Vec3f target = VEC3F_DOWN;
  float base = 1.05f;
  bool slide = false;
  if (mover->GetCollisionLinesGround(Segment_K(mover->GetPos(0) - down * (0.2f * h), down, 1.0f), nullptr, nullptr,
                                     false, &hit)) {
    const uint32_t kind = GroundKindOf(hit.flags);
    if (kind == kSlideFull || kind == kSlideRestricted) {
      Vec3f n = hit.normal.Xyz();
      // The slope's horizontal direction is kept and its tilt is set to 60 degrees: (0.98, 0.2, 0)
      // becomes (0.866, 0.5, 0). A normal with no horizontal part, pointing straight down, ends as
      // straight up after normalizing.
      if (n.y < kSteepestNormalY) {
        Vec3f side = Flat(n);
        if (side.GetNorm2() > kTiny) side.Normalize();
        n = Vec3f(kSteepestNormalXZ * side.x, kSteepestNormalY, kSteepestNormalXZ * side.z);
        n.Normalize();
      }
      mover->SetGroundNormals(n);
      target = -n;
      // The share eased per 0.033 s is 1 - 1/base: 0.2 for 1.25 against about 0.05 for 1.05. The
      // body thus follows a slope about four times faster than it returns to world down.
      base = 1.25f;
      slide = true;
    }
  }
  down = StateSmoothToward(down, target, base, dt);
  // A blend of two unit vectors is shorter than one, so the length is restored. Near zero there is
  // no direction to restore and the division is avoided.
  if (down.GetNorm2() > kTiny) down.Normalize();
  return slide;
}

// The order matters: the speed and ground normal are refreshed first, then the exits are tested
// (off the slide, bump, jump), and only a creature that stays adds forces. Each exit returns at
// once, so no force is added after a state change.
int32_t PST_Func_GlisMove(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveGroundSlide(m);
    StopSound(m, kSoundLoop);
    StopSound(m, kSoundFast);
    StopSound(m, kSoundBrake);
    return 0;
  }
  SlideTunables t;
  if (!ReadSlideTunables(m, t)) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    EnterGroundSlide(m);
    m->slideOffTime = 0.0f;
  } else {
    // One sixth of the gap closes per 0.033 s: with a slide speed of 6 and a real speed of 0 after
    // a collision, 5 is left. Entry skips this because it has just taken the real speed.
    m->slideSpeed = StateSmoothToward(m->slideSpeed, m->effectiveSpeed, 1.2f, dt);
  }
  StillTest(m, dt);
  PST_Tools_GetNormGround(m, dt);

  ColLineResult_K slide;
  if (!PST_Tools_IsGlissadeUnder(m, slide, false, 0.1f)) {
    // Off the slide: on other ground it stops, over the void it flies off.
    const uint32_t kind = GroundKindOf(m->groundFlags);
    ColLineResult_K far;
    // Counts as landed only with a contact, on ground of another kind, and with no slide ground
    // for about two heights below. The last test comes last because it casts rays, and it can also
    // update slideKind, which the next line reads.
    const bool landed = m->HasFlag(kSlideContacts) && kind != kSlideFull && kind != kSlideRestricted &&
                        !PST_Tools_IsGlissadeUnder(m, far, false, 2.0f);
    if (m->slideKind == 0) {
      if (landed) return StateGoTo(m, WAIT);
      const bool dash = command.buttons[PCommand_K::DASH].held;
      PST_TOOLS_SetAnim(m, dash ? kAnimOffDash : (m->currentAnim == kAnimBrake ? kAnimOffBraking : kAnimOff));
      return StateGoTo(m, GLISJUMP);
    }
    // The restricted slide's allowance is spent over the whole stay.
    m->slideOffTime += dt;
    // The time is cleared only on entry, so two gaps of 0.2 s end the slide during the second.
    // Until then no force is added and the slide speed stays as eased above.
    if (m->slideOffTime > kOffSlideAllowance) return StateGoTo(m, WAIT);
    if (landed) SlideEffects(m, dt);
    return 0;
  }

  const Vec3f eff = m->effectiveSpeed;
  if (m->HasFlag(kObstacle) && m->sphereContact && eff.GetNorm2() > 1.0f) {
    // A cosine below -0.85 means the motion is within about 32 degrees of straight against the
    // contact vector. A more glancing contact only vibrates and the slide goes on.
    if (FlatUnit(eff) * FlatUnit(m->sphereContactVector) < -0.85f) return StateGoTo(m, GLISMOVEIMPACT);
    Vibrate(m, 1);
  }
  // A press on the restricted slide or on the entry frame does nothing here.
  if (command.buttons[PCommand_K::JUMP].pressed && m->slideKind == 0 && !m->isFirstFrame) {
    const float e = eff.GetNorm();
    if (e < kJumpSlowest) return StateGoTo(m, JUMP);
    const Vec3f d = m->GetDownVec();
    // Cancels the speed along the down direction and adds the push against it. With down (0, -1,
    // 0), a speed of (4, -3, 0) and a jumpPush of 5, j is (0, 8, 0) and the speed becomes (4, 5,
    // 0).
    const Vec3f j = d * -(m->slideSpeed * d) - d * t.jumpPush;
    // Only the horizontal part of j is scaled; the vertical part is given in full. At a speed of
    // 1.375 the share is 0.5 and the factor 0.25.
    const float share = std::min(1.0f, (e - kJumpSlowest) / (kJumpFull - kJumpSlowest));
    const float push = share * share;
    m->slideSpeed += Vec3f(j.x * push, j.y, j.z * push);
    PST_TOOLS_SetAnim(m, kSlideAnimJump);
    return StateGoTo(m, GLISJUMP);
  }

  Vec3f F, R;
  Facing(m, F, R);
  float s = m->runForce * R;
  const float f = m->runForce * F;
  if (m->slideMovingTime < 1.0f) s = 0.0f;
  const bool dash = command.buttons[PCommand_K::DASH].held;
  // The brake ramps the drag from P151 at -P154 to P153 at full back; the
  // ramp needs P154 below 1, the furthest back the stick goes.
  const bool braking = t.brakeFrom < 1.0f && f < -t.brakeFrom;
  Vec3f accel = VEC3F_NULL;
  float k = t.drag;
  if (braking) {
    // With brakeFrom at 0.2 and the stick at -0.6, u is -0.4 / -0.8 = 0.5, so the drag is halfway
    // between the ordinary and the braking one.
    const float u = std::clamp((f + t.brakeFrom) / (t.brakeFrom - 1.0f), 0.0f, 1.0f);
    k = (1.0f - u) * t.drag + u * t.brakeDrag;
  } else if (dash) {
    // Dashing pushes along the facing and clears the steering time, so the boost has to build up
    // again afterwards. Braking is tested first: holding DASH while braking gives no push.
    k = t.dashDrag;
    accel += F * t.push;
    m->slideSteerTime = 0.0f;
  }
  if (braking || !dash) {
    m->slideSteerTime = std::min(m->slideSteerTime + dt, t.steerRamp);
    // R times s is the sideways part of the stick, so steering grows with how far it is pushed.
    // The dash branch below has no boost and ignores pushes of 0.25 or less.
    accel += R * (s * t.steer * SteerFactor(t, m->slideSteerTime));
  } else if (std::fabs(s) > 0.25f) {
    accel += R * (s * t.steer);
  }

  long anim = kAnimSlide;
  // A fixed threshold for the animation and sound only. The drag starts rising at brakeFrom, so a
  // creature can be slowing before it shows the brake.
  const bool brakingHard = f < -0.8f;
  const bool fast = !brakingHard && dash && eff.GetNorm() >= 2.5f;
  if (brakingHard) {
    anim = kAnimBrake;
    Sound(m, kSoundBrake);
  } else if (dash) {
    anim = kAnimDashSlow;
    if (fast) {
      anim = s > 0.2f ? kAnimDashSteerLeft : (s < -0.2f ? kAnimDashSteerRight : kAnimDashFast);
      Sound(m, kSoundFast);
    }
  } else if (s > 0.2f) {
    anim = kAnimSteerLeft;
  } else if (s < -0.2f) {
    anim = kAnimSteerRight;
  }
  if (!brakingHard) StopSound(m, kSoundBrake);
  if (!fast) StopSound(m, kSoundFast);

  // Along the slope, never up it; the restricted slide steers at 30 %.
  accel = Quat(VEC3F_UP, slide.normal.Xyz()) * accel;
  // The rotation gives an uphill push a positive y. Only that y is cut, so the horizontal part
  // still acts. Gravity is added later and is neither cut nor reduced by the restricted slide's
  // factor.
  if (accel.y > 0.0f) accel.y = 0.0f;
  if (m->slideKind == 1) accel = accel * 0.3f;
  m->SetWatchTotalSpeed(DropSlowHorizontal(m->verySmoothEffectiveSpeed));

  m->slideForce = accel + VEC3F_DOWN * t.gravity;
  // Must come before the drag: for a creature moving forward along the track the drag points
  // backward, and it would be removed here.
  KeepToTrack(m);
  // Being linear, the drag sets the top speed: a steady force of 6 with k at 2 settles at a speed
  // of 3.
  m->slideForce = m->slideForce - m->slideSpeed * k;
  // Only the speed given to the mover loses its small horizontal part. slideSpeed keeps it, so a
  // weak force can build up over several frames.
  if (Integrate(m, dt)) m->SetTotalSpeed(DropSlowHorizontal(m->slideSpeed));
  LoopSound(m);
  PlaySlideAnim(m, anim);
  SlideEffects(m, dt);
  return 0;
}

// A simpler slide than GlisMove: the creature is pushed along its facing without DASH, there is no
// braking or track, and JUMP leads to the ordinary jump.
int32_t PST_Func_GlisMoveOnObject(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveGroundSlide(m);
    return 0;
  }
  SlideTunables t;
  if (!ReadSlideTunables(m, t)) return StateGoTo(m, WAIT);
  if (m->isFirstFrame)
    EnterGroundSlide(m);
  else
    m->slideSpeed = StateSmoothToward(m->slideSpeed, m->effectiveSpeed, 1.2f, dt);
  StillTest(m, dt);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  PST_Tools_GetNormGround(m, dt);
  // Over the object with no ground node at all, it keeps sliding.
  if (!m->groundHitNode.IsNull() && !PST_Tools_IsGlissadeObjectUnder(m)) return StateGoTo(m, WAIT);
  if (command.buttons[PCommand_K::JUMP].pressed) return StateGoTo(m, JUMP);

  Vec3f F, R;
  Facing(m, F, R);
  float s = m->runForce * R;
  const float f = m->runForce * F;
  if (m->slideMovingTime < 1.0f) s = 0.0f;
  Vec3f accel = F * t.push;
  m->slideSteerTime = 0.0f;
  if (std::fabs(s) > 0.25f) accel += R * (s * t.steer);
  long anim = kAnimSlide;
  if (f >= -0.8f && s > 0.2f) anim = kAnimSteerLeft;
  if (f >= -0.8f && s < -0.2f) anim = kAnimSteerRight;
  m->SetWatchTotalSpeed(m->verySmoothEffectiveSpeed);
  // The drag is half the dash drag whatever the stick does; pulling back only keeps the steering
  // animations from being chosen.
  m->slideForce = VEC3F_DOWN * t.gravity - m->slideSpeed * (0.5f * t.dashDrag) + accel;
  if (Integrate(m, dt)) m->SetTotalSpeed(m->slideSpeed);
  PlaySlideAnim(m, anim);
  SlideEffects(m, dt);
  return 0;
}

// The landing animation tells the two phases apart: while it is current the creature has touched
// down and may jump again or go back to sliding; before that it is airborne and looks for ground.
int32_t PST_Func_GlisJump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->restoreDownDir = 1;
    m->SetReflexLimitAngle(kOrdinaryReflex);
    StopSound(m, kSoundLoop);
    return 0;
  }
  SlideTunables t;
  if (!ReadSlideTunables(m, t)) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    m->restoreDownDir = 0;
    m->SetReflexLimitAngle(kSlideReflex);
    m->fallTopHeight = m->GetPos(0).y;
    Sound(m, kSoundJump);
    PST_TOOLS_PlayJumpVoice(m);
  } else {
    // Skipped on the first frame, so the push that the previous state put into slideSpeed is not
    // pulled back toward the old real speed before it has moved the creature.
    m->slideSpeed = StateSmoothToward(m->slideSpeed, m->effectiveSpeed, 1.3f, dt);
  }
  m->fallTopHeight = std::max(m->fallTopHeight, m->GetPos(0).y);

  Vec3f F, R;
  Facing(m, F, R);
  // Only the sideways part of the stick steers in the air, while the 0.2 dead zone is tested on
  // the whole stick force.
  const Vec3f steer = m->runForce.GetNorm() > 0.2f ? R * (m->runForce * R) : VEC3F_NULL;
  PST_Tools_GetNormGround(m, dt);
  m->slideForce = steer * t.airSteer - m->slideSpeed * t.drag + VEC3F_DOWN * t.airGravity;
  KeepToTrack(m);
  if (Integrate(m, dt)) {
    m->SetWatchTotalSpeed(m->slideSpeed);
    m->SetTotalSpeed(m->slideSpeed);
  }

  if (m->currentAnim == kAnimLanding) {
    ColLineResult_K slide;
    if (command.buttons[PCommand_K::JUMP].pressed && PST_Tools_IsGlissadeUnder(m, slide, false, 0.1f)) {
      // The restricted slide has no slide jump: back to sliding.
      if (m->slideKind == 1) return StateGoTo(m, GLISMOVE);
      const Vec3f d = m->GetDownVec();
      // Removes the speed along the down direction and adds the full push, with no scaling by
      // speed as on the ground. Going to GLISJUMP again restarts the state, so its entry code runs
      // for the new jump.
      m->slideSpeed = m->slideSpeed - d * (m->slideSpeed * d) - d * t.jumpPush;
      PST_TOOLS_SetAnim(m, kSlideAnimJump);
      return StateGoTo(m, GLISJUMP);
    }
    LoopSound(m);
    if (AnimEnded(m, kAnimLanding)) return StateGoTo(m, GLISMOVE);
  } else {
    StopSound(m, kSoundLoop);
    if (m->timeInState > 0.2f && m->currentAnim != kAnimNearLanding) {
      // The distance covered in lookAhead seconds: a speed of 10 and a value of 0.3 probe 3 units
      // ahead. The 0.2 s delay keeps the ground just left from counting.
      const Vec3f ahead = m->slideSpeed * t.lookAhead;
      const float length = ahead.GetNorm();
      const Vec3f dir = length > kTiny ? ahead * (1.0f / length) : ahead;
      if (m->GetCollisionLinesGround(Segment_K(m->GetPos(0), dir, length), nullptr, nullptr, false, nullptr))
        PST_TOOLS_SetAnim(m, kAnimNearLanding);
    }
    // The delay keeps contacts of the take-off from being read as a landing.
    if (m->timeInState > 0.25f && m->HasFlag(kSlideContacts)) {
      ColLineResult_K slide;
      // On slide ground even a fall that passes the height test lands normally; elsewhere it ends
      // in IMPACTFALL.
      if (PST_DoesImpactHeight(m) && !PST_Tools_IsGlissadeUnder(m, slide, false, 0.1f))
        return StateGoTo(m, IMPACTFALL);
      Vibrate(m, 1);
      PST_TOOLS_SetAnim(m, kAnimLanding);
      Sound(m, kSoundLand);
      if (m->agentPtr) m->agentPtr->Send(kLandMessage, m->agentPtr, kLandParam);
    }
  }
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 0;
}

// Stops the creature dead, plays the bump and goes back to GLISMOVE, whose entry takes its speed
// afresh from the smoothed real motion.
int32_t PST_Func_GlisMoveImpact(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->restoreDownDir = 1;
    m->SetReflexLimitAngle(kOrdinaryReflex);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimImpact);
    m->SetTotalSpeed(VEC3F_NULL);
    if (Creatures_G* c = StateCreatureOf(m)) c->SetImpactSound();
    Vibrate(m, 3);
    // The bump lasts its animation at least a frame.
    return 0;
  }
  if (AnimEnded(m, kAnimImpact)) return StateGoTo(m, GLISMOVE);
  return 0;
}

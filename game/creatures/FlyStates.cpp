/*
 * Runs a player's glide under a carried flying object, from take-off to landing. PST_Func_Fly asks
 * PST_DoesFly again every frame, so losing the object or the fall ends the glide. It then sums
 * accelerations onto the current speed, picks the animation from those sums and hands the new
 * speed to the mover. Each change of state it requests is to FLYLAND, which drops the object as it
 * is left.
 */
#include "game/creatures/FlyStates.h"

#include <cmath>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CarryStates.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::Objects;

constexpr unsigned long kFlyKind = 0x4;
constexpr long kAnimTakeOff = 227, kAnimLand = 228, kAnimGlide = 231, kAnimGlideA = 229, kAnimGlideB = 230,
               kAnimRise = 232, kAnimRiseA = 233, kAnimRiseB = 234;
constexpr long kSoundGlide = 96;
constexpr float kTurnShare = 0.1f;
// A glider that has not sunk this much in a second has come to rest.
constexpr float kLeastSink = 0.02f;

float AnimTime(CreaturesMove_G* m) {
  PlayAnim_K* p = m->agentPtr ? m->agentPtr->GetPlayAnim().GetPtr() : nullptr;
  return p ? p->GetCurTime(0) : 0.0f;
}

bool AnimEnded(CreaturesMove_G* m, long anim) { return AnimTime(m) >= PST_TOOLS_GetAnimLength(m, anim, 0.0f); }

bool Finite(const Vec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The tunables of the glide: fall, push along, vertical drag, horizontal
// drag, push across. A block that gives no number leaves the glide.
bool GlideTunables(CreaturesMove_G* m, float t[5]) {
  for (int i = 0; i < 5; ++i) {
    // Tunables 50 to 54 fill t[0] to t[4] in the order above; one non-finite value rejects the
    // whole set before it can spoil the speed.
    t[i] = m->Tunable(50 + i);
    if (!std::isfinite(t[i])) return false;
  }
  return true;
}

}  // namespace

bool PST_DoesFly(CreaturesMove_G* mover, PCommand_K&) {
  if (!StateIsPlayer(mover)) return false;
  ObjectThrow_K* carried = mover->GetCarrying().GetPtr();
  if (!carried || !(Objects().GetCarriedKindFlags(*carried) & kFlyKind)) return false;
  // Tunable 50 is also the glide's fall t[0], but here it is compared without the carried object's
  // gravity factor.
  return PST_TOOLS_IsFalling(mover, false) || Objects().GetFlyUpForce(mover->GetPos(0)) > mover->Tunable(50);
}

int32_t PST_Func_Fly(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  // Undoes the entry: the flag cleared on the first frame is set again and the glide sound
  // stopped, whichever state follows.
  if (m->isLeaving) {
    m->EnableFlag(kOrdinaryState);
    if (m->agentPtr) m->agentPtr->StopSound(kSoundGlide);
    return 0;
  }
  if (m->isFirstFrame) {
    m->DisableFlag(kOrdinaryState);
    PST_TOOLS_SetAnim(m, kAnimTakeOff);
    m->inUpdraft = 0;
    m->stateMarkTime = 0.0f;
    m->stateVector = m->framePos;
  }
  // Once a second: a glider that did not sink (resting, hovering or even
  // rising all along in an updraft) lands.
  m->stateMarkTime += dt;
  if (m->stateMarkTime >= 1.0f) {
    // stateVector is the position where the current second began. Sinking from 5.00 to 4.99 is
    // 0.01, under 0.02, so it lands; sinking to 4.90 starts a new second.
    if (m->stateVector.y - m->framePos.y < kLeastSink) return StateGoTo(m, FLYLAND);
    m->stateMarkTime = 0.0f;
    m->stateVector = m->framePos;
  }
  if (m->currentAnim == kAnimTakeOff && AnimEnded(m, kAnimTakeOff)) PST_TOOLS_SetAnim(m, kAnimGlide);
  if (!PST_DoesFly(m, command)) return StateGoTo(m, FLYLAND);
  if (m->agentPtr) m->agentPtr->SetSound(kSoundGlide, kSoundFlags);
  float t[5];
  if (!GlideTunables(m, t)) return StateGoTo(m, FLYLAND);

  Vec3f v = m->effectiveSpeed;
  m->UpdateFastPtrs();
  const Vec3f f = m->GetRot(0) * VEC3F_FRONT;
  // The horizontal perpendicular of the facing: (0, 0, 1) gives (1, 0, 0).
  const Vec3f side(f.z, 0.0f, -f.x);
  const float lateral = m->runForce * side, forward = m->runForce * f;
  ObjectThrow_K* carried = m->GetCarrying().GetPtr();
  const float gravity = carried ? Objects().GetCarriedFlyGravity(*carried) : 1.0f;
  const float updraft = Objects().GetFlyUpForce(m->GetPos(0));
  Vec3f a = VEC3F_DOWN * (t[0] * gravity);
  a += f * (forward * t[1]);
  a += side * (lateral * t[4]);
  // Drag grows with speed, so the fall levels off: with a fall of 6 and a drag of 3, sinking
  // settles at 2.
  a -= VEC3F_UP * (v.y * t[2]);
  a -= Vec3f(v.x, 0.0f, v.z) * t[3];
  a += VEC3F_UP * updraft;
  // The mark outlasts the updraft until the upward speed is spent, so a glider leaving it at 2
  // upward coasts on instead of being stopped by the test below.
  if (updraft > 0.0f)
    m->inUpdraft = 1;
  else if (m->inUpdraft && v.y <= 0.0f)
    m->inUpdraft = 0;
  // Outside the updrafts a glide never rises, once the lift it was given is
  // spent.
  if (updraft == 0.0f && v.y > 0.0f && !m->inUpdraft) {
    v.y = 0.0f;
    a.y = 0.0f;
  }
  if (m->currentAnim == kAnimTakeOff) {
    if (a.y > 0.0f) PST_TOOLS_SetAnim(m, kAnimRise);
  } else if (a.y > 0.0f) {
    // The choice follows acceleration, not speed: a fall fast enough for drag to beat gravity also
    // shows a rise animation.
    const long wanted = lateral > kTurnShare ? kAnimRiseA : (lateral < -kTurnShare ? kAnimRiseB : kAnimRise);
    if (wanted != m->currentAnim) {
      if (m->currentAnim == kAnimRise || m->currentAnim == kAnimRiseA || m->currentAnim == kAnimRiseB)
        PST_TOOLS_SwitchAnimSmooth(m, wanted, 0.1f);
      else
        PST_TOOLS_SetAnim(m, wanted);
    }
  } else {
    const long wanted = lateral > kTurnShare ? kAnimGlideA : (lateral < -kTurnShare ? kAnimGlideB : kAnimGlide);
    if (wanted != m->currentAnim) PST_TOOLS_SetAnim(m, wanted);
  }
  v += a * dt;
  // A non-finite speed is dropped here, and the mover keeps the one it had.
  if (!Finite(v)) return 0;
  m->SetWatchTotalSpeed(v);
  m->SetTotalSpeed(v);
  return 0;
}

int32_t PST_Func_FlyLand(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    // The glide's object is always lost with the landing.
    if (ObjectThrow_K* carried = m->GetCarrying().GetPtr(); carried && carried->GetAgent().GetPtr())
      Objects().StopCarryObject(*carried, false, true, -1.0f);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimLand);
    m->SetTotalSpeed(VEC3F_NULL);
  }
  if (AnimEnded(m, kAnimLand)) return StateGoTo(m, WAIT);
  return 0;
}

/*
 * Sets the speed a creature will move by from its run force or a given horizontal speed, with
 * gravity along its down direction. Walking and dashing choose a target and options and share
 * IntegrateOnGround, while falling and forced speeds do their own sums. The horizontal part is
 * rebuilt on each call, but the vertical part is carried over in totalSpeed.y, so a second call in
 * one frame would add gravity twice in the air.
 */
#include "game/creatures/SpeedIntegrators.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "game/core/FastSmooth_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/StateTests.h"

namespace {
using creature_state_tools::kOnGround;
using creature_state_tools::Flat;

constexpr uint64_t kSplineEvent = MoverHigh(0x2);
constexpr float kDeadZone = 0.33f;
constexpr float kLowestSpeed = -10.0f;
constexpr uint64_t kHeadRoomMask = 0x000002E100000002ull;
constexpr float kHeadRoomLift = 0.05f;
constexpr float kHeadRoom = 0.45f;

// A NaN or infinite gravity or tunable counts as 0, so it cannot stay in the vertical speed that
// is carried from frame to frame.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

float Gravity(const CreaturesMove_G* mover) {
  return mover->agentPtr ? Finite(CreatureGameServices_G::Get().GetRunningGravity(*mover->agentPtr)) : 0.0f;
}

bool IsPlayer(const CreaturesMove_G* mover) {
  return mover->agentPtr && CreatureGameServices_G::Get().IsPlayer(*mover->agentPtr);
}

// The ground integrator's body, shared by walking and dashing: the target
// horizontal speed T is given.
void IntegrateOnGround(CreaturesMove_G* mover, float dt, float v, Vec3f target, bool deadZoneForAll,
                       bool splineFall) {
  // Downhill the normal leans with the motion and the product is the downward speed that keeps the
  // feet on the slope: a normal of (0.6, 0.8, 0) and a speed of (5, 0, 0) give 3. Uphill it is
  // negative and becomes 0.
  float press = 0.0f;
  if (PST_TOOLS_IsGroundUnderFeetNow(mover))
    press = std::max(0.0f, mover->keptGroundNormal * Flat(mover->verySmoothEffectiveSpeed));
  Vec3f current = Flat(mover->totalSpeed);
  target.y = 0.0f;
  const bool player = IsPlayer(mover);
  const float zone2 = (kDeadZone * v) * (kDeadZone * v);
  // Both speeds must be below a third of v, so a firm push still starts a resting creature. For v
  // = 6 the limit is 1.98.
  if ((deadZoneForAll || player) && current.GetNorm2() < zone2 && target.GetNorm2() < zone2) {
    current = VEC3F_NULL;
    target = VEC3F_NULL;
  }
  mover->SetWatchTotalSpeed(current);

  // The ground grip is full on every ground: the speed takes the target.
  Vec3f speed = target * mover->GetGroundGrip();
  float y = mover->totalSpeed.y;
  if (mover->HasFlag(kOnGround)) {
    y = -press;
  } else {
    // Takes the real vertical speed when it is lower, so a rise stopped by a collision does not go
    // on.
    y = std::min(y, mover->effectiveSpeed.y);
    const float g = Gravity(mover);
    const float depth = mover->depthValue;
    const bool water = ((mover->groundFlags >> 18) & 0xF) == 1;
    if (splineFall && (mover->eventFlags & kSplineEvent)) {
      // Set afresh rather than added to, so this fall does not gain speed from frame to frame.
      y = -g * dt;
    } else if (water && depth > mover->Tunable(121)) {
      // The push grows with the depth beyond tunable 121, and the next line damps the vertical
      // speed toward 0.
      y += dt * (depth - mover->Tunable(121)) * Finite(mover->Tunable(123));
      y = FastSmooth(y, 0.0f, Finite(mover->Tunable(124)), dt);
    } else {
      const Vec3f fall = mover->GetDownVec() * (g * dt);
      speed += Vec3f(fall.x, 0.0f, fall.z);
      y += fall.y;
    }
    y = std::max(y, kLowestSpeed);
  }
  speed.y = y;
  if (player && CreatureGameServices_G::Get().CutSceneFreezesPlayers()) speed = VEC3F_NULL;
  mover->SetTotalSpeed(speed);
}
}  // namespace

// The target follows the length of the run force, so a half push walks at half speed. Only players
// get the dead zone.
void PST_TOOLS_UpdateWalkSpeed(CreaturesMove_G* mover, float dt, float factor) {
  const float v = factor * mover->GetRunSpeed();
  IntegrateOnGround(mover, dt, v, mover->runForce * (v * mover->GetGroundStickyness()), false, true);
}

void PST_TOOLS_UpdateDashSpeed(CreaturesMove_G* mover, float dt) {
  const float v = mover->GetDashSpeed();
  Vec3f d = mover->smoothRunForce;
  // The stick gives the direction only, as a dash goes at full speed. With almost no stick the
  // body's facing is used instead.
  if (d.GetNorm() < 0.1f)
    d = mover->GetRot(0) * VEC3F_FRONT;
  else if (d.GetNorm2() > 0.000001f)
    d.Normalize();
  IntegrateOnGround(mover, dt, v, d * (v * mover->GetGroundStickyness()), true, false);
}

void PST_TOOLS_UpdateJumpSpeed(CreaturesMove_G* mover, float dt, const Vec3f& h) {
  Vec3f a = mover->totalSpeed;
  const float runSpeed = mover->GetRunSpeed();
  const bool zero = std::fabs(h.x) <= 1e-6f && std::fabs(h.y) <= 1e-6f && std::fabs(h.z) <= 1e-6f;
  const Vec3f horiz = zero ? mover->runForce * runSpeed : h;
  a.x = horiz.x;
  a.z = horiz.z;
  a.y = std::min(a.y, mover->effectiveSpeed.y);
  a += mover->GetDownVec() * (Gravity(mover) * dt);
  a.y = std::max(a.y, kLowestSpeed);
  // A player's slow drift in the air is cut to none, below a third of the run speed; the vertical
  // speed is kept.
  if (IsPlayer(mover) && Flat(a).GetNorm() < kDeadZone * runSpeed) {
    a.x = 0.0f;
    a.z = 0.0f;
  }
  mover->SetTotalSpeed(a);
  mover->SetWatchTotalSpeed(mover->totalSpeed);

  if (!(a.y > 0.0f)) return;
  // Head room: rising into a ceiling pushes the creature back down.
  mover->CollisionOff();
  // Collision is off from here so that the ray does not meet the creature itself. Any path added
  // below has to reach CollisionOn.
  const Node_K* node = mover->nodePtr;
  World_K* world = node && gCore->WorldMgr ? gCore->WorldMgr->GetWorld(node->GetWorldId()) : nullptr;
  if (world) {
    const Vec3f pos = mover->GetPos(0);
    ColLineResult_K hit;
    if (world->GetCollisionLines(Segment_K(pos + Vec3f(0, kHeadRoomLift, 0), VEC3F_UP, kHeadRoom), hit, kHeadRoomMask,
                                 0)) {
      // A ceiling hit at 0.3 pushes down by 0.15. The cap of 10 units per second spreads a deeper
      // overlap over several frames: at 0.02 s, no more than 0.2.
      const float push = std::min(kHeadRoom - hit.distance, 10.0f * dt);
      mover->SetMyPos(pos - Vec3f(0, push, 0), true, true, true);
    }
  }
  mover->CollisionOn();
}

// The run force is cleared before the walk integrator runs, so its target is zero and only the
// vertical speed is worked out.
void PST_TOOLS_ResetHSpeed(CreaturesMove_G* mover, float dt) {
  const Vec3f vertical(0.0f, mover->totalSpeed.y, 0.0f);
  mover->SetTotalSpeed(vertical);
  mover->watchSpeed = vertical;
  mover->SetRunForce(VEC3F_NULL);
  PST_TOOLS_UpdateWalkSpeed(mover, dt, 1.0f);
}

void PST_TOOLS_ResetSpeed(CreaturesMove_G* mover) {
  mover->SetTotalSpeed(VEC3F_NULL);
  mover->SetRunForce(VEC3F_NULL);
}

// The vertical speed keeps building up with gravity down to the floor of -10, while h replaces the
// horizontal speed outright.
void PST_TOOLS_ForceHSpeed(CreaturesMove_G* mover, float dt, const Vec3f& h, bool reverse) {
  Vec3f speed = Vec3f(h.x, mover->totalSpeed.y, h.z) + mover->GetDownVec() * (Gravity(mover) * dt);
  speed.y = std::max(speed.y, kLowestSpeed);
  mover->SetTotalSpeed(speed);
  mover->watchSpeed = reverse ? -speed : speed;
  mover->SetRunForce(VEC3F_NULL);
}

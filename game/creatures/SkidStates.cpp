/*
 * Moves a player over skid ground and through the jumps that start there. The states share
 * slideSpeed, the velocity that SkidPhysics advances and hands to the mover; a jump changes only
 * its vertical part, so the sideways motion carries on from one state to the next. Tunables are
 * read again on each update, and a failed read sends the creature to WAIT. Landing on skid ground
 * leads back to the skid's standing state, while other ground leads out to the ordinary ones.
 */
#include "game/creatures/SkidStates.h"

#include <algorithm>
#include <cmath>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/BallStates.h"
#include "game/creatures/CarryStates.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/JumpStates.h"
#include "game/creatures/PoleStates.h"
#include "game/creatures/SlideStates.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"
#include "game/creatures/StickyStates.h"
#include "game/creatures/WaitStates.h"
#include "game/creatures/WallClimbStates.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSoundJump;
using creature_state_tools::kSoundLand;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kJumpDescendEvent;
using creature_state_tools::kOnGround;
using creature_state_tools::kLandMessage;
using creature_state_tools::kLandParam;
using creature_state_tools::kIdleDialogAfter;
using creature_state_tools::Sound;
using creature_state_tools::Animated;
using creature_state_tools::CurrentTime;
using creature_state_tools::AnimEnded;

constexpr long kAnimStand = 236, kAnimPush = 237, kAnimJump = 238, kAnimJumpLand = 239, kAnimDoubleJump = 240,
               kAnimDoubleJumpLand = 241, kAnimHighFall = 28;
constexpr long kSoundDoubleJump = 4;
constexpr uint32_t kSkidGround = 5;
constexpr uint64_t kContacts = MoverHigh(0x800 | 0x2000 | 0x4000);
constexpr uint64_t kGrabReady = MoverLow(0x200000);
constexpr uint8_t kSkidTunablesBit = 0x2;
constexpr long kDoubleJumpBone = 70;

// The tunables 70 to 75 of the creature's block.
struct SkidTunables {
  float drag, push, gravity, airPush, againstSpeedUp, jumpSpeed;
};

// The values fill the struct in field order, from 70 for drag to 75 for jumpSpeed, so the fields
// must keep that order. On failure t is left untouched.
bool ReadSkidTunables(CreaturesMove_G* m, SkidTunables& t) {
  float v[6];
  if (!PST_Tools_GroundTunables(m, 70, 6, v, kSkidTunablesBit, "skid")) return false;
  t = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return true;
}

// The skid's step: the stick's push (none while the player searches),
// gravity along world down and the drag. A NaN anywhere keeps the old speed.
void SkidPhysics(CreaturesMove_G* m, const SkidTunables& t, float dt, float push) {
  // With push 4, gravity 10, drag 0.5, a run force of (1, 0, 0) and a speed of (2, 0, 0), the
  // force is (3, -10, 0); a step of 0.1 then gives a speed of (2.3, -1, 0).
  const Vec3f force = m->runForce * push + VEC3F_DOWN * t.gravity - m->slideSpeed * t.drag;
  const Vec3f next = m->slideSpeed + force * dt;
  // Infinite values are refused too. The return comes before any write, so slideForce, slideSpeed
  // and the mover's total speed stay in step with one another.
  if (!std::isfinite(next.x) || !std::isfinite(next.y) || !std::isfinite(next.z)) return;
  m->slideForce = force;
  m->slideSpeed = next;
  m->SetTotalSpeed(next);
}

void AirPhysics(CreaturesMove_G* m, const SkidTunables& t, float dt) {
  SkidPhysics(m, t, dt, t.airPush);
  // In the air watchSpeed follows the motion; on the ground the standing state sets it from the
  // stick instead.
  m->watchSpeed = m->slideSpeed;
}

void Landing(CreaturesMove_G* m) {
  Sound(m, kSoundLand);
  if (m->agentPtr) m->agentPtr->Send(kLandMessage, m->agentPtr, kLandParam);
}

// Layer 1 is where HighFall puts its clip, over the jump's own, so both jumps clear it on leaving.
void ClearHighFallLayer(CreaturesMove_G* m) {
  if (AnimatedAgent_K* a = Animated(m)) a->ClearAnim(1, true);
}

// A jump high enough to hurt is announced once, over the jump's animation.
void HighFall(CreaturesMove_G* m) {
  // A stateValue of -1 means not yet announced. Each jump must set it on its first frame before
  // calling this, and storing the clip number here blocks a second announcement.
  if (m->stateValue != -1 || !PST_DoesImpactHeight(m)) return;
  m->stateValue = kAnimHighFall;
  m->eventFlags |= kJumpDescendEvent;
  if (AnimatedAgent_K* a = Animated(m)) a->SetAnim(kAnimHighFall, 1);
}

bool HasJump(CreaturesMove_G* m) {
  return m->agentPtr && CreatureGameServices_G::Get().HasJump(*m->agentPtr);
}

}  // namespace

// Ground whose tunables cannot be read does not count as skid ground, so a true answer means that
// the values were readable at that moment.
bool PST_Tools_IsSkidUnder(CreaturesMove_G* mover) {
  if (!StateIsPlayer(mover) || mover->groundHitNode.IsNull()) return false;
  if (GroundKindOf(mover->groundFlags) != kSkidGround) return false;
  if (Creatures_G* c = StateCreatureOf(mover); c && c->HasForwaldi()) return false;
  SkidTunables t;
  return ReadSkidTunables(mover, t);
}

int32_t PST_Func_SkidWait(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    m->slideForce = VEC3F_NULL;
    // Takes over the speed the creature arrives with, less its vertical part, so a fall does not
    // carry on into the skid.
    m->slideSpeed = Vec3f(m->verySmoothEffectiveSpeed.x, 0.0f, m->verySmoothEffectiveSpeed.z);
    PST_TOOLS_SetAnim(m, kAnimStand);
  }
  // What the collisions did to the skid comes back into it.
  m->slideSpeed = StateSmoothToward(m->slideSpeed, m->effectiveSpeed, 1.2f, dt);
  SkidTunables t;
  if (!PST_Tools_IsSkidUnder(m) || !ReadSkidTunables(m, t)) return StateGoTo(m, WAIT);
  // The search's hold counts once a frame.
  const bool searching = PST_DoesSmelloSearch(m, dt, command);
  SkidPhysics(m, t, dt, searching ? 0.0f : t.push);
  if (m->runForce.GetNorm() > 0.1f) {
    if (m->currentAnim == kAnimStand) PST_TOOLS_SetAnim(m, kAnimPush);
    // Pushing against the motion plays the push faster.
    const float d = m->slideSpeed * m->runForce;
    // Moving at (2, 0, 0) against a stick of (-0.5, 0, 0) gives d = -1; with againstSpeedUp at 0.5
    // the clip plays at 1.5 times its speed.
    PST_TOOLS_SetAnimSpeed(m, d < 0.0f ? 1.0f - d * t.againstSpeedUp : 1.0f);
    m->watchSpeed = m->runForce;
  } else {
    if (searching) return StateGoTo(m, SMELLOSEARCH);
    if (m->currentAnim != kAnimStand) PST_TOOLS_SetAnim(m, kAnimStand);
  }
  if (StateIsPlayer(m) && m->timeInState > kIdleDialogAfter && m->agentPtr)
    CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "NO_EVENT");
  // The search comes before carrying, impacts and jumping, so a jump pressed during it has no
  // effect here.
  if (searching) return StateGoTo(m, SMELLOSEARCH);
  if (PST_TOOLS_CheckCarryObject(m, command) == 0) return StateGoTo(m, CARRYSTART);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (command.buttons[PCommand_K::JUMP].pressed) {
    // The vertical speed is replaced, not added to, and SKIDJUMP does not reset slideSpeed, so the
    // jump keeps the skid's sideways speed.
    m->slideSpeed.y = t.jumpSpeed;
    return StateGoTo(m, SKIDJUMP);
  }
  return 0;
}

int32_t PST_Func_SkidRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }

// The current clip marks the phase: until kAnimJumpLand plays the creature is in flight, and from
// then on the landing branch decides the way out. The air physics runs in both phases.
int32_t PST_Func_SkidJump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    ClearHighFallLayer(m);
    m->EnableFlag(kOrdinaryState);
    return 0;
  }
  SkidTunables t;
  if (!ReadSkidTunables(m, t)) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    PST_TOOLS_SetAnim(m, kAnimJump);
    m->jumpDescending = 0;
    m->fallTopHeight = m->framePos.y;
    m->eventFlags &= ~kJumpDescendEvent;
    Sound(m, kSoundJump);
    PST_TOOLS_PlayJumpVoice(m);
    m->stateValue = -1;
  } else {
    // Keeps the highest point reached since the jump began.
    m->fallTopHeight = std::max(m->fallTopHeight, m->framePos.y);
  }
  HighFall(m);
  AirPhysics(m, t, dt);

  // The first frame is left out so that the press which began this jump cannot also start the
  // second one.
  if (StateHasDoubleJump(m) && !m->isFirstFrame && command.buttons[PCommand_K::JUMP].pressed &&
      !PST_DoesImpactHeight(m) && m->heightAboveGroundDry > 0.3f * StatePersoHeight(m)) {
    // The boost is added to the present vertical speed, so late in a fall it only slows the
    // descent: -1 becomes -0.5.
    m->slideSpeed.y += 0.5f;
    return StateGoTo(m, SKIDDOUBLEJUMP);
  }
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->currentAnim == kAnimJumpLand) {
    const bool skid = PST_Tools_IsSkidUnder(m);
    // A press during the landing clip jumps again without waiting for its end.
    if (skid && command.buttons[PCommand_K::JUMP].pressed) {
      m->slideSpeed.y = t.jumpSpeed;
      return StateGoTo(m, SKIDJUMP);
    }
    if (!skid) return StateGoTo(m, WAIT);
    if (AnimEnded(m, kAnimJumpLand)) return StateGoTo(m, SKIDWAIT);
    return 0;
  }
  if (m->timeInState > 0.1f) {
    if (!m->jumpDescending && m->effectiveSpeed.y < 0.0f) m->jumpDescending = 1;
    // The hard landing is tested from 0.1 seconds on, earlier than the ordinary landing below.
    if (m->HasFlag(kOnGround) && PST_DoesImpactHeight(m)) return StateGoTo(m, IMPACTFALL);
  }
  // No landing in the jump's first quarter of a second.
  if (m->timeInState > 0.25f && m->HasFlag(kContacts)) {
    if (!PST_Tools_IsSkidUnder(m)) return StateGoTo(m, WAIT);
    // Switching the clip sends later updates into the landing branch above, which is why the sound
    // and message of Landing come once per jump.
    PST_TOOLS_SetAnim(m, kAnimJumpLand);
    Landing(m);
  }
  return 0;
}

int32_t PST_Func_SkidDoubleJump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    if (m->nodePtr) CreatureGameServices_G::Get().StopParticle("FX_DoubleJump", *m->nodePtr);
    m->jumpDescending = 0;
    m->DisableFlag(kGrabReady);
    ClearHighFallLayer(m);
    return 0;
  }
  SkidTunables t;
  if (!ReadSkidTunables(m, t)) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    Sound(m, kSoundDoubleJump);
    m->jumpLanded = 0;
    m->fallTopHeight = m->framePos.y;
    m->eventFlags &= ~kJumpDescendEvent;
    m->jumpDescending = 0;
    m->DisableFlag(kOrdinaryState);
    m->stateValue = -1;
    PST_TOOLS_SetAnim(m, kAnimDoubleJump);
    // Bone 70 exists only if the skeleton has at least 71 bones; without it the effect is left
    // out.
    if (m->GetSkelBoneCount() > kDoubleJumpBone && m->nodePtr) {
      const Vec3f at = m->GetBoneOrgPosInWorld(kDoubleJumpBone);
      CreatureGameServices_G::Get().PlayParticle("FX_DoubleJump", *m->nodePtr, m->agentPtr, -1, true, &at);
    }
    // The first frame does no physics; the speed raised by the first jump is used from the next
    // update on.
    return 0;
  }
  m->fallTopHeight = std::max(m->fallTopHeight, m->framePos.y);
  HighFall(m);

  const bool rolling = PST_TOOLS_IsRollingFromAnim(m);
  if (!rolling) {
    // Edges can be caught only on the way down and before the landing clip; otherwise the flag is
    // cleared again, so it does not linger from an earlier update.
    if (PST_TOOLS_CanGrab(m) && m->currentAnim != kAnimDoubleJumpLand && m->jumpDescending) {
      // The grab parameters of the edge the jump may catch, as the jumps leave them.
      m->SetGrabParams(79, 75);
      m->EnableFlag(kGrabReady);
    } else {
      m->DisableFlag(kGrabReady);
    }
    ColLineResult_K wall;
    if (PST_TOOLS_CanClimbWall(m, command, wall, true, false, VEC3F_NULL, 0.0f)) return StateGoTo(m, WALLCLIMBLAND);
  }
  if (PST_TOOLS_DoesGrab(m)) return StateGoTo(m, GRAB);
  if (StateHits(m)) return 1;
  const bool ground = m->HasFlag(kOnGround);
  if (m->timeInState > 0.1f && !rolling) {
    if (!m->jumpDescending && m->effectiveSpeed.y < 0.0f) m->jumpDescending = 1;
    if (m->currentAnim != kAnimDoubleJumpLand) {
      m->landingAnim = kAnimDoubleJumpLand;
      // The first ground contact only starts the landing clip. The kind of ground is examined on a
      // later update, once that clip is the current one.
      if (ground) {
        PST_TOOLS_SwitchAnimSmoothNoLag(m, kAnimDoubleJumpLand, 0.1f);
        return 0;
      }
    }
    if (ground) {
      ColLineResult_K slide;
      // A damaging height comes first, so it wins over whatever surface lies below.
      if (PST_DoesImpactHeight(m)) return StateGoTo(m, IMPACTFALL);
      if (PST_Tools_IsGlissadeUnder(m, slide, true, 0.1f)) return StateGoTo(m, GLISMOVE);
      if (PST_Tools_IsGlissadeObjectUnder(m)) return StateGoTo(m, GLISMOVEONOBJECT);
      if (PST_Tools_IsSkidUnder(m)) return StateGoTo(m, SKIDWAIT);
      if (PST_Tools_IsSkickyUnder(m)) return StateGoTo(m, STICKYWAIT);
      // Plain ground: jumpLanded limits the sound and message to one time, and later updates pass
      // on to the exits of the landing clip.
      if (!m->jumpLanded) {
        Landing(m);
        m->jumpLanded = 1;
        return 0;
      }
    }
  }
  if (PST_DoesLandBall(m)) return StateGoTo(m, LANDBALL);
  if (PST_TOOLS_CanGrabPole(m, 0.3f)) return StateGoTo(m, POLEGRAB);
  if (m->currentAnim == kAnimDoubleJumpLand) {
    if (command.buttons[PCommand_K::JUMP].pressed && HasJump(m)) return StateGoTo(m, JUMP);
    // A stick beyond 0.3 cuts the landing clip short; otherwise the creature waits for its end, or
    // leaves at once if the ground is lost.
    if (m->runForce.GetNorm() > 0.3f) return StateGoTo(m, WALK);
    if (!ground || AnimEnded(m, kAnimDoubleJumpLand)) return StateGoTo(m, WAIT);
  }
  // Reached only when nothing above returned, so the updates that change state or first touch the
  // ground skip the physics step.
  AirPhysics(m, t, dt);
  return 0;
}

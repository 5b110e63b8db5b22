/*
 * Movement on the ground and the ways out of it: starting up, walking, running, stopping, turning
 * round, teetering at an edge, being pushed off something, and falling until landing. Typically a
 * state prepares itself on its first frame, tries its transitions in order of priority, and only
 * then updates speed, animation and effects. The gait follows from the horizontal part of
 * watchSpeed, compared with shares of the run speed. stateVector, stateByte, stateValue and
 * animDuration are scratch fields that several states reuse, so a state fills those it needs on
 * its first frame.
 */
#include "game/creatures/WalkStates.h"

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/BallStates.h"
#include "game/creatures/CarryStates.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/EnemyAttackStates.h"
#include "game/creatures/ImpactStates.h"
#include "game/creatures/PunchStates.h"
#include "game/creatures/SkidStates.h"
#include "game/creatures/SlideStates.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"
#include "game/creatures/StickyStates.h"
#include "game/creatures/WaitStates.h"

// Eight directions, 45 degrees apart, from the front round by the left, indexed by
// PST_TOOLS_GetAnimationDir. The front is repeated as entry 8 because an angle just short of a
// full circle rounds up to 8.
const Vec3f MoveAnimDirTab[9] = {VEC3F_FRONT, VEC3F_FRONTLEFT, VEC3F_LEFT,       VEC3F_BACKLEFT, VEC3F_BACK,
                                 VEC3F_BACKRIGHT, VEC3F_RIGHT, VEC3F_FRONTRIGHT, VEC3F_FRONT};

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kJumpDescendEvent;
using creature_state_tools::kSlowEffects;
using creature_state_tools::kLandMessage;
using creature_state_tools::kTiny;
using creature_state_tools::CurrentTime;

constexpr long kAnimWalk = 7, kAnimRun = 11, kAnimRunEnd = 12, kAnimUturnStart = 16, kAnimUturnEnd = 17;
constexpr long kAnimTeeter = 18, kAnimUphill = 19, kAnimChase = 20, kAnimTurnRight = 24, kAnimTurnLeft = 25;
constexpr long kAnimFall = 26, kAnimHighFall = 28;
constexpr uint64_t kWalkEffects = 0x4000000000000000ull, kRunEffects = 0x8000000000000000ull;
constexpr uint64_t kHiddenHitEvent = 0x4;
// Shares of the run speed that change the gait.
constexpr float kStopShare = 0.025f, kRunShare = 0.71f, kWalkShare = 0.66f, kLandWalkShare = 0.305f;
constexpr long kLandSound = 13, kTeeterSound = 36;
constexpr float kUturnTurnSpeed = 5.02654839f;
constexpr float kDefaultTurnSpeed = 12.0f;
constexpr uint32_t kGroundKindNoUphill = 8;
constexpr uint32_t kMaterialDust = 10;

// Either pointer can be null: a mover may have no creature, and its agent may be missing or not an
// animated one. Test before use.
struct Agents {
  Creatures_G* creature;
  AnimatedAgent_K* animated;
};

Agents AgentsOf(CreaturesMove_G* m) {
  Creatures_G* c = StateCreatureOf(m);
  return {c, dynamic_cast<AnimatedAgent_K*>(m->agentPtr)};
}

// The horizontal direction of a vector. One that is too short to normalise comes back nearly zero
// instead of unit length, so callers that need a direction must check for that.
Vec3f Flat(Vec3f v) {
  v.y = 0.0f;
  if (v.GetNorm2() > kTiny) v.Normalize();
  return v;
}

// The shared groups of transitions; true when one was taken.
bool Attacks(CreaturesMove_G* m) {
  if (PST_TOOLS_DoesNearAttack(m)) return StateGoTo(m, NEARATTACK);
  if (PST_TOOLS_DoesAttackBounce(m)) return StateGoTo(m, ATTACKBOUNCE);
  if (PST_TOOLS_DoesAttackThrow(m)) return StateGoTo(m, ATTACKTHROW);
  if (PST_TOOLS_DoesAttackCharge(m)) return StateGoTo(m, ATTACKCHARGE);
  if (PST_TOOLS_DoesAttackThief(m)) return StateGoTo(m, ATTACKTHIEF);
  return false;
}

// Asks in the same order as the ordinary wait, so ground that fits several tests leads to the same
// state from either. The slide test needs a ground node; the others are asked regardless.
bool SpecialGround(CreaturesMove_G* m) {
  ColLineResult_K hit;
  if (!m->groundHitNode.IsNull() && PST_Tools_IsGlissadeUnder(m, hit, true, 0.1f)) return StateGoTo(m, GLISMOVE);
  if (PST_Tools_IsGlissadeObjectUnder(m)) return StateGoTo(m, GLISMOVEONOBJECT);
  if (PST_Tools_IsSkidUnder(m)) return StateGoTo(m, SKIDWAIT);
  if (PST_Tools_IsSkickyUnder(m)) return StateGoTo(m, STICKYWAIT);
  return false;
}

bool Carry(CreaturesMove_G* m, PCommand_K& command) {
  // The transition is requested only when the check answers 0, and its result then tells the
  // caller to stop for this frame.
  return PST_TOOLS_CheckCarryObject(m, command) == 0 && StateGoTo(m, CARRYSTART);
}

// The walking speed, or none while the player searches.
void WalkSpeed(CreaturesMove_G* m, float dt, PCommand_K& command) {
  // This call also advances the hold timer. Walk and Run don't enter the search themselves: the
  // player is braked until the gait drops to WAIT or RUNEND, which test the search and find the
  // hold already counted.
  if (PST_DoesSmelloSearch(m, dt, command))
    PST_TOOLS_ResetHSpeed(m, dt);
  else
    PST_TOOLS_UpdateWalkSpeed(m, dt, 1.0f);
}

Vec3f HorizontalFacing(CreaturesMove_G* m) {
  Vec3f f;
  m->GetPersoHDir(f);
  return f;
}

// The walk direction of a sector, in the world.
void WalkDirectionOf(CreaturesMove_G* m, int sector) {
  // The sector must lie in 0 to 8, as it indexes the table unchecked.
  if (!m->nodePtr) return;
  Vec3f d = m->nodePtr->GetRotInWorld() * MoveAnimDirTab[sector];
  m->SetWalkDirection(Flat(d));
}

}  // namespace

// Whether a player stands at an edge and should teeter: no ground just ahead, and no wall there
// either.
bool PST_TOOLS_NearFalling(CreaturesMove_G* mover, float, PCommand_K& command) {
  if (!StateIsPlayer(mover)) return false;
  const float sinceWait = mover->timeSinceState[WAIT];
  // The teeter itself ends in WAIT, so this delay keeps it from starting again at once when the
  // player walks on.
  if (sinceWait < 0.2f) return false;
  // A nearly full stick at more than 80% of the run speed counts as meaning to go over the edge.
  if (command.stick.GetNorm() > 0.95f && mover->horizSpeed > 0.8f * mover->GetRunSpeed()) return false;
  Vec3f d = Flat(command.moveDir);
  // Without a stick direction the creature's facing decides where ahead is.
  if (d.GetNorm2() <= kTiny) d = HorizontalFacing(mover);
  // The rays start 0.1 above the feet and the downward ones are 0.2 long, so they end 0.1 below
  // foot level: a drop smaller than that still counts as ground.
  const Vec3f p = mover->framePos + VEC3F_UP * 0.1f;
  const Vec3f front = mover->nodePtr ? mover->nodePtr->GetRotInWorld() * VEC3F_FRONT : VEC3F_FRONT;
  const Vec3f ahead = p + d * 0.05f;
  if (mover->GetCollisionLinesGround(Segment_K(ahead, VEC3F_DOWN, 0.2f), nullptr, nullptr, false, nullptr))
    return false;
  // A second probe a little further along the creature's front, so that a narrow crack under the
  // first one isn't taken for an edge.
  if (mover->GetCollisionLinesGround(Segment_K(ahead + front * 0.05f, VEC3F_DOWN, 0.2f), nullptr, nullptr, false,
                                     nullptr))
    return false;
  return !mover->GetCollisionLinesGround(Segment_K(p, d, 0.1f), nullptr, nullptr, false, nullptr);
}

// The sector, 0 to 8, of watchSpeed's direction measured from that of totalSpeed; 0 when the
// creature hardly moves.
int PST_TOOLS_GetAnimationDir(CreaturesMove_G* mover) {
  if (mover->totalSpeed.GetNorm() < 0.1f) return 0;
  const Vec3f s = Flat(mover->totalSpeed), w = Flat(mover->watchSpeed);
  // Rounding can push the product of two unit vectors slightly past 1, outside the arc cosine's
  // domain, hence the clamp.
  float a = O_ACos(Clamp(s * w, -1.0f, 1.0f));
  // The arc cosine can't tell the two sides apart; the sign of the vertical cross product does,
  // and one side is mapped to the upper half of the circle.
  if (s.z * w.x - s.x * w.z < 0.0f) a = 6.28f - a;
  // The factor is 8 / 6.28, and adding 0.5 rounds to the nearest sector: 1.57 becomes 2.5 and is
  // cut to 2, the left entry; 6.2 becomes 8.4 and gives 8, the front again.
  const int sector = static_cast<int>(a * 1.27388525f + 0.5f);
  return sector < 0 ? 0 : (sector > 8 ? 8 : sector);
}

void PST_TOOLS_ManageRunAnimation(CreaturesMove_G* mover, float, PCommand_K&) {
  Creatures_G* c = AgentsOf(mover).creature;
  long anim = kAnimRun;
  if (c && c->HasChaseAnim()) {
    const int d = PST_TOOLS_GetAnimationDir(mover);
    anim = mover->currentAnim;
    // The chase animation in play runs to its end before another is drawn, so the choice doesn't
    // change every frame.
    if (CurrentTime(mover) >= PST_TOOLS_GetAnimLength(mover, anim, 0.0f)) anim = kAnimChase + Alea(0, 3);
    WalkDirectionOf(mover, d);
  } else if (StateIsPlayer(mover)) {
    const int d = PST_TOOLS_GetAnimationDir(mover);
    // The ground kind sits in bits 22 to 25 of the flags; kind 8 is 0x2000000.
    const uint32_t kind = (static_cast<uint32_t>(mover->groundFlags) >> 22) & 0xF;
    if (mover->currentAnim == kAnimUphill) {
      // Once begun, the uphill animation plays to its end even if the slope is over. After that,
      // anim is still the run, and a later frame may start the climb anew.
      if (CurrentTime(mover) >= PST_TOOLS_GetAnimLength(mover, kAnimUphill, 0.0f)) {
        mover->walkPhaseSync = 0;
      } else {
        anim = kAnimUphill;
      }
    } else if (mover->effectiveSpeed.y > 1.0f && kind != kGroundKindNoUphill) {
      anim = kAnimUphill;
      CreatureGameServices_G::Get().PlayVibration(mover->GetPlayerId(), 1, 255);
      mover->walkPhaseSync = 0;
    }
    WalkDirectionOf(mover, d);
  }
  PST_TOOLS_SetWalkAnim(mover, anim);
}

// Clears the motion and leaves at once for the creature's own starting state. Without a creature,
// or with a starting state that isn't valid, it goes to WAIT.
int32_t PST_Func_Init(CreaturesMove_G* mover, float, PCommand_K&) {
  if (mover->isLeaving) return 0;
  mover->SetRunForce(VEC3F_NULL);
  mover->SetTotalSpeed(VEC3F_NULL);
  mover->watchSpeed = mover->totalSpeed;
  mover->EnableFlag(kOrdinaryState);
  PST_TOOLS_RemoveAllEffects(mover);
  Creatures_G* c = AgentsOf(mover).creature;
  PST_TOOLS_SetAnim(mover, c ? c->GetAnimationWait() : 1);
  const long start = c ? c->GetStartingState() : static_cast<long>(WAIT);
  return StateGoTo(mover, IsValidState(start) ? static_cast<MOVE_STATES>(start) : WAIT);
}

// Does nothing, by design.
int32_t PST_Func_Invalid(CreaturesMove_G*, float, PCommand_K&) { return 0; }

int32_t PST_Func_INACTIVE(CreaturesMove_G* mover, float dt, PCommand_K&) {
  // Only brakes. No transition is taken here, so leaving this state is up to other code.
  if (!mover->isLeaving) PST_TOOLS_ResetHSpeed(mover, dt);
  return 0;
}

int32_t PST_Func_Walk(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  if (mover->isLeaving) return 0;
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    mover->jumpDescending = 0;
    PST_TOOLS_SetAnim(mover, kAnimWalk);
  }
  if (Carry(mover, command) || StateHits(mover)) return 1;
  if (PST_TOOLS_IsRepulsed(mover)) return StateGoTo(mover, REPULSED);
  if (PST_DoesJump(mover, dt, command)) return StateGoTo(mover, JUMP);
  if (PST_DoesDash(mover, dt, command, false)) return StateGoTo(mover, DASH);
  // Walking relies on this test's grace time to cross short gaps, where Run asks for a real fall
  // with the speed check.
  if (!PST_TOOLS_IsGroundUnderFeet(mover)) return StateGoTo(mover, FALL);
  if (PST_TOOLS_DoesNotice(mover, dt)) return StateGoTo(mover, NOTICE);
  PST_TOOLS_DoesLostObjective(mover);
  if (SpecialGround(mover)) return 1;
  if (PST_TOOLS_DoesPunch(mover, command)) return StateGoTo(mover, PUNCH);
  if (Attacks(mover)) return 1;
  if (PST_TOOLS_NearFalling(mover, dt, command)) return StateGoTo(mover, NEARFALL);

  if (mover->isFirstFrame) PST_TOOLS_AddAnim(mover, kAnimRun);
  if (mover->currentAnim != kAnimWalk) PST_TOOLS_SetAnim(mover, kAnimWalk);
  WalkSpeed(mover, dt, command);
  const float s = HorizontalLength(mover->watchSpeed), v = mover->GetRunSpeed();
  if (s < kStopShare * v) {
    const float sinceRun = mover->timeSinceState[RUN];
    // A stop straight out of a run gets its own ending animation. The lower bound keeps a negative
    // time from passing as recent.
    if (sinceRun >= 0.0f && sinceRun < 0.1f) return StateGoTo(mover, RUNEND);
    // A walk begun moments ago from WAIT may still be slow, so it gets 0.3 s to pick up speed
    // before being sent back.
    if (mover->timeSinceState[WAIT] > 0.4f || mover->timeInState > 0.3f) return StateGoTo(mover, WAIT);
  }
  // Run falls back to a walk below 0.66, and the gap keeps the gait from flickering: at a run
  // speed of 5 it runs above 3.55 and walks again below 3.3.
  if (s > kRunShare * v) return StateGoTo(mover, RUN);

  const Agents a = AgentsOf(mover);
  float speed;
  if (StateIsPlayer(mover)) {
    // A player's playback speed is never under 1: a speed of 0.5 gives 2.5, and 0.1 gives 0.5,
    // raised to 1.
    speed = (a.creature && a.creature->HasForwaldi() ? 0.66f : 5.0f) * s;
    if (speed < 1.0f) speed = 1.0f;
  } else {
    const float walk = a.creature ? a.creature->GetWalkAnimSpeed() : 1.0f;
    // Playback in proportion to the ground speed keeps the feet from sliding; a creature with no
    // usable walk speed plays at 1, which also avoids dividing by zero.
    speed = walk > 0.0f ? s / walk : 1.0f;
  }
  PST_TOOLS_SetAnimSpeed(mover, speed);
  PST_TOOLS_ManageEffects(mover, dt, kWalkEffects);
  return 0;
}

int32_t PST_Func_Run(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  if (mover->isLeaving) return 0;
  const Agents a = AgentsOf(mover);
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    // PST_TOOLS_ManageRunAnimation lets the current animation finish, so without this a chasing
    // creature would first play out the one it arrived with.
    if (a.creature && a.creature->HasChaseAnim()) PST_TOOLS_SetAnim(mover, kAnimChase + Alea(0, 3));
  }
  if (Carry(mover, command) || StateHits(mover)) return 1;
  if (PST_TOOLS_IsRepulsed(mover)) return StateGoTo(mover, REPULSED);
  if (PST_DoesJump(mover, dt, command)) return StateGoTo(mover, JUMP);
  if (PST_DoesDash(mover, dt, command, false)) return StateGoTo(mover, DASH);
  if (PST_TOOLS_NearFalling(mover, dt, command)) return StateGoTo(mover, NEARFALL);
  if (PST_TOOLS_IsFalling(mover, true)) return StateGoTo(mover, FALL);
  if (PST_TOOLS_DoesPunch(mover, command)) return StateGoTo(mover, PUNCH);
  if (PST_TOOLS_DoesNotice(mover, dt)) return StateGoTo(mover, NOTICE);
  PST_TOOLS_DoesLostObjective(mover);
  if (Attacks(mover) || SpecialGround(mover)) return 1;

  PST_TOOLS_ManageRunAnimation(mover, dt, command);
  WalkSpeed(mover, dt, command);
  const float s = HorizontalLength(mover->watchSpeed), v = mover->GetRunSpeed();
  if (s < kWalkShare * v) return StateGoTo(mover, WALK);
  const float run = a.creature ? a.creature->GetRunAnimSpeed() : 1.0f;
  const float speed = run > 0.0f ? s / run : 1.0f;
  // A U-turn needs a creature that has really been moving at over 75% of the run speed, not just
  // asked to, and a firm stick; that last test also makes the normalisation below valid.
  if (a.creature && a.creature->HasTiko() && HorizontalLength(mover->verySmoothEffectiveSpeed) > 0.75f * v &&
      command.moveDir.GetNorm() > 0.5f) {
    Vec3f d = command.moveDir;
    d.Normalize();
    // Below -0.2 means the stick points more than about 101 degrees away from the facing.
    if (d * HorizontalFacing(mover) < -0.2f) return StateGoTo(mover, RUNUTURNSTART);
  }
  PST_TOOLS_SetAnimSpeed(mover, speed);
  PST_TOOLS_ManageEffects(mover, dt, kRunEffects);
  return 0;
}

int32_t PST_Func_RunEnd(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  if (mover->isLeaving) return 0;
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    // The function sets no other speed later, so the creature stands while the ending plays. A
    // push on the stick goes through WAIT to get moving again.
    mover->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_SetAnim(mover, kAnimRunEnd);
  }
  if (CurrentTime(mover) >= PST_TOOLS_GetAnimLength(mover, kAnimRunEnd, 0.0f)) return StateGoTo(mover, WAIT);
  if (mover->runForce.GetNorm() > 0.3f) return StateGoTo(mover, WAIT);
  if (Carry(mover, command)) return 1;
  if (PST_DoesImpactPlayer(mover)) return StateGoTo(mover, IMPACT);
  if (mover->timeInState > 0.1f && PST_DoesSmelloSearch(mover, dt, command)) return StateGoTo(mover, SMELLOSEARCH);
  if (mover->eventFlags & kHiddenHitEvent) return StateGoTo(mover, IMPACTHIDE);
  if (PST_DoesImpactEnemy(mover)) return StateGoTo(mover, IMPACTENEMIES);
  if (PST_TOOLS_IsRepulsed(mover)) return StateGoTo(mover, REPULSED);
  if (PST_DoesJump(mover, dt, command)) return StateGoTo(mover, JUMP);
  if (PST_DoesDash(mover, dt, command, false)) return StateGoTo(mover, DASH);
  if (PST_TOOLS_NearFalling(mover, dt, command)) return StateGoTo(mover, NEARFALL);
  if (PST_TOOLS_IsFalling(mover, true)) return StateGoTo(mover, FALL);
  if (PST_TOOLS_DoesPunch(mover, command)) return StateGoTo(mover, PUNCH);
  if (PST_TOOLS_DoesNotice(mover, dt)) return StateGoTo(mover, NOTICE);
  PST_TOOLS_DoesLostObjective(mover);
  if (Attacks(mover) || SpecialGround(mover)) return 1;
  return 0;
}

// Falling until the ground is found, then landing in the gait that fits the speed kept. stateValue
// is -1 until the high-fall animation has been started, so that happens once per fall.
int32_t PST_Func_Fall(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  const Agents a = AgentsOf(mover);
  if (mover->isLeaving) {
    if (a.animated) a.animated->ClearAnim(1, true);
    return 0;
  }
  if (mover->isFirstFrame) {
    PST_TOOLS_SetAnim(mover, kAnimFall);
    PST_TOOLS_InitNormalState(mover);
    // A fall is not an ordinary state.
    mover->DisableFlag(kOrdinaryState);
    mover->eventFlags &= ~kJumpDescendEvent;
    mover->fallTopHeight = mover->framePos.y;
    mover->stateValue = -1;
  } else if (mover->framePos.y > mover->fallTopHeight) {
    mover->fallTopHeight = mover->framePos.y;
  }
  if (mover->stateValue == -1 && PST_DoesImpactHeight(mover)) {
    mover->stateValue = kAnimHighFall;
    mover->eventFlags |= kJumpDescendEvent;
    // Played on layer 1, over the fall animation, which is why leaving clears that layer.
    if (a.animated) a.animated->SetAnim(kAnimHighFall, 1);
  }
  if (!PST_TOOLS_IsFalling(mover, false)) {
    // The material sits in bits 18 to 21 of the ground flags; material 10 is 0x280000.
    const uint32_t material = (static_cast<uint32_t>(mover->groundFlags) >> 18) & 0xF;
    const CreatureGameServices_G& game = CreatureGameServices_G::Get();
    if (material == kMaterialDust && mover->nodePtr) {
      const Vec3f at = mover->nodePtr->GetWorldTranslation();
      game.PlayParticle("FX_LandDust", *mover->nodePtr, mover->agentPtr, -1, true, &at);
    }
    // A hard landing leaves before the ordinary landing sound and message, which are for soft
    // ones. The dust above appears for both.
    if (PST_DoesImpactHeight(mover)) return StateGoTo(mover, IMPACTFALL);
    if (mover->agentPtr) {
      mover->agentPtr->SetSound(kLandSound, kSoundFlags);
      mover->agentPtr->Send(kLandMessage, mover->agentPtr, -1612.0f);
    }
    const float s = HorizontalLength(mover->watchSpeed), v = mover->GetRunSpeed();
    // With a run speed of 4, landing above 2.84 goes on running, above 1.22 walking, and anything
    // slower waits, so speed carried through the fall isn't lost in a stop.
    if (s > kRunShare * v) return StateGoTo(mover, RUN);
    if (s > kLandWalkShare * v) return StateGoTo(mover, WALK);
    return StateGoTo(mover, WAIT);
  }
  if (PST_DoesLandBall(mover)) return StateGoTo(mover, LANDBALL);
  if (StateHits(mover)) return 1;
  // A short grace time, set by the tunable, in which a creature that has just left the ground can
  // still jump.
  if (mover->timeInState < mover->Tunable(105)) {
    if (PST_TOOLS_IsRepulsed(mover)) return StateGoTo(mover, REPULSED);
    if (PST_DoesJump(mover, dt, command)) return StateGoTo(mover, JUMP);
  }
  PST_TOOLS_UpdateJumpSpeed(mover, dt, VEC3F_NULL);
  PST_TOOLS_ManageEffects(mover, dt, kSlowEffects);
  return 0;
}

// Teetering at an edge, for one run of the animation at most. stateByte records that the sound has
// started.
int32_t PST_Func_NearFall(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  if (mover->isLeaving) {
    if (mover->agentPtr) mover->agentPtr->StopSound(kTeeterSound);
    return 0;
  }
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    PST_TOOLS_SetAnim(mover, kAnimTeeter);
    mover->animDuration = PST_GETCURANIMDURATION(mover);
    mover->stateByte = 0;
  }
  if (mover->timeInState > mover->animDuration) return StateGoTo(mover, WAIT);
  if (PST_DoesImpactPlayer(mover)) return StateGoTo(mover, IMPACT);
  if (PST_DoesImpactEnemy(mover)) return StateGoTo(mover, IMPACTENEMIES);
  if (PST_TOOLS_DoesNotice(mover, dt)) return StateGoTo(mover, NOTICE);
  PST_TOOLS_DoesLostObjective(mover);
  if (Attacks(mover)) return 1;
  if (PST_TOOLS_DoesPunch(mover, command)) return StateGoTo(mover, PUNCH);
  if (SpecialGround(mover) || Carry(mover, command)) return 1;
  if (PST_TOOLS_IsRepulsed(mover)) return StateGoTo(mover, REPULSED);
  if (PST_DoesJump(mover, dt, command)) return StateGoTo(mover, JUMP);
  if (PST_TOOLS_IsFalling(mover, true)) return StateGoTo(mover, FALL);
  if (PST_DoesSmelloSearch(mover, dt, command)) return StateGoTo(mover, SMELLOSEARCH);
  // The delay leaves the sound out of a teeter that is cut short at once.
  if (mover->timeInState > 0.1f && !mover->stateByte) {
    if (mover->agentPtr) mover->agentPtr->SetSound(kTeeterSound, kSoundFlags);
    mover->stateByte = 1;
  }
  // A full push breaks off the teeter. WAIT then lets the creature walk, and PST_TOOLS_NearFalling
  // holds back briefly, so the player can go over the edge on purpose.
  if (command.stick.GetNorm() > 0.95f) return StateGoTo(mover, WAIT);
  PST_TOOLS_ResetHSpeed(mover, dt);
  PST_TOOLS_ManageEffects(mover, dt, kSlowEffects);
  return 0;
}

int32_t PST_Func_RunUturnStart(CreaturesMove_G* mover, float dt, PCommand_K&) {
  if (mover->isLeaving) return 0;
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    PST_TOOLS_SetAnim(mover, kAnimUturnStart);
    // The heading and speed are frozen here, so the braking follows the old direction whatever the
    // stick does during the turn.
    mover->stateVector = HorizontalFacing(mover) * mover->totalSpeed.GetNorm();
    mover->animDuration = PST_GETCURANIMDURATION(mover);
  }
  if (PST_TOOLS_IsFalling(mover, true)) return StateGoTo(mover, FALL);
  if (StateHits(mover)) return 1;
  if (mover->timeInState > mover->animDuration) return StateGoTo(mover, RUNUTURNEND);
  float f = 1.0f;
  if (mover->animDuration > 0.0f) {
    const float left = (mover->animDuration - mover->timeInState) / mover->animDuration;
    // The speed falls with the square of the time left: halfway through, a speed of 4 is down to
    // 1. A zero duration keeps the factor at 1 instead of dividing by it.
    f = left * left;
  }
  PST_TOOLS_ForceHSpeed(mover, dt, mover->stateVector * f, false);
  mover->SetMyPositionToFaceNow(mover->framePos + mover->stateVector, true, true);
  PST_TOOLS_ManageEffects(mover, dt, kRunEffects);
  return 0;
}

int32_t PST_Func_RunUturnEnd(CreaturesMove_G* mover, float dt, PCommand_K&) {
  if (mover->isLeaving) return 0;
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    PST_TOOLS_SetAnim(mover, kAnimUturnEnd);
    mover->stateVector = HorizontalFacing(mover);
    // Faces the creature the opposite way at once, on the frame the second animation starts; the
    // first half kept it facing the old heading.
    mover->SetMyPositionToFaceNow(mover->framePos - mover->stateVector, true, true);
    mover->animDuration = PST_GETCURANIMDURATION(mover);
  }
  if (PST_TOOLS_IsFalling(mover, true)) return StateGoTo(mover, FALL);
  if (StateHits(mover)) return 1;
  // From here the stick drives the speed again, so the creature can pick up pace before the
  // animation ends.
  PST_TOOLS_UpdateWalkSpeed(mover, dt, 1.0f);
  if (mover->timeInState > mover->animDuration) return StateGoTo(mover, WAIT);
  PST_TOOLS_ManageEffects(mover, dt, kRunEffects);
  return 0;
}

// Turns on the spot toward the world point held in wanderOffset. It ends with the animation, or at
// once without a player 0 or when the point is horizontally too close to give a direction.
int32_t PST_Func_UturnByCommand(CreaturesMove_G* mover, float dt, PCommand_K&) {
  if (mover->isLeaving) {
    // Both were changed on the first frame and would otherwise affect the states that follow.
    mover->ClearPositionToFace();
    mover->turnSpeed = kDefaultTurnSpeed;
    return 0;
  }
  if (!CreatureGameServices_G::Get().GetPlayerAgent(0)) return StateGoTo(mover, WAIT);
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    mover->animDuration = PST_GETCURANIMDURATION(mover);
    mover->SetPositionToFace(mover->wanderOffset);
    mover->turnSpeed = kUturnTurnSpeed;
    Vec3f d = mover->wanderOffset - mover->framePos;
    d.y = 0.0f;
    if (d.GetNorm2() <= kTiny) return StateGoTo(mover, WAIT);
    const Vec3f right = mover->nodePtr ? mover->nodePtr->GetRotInWorld() * VEC3F_RIGHT : VEC3F_RIGHT;
    // The sign of the product with the creature's right side picks the shorter way to turn; a
    // point straight ahead or behind counts as right.
    PST_TOOLS_SetAnim(mover, right * d >= 0.0f ? kAnimTurnRight : kAnimTurnLeft);
    // Read again because the turn animation has only now been set; this is the length that ends
    // the state.
    mover->animDuration = PST_GETCURANIMDURATION(mover);
  }
  if (mover->timeInState > mover->animDuration) return StateGoTo(mover, WAIT);
  PST_TOOLS_ManageEffects(mover, dt, kSlowEffects);
  PST_TOOLS_ResetHSpeed(mover, dt);
  return 0;
}

// Held while being pushed off what it stands on. It ends as soon as there is ground without a
// push; from 2 s a jump is accepted, and past 3 s DEGAGJUMP is forced so the creature can't stay
// stuck.
int32_t PST_Func_Repulsed(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  if (mover->isLeaving) return 0;
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    mover->jumpDescending = 0;
    PST_TOOLS_SetAnim(mover, kAnimTeeter);
  }
  if (StateHits(mover)) return 1;
  if (mover->timeInState > 2.0f && PST_DoesJump(mover, dt, command)) return StateGoTo(mover, JUMP);
  if (!mover->groundHitNode.IsNull() && !PST_TOOLS_IsRepulsed(mover)) return StateGoTo(mover, WAIT);
  if (mover->timeInState > 3.0f) return StateGoTo(mover, DEGAGJUMP);
  PST_TOOLS_ResetHSpeed(mover, dt);
  PST_TOOLS_ManageEffects(mover, dt, kSlowEffects);
  return 0;
}

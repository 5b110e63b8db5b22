/*
 * Standing still and what interrupts it: an ordinary wait, a wait parked while a cut-scene plays
 * or the player's interactions are frozen, and the smell search. A state function sets itself up
 * when isFirstFrame is set, cleans up if needed when isLeaving is set, and otherwise looks for a
 * way out, returning what StateGoTo gives it. The ordinary wait tries its exits in a fixed order
 * and updates the speed only when none is taken. The search button's hold is timed in the mover's
 * smellHoldTime, which other states share, so a hold begun in one state carries on in the next.
 */
#include "game/creatures/WaitStates.h"

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/BallStates.h"
#include "game/creatures/CarryStates.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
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
#include "game/creatures/WallClimbStates.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kJumpDescendEvent;
using creature_state_tools::kSlowEffects;
using creature_state_tools::kIdleDialogAfter;

constexpr long kAnimWait = 1;
constexpr long kAnimIdleA = 272, kAnimIdleB = 273;
constexpr long kAnimSearch = 417, kAnimSearchMix = 418;
constexpr float kFirstIdleVariation = 5.0f;
constexpr float kIdleVariationGap = 3.0f;
constexpr float kFadeInTime = 0.5f;
constexpr float kSearchHold = 0.2f;
constexpr float kWalkStartShare = 0.05f;
constexpr uint64_t kFloorContact = MoverHigh(0x800);
constexpr long kSearchSound = 35;

// The animation a search plays for a carried object of these kind flags,
// and whether the search's own arms are mixed over it.
long SearchAnimFor(unsigned long kind, bool& mix) {
  // The first matching bit wins, so the order of the tests matters: kind 0xA gives 181 without
  // mixed arms because 0x2 comes first, while 0xC gives 174 with them. A kind with none of these
  // bits gets 191, also mixed.
  mix = !(kind & 0x2);
  if (kind & 0x2) return 181;
  if (kind & 0x8) return 174;
  if (kind & 0x4) return 200;
  if (kind & 0x80) return 207;
  if (kind & 0x10) return 214;
  return 191;
}

// A player's idle loop: variations once the first 5 s have passed, at
// least 3 s apart after each one's end.
void PlayIdle(CreaturesMove_G* m) {
  if (m->timeInState > kIdleDialogAfter && m->agentPtr)
    CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "NO_EVENT");
  // stateMarkTime is the earliest time a variation may start; before it the plain loop simply
  // plays again.
  if (m->timeInState > m->stateMarkTime) {
    const float r = Random();
    // This outcome leaves the mark alone, so the next end of the loop draws again.
    if (r < 0.5f) {
      PST_TOOLS_SetAnim(m, kAnimWait);
    } else {
      const long anim = r < 0.75f ? kAnimIdleA : kAnimIdleB;
      PST_TOOLS_SetAnim(m, anim);
      // A 2 s variation started at 6 s moves the mark to 11 s, while animEndTime below becomes 8
      // s; the plain loop fills the time between.
      m->stateMarkTime = m->timeInState + PST_GETCURANIMDURATION(m) + kIdleVariationGap;
    }
  } else {
    PST_TOOLS_SetAnim(m, kAnimWait);
  }
  // Must follow SetAnim, since the length read is that of the current animation. Wait calls back
  // here once this time has passed.
  m->animEndTime = m->timeInState + PST_GETCURANIMDURATION(m);
}

}  // namespace

int32_t PST_Func_WaitRtc(CreaturesMove_G* mover, float, PCommand_K&) {
  if (mover->isLeaving) return 0;
  // Without floor contact the speed is left as it is, so a creature caught in the air isn't
  // stopped there.
  if (mover->HasFlag(kFloorContact)) mover->SetTotalSpeed(VEC3F_NULL);
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  // Both conditions must have ended; either one alone keeps the creature parked.
  if (!game.IsCutScenePlaying() && !game.ArePlayerInteractionsFrozen()) return StateGoTo(mover, WAIT);
  return 0;
}

int32_t PST_Func_Wait(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  if (mover->isLeaving) return 0;
  const CreatureGameServices_G& game = CreatureGameServices_G::Get();
  const bool player = StateIsPlayer(mover);
  if (mover->isFirstFrame) {
    PST_TOOLS_SetAnim(mover, kAnimWait);
    if (player) {
      mover->jumpDescending = 0;
      // Relies on the wait animation having been set just above. Only players get these times, as
      // only they run the idle loop.
      mover->animEndTime = PST_GETCURANIMDURATION(mover);
      mover->eventFlags &= ~kJumpDescendEvent;
      mover->stateMarkTime = kFirstIdleVariation;
    }
    PST_TOOLS_InitNormalState(mover);
    if (mover->agentPtr) mover->agentPtr->SetCollisionMessageAction(0);
    // A one-shot request: clearing it keeps later waits from fading in again.
    if (mover->fadeInOnWait) {
      game.StartFadeFromBlack(kFadeInTime, Agent_KHdl(), 0, 0, false, false, false);
      mover->fadeInOnWait = 0;
    }
  }
  if (player && mover->timeInState > mover->animEndTime) PlayIdle(mover);

  // The first test that succeeds ends the frame, so this order is a priority list: hits come
  // before attacks, attacks before carrying and climbing, and a jump before a fall.
  if (PST_DoesImpactPlayer(mover)) return StateGoTo(mover, IMPACT);
  if (PST_DoesImpactEnemy(mover)) return StateGoTo(mover, IMPACTENEMIES);
  if (PST_TOOLS_DoesNotice(mover, dt)) return StateGoTo(mover, NOTICE);
  // Takes no transition of its own; the attack tests below run after it.
  PST_TOOLS_DoesLostObjective(mover);
  if (PST_TOOLS_DoesNearAttack(mover)) return StateGoTo(mover, NEARATTACK);
  if (PST_TOOLS_DoesAttackBounce(mover)) return StateGoTo(mover, ATTACKBOUNCE);
  if (PST_TOOLS_DoesAttackThrow(mover)) return StateGoTo(mover, ATTACKTHROW);
  if (PST_TOOLS_DoesAttackCharge(mover)) return StateGoTo(mover, ATTACKCHARGE);
  if (PST_TOOLS_DoesAttackThief(mover)) return StateGoTo(mover, ATTACKTHIEF);
  // Zero is the answer that starts a carry; other values let the wait go on.
  if (PST_TOOLS_CheckCarryObject(mover, command) == 0) return StateGoTo(mover, CARRYSTART);
  ColLineResult_K hit;
  if (PST_TOOLS_CanClimbWall(mover, command, hit, true, false, VEC3F_NULL, 0.0f)) return StateGoTo(mover, WALLCLIMBLAND);
  if (PST_TOOLS_DoesPunch(mover, command)) return StateGoTo(mover, PUNCH);
  ColLineResult_K slide;
  if (!mover->groundHitNode.IsNull() && PST_Tools_IsGlissadeUnder(mover, slide, true, 0.1f))
    return StateGoTo(mover, GLISMOVE);
  if (PST_Tools_IsGlissadeObjectUnder(mover)) return StateGoTo(mover, GLISMOVEONOBJECT);
  if (PST_Tools_IsSkidUnder(mover)) return StateGoTo(mover, SKIDWAIT);
  if (PST_Tools_IsSkickyUnder(mover)) return StateGoTo(mover, STICKYWAIT);
  if (PST_TOOLS_IsRepulsed(mover)) return StateGoTo(mover, REPULSED);
  if (PST_DoesJump(mover, dt, command)) return StateGoTo(mover, JUMP);
  if (PST_TOOLS_IsFalling(mover, true)) return StateGoTo(mover, FALL);
  if (PST_DoesSmelloSearch(mover, dt, command)) return StateGoTo(mover, SMELLOSEARCH);

  if (player && PST_TOOLS_IsGroundUnderFeetNow(mover)) mover->OnGroundInWait();
  PST_TOOLS_UpdateWalkSpeed(mover, dt, 1.0f);
  // The walk gives up below 0.025 of the run speed, half of this share, so the two states don't
  // alternate. At a run speed of 4 the walk starts above 0.2 and stops below 0.1.
  if (HorizontalLength(mover->watchSpeed) > kWalkStartShare * mover->GetRunSpeed()) return StateGoTo(mover, WALK);
  PST_TOOLS_ManageEffects(mover, dt, kSlowEffects);
  return 0;
}

// Each call with the button held adds dt to the hold, so calling it twice in a frame would shorten
// the wait. The search state calls it too, to learn whether the button is still down.
bool PST_DoesSmelloSearch(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  if (!StateIsPlayer(mover)) return false;
  if (Creatures_G* c = StateCreatureOf(mover); c && c->HasForwaldi()) return false;
  const CreatureMissionServices_G& missions = CreatureMissionServices_G::Get();
  if (missions.IsMissionWon("KN", "MISSION_CHASE1")) return false;
  if (!command.buttons[PCommand_K::SEARCH].held) {
    mover->smellHoldTime = 0.0f;
    return false;
  }
  mover->smellHoldTime += dt;
  // With frames of 0.1 s the first call is refused and the second, at 0.2 s, passes.
  if (mover->smellHoldTime < kSearchHold) return false;
  // Tested after the timer, so the hold keeps counting even while the level refuses the search.
  if (missions.IsCurrentLevel("MB") && !missions.IsMissionWon("MB", "MISSION_TUTORIAL5")) return false;
  return true;
}

int32_t PST_Func_SmelloSearch(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  const CreatureObjectServices_G& objects = CreatureObjectServices_G::Get();
  auto* animated = dynamic_cast<AnimatedAgent_K*>(mover->agentPtr);
  // Undoes what the search started, whichever way it ends: the smell effect, the looping sound and
  // the arms mixed in on layer 1.
  if (mover->isLeaving) {
    objects.SmellEnd();
    if (mover->agentPtr) mover->agentPtr->StopSound(kSearchSound);
    if (animated) animated->ClearAnim(1, true);
    return 0;
  }
  ObjectThrow_K* carried = mover->GetCarrying().GetPtr();
  if (mover->isFirstFrame) {
    PST_TOOLS_InitNormalState(mover);
    if (carried) {
      bool mix = false;
      PST_TOOLS_SetAnim(mover, SearchAnimFor(objects.GetCarriedKindFlags(*carried), mix));
      if (mix) PST_TOOLS_SetMixAnim(mover, kAnimSearchMix);
    } else {
      PST_TOOLS_SetAnim(mover, kAnimSearch);
    }
    objects.SmellBegin();
  }
  if (mover->agentPtr) mover->agentPtr->SetSound(kSearchSound, kSoundFlags);
  if (PST_DoesSmelloSearch(mover, dt, command)) {
    // A hit is only tested while the search goes on. The carried object is let go first, because
    // IMPACT is entered without it.
    if (PST_DoesImpactPlayer(mover)) {
      if (carried) objects.StopCarryObject(*carried, false, false, -1.0f);
      return StateGoTo(mover, IMPACT);
    }
    PST_TOOLS_ResetHSpeed(mover, dt);
    PST_TOOLS_ManageEffects(mover, dt, kSlowEffects);
    return 0;
  }
  // Reached when the button is released or the search is no longer allowed; a creature still
  // carrying goes back to the carrying wait.
  return StateGoTo(mover, carried ? CARRYWAIT : WAIT);
}

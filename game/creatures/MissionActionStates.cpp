/*
 * Runs the states in which a mission, not the player's pad, decides what a creature does: it
 * stands at a semaphore, holds a static pose or works at a push-lift. Entry work hangs on
 * isFirstFrame and exit work on isLeaving. The push-lift goes round in a ring: the start state
 * plays its animation out, the current state follows the effort and flags polled from
 * CreatureMissionServices_G, and the end state leads back to the start. A static action that runs
 * out drops into the static wait and reports to the same service.
 */
#include "game/creatures/MissionActionStates.h"

#include "engine/core/Name_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"

namespace {

// The effort and lifting animations are consecutive runs indexed by adding a step to their first
// id, 137 to 144 and 146 to 154, so these values can't be renumbered one at a time.
enum : long {
  kAnimSemaphore = 11,
  kAnimPushStart = 136,
  kAnimEffort = 137,
  kAnimLiftFrom = 144,
  kAnimLiftTransition = 145,
  kAnimLifting = 146,
  kAnimLetGo = 155,
};
// The message past which a held static action does not return.
constexpr long kStaticHoldMessage = 12;
constexpr uint64_t kPushLiftLeftEvent = 0x40000;
constexpr float kEffortBlend = 0.1f;

void Still(CreaturesMove_G* m) { m->SetTotalSpeed(VEC3F_NULL); }

}  // namespace

int32_t PST_Func_Semaphore_Init(CreaturesMove_G* m, float, PCommand_K&) {
  // Even its leaving call sends the creature on to the semaphore's core.
  Still(m);
  PST_TOOLS_SetAnim(m, kAnimSemaphore);
  return StateGoTo(m, SEMAPHORE_CORE);
}

int32_t PST_Func_Semaphore_Core(CreaturesMove_G* m, float, PCommand_K&) {
  Still(m);
  return 0;
}

int32_t PST_Func_ShootTarget_Init(CreaturesMove_G* m, float, PCommand_K&) {
  if (!m->isLeaving) Still(m);
  return 0;
}

int32_t PST_Func_StaticWait(CreaturesMove_G* m, float, PCommand_K&) {
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, m->staticWaitAnim);
    Still(m);
  }
  return 0;
}

int32_t PST_Func_StaticAction(CreaturesMove_G* m, float, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, m->staticAnim);
    Still(m);
  }
  // An action held past its message 12 stays until a mission moves it on.
  if (m->timeInState >= PST_TOOLS_GetAnimLength(m, m->staticAnim, 0.0f) &&
      !PST_TOOLS_IsAfterMsgInAnim(m, kStaticHoldMessage)) {
    // The state changes before the mission is told, so a state chosen during that call isn't
    // overwritten by STATIC_WAIT.
    m->GoToState(STATIC_WAIT);
    CreatureMissionServices_G::Get().StaticActionEnded(StateCreature(m));
    return 1;
  }
  return 0;
}

int32_t PST_Func_PushLiftStart(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimPushStart);
    m->animDuration = PST_GETCURANIMDURATION(m);
    m->UnHideMesh(Name_K("Object"));
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, PUSHLIFTCURRENT);
  PST_TOOLS_ResetHSpeed(m, dt);
  return 0;
}

int32_t PST_Func_PushLiftCurrent(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->eventFlags |= kPushLiftLeftEvent;
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimEffort);
    m->animEndTime = 0.0f;
  }
  CreatureMissionServices_G::PushLift lift;
  if (CreatureMissionServices_G::Get().GetPushLift(lift)) {
    float effort = lift.effort;
    // The negated test also turns a NaN effort into 0, which keeps the casts to an animation step
    // below in range.
    if (!(effort >= 0.0f)) effort = 0.0f;
    if (effort > 1.0f) effort = 1.0f;
    if (lift.started && lift.letGo) return StateGoTo(m, PUSHLIFTEND);
    if (!lift.started) {
      // An effort of 0.5 gives step 3, animation 140; only a full 1.0 reaches 144, the animation
      // the lift transition starts from.
      PST_TOOLS_SwitchAnimSmooth(m, kAnimEffort + static_cast<long>(effort * 7.0f), kEffortBlend);
    } else if (!lift.raised) {
      if (m->currentAnim == kAnimLiftFrom) {
        PST_TOOLS_SetAnim(m, kAnimLiftTransition);
        m->animEndTime = m->timeInState + PST_GETANIMDURATION(m, kAnimLiftTransition);
      } else if (m->currentAnim == kAnimLiftTransition && m->timeInState > m->animEndTime) {
        PST_TOOLS_SetAnim(m, kAnimLifting);
      }
    } else {
      // Once raised, an effort of 0.5 gives step 4, animation 150, and 1.0 gives 154, just below
      // the let-go animation.
      PST_TOOLS_SwitchAnimSmooth(m, kAnimLifting + static_cast<long>(effort * 8.0f), kEffortBlend);
    }
  }
  PST_TOOLS_ResetHSpeed(m, dt);
  return 0;
}

int32_t PST_Func_PushLiftEnd(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->eventFlags |= kPushLiftLeftEvent;
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimLetGo);
    m->animDuration = PST_GETCURANIMDURATION(m);
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, PUSHLIFTSTART);
  PST_TOOLS_ResetHSpeed(m, dt);
  return 0;
}

#include "game/creatures/StickyStates.h"

#include <cmath>

#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CarryStates.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/SlideStates.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/WaitStates.h"

namespace {

using creature_state_tools::kOnGround;
using creature_state_tools::kSlowEffects;
using creature_state_tools::kIdleDialogAfter;

constexpr long kAnimStuck = 242, kAnimWade = 243, kAnimJumpTry = 244;
constexpr uint32_t kStickyGround = 6;
constexpr uint8_t kStickyTunablesBit = 0x4;
// The stick starts the walk beyond this, and stops it below kStopForce: the
// gap keeps the state from flickering.
constexpr float kWalkForce = 0.2f, kStopForce = 0.1f;

bool HasSticky(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  return m->agentPtr && CreatureGameServices_G::Get().HasSticky(*m->agentPtr);
}

// Tunable 80, the walking speed per unit of run force. Tunable 81, an
// animation speed factor, is left unused: the walk keeps the playback speed
// it started with.
bool WadeSpeed(CreaturesMove_G* m, float& speed) {
  return PST_Tools_GroundTunables(m, 80, 1, &speed, kStickyTunablesBit, "sticky walk");
}

void StartState(CreaturesMove_G* m, long anim) {
  PST_TOOLS_InitNormalState(m);
  PST_TOOLS_SetAnim(m, anim);
}

}  // namespace

bool PST_Tools_IsSkickyUnder(CreaturesMove_G* mover) {
  if (!mover->HasFlag(kOnGround) || GroundKindOf(mover->groundFlags) != kStickyGround || !HasSticky(mover))
    return false;
  float speed = 0.0f;
  return WadeSpeed(mover, speed);
}

int32_t PST_Func_StickyWait(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    StartState(m, kAnimStuck);
    m->SetTotalSpeed(VEC3F_NULL);
  }
  if (StateIsPlayer(m) && m->timeInState > kIdleDialogAfter && m->agentPtr)
    CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "NO_EVENT");
  if (StateHits(m)) return 1;
  if (m->runForce.GetNorm() > kWalkForce) return StateGoTo(m, STICKYRUN);
  if (!PST_Tools_IsSkickyUnder(m)) return StateGoTo(m, WAIT);
  if (PST_TOOLS_CheckCarryObject(m, command) == 0) return StateGoTo(m, CARRYSTART);
  if (PST_DoesSmelloSearch(m, dt, command)) return StateGoTo(m, SMELLOSEARCH);
  if (command.buttons[PCommand_K::JUMP].pressed) return StateGoTo(m, STICKYJUMPTRY);
  return 0;
}

int32_t PST_Func_StickyRun(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    StartState(m, kAnimWade);
    m->SetTotalSpeed(VEC3F_NULL);
  }
  float speed = 0.0f;
  if (!PST_Tools_IsSkickyUnder(m) || !WadeSpeed(m, speed)) return StateGoTo(m, WAIT);
  if (StateHits(m)) return 1;
  if (m->runForce.GetNorm() < kStopForce) return StateGoTo(m, STICKYWAIT);
  const Vec3f v = m->runForce * speed;
  if (PST_DoesSmelloSearch(m, dt, command)) return StateGoTo(m, SMELLOSEARCH);
  // No gravity, no integrator: the pace follows the stick at once. A NaN
  // keeps the last one.
  if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) {
    m->SetTotalSpeed(v);
    m->SetWatchTotalSpeed(v);
  }
  if (command.buttons[PCommand_K::JUMP].pressed) return StateGoTo(m, STICKYJUMPTRY);
  return 0;
}

int32_t PST_Func_StickyJumpTry(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    m->StartDebugJumpLength();
    StartState(m, kAnimJumpTry);
    m->animDuration = PST_GETCURANIMDURATION(m);
    return 0;
  }
  if (StateHits(m)) return 1;
  // The speed stays what the wait or the walk last set.
  if (m->timeInState > m->animDuration) return StateGoTo(m, STICKYWAIT);
  PST_TOOLS_ManageEffects(m, dt, kSlowEffects);
  return 0;
}

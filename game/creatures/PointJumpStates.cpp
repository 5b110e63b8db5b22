/*
 * Brings a creature onto a perch, holds it there and lets it jump off again. Two ways lead in: a
 * timed hop that passes through LANDPOINTJUMPJUMPEND, and a smoothed glide in LANDPOINTJUMP; both
 * end in WAITPOINTJUMP. The states share currentPointJump and ask the perch for its position again
 * on each running frame, so a perch that moves is followed. When PerchPos fails, the state has
 * already changed to FALL, so the state function must return 1 at once and leave the perch alone.
 */
#include "game/creatures/PointJumpStates.h"

#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/GlideHopTools.h"
#include "game/creatures/RopeStates.h"
#include "game/creatures/StateHelpers.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSoundLand;
using creature_state_tools::kSoundHop;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kLandMessage;
using creature_state_tools::kNoValue;
using creature_state_tools::Objects;
using creature_state_tools::Sound;

constexpr long kAnimStand = 46, kAnimGlide = 47, kAnimHop = 48, kAnimLand = 49;
constexpr float kIdleDialogTime = 360.0f;
constexpr float kGlideArrived = 0.01f;

// The bound perch's position now; false without a perch that answers, in
// which case the creature has been sent to fall.
bool PerchPos(CreaturesMove_G* m, Vec3f& p) {
  if (m->currentPointJump && Objects().GetPointJumpPos(*m->currentPointJump, p)) return true;
  m->currentPointJump = nullptr;
  m->GoToState(FALL);
  return false;
}

// An empty ground hit leaves the earlier interaction node in place; the states that call this
// clear the node when they are left.
void FollowGround(CreaturesMove_G* m) {
  if (!m->groundHitNode.IsNull()) m->SetInteractionNode(m->groundHitNode);
}

// A press reported on the first frame is ignored, so the press that led into a state cannot also
// end it.
bool JumpPressed(CreaturesMove_G* m, const PCommand_K& command) {
  return !m->isFirstFrame && command.buttons[PCommand_K::JUMP].pressed;
}

void Landed(CreaturesMove_G* m) {
  if (m->currentPointJump && m->agentPtr) Objects().PointJumpPlayerJustLanded(*m->currentPointJump, *m->agentPtr);
}

// The binding goes before the state change, so the leaving call of WAITPOINTJUMP finds no perch.
// That state therefore has to bring the helpers back itself before it calls this.
int32_t JumpOff(CreaturesMove_G* m) {
  m->currentPointJump = nullptr;
  return StateGoTo(m, JUMP);
}

}  // namespace

int32_t PST_Func_LandPointJumpJump(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->SetInteractionNode(Node_KHdl());
    return 0;
  }
  Vec3f p;
  if (!PerchPos(m, p)) return 1;
  FollowGround(m);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_SetAnim(m, kAnimHop);
    Sound(m, kSoundHop);
    PST_TOOLS_CalcTimeForLink(m, p);
  }
  PST_TOOLS_UpdateTimeForLink(m, p);
  // The hop ends by time, not by contact with the perch.
  if (m->timeInState > m->linkDuration) return StateGoTo(m, LANDPOINTJUMPJUMPEND);
  return 0;
}

int32_t PST_Func_LandPointJumpJumpEnd(CreaturesMove_G* mover, float, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  Vec3f p;
  if (!PerchPos(m, p)) return 1;
  if (m->isFirstFrame) {
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_SetAnim(m, kAnimLand);
    // The perch hears of the landing once, on the first frame, even if a jump then cuts the
    // landing animation short.
    Landed(m);
    if (m->agentPtr) CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "CONTEXT_MOVE");
    Sound(m, kSoundLand);
    if (m->agentPtr) m->agentPtr->Send(kLandMessage, m->agentPtr, kNoValue);
  }
  m->SetMyFuturePos(p, false);
  if (JumpPressed(m, command)) return JumpOff(m);
  if (RopeAnimFinished(m, kAnimLand)) return StateGoTo(m, WAITPOINTJUMP);
  return 0;
}

int32_t PST_Func_LandPointJump(CreaturesMove_G* mover, float, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->SetInteractionNode(Node_KHdl());
    return 0;
  }
  Vec3f p;
  if (!PerchPos(m, p)) return 1;
  FollowGround(m);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimGlide);
    m->DisableFlag(kOrdinaryState);
    // The glide is started once; later frames only move its target to the perch's present
    // position.
    PST_ToolsInitSmoothPos(m, p, true);
  }
  m->smoothTarget = p;
  PST_Tools_SmoothPos(m, PST_TOOLS_GetAnimLength(m, kAnimGlide, 0.0f));
  // A jump may cut the glide short, but only within 0.01 of the perch, so the creature does not
  // leap from halfway.
  if (PST_Tools_DistToSmoothPos(m) < kGlideArrived && JumpPressed(m, command)) return JumpOff(m);
  if (RopeAnimFinished(m, kAnimGlide)) {
    // Closes whatever distance the smoothing has left before the wait begins.
    m->SetMyFuturePos(p, false);
    if (m->agentPtr) Objects().CheckPlayerPointJump(*m->agentPtr);
    Landed(m);
    return StateGoTo(m, WAITPOINTJUMP);
  }
  return 0;
}

int32_t PST_Func_WaitPointJump(CreaturesMove_G* mover, float, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->SetInteractionNode(Node_KHdl());
    // An exit other than by jumping or losing the perch still has it bound here, so the helpers
    // are restored and the binding dropped. After a jump it is already null.
    if (m->currentPointJump) {
      Objects().HidePointJumpHelpers(*m->currentPointJump, false);
      m->currentPointJump = nullptr;
    }
    return 0;
  }
  Vec3f p;
  if (!PerchPos(m, p)) return 1;
  FollowGround(m);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimStand);
    m->SetTotalSpeed(VEC3F_NULL);
    // PerchPos succeeded above, so the perch is not null from here on.
    Objects().HidePointJumpHelpers(*m->currentPointJump, true);
  }
  if (m->timeInState > kIdleDialogTime && m->agentPtr && StateIsPlayer(m))
    CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "NO_EVENT");
  m->SetMyFuturePos(p, false);
  if (JumpPressed(m, command)) {
    // The perch must be told before JumpOff, which clears the pointer used here.
    if (m->agentPtr) Objects().PointJumpPlayerJustJump(*m->currentPointJump, *m->agentPtr);
    Objects().HidePointJumpHelpers(*m->currentPointJump, false);
    return JumpOff(m);
  }
  return 0;
}

// Does nothing, by design.
int32_t PST_Func_JumpPointJump(CreaturesMove_G*, float, PCommand_K&) { return 0; }

void PST_TOOLS_HopOntoPointJump(CreaturesMove_G* mover, ObjPointJump_G* point) {
  // A null point changes nothing, and the current state goes on.
  if (!point) return;
  mover->ForceCurrentState(LANDPOINTJUMPJUMP);
  mover->currentPointJump = point;
}

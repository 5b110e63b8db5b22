/*
 * Moves a creature along a beam, which the shared rope helpers treat as its current rope. It
 * arrives by a glide or by a timed hop with its own end state, and both lead to the wait. From
 * there it walks, turns round or jumps off, and walk and turn come back to the wait. Each frame
 * orients or places the creature, then stands it upright, and ends early when the beam no longer
 * answers. Clinging is cleared last, on frames that reach the end without a change of state made
 * here.
 */
#include "game/creatures/BeamRunStates.h"

#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/GlideHopTools.h"
#include "game/creatures/RopeStates.h"
#include "game/creatures/StateHelpers.h"

namespace {

using creature_state_tools::kSoundHop;
using creature_state_tools::kOrdinaryState;

constexpr long kAnimJumpHop = 76, kAnimJumpEnd = 77, kAnimWalk = 78, kBeamAnimLand = 79, kAnimWait = 80,
               kAnimUTurn = 81;
// The tunable: walking speed along a beam.
constexpr long kWalkSpeed = 180;
constexpr float kIdleDialogTime = 360.0f;
// A landing may be cut short only this near its glide's target.
constexpr float kLandedDistance = 0.01f;

void TiltOn(CreaturesMove_G* m) {
  m->tiltToGroundOnFlag = 1;
  m->tiltToGround = 1.0f;
}

void TiltOff(CreaturesMove_G* m) {
  m->tiltToGroundOnFlag = 0;
  m->tiltToGround = 0.0f;
}

// For states that let go of the beam's node as well. The hop, the walk and the turn call TiltOff
// alone and leave the interaction node as it is.
void LeaveBeam(CreaturesMove_G* m) {
  TiltOff(m);
  m->SetInteractionNode(Node_KHdl());
}

// Stands the creature perpendicular to the beam's slope, never leaning
// sideways; false when the beam does not answer.
bool Upright(CreaturesMove_G* m) {
  Vec3f point, t;
  if (!RopePointOf(m, point, &t)) return false;
  // The up direction comes from the beam's tangent at the creature's point, so it follows a
  // sloping beam.
  m->SetGroundUp(RopeUprightNormal(t));
  return true;
}

// Jumping off a beam lets the engine catch ledges again.
bool JumpsOff(CreaturesMove_G* m, const PCommand_K& command) {
  if (!command.buttons[PCommand_K::JUMP].pressed) return false;
  // The beam is dropped before the change of state. Callers return at once on true, because
  // currentRope is then null and their later steps need it.
  m->SetCurrentRope(nullptr);
  SetClinging(m);
  m->GoToState(JUMP);
  return true;
}

// The beam point as it is now; false when the beam does not answer.
bool BeamPoint(CreaturesMove_G* m, Vec3f& point) { return RopePointOf(m, point, nullptr); }

}  // namespace

int32_t PST_Func_LandBeamRun(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveBeam(m);
    // Asked for on every way out of this state, whether the landing was finished or cut short.
    if (m->agentPtr) CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "CONTEXT_MOVE");
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kBeamAnimLand);
    m->ropeLeanAngle = 0.0f;
    Vec3f point;
    // Without a beam point there is no target for the glide, so the frame ends before the tilt is
    // turned on.
    if (!BeamPoint(m, point)) return 1;
    PST_ToolsInitSmoothPos(m, point, true);
    TiltOn(m);
  }
  // The target is read again each frame, so the glide follows a beam that moves.
  if (!BeamPoint(m, m->smoothTarget)) return 1;
  if (OrientMoveOnRope(m, dt, false, false, false)) return 1;
  // The glide is given the playing time of the landing animation, so that both end together.
  PST_Tools_SmoothPos(m, PST_TOOLS_GetAnimLength(m, kBeamAnimLand, 0.0f));
  if (!Upright(m)) return 1;
  // Until the glide has arrived, running and jumping are ignored, or the creature would start from
  // a point beside the beam. The run force needed here is 0.9, higher than the 0.5 of the other
  // states.
  if (PST_Tools_DistToSmoothPos(m) <= kLandedDistance) {
    if (RunForceOver(m, 0.9f)) return StateGoTo(m, WAITBEAMRUN);
    if (JumpsOff(m, command)) return 1;
  }
  if (RopeAnimFinished(m, kBeamAnimLand)) return StateGoTo(m, WAITBEAMRUN);
  // Not reached on a frame that jumps off, so the clinging set by JumpsOff survives.
  ClearClinging(m);
  return 0;
}

int32_t PST_Func_LandBeamRunJump(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    TiltOff(m);
    return 0;
  }
  Vec3f point;
  if (m->isFirstFrame) {
    m->ropeLeanAngle = 0.0f;
    RopeSound(m, kSoundHop);
    PST_TOOLS_InitNormalState(m);
    // Has to come after PST_TOOLS_InitNormalState, which marks the state as an ordinary one.
    m->DisableFlag(kOrdinaryState);
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_SetAnim(m, kAnimJumpHop);
    if (!BeamPoint(m, point)) return 1;
    // Sets up the timed hop to the beam; linkDuration, tested below, ends it, not the length of
    // the animation.
    PST_TOOLS_CalcTimeForLink(m, point);
    TiltOn(m);
  }
  if (OrientMoveOnRope(m, dt, false, false, false)) return 1;
  if (!Upright(m) || !BeamPoint(m, point)) return 1;
  // The hop aims at the beam's present point, not at the one seen on the first frame.
  PST_TOOLS_UpdateTimeForLink(m, point);
  if (m->timeInState > m->linkDuration) return StateGoTo(m, LANDBEAMRUNJUMPEND);
  return 0;
}

int32_t PST_Func_LandBeamRunJumpEnd(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveBeam(m);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimJumpEnd);
    m->SetTotalSpeed(VEC3F_NULL);
    TiltOn(m);
  }
  if (OrientMoveOnRope(m, dt, false, false, false)) return 1;
  PutPersoOnRope(m);
  // The beam is checked after the creature is placed, because the steps below rely on currentRope.
  if (!m->currentRope || !Upright(m)) return 1;
  if (JumpsOff(m, command)) return 1;
  // A push cuts the landing short, but it goes through the wait, which then chooses between
  // walking and turning.
  if (RunForceOver(m, 0.5f)) return StateGoTo(m, WAITBEAMRUN);
  ClearClinging(m);
  if (RopeAnimFinished(m, kAnimJumpEnd)) return StateGoTo(m, WAITBEAMRUN);
  return 0;
}

int32_t PST_Func_WaitBeamRun(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    LeaveBeam(m);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimWait);
    m->SetTotalSpeed(VEC3F_NULL);
    TiltOn(m);
  }
  // The request is repeated on each frame past 360 seconds, for players only.
  if (m->timeInState > kIdleDialogTime && m->agentPtr && StateIsPlayer(m))
    CreatureGameServices_G::Get().WantGroupDialog(*m->agentPtr, "NO_EVENT");
  if (RopeImpact(m)) return 1;
  if (OrientMoveOnRope(m, dt, false, false, false)) return 1;
  PutPersoOnRope(m);
  if (!m->currentRope || !Upright(m)) return 1;
  if (JumpsOff(m, command)) return 1;
  if (RunForceOver(m, 0.5f)) {
    // The product mixes strength and direction. With a facing of length 1, a force of 1 at 30
    // degrees off gives 0.87 and walks, at 90 degrees it gives 0 and waits, and at 150 degrees it
    // gives -0.87 and turns. A force of 0.6 straight ahead still waits.
    const float d = m->runForce * FacingOf(m);
    if (d > 0.707f) return StateGoTo(m, WALKBEAMRUN);
    if (d < -0.5f) return StateGoTo(m, UTURNBEAMRUN);
  }
  ClearClinging(m);
  return 0;
}

int32_t PST_Func_WalkBeamRun(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    TiltOff(m);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimWalk);
    m->SetTotalSpeed(VEC3F_NULL);
    TiltOn(m);
  }
  if (RopeImpact(m)) return 1;
  // The jump is tested before the creature is turned or moved, so it leaves from last frame's
  // position.
  if (JumpsOff(m, command)) return 1;
  if (OrientMoveOnRope(m, dt, false, false, false)) return 1;
  if (!Upright(m)) return 1;
  // A result of 0 ends the walk. The wait is entered only while a beam is still held; otherwise
  // the frame just ends.
  if (MovePlayerOnRope(m, dt, m->Tunable(kWalkSpeed), true, WAITBEAMRUN) == 0) {
    if (m->currentRope) return StateGoTo(m, WAITBEAMRUN);
    return 1;
  }
  if (!m->currentRope) return 1;
  // Also when the move itself went to the wait.
  ClearClinging(m);
  return 0;
}

// Does nothing, by design.
int32_t PST_Func_JumpBeamRun(CreaturesMove_G*, float, PCommand_K&) { return 0; }

int32_t PST_Func_UTurnBeamRun(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    TiltOff(m);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimUTurn);
    m->SetTotalSpeed(VEC3F_NULL);
    TiltOn(m);
    // Only the first frame of the turn passes true here; the later frames skip this call and just
    // place and move the creature.
    if (OrientMoveOnRope(m, dt, false, true, false)) return 1;
  }
  if (RopeImpact(m)) return 1;
  PutPersoOnRope(m);
  if (!m->currentRope || !Upright(m)) return 1;
  // Names this same state where the walk names the wait, and ignores the result, so the turn lasts
  // until its animation has finished or the beam is lost.
  MovePlayerOnRope(m, dt, m->Tunable(kWalkSpeed), false, UTURNBEAMRUN);
  if (!m->currentRope) return 1;
  if (RopeAnimFinished(m, kAnimUTurn)) return StateGoTo(m, WAITBEAMRUN);
  ClearClinging(m);
  return 0;
}

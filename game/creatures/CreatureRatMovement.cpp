// The player's movement extras: catching ropes and beams in flight and the
// binding to a rope, with the missions' placement on the nearest one. The
// speed-up, blinking, footprints, unsticking, platforms, bumpers, jump points
// and dialogue are not built yet: a frame adds nothing of them and their
// effects only end.
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureRope_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/JumpStates.h"
#include "game/creatures/StateHelpers.h"

namespace {

// How far from the predicted jump, and from a falling creature, a rope is
// caught; how much above the creature (in heights) its catch point may lie;
// above which a falling creature catches the rope with its hands; and how
// much higher than its height a creature stands on a beam's margin.
constexpr float kJumpReach = 0.38f;
constexpr float kFallReach = 0.15f;
constexpr float kHighestCatch = 0.1f;
constexpr float kHandsCatch = 0.25f;
constexpr float kBeamMargin = 1.1f;
constexpr long kPredicted = 10;
constexpr float kPredictionStep = 0.051f;
constexpr float kNearestReach = 10.0f;
// Walking divides by the length: a shorter rope cannot be walked.
constexpr float kShortestRope = 1e-6f;

}  // namespace

void CreaturesMove_G::Update_Rat(float dt, PCommand_K& command) {
  if (ropeGrabDelay > 0.0f) ropeGrabDelay -= dt;
  if (pointJumpGrabDelay > 0.0f) pointJumpGrabDelay -= dt;

  const uint32_t flags = GetStateFlags(currentState);
  if (!StateHasRope(this) || !command.buttons[PCommand_K::CONTEXT_USE].held || (flags & STATEFLAG_BUSY)) return;
  const CreatureObjectServices_G& objects = CreatureObjectServices_G::Get();
  Vec3f facing;
  GetPersoHDir(facing);
  const Vec3f pos = GetPos(0);
  const float height = StatePersoHeight(this);

  CreatureRope_G* rope = nullptr;
  Vec3f at = pos;
  bool fromJump = false;
  if (((flags & STATEFLAG_JUMP) && jumpDescending) || currentState == IMPACTWATER) {
    if (currentRope || ropeGrabDelay > 0.0f) return;
    Vec3f ahead[kPredicted];
    PST_TOOLS_GetNextJumpPositions(this, kPredicted, ahead, 0.0f, kPredictionStep);
    rope = objects.GetNearestRopeFromArrayPos(kPredicted, ahead, &facing, kJumpReach, EQUILIBRE, &at, true);
    if (!rope) {
      at = pos;
      rope = objects.GetNearestRopeFromPos(pos, &facing, kJumpReach, EQUILIBRE, nullptr, false);
    }
    if (rope && at.y > pos.y + kHighestCatch * height) return;
    fromJump = true;
  } else if (totalSpeed.y < 0.0f) {
    rope = objects.GetNearestRopeFromPos(pos, &facing, kFallReach, EQUILIBRE, nullptr, false);
  }
  if (!rope) return;
  ColRopeInfo_G nearest;
  // Bound only where the rope answers, so that no rope is held outside a
  // rope state.
  if (!rope->GetNearestRopeInfos(at, nearest, false, nullptr, 0.0f)) return;
  SetCurrentRope(rope);
  if (!currentRope) return;
  ropeAbscissa = nearest.abscissa;
  MOVE_STATES state;
  if (rope->canFall) {
    ropeHangOffset = height;
    state = fromJump ? LANDROPEJUMP : (nearest.point.y > pos.y + kHandsCatch * height ? AGGRIPROPE : LANDROPE);
  } else {
    ropeHangOffset = kBeamMargin * height;
    state = fromJump ? LANDBEAMRUNJUMP : LANDBEAMRUN;
  }
  // The forced change lets go of the rope: bound again after it.
  ForceCurrentState(state);
  SetCurrentRope(rope);
}

void CreaturesMove_G::SetCurrentRope(CreatureRope_G* rope) {
  // The rope service reports such a rope when it reads it.
  currentRope = rope && rope->length >= kShortestRope ? rope : nullptr;
}

long CreaturesMove_G::ForcePlayerOnNearestRope() {
  CreatureRope_G* rope =
      CreatureObjectServices_G::Get().GetNearestRopeFromPos(GetPos(0), nullptr, kNearestReach, EQUILIBRE, nullptr, true);
  ColRopeInfo_G nearest;
  if (!rope || !rope->GetNearestRopeInfos(GetPos(0), nearest, false, nullptr, 0.0f)) return 1;
  SetCurrentRope(rope);
  if (!currentRope) return 1;
  ropeAbscissa = nearest.abscissa;
  ropeHangOffset = 0.0f;
  ropeLeanAngle = 0.0f;
  lastRunState = INVALIDSTATE;
  SetCurrentState(rope->canFall ? WAITROPE : WAITBEAMRUN);
  return 1;
}

void CreaturesMove_G::StopSpeeded() {
  isSpeeded = 0;
  speededTime = -1.0f;
}

void CreaturesMove_G::StopFlashing() {
  isFlashing = 0;
  flashTimeLeft = -1.0f;
}

void CreaturesMove_G::PlayDialog() {}

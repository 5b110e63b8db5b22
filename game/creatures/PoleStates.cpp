/*
 * Lets a creature catch a bar, swing under it, turn round on it and leap off, perhaps to another
 * bar. PST_TOOLS_CanGrabPole binds the bar as currentRope, POLEGRAB finds the place on it and
 * moves the body below, and POLELOOP holds the swing from which POLETURN and POLEJUMP start. The
 * place is kept in ropeAbscissa and ropeHangOffset, which POLEGRAB must set before the states that
 * call Hang. A bar that stops answering in Hang sends the creature to FALL.
 */
#include "game/creatures/PoleStates.h"

#include <algorithm>

#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureRope_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/JumpStates.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/WallClimbStates.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSoundLand;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kLandMessage;
using creature_state_tools::kNoValue;
using creature_state_tools::kTiny;
using creature_state_tools::Sound;
using creature_state_tools::FlatUnit;

constexpr long kAnimJumpOff = 54, kAnimSwing = 55, kAnimTurn = 56;
constexpr long kSoundCatch = 99, kSoundHang = 39, kSoundJumpOff = 38;
constexpr uint64_t kLanded = MoverHigh(0x4000 | 0x800);
constexpr uint64_t kPoleEffects = 1ull << 59;
// The tunables: the drop below the grip, and the jump off the bar.
constexpr long kHangDrop = 210, kJumpHeight = 34, kJumpLength = 35, kJumpSpeed = 36;
constexpr int kLeftHand = 77, kRightHand = 81;
// A bar within this of the hands is caught; one behind only while nearly
// still; a press this soon after the state began is older than the state.
constexpr float kReach = 0.2f, kStillSq = 0.0025f, kPressAfterStart = 0.05f;
constexpr float kAirborneAfter = 0.1f, kRegrabAfter = 0.2f;
// The stick must be pushed past half its unit length and point more than 120 degrees away from the
// facing, whose cosine is -0.5.
constexpr float kTurnStick = 0.5f, kTurnCos = -0.5f;

// Without a node the world's front stands in, so callers still get a direction.
Vec3f Forward(CreaturesMove_G* m) { return m->nodePtr ? m->nodePtr->GetRotInWorld() * VEC3F_FRONT : VEC3F_FRONT; }

// The bar let go: the creature falls.
int32_t LetGo(CreaturesMove_G* m) {
  m->SetCurrentRope(nullptr);
  return StateGoTo(m, FALL);
}

// Under the bar at the creature's abscissa, turned across it; false (the bar
// let go) when the bar does not answer.
bool Hang(CreaturesMove_G* m, float dt, Vec3f& F) {
  ColRopeInfo_G info;
  CreatureRope_G* bar = m->currentRope;
  if (!bar || !bar->GetRopePos(m->ropeAbscissa, info, m->ropeHangOffset)) {
    LetGo(m);
    return false;
  }
  // The body's position lies below the bar: with a drop of, say, 1.5, a bar point at height 4
  // gives 2.5.
  m->statePoint = info.point - VEC3F_UP * m->Tunable(kHangDrop);
  m->sphereContactVector = info.tangent;
  // Read before the creature is turned below, so the caller gets the facing it had at the start of
  // the step.
  F = Forward(m);
  // The product is level and square to the bar, but may point to either side; the side nearer the
  // present facing is kept, so the creature does not flip. With tangent (1,0,0) it is (0,0,1), and
  // a facing of (0,0,-1) turns it into (0,0,-1).
  Vec3f S = info.tangent ^ VEC3F_UP;
  if (S * F < 0.0f) S = -S;
  m->SetMyFuturePos(m->statePoint, false);
  m->SetWatchTotalSpeed(VEC3F_NULL);
  m->SetMyPositionToFaceNow(m->GetPos(0) + S, true, true);
  PST_TOOLS_ManageEffects(m, dt, kPoleEffects);
  return true;
}

}  // namespace

Vec3f PST_TOOLS_PoleGripPoint(CreaturesMove_G* mover) {
  // A body without hands grips at its height above its feet.
  if (mover->GetSkelBoneCount() <= std::max(kLeftHand, kRightHand))
    return mover->GetPos(0) + VEC3F_UP * StatePersoHeight(mover);
  // Reached only with at least 82 bones, so both hand indices exist.
  return (mover->GetBoneOrgPosInWorld(kLeftHand) + mover->GetBoneOrgPosInWorld(kRightHand)) * 0.5f;
}

bool PST_TOOLS_CanGrabPole(CreaturesMove_G* mover, PCommand_K& command, float window) {
  const PCommand_K::Button& use = command.buttons[PCommand_K::CONTEXT_USE];
  // The press must satisfy both limits. With a window of 0.4 and a state 0.3 s old, it must be
  // less than 0.25 s old; during the first 0.05 s of a state no press counts.
  if (!(use.timeSincePress < window) || !(use.timeSincePress < mover->timeInState - kPressAfterStart)) return false;
  const Vec3f grip = PST_TOOLS_PoleGripPoint(mover);
  CreatureRope_G* bar =
      CreatureObjectServices_G::Get().GetNearestRopeFromPos(grip, nullptr, kReach, POLE, nullptr, false);
  if (!bar) return false;
  const Node_K* barNode = bar->node.GetPtr();
  // Front or behind is judged by the position of the bar's node, not by its point nearest the
  // hands.
  const Vec3f d = (barNode ? barNode->GetWorldTranslation() : grip) - mover->GetPos(0);
  // The speed is compared squared: 0.0025 stands for a speed of 0.05.
  if (Forward(mover) * d < 0.0f && mover->GetLastEffectiveSpeed(0).GetNorm2() > kStillSq) return false;
  mover->SetCurrentRope(bar);
  // The answer is read back from the mover, so a bar that did not become bound counts as no catch.
  return mover->currentRope != nullptr;
}

bool PST_TOOLS_CanGrabPole(CreaturesMove_G* mover, float window) {
  return PST_TOOLS_CanGrabPole(mover, mover->lastCommand, window);
}

int32_t PST_Func_PoleGrab(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (!m->currentRope) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    Sound(m, kSoundCatch);
    ColRopeInfo_G info;
    // The nearest point to the hands fixes where along the bar the creature will hang. If there is
    // none, the bar is dropped and the creature waits instead of falling.
    if (!m->currentRope->GetNearestRopeInfos(PST_TOOLS_PoleGripPoint(m), info, false, nullptr, 0.0f)) {
      m->SetCurrentRope(nullptr);
      return StateGoTo(m, WAIT);
    }
    m->ropeAbscissa = info.abscissa;
    m->ropeHangOffset = 0.0f;
    m->statePoint = info.point - VEC3F_UP * m->Tunable(kHangDrop);
    PST_TOOLS_CalcTimeForLinkNoUp(m, m->statePoint);
  }
  // The target was set on the first frame and is not refreshed here; a bar that has moved
  // meanwhile is caught up with by Hang in POLELOOP.
  PST_TOOLS_UpdateTimeForLinkNoUp(m, m->statePoint);
  if (m->timeInState > m->linkDuration) {
    Sound(m, kSoundHang);
    return StateGoTo(m, POLELOOP);
  }
  m->SetTotalSpeed(VEC3F_NULL);
  PST_TOOLS_ManageEffects(m, dt, kPoleEffects);
  return 0;
}

int32_t PST_Func_PoleLoop(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (!m->currentRope) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimSwing);
    m->animDuration = PST_GETCURANIMDURATION(m);
    // This byte holds the kept jump press. The first frame clears it without reading the button,
    // so the press that led here does not count.
    m->stateByte = 0;
  } else if (!m->stateByte) {
    // A press is kept for the next window.
    m->stateByte = command.buttons[PCommand_K::JUMP].pressed;
  }
  // Jump and turn start only while this holds, and a kept jump is tested first, so it wins over a
  // turn.
  if (PST_TOOLS_CanHitFromAnim(m)) {
    if (m->stateByte) return StateGoTo(m, POLEJUMP);
    Vec3f wanted = command.moveDir;
    // Only the level part of the stick counts. Pushed straight against the facing, the product is
    // -1 and the creature turns; pushed sideways, it is 0 and the swing goes on.
    wanted.y = 0.0f;
    if (wanted.GetNorm() > kTurnStick && FlatUnit(wanted) * FlatUnit(Forward(m)) < kTurnCos)
      return StateGoTo(m, POLETURN);
  }
  Vec3f F;
  if (!Hang(m, dt, F)) return 1;
  // Has to follow Hang, which sets the watch speed to zero.
  m->SetWatchTotalSpeed(F);
  m->SetTotalSpeed(VEC3F_NULL);
  return 0;
}

int32_t PST_Func_PoleTurn(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->SetWatchTotalSpeed(VEC3F_NULL);
    // The half turn is applied on leaving. While the animation plays, Hang keeps the old side;
    // once the facing is reversed here, Hang in POLELOOP picks the opposite side.
    m->SetMyPositionToFaceNow(m->GetPos(0) - Forward(m), true, true);
    return 0;
  }
  if (!m->currentRope) return StateGoTo(m, WAIT);
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimTurn);
    m->animDuration = PST_GETCURANIMDURATION(m);
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, POLELOOP);
  Vec3f F;
  if (!Hang(m, dt, F)) return 1;
  m->SetTotalSpeed(VEC3F_NULL);
  return 0;
}

int32_t PST_Func_PoleJump(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_SetAnim(m, kAnimJumpOff);
    m->animDuration = PST_GETCURANIMDURATION(m);
    m->jumpDescending = 0;
    // The bar is released on the first frame, so this state needs no rope and CanGrabPole can bind
    // a new one.
    m->SetCurrentRope(nullptr);
    Sound(m, kSoundJumpOff);
    PST_TOOLS_InitNormalState(m);
    m->DisableFlag(kOrdinaryState);
    m->jumpDirection = FlatUnit(Forward(m));
    PST_TOOLS_DynamicJump(m, m->Tunable(kJumpHeight), m->Tunable(kJumpLength),
                          m->Tunable(kJumpSpeed) * m->GetRunSpeed(), 0.1f, 0.0f);
    m->fallTopHeight = m->framePos.y;
  } else {
    // Keeps the highest point of the leap: from 2 up to 3.5 and down to 1, it stays at 3.5.
    m->fallTopHeight = std::max(m->fallTopHeight, m->framePos.y);
  }
  // A landed flag left from before the leap cannot end it during the first 0.1 s.
  if (m->timeInState > kAirborneAfter) {
    if (!m->jumpDescending && m->effectiveSpeed.y < 0.0f) m->jumpDescending = 1;
    if (m->HasFlag(kLanded)) {
      if (PST_DoesImpactHeight(m)) return StateGoTo(m, IMPACTFALL);
      Sound(m, kSoundLand);
      if (m->agentPtr) m->agentPtr->Send(kLandMessage, m->agentPtr, kNoValue);
      return StateGoTo(m, WAIT);
    }
  }
  // The window is the whole jump, so the limit that counts is the press made more than 0.05 s
  // after the leap began. Landing is tested earlier and wins when both happen on one frame.
  if (m->timeInState > kRegrabAfter && PST_TOOLS_CanGrabPole(m, command, m->timeInState))
    return StateGoTo(m, POLEGRAB);
  PST_TOOLS_UpdateDynamicConstraintJumpSpeed(m, dt, true, true, 0.0f, 0.0f);
  PST_TOOLS_ManageEffects(m, dt, kPoleEffects);
  return 0;
}

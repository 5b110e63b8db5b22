/*
 * Runs a player's ride on a rolling ball in three states: a hop to the top, a short landing, then
 * walking until a jump, an impact or the loss of the ball. PST_DoesLandBall must succeed first,
 * because it records the ball in ballMover. The states look the ball up from there on each call,
 * so one that no longer resolves sends the creature to WAIT. The position on top is computed anew
 * each frame because the ball moves. The landing and walking states bind creature and ball
 * together on entry and undo it on leaving.
 */
#include "game/creatures/BallStates.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Trigo_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreatureSupports_G.h"
#include "game/creatures/GlideHopTools.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

// The first and last entries are the same, since sector 8 is a full turn and so the same direction
// as sector 0.
const long BallWalkAnimTab[9] = {409, 410, 411, 412, 413, 414, 415, 416, 409};

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kSoundLand;
using creature_state_tools::kSoundHop;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kTiny;
using creature_state_tools::Sound;

constexpr long kAnimStand = 408, kAnimHop = 426, kAnimLand = 427;
// No landing on a ball within this of leaving one.
constexpr float kLandAgainAfter = 1.0f;
constexpr float kSlowestRoll = 0.1f;
constexpr float kAnimBlend = 0.2f;
// Compared with a squared length: the run force must be longer than about 0.71 to turn the rider.
constexpr float kFacingForceSq = 0.5f;

Vec3f Forward(CreaturesMove_G* m) { return m->nodePtr ? m->nodePtr->GetRotInWorld() * VEC3F_FRONT : VEC3F_FRONT; }

Node_KHdl OwnNode(CreaturesMove_G* m) { return m->nodePtr ? m->nodePtr->GetNodeHdl() : Node_KHdl(); }

CreatureBall_G* BallOf(CreaturesMove_G* m) { return CreatureObjectServices_G::Get().GetBall(m->ballMover); }

// The top of the ball, moved toward where it rolls.
Vec3f TopPoint(CreatureBall_G& ball) {
  const float r = ball.GetBallRadius();
  const float k = std::clamp(3.0f * ball.GetRollingSpeed(), 0.0f, 1.0f);
  // For a ball at rest with radius 2, v is 1 up and the result is 2 above the centre, the very
  // top. The roll's share grows to its full 0.01 at a rolling speed of one third. A v longer than
  // half the radius is scaled back to it.
  Vec3f v = VEC3F_UP * (r / 2.0f) + ball.GetRollingVector() * (k * 0.01f);
  const float len = v.GetNorm();
  if (len > r / 2.0f && len > 0.0f) v = v * (r / 2.0f / len);
  return ball.GetBallCentre() + VEC3F_UP * (r / 2.0f) + v;
}

// The tests every frame of the ball states begins with: the ball, for a
// player whose ball still resolves; null (the state sent to WAIT, unless
// this is the leaving call) otherwise.
CreatureBall_G* Riding(CreaturesMove_G* m) {
  CreatureBall_G* ball = StateIsPlayer(m) ? BallOf(m) : nullptr;
  if (!ball && !m->isLeaving) m->GoToState(WAIT);
  return ball;
}

// Off the ball: no companion, no tilt, and the ball lets the creature go.
int32_t GetOff(CreaturesMove_G* m) {
  m->SetInteractionNode(Node_KHdl());
  m->tiltToGround = 0.0f;
  // The ball may have gone by now, so it is looked up again and released only if it still
  // resolves.
  if (CreatureBall_G* ball = BallOf(m)) ball->UnSetCreature();
  return 0;
}

// On the ball the creature collides with nothing.
void OnBall(CreaturesMove_G* m, CreatureBall_G& ball) {
  if (m->nodePtr) m->nodePtr->DisableFlag(Node_K::NF_COLLIDABLE);
  m->SetInteractionNode(ball.GetBallNode());
  m->DisableFlag(kOrdinaryState);
}

void BallAnimation(CreaturesMove_G* m, CreatureBall_G& ball) {
  const float s = ball.GetRollingSpeed();
  if (s > kSlowestRoll) {
    const long index = PST_TOOLS_GetBallAnimation(m);
    // The table entry is compared first, so the time is carried over only when the sector changes.
    // With no sector the playing animation stays.
    if (index >= 0 && BallWalkAnimTab[index] != m->currentAnim)
      PST_TOOLS_SetSameTimeAnim(m, BallWalkAnimTab[index], kAnimBlend);
    // Feet follow the roll: a speed of 1.5 plays at 1.5, while 0.15 is raised to 0.2 so that the
    // steps do not nearly freeze.
    PST_TOOLS_SetAnimSpeed(m, std::max(0.2f, s));
  } else {
    PST_TOOLS_SwitchAnim(m, kAnimStand);
  }
}

}  // namespace

bool PST_DoesLandBall(CreaturesMove_G* mover) {
  if (!StateIsPlayer(mover)) {
    mover->SetInteractionNode(Node_KHdl());
    return false;
  }
  const float since = mover->timeSinceState[BALLWALKING];
  // A negative time does not hold the landing back; only 0 up to 1 second does.
  if (since >= 0.0f && since < kLandAgainAfter) return false;
  const BaseObject_KHdl ball = CreatureObjectServices_G::Get().FindLandingBall(mover->GetPos(0), OwnNode(mover));
  if (ball.IsNull()) return false;
  // Written only on success: a failed search leaves the former ball recorded.
  mover->ballMover = ball;
  return true;
}

long PST_TOOLS_GetBallAnimation(CreaturesMove_G* mover) {
  CreatureBall_G* ball = BallOf(mover);
  if (!ball) return -1;
  Vec3f B = ball->GetBallSpeed();
  // Tested before the vertical part is removed, so the whole speed counts here, while the sector
  // uses only the horizontal direction.
  if (B.GetNorm() < kSlowestRoll) return -1;
  Vec3f F = Forward(mover);
  B.y = F.y = 0.0f;
  if (B.GetNorm2() > kTiny) B.Normalize();
  if (F.GetNorm2() > kTiny) F.Normalize();
  // The clamp keeps rounding from pushing the cosine outside the range the arc cosine accepts.
  float a = O_ACos(std::clamp(B * F, -1.0f, 1.0f));
  // The arc cosine covers half a turn only; the sign of the cross product tells the side and
  // extends the angle to a full turn.
  if ((B ^ F).y < 0.0f) a = 6.28f - a;
  // The factor is 8 / 6.28, one sector for each eighth of a turn, and 0.5 rounds to the nearest.
  // An angle of 1.57 gives sector 2, its mirror 4.71 gives 6, and 6.2 gives 8.
  return std::clamp(static_cast<long>(a * 1.27389f + 0.5f), 0L, 8L);
}

int32_t PST_Func_LandBall(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  // Leaving is handled before the ball is looked up. Only the interaction node is dropped, since
  // SetCreature is not called until the next state.
  if (m->isLeaving) {
    m->SetInteractionNode(Node_KHdl());
    return 0;
  }
  CreatureBall_G* ball = Riding(m);
  if (!ball) return 1;
  if (m->isFirstFrame) {
    Sound(m, kSoundHop);
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimHop);
    m->animDuration = PST_GETCURANIMDURATION(m);
    PST_TOOLS_CalcTimeForLink(m, TopPoint(*ball));
    ball->SetBallCompanionNode(OwnNode(m));
  }
  // The target is renewed each frame so that the hop ends on the ball where it is now, not where
  // it was at take-off.
  PST_TOOLS_UpdateTimeForLink(m, TopPoint(*ball));
  m->DisableFlag(kOrdinaryState);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->timeInState > m->linkDuration) return StateGoTo(m, LANDBALLEND);
  m->SetInteractionNode(ball->GetBallNode());
  return 1;
}

int32_t PST_Func_LandBallEnd(CreaturesMove_G* mover, float, PCommand_K&) {
  CreaturesMove_G* m = mover;
  CreatureBall_G* ball = Riding(m);
  if (m->isLeaving) return GetOff(m);
  if (!ball) return 1;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    Sound(m, kSoundLand);
    PST_TOOLS_SetAnim(m, kAnimLand);
    // Read after the animation is started, because it measures the one now playing.
    m->animDuration = PST_GETCURANIMDURATION(m);
    ball->SetCreature(m);
  }
  // Must follow PST_TOOLS_InitNormalState, since OnBall takes the creature out of the ordinary
  // state that call sets up.
  OnBall(m, *ball);
  m->SetMyFuturePos(TopPoint(*ball), false);
  m->tiltToGround = 1.0f;
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->timeInState > m->animDuration) return StateGoTo(m, BALLWALKING);
  m->SetWatchTotalSpeed(Forward(m));
  return 1;
}

int32_t PST_Func_BallWalking(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  CreatureBall_G* ball = Riding(m);
  if (m->isLeaving) return GetOff(m);
  if (!ball) return 1;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimStand);
    // Needed again although the landing did it: leaving that state goes through GetOff, which
    // makes the ball release the creature.
    ball->SetCreature(m);
  }
  // With more players the rider is neither jumped off nor knocked off.
  if (CreatureGameServices_G::Get().GetPlayerCount() <= 1) {
    if (PST_DoesJump(m, dt, command)) return StateGoTo(m, JUMP);
    if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  }
  const float r = ball->GetBallRadius();
  // This recovers the offset that TopPoint added last, so the normal points straight up on a
  // resting ball and leans with the roll.
  Vec3f n = TopPoint(*ball) - (ball->GetBallCentre() + VEC3F_UP * (r / 2.0f));
  if (n.GetNorm2() > kTiny) n.Normalize();
  m->SetGroundNormals(n);
  m->tiltToGround = 1.0f;
  OnBall(m, *ball);
  if (command.buttons[PCommand_K::DASH].pressed) ball->SetTurbo();
  // A weak run force keeps the present facing instead of turning the rider toward an uncertain
  // direction.
  m->SetWatchTotalSpeed(m->runForce.GetNorm2() > kFacingForceSq ? m->runForce : Forward(m));
  BallAnimation(m, *ball);
  return 1;
}

/*
 * Runs a character's dash as five state functions: the dash itself, the tumble and the bump that
 * knock it out, and the two halves of a U-turn. Each function returns early on the leaving call,
 * sets up its animation and stored values on the first frame, then tests the ways out in a fixed
 * order before it applies movement. Tumble and bump end in WAIT, while the U-turn start leads to
 * the U-turn end and from there back into DASH. The states hand data on through the mover's shared
 * fields, such as stateVector, stateValue, animDuration and currentAnim, so the first-frame setup
 * must come before anything that reads them.
 */
#include "game/creatures/DashStates.h"

#include <cmath>

#include "engine/geometry/CollisionReport_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CarryStates.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/EnemyAttackStates.h"
#include "game/creatures/SkidStates.h"
#include "game/creatures/SlideStates.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"
#include "game/creatures/StickyStates.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kTiny;
using creature_state_tools::Sound;

constexpr long kAnimDash = 246, kAnimDashStart = 249, kAnimLeanRight = 250, kAnimLeanLeft = 251;
constexpr long kAnimBump = 252, kAnimTumble = 253, kAnimUturnLeft = 254, kAnimUturnEndLeft = 255;
constexpr long kAnimUturnEndRight = 256, kAnimUturnRight = 257;
constexpr long kSoundWhoosh = 47, kSoundUturn = 48, kSoundDefaultGround = 3;
constexpr uint64_t kDashEffects = 0x8000000000000000ull;
constexpr const char* kDashFx = "FX_Dash";
// The dash is held through releases shorter than this.
constexpr float kReleaseGrace = 0.1f;
// No bump, tumble or U-turn before the dash has run this long; no U-turn
// within kUturnRest of the last one.
constexpr float kSettleTime = 0.2f, kUturnRest = 0.3f;
// Thrown upwards faster than this, the dash tumbles (unless the ground is of
// the kind that never counts as uphill).
constexpr float kTumbleRise = 0.75f;
constexpr uint32_t kGroundKindNoUphill = 8;
// A wall within about 41 degrees of head-on bumps, at a fifth of the dash
// speed or more.
constexpr float kBumpCos = -0.75f, kBumpShare = 0.2f;
// Cosine limit for a U-turn: the wanted direction must be more than about 101 degrees away from
// the facing.
constexpr float kUturnCos = -0.2f;
// Below this share of the run speed the dash has been stopped.
constexpr float kBlockedShare = 0.66f;
constexpr float kLeanStick = 0.8f, kLeanAfter = 0.5f;

// Pairs a ground material number with the sound the dash makes on it.
struct GroundSound {
  uint32_t material;
  long sound;
};
constexpr GroundSound kGroundSounds[] = {{3, 42}, {2, 43}, {4, 45}, {1, 46}, {5, 44}};

long GroundSoundOf(uint64_t groundFlags) {
  // The material is the four bits from bit 18 up. Flags of 0xC0000 give 3, which the table maps to
  // sound 42; a material without an entry, such as 0, gets the default sound.
  const uint32_t material = (static_cast<uint32_t>(groundFlags) >> 18) & 0xF;
  for (const GroundSound& g : kGroundSounds)
    if (g.material == material) return g.sound;
  return kSoundDefaultGround;
}

// Flattened and normalised; false when too short to give a direction.
bool FlatUnit(Vec3f v, Vec3f& out) {
  v.y = 0.0f;
  // The squared length is tested before normalising, so a near-vertical or zero vector never gets
  // divided by its tiny length. The output is left untouched in that case, so callers must check
  // the result first.
  if (v.GetNorm2() <= kTiny) return false;
  v.Normalize();
  out = v;
  return true;
}

Vec3f Facing(CreaturesMove_G* m) {
  Vec3f f;
  m->GetPersoHDir(f);
  return f;
}

void StopSound(CreaturesMove_G* m, long sound) {
  if (m->agentPtr) m->agentPtr->StopSound(sound);
}

void PlayDashFx(CreaturesMove_G* m) {
  if (m->nodePtr) CreatureGameServices_G::Get().PlayParticle(kDashFx, *m->nodePtr, m->agentPtr, -1, false, nullptr);
}

// The first attack that applies wins, so the order of the tests is their priority. On true the
// state change has already been requested and the caller must end its frame.
bool Attacks(CreaturesMove_G* m) {
  if (PST_TOOLS_DoesNearAttack(m)) return StateGoTo(m, NEARATTACK);
  if (PST_TOOLS_DoesAttackBounce(m)) return StateGoTo(m, ATTACKBOUNCE);
  if (PST_TOOLS_DoesAttackThrow(m)) return StateGoTo(m, ATTACKTHROW);
  if (PST_TOOLS_DoesAttackCharge(m)) return StateGoTo(m, ATTACKCHARGE);
  if (PST_TOOLS_DoesAttackThief(m)) return StateGoTo(m, ATTACKTHIEF);
  return false;
}

// The share of the slide-out left: ((duration - time) / duration)^2, or 1
// for a duration that is not positive.
float SlideOut(const CreaturesMove_G* m) {
  if (!(m->animDuration > 0.0f)) return 1.0f;
  // With a duration of 0.8 and 0.4 elapsed, half the time is left and the share is 0.25. Callers
  // leave the state once the time passes the duration; beyond that point the square would grow
  // again.
  const float left = (m->animDuration - m->timeInState) / m->animDuration;
  return left * left;
}

// The first frame of the tumble and the bump.
void EnterKnock(CreaturesMove_G* m, long anim) {
  PST_TOOLS_InitNormalState(m);
  m->SetFireRunTime(0.0f);
  PST_TOOLS_SetAnim(m, anim);
  // Read after the animation is set, because it is the length of the current one; it decides when
  // the knock ends and how fast the tumble slows.
  m->animDuration = PST_GETCURANIMDURATION(m);
  if (Creatures_G* c = StateCreature(m)) c->SetImpactSound();
  if (StateIsPlayer(m)) CreatureGameServices_G::Get().PlayVibration(m->GetPlayerId(), 1, 255);
}

// The dash animation once the start has played: leaning for a player who
// has dashed half a second with the stick far to a side.
long DashAnim(CreaturesMove_G* m, const PCommand_K& command) {
  if (!StateIsPlayer(m) || !(m->timeInState > kLeanAfter)) return kAnimDash;
  if (command.stick.x > kLeanStick) return kAnimLeanRight;
  if (command.stick.x < -kLeanStick) return kAnimLeanLeft;
  return kAnimDash;
}

void DashAnimSpeed(CreaturesMove_G* m, float s2) {
  Creatures_G* c = StateCreature(m);
  float speed = 0.0f;
  if (StateIsPlayer(m)) {
    // Tunable 107 is the divisor: at a base of 2, a speed of 4 and a factor of 1, the animation
    // runs at 0.5 * 4 / 2 = 1.
    const float base = m->Tunable(107);
    if (base > 0.0f) speed = 0.5f * s2 / base * (c ? c->GetParameterRUNANIMSPEED() : 1.0f);
  } else {
    const float run = c ? c->GetRunAnimSpeed() : 1.0f;
    if (run > 0.0f) speed = 0.5f * s2 / run;
  }
  // A block without its base speed keeps the animation's own pace.
  if (std::isfinite(speed) && speed > 0.0f) PST_TOOLS_SetAnimSpeed(m, speed);
}

// The wall ahead and the throw upwards, once the dash has settled.
bool Knocked(CreaturesMove_G* m, float s) {
  if (!(m->timeInState > kSettleTime)) return false;
  // The tumble is tested before the wall, so a dash that meets both conditions tumbles.
  if (GroundKindOf(m->groundFlags) != kGroundKindNoUphill && m->effectiveSpeed.y > kTumbleRise)
    return StateGoTo(m, DASHFALL);
  // Both vectors are flattened, so only the horizontal angle counts. At a dash speed of 5 the
  // character must move faster than 1 for the contact to bump.
  if (m->sphereContact && s > kBumpShare * m->GetDashSpeed()) {
    Vec3f E, N;
    if (FlatUnit(m->effectiveSpeed, E) && FlatUnit(m->sphereContactVector, N) && E * N < kBumpCos)
      return StateGoTo(m, DASHBUMP);
  }
  return false;
}

bool UturnWanted(CreaturesMove_G* m) {
  const float sinceWait = m->timeSinceState[WAIT];
  const float sinceStart = m->timeSinceState[DASHUTURNSTART];
  if (!(sinceWait > kSettleTime)) return false;
  // A negative time since the U-turn start skips the rest period.
  if (sinceStart >= 0.0f && !(m->timeSinceState[DASHUTURNEND] > kUturnRest)) return false;
  Vec3f W;
  if (!FlatUnit(m->commandMoveDir, W)) return false;
  return W * Facing(m) < kUturnCos;
}

void GroundSoundStep(CreaturesMove_G* m) {
  if (!m->agentPtr) return;
  const long sound = GroundSoundOf(m->groundFlags);
  // A sound already playing is left to run on. Otherwise the previous one is stopped and the one
  // for the present ground starts, which covers both a change of ground and a sound that has
  // ended.
  if (m->agentPtr->GetSoundIsPlaying(sound)) return;
  if (m->stateValue > 0) m->agentPtr->StopSound(m->stateValue);
  m->stateValue = sound;
  m->agentPtr->SetSound(sound, kSoundFlags);
}

}  // namespace

int32_t PST_Func_Dash(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    // The value is -1 until a ground sound has been started, hence the test.
    if (m->stateValue > 0) StopSound(m, m->stateValue);
    StopSound(m, kSoundWhoosh);
    m->tiltToGround = 0.0f;
    if (m->nodePtr) CreatureGameServices_G::Get().StopParticle(kDashFx, *m->nodePtr);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    // Out of a U-turn the dash goes on at speed: no start animation.
    const bool resumed = m->previousState == DASHUTURNEND;
    PST_TOOLS_SetAnim(m, resumed ? DashAnim(m, command) : kAnimDashStart);
    // Zero lets the lean choice and the blocked test below begin at once after a U-turn; otherwise
    // both wait until the start animation has played.
    m->animEndTime = resumed ? 0.0f : PST_GETCURANIMDURATION(m);
    m->tiltToGround = 1.0f;
    m->fallTopHeight = m->framePos.y;
    m->stateMarkTime = 0.0f;
    m->stateValue = -1;
  }
  const float s = HorizontalLength(m->effectiveSpeed);

  // The first exit that applies wins. Helpers tested with a plain return of 1 have made the state
  // change themselves.
  if (PST_TOOLS_CheckCarryObject(m, command) == 0) return StateGoTo(m, CARRYSTART);
  if (PST_DoesJump(m, dt, command)) return StateGoTo(m, DASHJUMP);
  ColLineResult_K hit;
  if (PST_Tools_IsGlissadeUnder(m, hit, true, 0.1f)) return StateGoTo(m, GLISMOVE);
  if (PST_Tools_IsGlissadeObjectUnder(m)) return StateGoTo(m, GLISMOVEONOBJECT);
  if (PST_Tools_IsSkidUnder(m)) return StateGoTo(m, SKIDWAIT);
  if (PST_Tools_IsSkickyUnder(m)) return StateGoTo(m, STICKYWAIT);
  if (PST_TOOLS_IsFalling(m, false)) return StateGoTo(m, FALL);
  if (StateHits(m)) return 1;
  PST_TOOLS_DoesLostObjective(m);
  if (Attacks(m)) return 1;
  if (Knocked(m, s)) return 1;
  if (UturnWanted(m)) return StateGoTo(m, DASHUTURNSTART);

  // Time without the dash command adds up, and any frame with it clears the sum. At 0.04 a frame,
  // the third released frame reaches 0.12 and ends the dash. The start animation can't be cut
  // short this way.
  if (!PST_DoesDash(m, dt, command, false) && m->currentAnim != kAnimDashStart) {
    m->stateMarkTime += dt;
    if (m->stateMarkTime > kReleaseGrace) return StateGoTo(m, WAIT);
  } else {
    m->stateMarkTime = 0.0f;
  }

  PST_TOOLS_UpdateDashSpeed(m, dt);
  // Read again after the dash speed update; the blocked test and the animation pace use this
  // value, not the one taken at the top of the frame.
  const float s2 = HorizontalLength(m->GetLastEffectiveSpeed(0));
  if (m->timeInState > m->animEndTime) {
    PST_TOOLS_SwitchAnim(m, DashAnim(m, command));
    if (s2 < kBlockedShare * m->GetRunSpeed()) return StateGoTo(m, WALK);
  }
  // Only the leaning animations get the particles and the whoosh.
  if (m->currentAnim != kAnimDash && m->currentAnim != kAnimDashStart) {
    PlayDashFx(m);
    Sound(m, kSoundWhoosh);
  } else {
    StopSound(m, kSoundWhoosh);
  }
  GroundSoundStep(m);
  DashAnimSpeed(m, s2);
  PST_TOOLS_ManageEffects(m, dt, kDashEffects);
  m->fallTopHeight = m->framePos.y;
  return 0;
}

int32_t PST_Func_DashFall(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    EnterKnock(m, kAnimTumble);
    // The entry speed is kept because each frame scales this fixed vector; scaling the current
    // speed instead would compound the slowdown.
    m->stateVector = m->effectiveSpeed;
  }
  if (PST_TOOLS_IsFalling(m, false)) return StateGoTo(m, FALL);
  if (StateHits(m)) return 1;
  // Tested before the slide, so the share never passes its zero point.
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  PST_TOOLS_ForceHSpeed(m, dt, m->stateVector * SlideOut(m), false);
  PST_TOOLS_ManageEffects(m, dt, kDashEffects);
  return 0;
}

int32_t PST_Func_DashBump(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) EnterKnock(m, kAnimBump);
  if (PST_TOOLS_IsFalling(m, false)) return StateGoTo(m, FALL);
  if (StateHits(m)) return 1;
  // Unlike the tumble, the bump has no slide: horizontal speed is reset every frame, the last one
  // included.
  PST_TOOLS_ResetHSpeed(m, dt);
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  PST_TOOLS_ManageEffects(m, dt, kDashEffects);
  return 0;
}

int32_t PST_Func_DashUturnStart(CreaturesMove_G* mover, float dt, PCommand_K& command) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    // A stick at exactly zero turns left.
    PST_TOOLS_SetAnim(m, command.stick.x > 0.0f ? kAnimUturnRight : kAnimUturnLeft);
    m->stateVector = m->effectiveSpeed;
    m->animDuration = PST_GETCURANIMDURATION(m);
    Sound(m, kSoundUturn);
  }
  if (PST_TOOLS_IsFalling(m, false)) return StateGoTo(m, FALL);
  if (StateHits(m)) return 1;
  if (m->timeInState > m->animDuration) return StateGoTo(m, DASHUTURNEND);
  PlayDashFx(m);
  PST_TOOLS_ForceHSpeed(m, dt, m->stateVector * SlideOut(m), false);
  PST_TOOLS_ManageEffects(m, dt, kDashEffects);
  return 0;
}

int32_t PST_Func_DashUturnEnd(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    // The side is read from the animation the U-turn start left running, before this call replaces
    // it; anything but the right turn ends as a left one.
    PST_TOOLS_SetAnim(m, m->currentAnim == kAnimUturnRight ? kAnimUturnEndRight : kAnimUturnEndLeft);
    m->stateVector = Facing(m);
    // The target lies one unit behind the character, which turns it right round: at (5, 0, 5)
    // facing (0, 0, 1) it is made to face (5, 0, 4).
    m->SetMyPositionToFaceNow(m->framePos - m->stateVector, true, true);
    m->animDuration = PST_GETCURANIMDURATION(m);
  }
  if (PST_TOOLS_IsFalling(m, false)) return StateGoTo(m, FALL);
  if (StateHits(m)) return 1;
  PST_TOOLS_ResetHSpeed(m, dt);
  // The dash recognises this state as the previous one and skips its start animation.
  if (m->timeInState > m->animDuration) return StateGoTo(m, DASH);
  PST_TOOLS_ManageEffects(m, dt, kDashEffects);
  return 0;
}

/*
 * Runs the states a creature goes through after a hit, a long fall, a splash, a burn, a stun or an
 * enemy's death. The PST_DoesImpact tests read event bits or fall height and say whether a hit
 * counts; the state functions then play it out. Each state function deals with isLeaving before
 * isFirstFrame, where animation, jump and most damage are set up, and later calls steer until
 * StateGoTo names the next state. What must survive between calls lives on the mover, chiefly
 * stateByte, hitVector, fallTopHeight and currentAnim. Players lose hit points, enemies a life
 * value between 0 and 1.
 */
#include "game/creatures/ImpactStates.h"

#include <algorithm>
#include <cmath>

#include "engine/agents/AnimatedAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Object_K.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/PCom_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureHitServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/EnemyAttackStates.h"
#include "game/creatures/JumpStates.h"
#include "game/creatures/SlideStates.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

namespace {

using creature_state_tools::kSoundFlags;
using creature_state_tools::kGrabWanted;
using creature_state_tools::kOrdinaryState;
using creature_state_tools::kOnGround;
using creature_state_tools::kSlowEffects;
using creature_state_tools::Game;
using creature_state_tools::Sound;

// Low event bits.
constexpr uint32_t kHitWhileHiding = 0x4, kBlast = 0x8, kStick = 0x80000, kVolumeJump = 0x200000,
                   kPunch = 0x400000, kChaseCatch = 0x800000, kFire = 0x10000000, kFallVolume = 0x80000000,
                   kBall = 0x40000000, kHazard = 0x20000000;
// The attacks the no-damage cheat spares the player: near, bounce, charge
// and thrown objects.
constexpr uint32_t kCheatSpared = 0x07100000;
// The low mask covers bit 3 and bits 19 to 31. kHitWhileHiding (0x4) lies outside it, so the
// impact tests don't see that event and FireRun checks it separately.
constexpr uint32_t kImpactLow = 0xFFF80008, kImpactHigh = 0x20;
// High event bit: a jump was started.
constexpr uint64_t kJumpStarted = MoverHigh(0x100);
constexpr uint64_t kMoveFlagsCleared = MoverHigh(0x80 | 0x10);
constexpr uint64_t kFireEffects = 0x8000000000000000ull;

constexpr long kAnimWait = 1, kAnimFall = 29, kAnimFallDead = 30, kAnimImpact = 57, kAnimImpactLand = 58,
               kAnimWater = 59, kAnimWaterLand = 60, kAnimEnemyHit = 61, kAnimEnemyDeath = 84, kAnimDazed = 108,
               kAnimEjectLand = 225, kAnimEject = 226, kAnimBurnImpact = 423, kAnimFireStart = 424,
               kAnimFireRun = 425, kAnimTeleportFall = 433;
constexpr long kSoundEnemyHit = 6, kSoundBurning = 8, kSoundWater = 9, kSoundWaterSplash = 21, kSoundFall = 16,
               kSoundFallDead = 17, kSoundEnemyDeath = 113;
constexpr long kCarriedChili = 0x10;
constexpr long kBoneImpactFx = 83;

// Difficulty events: kind, then the two numbers.
constexpr long kEventHurt = 0, kEventDrown = 2;

// The extra hit points by difficulty level 0 to 4.
constexpr long kImpactExtra[5] = {0, 0, 0, 1, 4};
// Used for long falls and for water. ImpactFall adds one more point on top, while ImpactWater
// takes this number alone.
constexpr long kFallExtra[5] = {1, 1, 1, 2, 4};

const CreatureHitServices_G& Hits() { return CreatureHitServices_G::Get(); }
uint32_t Low(const CreaturesMove_G* m) { return static_cast<uint32_t>(m->eventFlags); }
uint32_t High(const CreaturesMove_G* m) { return static_cast<uint32_t>(m->eventFlags >> 32); }

bool HasImpactBit(const CreaturesMove_G* m) { return (Low(m) & kImpactLow) || (High(m) & kImpactHigh); }

// The level is clamped to 0 to 4 before it is used as an index, so a level outside that range
// takes the nearest end of the table.
long DifficultyTerm(const long (&table)[5]) {
  const long level = std::clamp(Hits().GetDifficultyLevel(), 0L, 4L);
  return table[level];
}

// Hit points as a whole number; a value that is no number counts none.
long Points(float v) {
  if (!std::isfinite(v)) return 0;
  // Clamping comes before the cast because converting a float that doesn't fit in a long is
  // undefined. The cast drops the fraction, so 1.8 counts as 1.
  return static_cast<long>(std::clamp(v, -1000000.0f, 1000000.0f));
}

// A mover without an agent loses nothing.
void TakePoints(CreaturesMove_G* m, long n) {
  if (m->agentPtr) Hits().SetPlayerImpact(*m->agentPtr, n);
}

void Rumble(CreaturesMove_G* m, long pattern) {
  if (StateIsPlayer(m)) Game().PlayVibration(m->GetPlayerId(), pattern, 255);
}

void Dialog(CreaturesMove_G* m, const char* group) {
  if (m->agentPtr) Game().WantGroupDialog(*m->agentPtr, group);
}

// A missing or empty name plays nothing, so effect names from the enemy settings can be passed
// without a check. The default bone of -1 is used when the caller names none.
void ParticleOnNode(CreaturesMove_G* m, const char* name, long bone = -1, const Vec3f* at = nullptr) {
  if (m->nodePtr && name && *name) Game().PlayParticle(name, *m->nodePtr, m->agentPtr, bone, true, at);
}

void ImpactSound(CreaturesMove_G* m) {
  if (Creatures_G* c = StateCreature(m)) c->SetImpactSound();
}

float Height(const CreaturesMove_G* m) { return m->framePos.y; }

float AnimTime(CreaturesMove_G* m) {
  PlayAnim_K* p = m->agentPtr ? m->agentPtr->GetPlayAnim().GetPtr() : nullptr;
  return p ? p->GetCurTime(0) : 0.0f;
}

// AnimTime gives 0 when there is no animation player, so the end then counts as reached only if
// the length is not above 0.
bool AnimReachedEnd(CreaturesMove_G* m, long anim) {
  return AnimTime(m) >= PST_TOOLS_GetAnimLength(m, anim, 0.0f);
}

void ClearMoveFlags(CreaturesMove_G* m) { m->DisableFlag(kMoveFlagsCleared); }

bool PlayerDead() { return Hits().IsPlayerDead(); }

// Without an agent the caller gets the struct's default values. The states call this again on each
// update instead of keeping a copy on the mover.
EnemyHitSettings_G Settings(CreaturesMove_G* m) {
  EnemyHitSettings_G s;
  if (m->agentPtr) Hits().GetEnemySettings(*m->agentPtr, s);
  return s;
}

float Life(CreaturesMove_G* m) { return m->agentPtr ? Hits().GetLife(*m->agentPtr) : 1.0f; }

// Takes the life lost; true when the enemy has none left.
bool LoseLife(CreaturesMove_G* m, float lost) {
  if (!m->agentPtr) return false;
  // A loss that is not finite takes nothing, whereas a stored life that is not finite becomes 0
  // and so counts as dead. With life 0.75 and a loss of 0.5 the result is 0.25 and false; a second
  // such hit clamps -0.25 to 0 and returns true.
  float life = Life(m) - (std::isfinite(lost) ? lost : 0.0f);
  life = std::clamp(std::isfinite(life) ? life : 0.0f, 0.0f, 1.0f);
  Hits().SetLife(*m->agentPtr, life);
  return life <= 0.0f;
}

void DropCarried(CreaturesMove_G* m, bool strong, bool hide) {
  if (ObjectThrow_K* carried = m->GetCarrying().GetPtr())
    CreatureObjectServices_G::Get().StopCarryObject(*carried, strong, hide, -1.0f);
}

// The glissade probe runs only when a ground node is known.
bool SlideGroundUnder(CreaturesMove_G* m) {
  ColLineResult_K hit;
  return !m->groundHitNode.IsNull() && PST_Tools_IsGlissadeUnder(m, hit, true, 0.1f);
}

void SlowEffects(CreaturesMove_G* m, float dt) { PST_TOOLS_ManageEffects(m, dt, kSlowEffects); }

float RunSpeed(CreaturesMove_G* m) { return m->GetRunSpeed(); }

}  // namespace

// The early returns narrow which events count before the general mask is tested. When IsCook
// holds, only an event with kHazard gets through, and when IsReleased holds, only one with
// kFallVolume. With the no-damage cheat on, a single spared bit is enough to reject the impact.
bool PST_DoesImpactPlayer(CreaturesMove_G* mover) {
  if (!StateIsPlayer(mover) || !mover->agentPtr) return false;
  const CreatureHitServices_G& hits = Hits();
  const uint32_t low = Low(mover);
  if (hits.IsCook(*mover->agentPtr) && !(low & kHazard)) return false;
  if (hits.IsReleased(*mover->agentPtr) && !(low & kFallVolume)) return false;
  if ((low & kCheatSpared) && hits.IsCheatOn(kCheatNoDamage)) return false;
  return HasImpactBit(mover);
}

bool PST_DoesImpactEnemy(CreaturesMove_G* mover) {
  mover->UpdateFastPtrs();
  if (!mover->agentPtr || !Hits().IsEnemy(*mover->agentPtr)) return false;
  if (!HasImpactBit(mover)) return false;
  // An enemy under this command never reports an impact, whatever bits are set.
  if (mover->CurrentCommandKind() == PCOM_WANDERINGSPLINE) return false;
  const EnemyHitSettings_G s = Settings(mover);
  // A negative impact value in the settings makes the enemy immune to that kind of attack. Zero is
  // different: the hit still counts and plays, but costs no life.
  if ((Low(mover) & kPunch) && s.punchImpact < 0.0f) return false;
  if ((Low(mover) & kStick) && s.stickImpact < 0.0f) return false;
  return true;
}

bool PST_DoesImpactHeight(CreaturesMove_G* mover) {
  if (!StateIsPlayer(mover) || !mover->agentPtr) return false;
  if (Hits().IsReleased(*mover->agentPtr)) return false;
  // The drop is measured from the highest point recorded in fallTopHeight, so states that begin or
  // extend a flight must keep that field current. A drop exactly equal to tunable 42 doesn't hurt.
  const float h = mover->fallTopHeight - Height(mover);
  if (!(h > mover->Tunable(42))) return false;
  // Landing on a pad that throws at once never hurts.
  return !CreatureObjectServices_G::Get().IsHarmlessBumper(mover->groundHitNode);
}

// Throws the player into the air, takes the hit points and plays the landing. The first call picks
// the jump and the damage from the event bits, and later calls move the body until it touches the
// ground. From there it goes to IMPACTFALL, FIRERUN, DEATHBLUR or WAIT. A mover that isn't a
// player is sent to WAIT at once.
int32_t PST_Func_Impact(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  const uint32_t low = Low(m);
  if (m->isFirstFrame) {
    ImpactSound(m);
    m->SetFireRunTime(0.0f);
    // Remembers whether fire caused the hit, because later calls choose the facing, the animation
    // and the next state from this byte and not from the event bits.
    m->stateByte = (low & kFire) ? 1 : 0;
    Rumble(m, 3);
    if (!StateIsPlayer(m)) return StateGoTo(m, WAIT);
    PST_TOOLS_InitNormalState(m);
    m->SetRunForce(VEC3F_NULL);
    // Restarts the fall measurement from the present height, so a drop made before the hit isn't
    // counted again at landing.
    m->fallTopHeight = Height(m);
    ClearMoveFlags(m);
    ParticleOnNode(m, "FX_Impact");

    const CreatureHitServices_G& hits = Hits();
    // The first matching branch wins, so the order decides when several bits are set. With both
    // kChaseCatch and kBlast the blast branch is taken, and the jump to TELEPORTFALL doesn't
    // happen.
    if (low & 0x27100000) {
      hits.AddDifficultyEvent(kEventHurt, 33.0f, 180.0f);
      m->deathCause = 5;
    } else if (low & 0x18000000) {
      hits.AddDifficultyEvent(kEventDrown, 33.0f, 180.0f);
      m->deathCause = 5;
    } else if (low & (kVolumeJump | kBlast)) {
      m->deathCause = 5;
    } else if (low & kChaseCatch) {
      hits.AddDifficultyEvent(kEventDrown, 33.0f, 180.0f);
      m->deathCause = 1;
      // This path returns before the common damage code below, so the points have to be taken
      // here, without the difficulty extra.
      TakePoints(m, Points(m->hitDamage));
      return StateGoTo(m, TELEPORTFALL);
    }

    const float speed = m->Tunable(21) * RunSpeed(m);
    if (low & kVolumeJump) {
      // For a volume jump hitVector holds a target position, not a direction. It is read first and
      // then overwritten with the flat unit direction to the target, because later calls use the
      // field as the way to face.
      Vec3f target = m->hitVector;
      PST_TOOLS_DynamicJumpGoto(m, target, m->Tunable(20), speed, 0.1f);
      Vec3f d = target - m->GetPos(0);
      d.y = 0.0f;
      // A target straight above or below leaves no horizontal direction to normalize, so hitVector
      // is then left as it was.
      if (d.GetNorm2() > 1e-6f) m->hitVector = d.Normalize();
      m->deathCause = 5;
    } else {
      if (low & kFallVolume) m->deathCause = 5;
      // Here hitVector is a direction, and the body is thrown the opposite way. Since a player who
      // isn't burning is turned along hitVector, he flies backwards.
      m->jumpDirection = -m->hitVector;
      PST_TOOLS_DynamicJump(m, m->Tunable(19), m->Tunable(20), speed, 0.1f, 0.0f);
    }
    PST_TOOLS_SetAnim(m, m->stateByte ? kAnimBurnImpact : kAnimImpact);
    // No points are taken while the player is flashing or shielded, though the throw still plays.
    // For example, hitDamage 2.5 at difficulty level 4 costs 2 + 4 = 6 points.
    if (!m->isFlashing && !hits.IsCheatOn(kCheatShielded))
      TakePoints(m, Points(m->hitDamage) + DifficultyTerm(kImpactExtra));
    return 0;
  }

  const bool burning = m->stateByte != 0;
  // Follows the top of the arc, so the height test at landing measures from the highest point of
  // the throw and not from where it began.
  m->fallTopHeight = std::max(m->fallTopHeight, Height(m));
  m->SetWatchTotalSpeed(burning ? -m->hitVector : m->hitVector);
  // Read before the landing code below may change the animation, so the call that starts the
  // landing animation still counts as airborne and the next one is the first to press the body
  // down.
  const bool landingAnim = m->currentAnim == kAnimImpactLand;
  if (landingAnim)
    m->SetTotalSpeed(VEC3F_DOWN * 3.0f);
  else
    PST_TOOLS_UpdateDynamicConstraintJumpSpeed(m, dt, burning, true, 0.0f, 0.0f);
  SlowEffects(m, dt);

  // Ground contact in the first tenth of a second is ignored, so the ground the jump starts from
  // isn't taken for the landing.
  const bool landing = m->timeInState > 0.1f && m->HasFlag(kOnGround) && !landingAnim;
  if (landing) {
    // The height test comes first, so a long drop leads to IMPACTFALL even when burning, and that
    // state sets the fire time back to zero.
    if (PST_DoesImpactHeight(m)) return StateGoTo(m, IMPACTFALL);
    if (burning && PlayerDead()) {
      PST_TOOLS_SetAnim(m, kAnimImpactLand);
      return StateGoTo(m, DEATHBLUR);
    }
    if (burning) {
      // FireRun goes back to WAIT when this time is used up, so it has to be set before the change
      // of state. This function does nothing on leaving, which keeps the value intact.
      m->SetFireRunTime(m->Tunable(113));
      return StateGoTo(m, FIRERUN);
    }
    PST_TOOLS_SetAnim(m, kAnimImpactLand);
    return 0;
  }
  // A dead player doesn't wait for the landing animation to finish.
  if (landingAnim && PlayerDead()) return StateGoTo(m, DEATHBLUR);
  if (landingAnim && AnimReachedEnd(m, kAnimImpactLand)) {
    Dialog(m, "AFTER_IMPACT");
    return StateGoTo(m, WAIT);
  }
  // Enemies keep off a player just hit; never less than five and a half
  // seconds, which the enemies' attacks count on.
  if (m->agentPtr)
    Hits().SetAttackGrace(*m->agentPtr, 2.5f + std::max(0.005f * Hits().GetDynamicDifficulty(), 3.0f));
  return 0;
}

// Plays the hard landing after a long drop and takes points for its height. The player stays down
// for the length of the chosen animation, then returns to WAIT or, if dead, goes on to the death
// state.
int32_t PST_Func_ImpactFall(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    // Tested before any damage, so landing on a slide costs no points and goes straight into
    // sliding.
    if (SlideGroundUnder(m)) return StateGoTo(m, GLISMOVE);
    PST_TOOLS_InitNormalState(m);
    const float h = m->fallTopHeight - Height(m);
    const float t42 = m->Tunable(42), t43 = m->Tunable(43);
    if (h > t42) {
      long heightTerm = 0;
      if (t43 > 0.0f) {
        // Each full step of tunable 43 beyond tunable 42 costs a point. With 3 and 2 as the
        // tunables, a drop of 8 gives floor(5 / 2) = 2; at difficulty level 3 the total is 2 + 2 +
        // 1 = 5. The check above keeps the division away from zero.
        heightTerm = Points(std::floor((h - t42) / t43));
      } else if (!m->impactTunablesReported) {
        // Without a height per point the fall costs its base alone.
        m->impactTunablesReported = 1;
        ConsoleSink_K::PrintErrorString(0, "%s: tunable 43 (fall height per hit point) is %g: not above 0",
                                        m->nodePtr ? m->nodePtr->GetDebugName() : "A creature",
                                        static_cast<double>(t43));
      }
      TakePoints(m, heightTerm + DifficultyTerm(kFallExtra) + 1);
    }
    // Asked only after the points are taken, because this fall may be the one that kills and the
    // animation, sound and rumble depend on it.
    const bool dead = PlayerDead();
    const long anim = dead ? kAnimFallDead : kAnimFall;
    PST_TOOLS_SetAnim(m, anim);
    Sound(m, dead ? kSoundFallDead : kSoundFall);
    Rumble(m, dead ? 2 : 1);
    m->animDuration = PST_TOOLS_GetAnimLength(m, anim, 0.0f);
    m->eventFlags &= ~kJumpStarted;
    m->SetFireRunTime(0.0f);
    m->deathCause = 3;
  }
  PST_TOOLS_ResetHSpeed(m, dt);
  SlowEffects(m, dt);
  if (m->timeInState > m->animDuration) {
    // With more than one player a dead one goes to WAIT instead of DEATHBLUR.
    if (PlayerDead()) return StateGoTo(m, Hits().GetNbPlayers() > 1 ? WAIT : DEATHBLUR);
    Dialog(m, "AFTER_IMPACT");
    return StateGoTo(m, WAIT);
  }
  return 0;
}

// Makes the creature run forward without stopping while it burns. Slides, falls and new hits are
// tested before any movement, so they interrupt the run in that order, and it otherwise ends on a
// bump or when fireRunTime runs out.
int32_t PST_Func_FireRun(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    // Leaving undoes what the first call switched on, the burning sound and the tilt to the
    // ground, whichever exit was taken.
    if (m->agentPtr) m->agentPtr->StopSound(kSoundBurning);
    m->tiltToGroundOnFlag = 0;
    m->SetFireRunTime(0.0f);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    Sound(m, kSoundBurning);
    PST_TOOLS_SetAnim(m, kAnimFireStart);
    m->animEndTime = PST_TOOLS_GetAnimLength(m, kAnimFireStart, 0.0f);
    m->tiltToGroundOnFlag = 1;
    m->fallTopHeight = Height(m);
  }
  if (SlideGroundUnder(m)) return StateGoTo(m, GLISMOVE);
  if (PST_Tools_IsGlissadeObjectUnder(m)) return StateGoTo(m, GLISMOVEONOBJECT);
  if (PST_TOOLS_IsFalling(m, true)) return StateGoTo(m, FALL);
  if (PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (Low(m) & kHitWhileHiding) return StateGoTo(m, IMPACTHIDE);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  PST_TOOLS_DoesLostObjective(m);

  // Straight ahead at the run speed; the stick only steers sideways.
  Vec3f d;
  m->GetPersoHDir(d);
  d.y = 0.0f;
  if (d.GetNorm2() > 1e-6f) d.Normalize();
  // Horizontal and at right angles to d, so the dot product with runForce keeps only the sideways
  // part of the stick. Pushing forward or back gives 0 and changes nothing.
  const Vec3f p(d.z, 0.0f, -d.x);
  const float s = m->runForce * p;
  const float gravity = m->agentPtr ? Game().GetRunningGravity(*m->agentPtr) : 0.0f;
  // The vertical speed is carried over so that gravity adds up from call to call, while the
  // horizontal part is rebuilt each time. A sideways push of 1 with dt 0.02 adds 0.04 across the
  // running direction.
  const Vec3f speed = Vec3f(0.0f, m->totalSpeed.y, 0.0f) + d * RunSpeed(m) + p * (2.0f * s * dt) +
                      m->GetDownVec() * (gravity * dt);
  m->SetWatchTotalSpeed(speed);
  m->SetTotalSpeed(speed);
  if (m->timeInState > m->animEndTime && m->currentAnim == kAnimFireStart) PST_TOOLS_SetAnim(m, kAnimFireRun);

  if (m->totalSpeed.y > 1.0f) return StateGoTo(m, DASHFALL);
  if (m->sphereContact) {
    Vec3f v = m->effectiveSpeed, n = m->sphereContactVector;
    v.y = 0.0f;
    n.y = 0.0f;
    // A bump needs more than a fifth of the dash speed and a movement against the contact vector.
    // Running head-on into it gives a dot product of -1 and bumps; running along the surface gives
    // about 0 and doesn't. The length checks keep Normalize away from zero vectors.
    if (v.GetNorm() > 0.2f * m->GetDashSpeed() && v.GetNorm2() > 1e-12f && n.GetNorm2() > 1e-12f &&
        v.Normalize() * n.Normalize() < -0.15f)
      return StateGoTo(m, DASHBUMP);
  }
  if (m->fireRunTime < 1e-6f) return StateGoTo(m, WAIT);
  PST_TOOLS_ManageEffects(m, dt, kFireEffects);
  return 0;
}

// Bounces the creature out of the water with a jump, takes points by difficulty alone and plays a
// landing. It ends in WAIT, or in DROWN when the points taken on the first call kill the player.
int32_t PST_Func_ImpactWater(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    m->jumpDescending = 0;
    return 0;
  }
  if (m->isFirstFrame) {
    Sound(m, kSoundWaterSplash);
    Sound(m, kSoundWater);
    if (StateIsPlayer(m)) Dialog(m, "WATER_IMPACT");
    ImpactSound(m);
    m->SetFireRunTime(0.0f);
    Rumble(m, 2);
    PST_TOOLS_InitNormalState(m);
    ClearMoveFlags(m);
    PST_TOOLS_DynamicJump(m, m->Tunable(37), m->Tunable(38), m->Tunable(39) * RunSpeed(m), 0.1f, 0.0f);
    if (m->nodePtr) {
      const Vec3f at = m->nodePtr->GetWorldTranslation() + VEC3F_UP * 0.02f;
      Game().PlayParticle("FX_Plonge", *m->nodePtr, m->agentPtr, -1, true, &at);
    }
    ParticleOnNode(m, "FX_Impact");
    PST_TOOLS_SetAnim(m, kAnimWater);
    TakePoints(m, DifficultyTerm(kFallExtra));
    Hits().AddDifficultyEvent(kEventDrown, 10.0f, 180.0f);
    // Comes after TakePoints, so the death caused by this very splash is seen.
    if (StateIsPlayer(m) && PlayerDead()) return StateGoTo(m, DROWN);
    m->jumpDescending = 0;
  }
  const bool landingAnim = m->currentAnim == kAnimWaterLand;
  PST_TOOLS_UpdateDynamicJumpSpeed(m, dt, false, false, landingAnim);
  SlowEffects(m, dt);
  if (m->timeInState > 0.1f) {
    // Set once when the vertical speed first turns negative. From then on the magnet check runs,
    // so it can't act while the body is still rising.
    if (!m->jumpDescending && m->totalSpeed.y < 0.0f) {
      m->jumpDescending = 1;
      m->stateByte = 1;
    }
    if (m->HasFlag(kOnGround) && !landingAnim) {
      PST_TOOLS_SetAnim(m, kAnimWaterLand);
      return 0;
    }
  }
  if (m->jumpDescending) PST_TOOLS_CheckMagnet(m, dt);
  // Losing the ground during the landing animation also ends the state, so the animation doesn't
  // go on in the air.
  if (landingAnim && (AnimReachedEnd(m, kAnimWaterLand) || !m->HasFlag(kOnGround))) return StateGoTo(m, WAIT);
  return 0;
}

// Lets the player drop while the screen fades out, then moves on to the checkpoint or the death
// state. The fade is started with 0.5 and the state lasts one second, which leaves time for it to
// finish first.
int32_t PST_Func_TeleportFall(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    // Anything still carried is let go and hidden on leaving, so it isn't taken along to the next
    // state.
    DropCarried(m, false, true);
    return 0;
  }
  if (m->isFirstFrame) {
    Hits().AddDifficultyEvent(kEventDrown, 33.0f, 180.0f);
    PST_TOOLS_InitNormalState(m);
    m->SetFireRunTime(0.0f);
    Game().StartFadeToBlack(0.5f, Agent_KHdl(), 0, 0, false, false, false);
    // The screen is dark by the end of this state, so this flag asks for the fade back in later.
    m->fadeInOnWait = 1;
    m->DisableFlag(kGrabWanted);
    if (m->eventFlags & kJumpStarted) {
      PST_TOOLS_SetAnim(m, kAnimTeleportFall);
      m->eventFlags &= ~kJumpStarted;
    }
    return 0;
  }
  PST_TOOLS_UpdateJumpSpeed(m, dt, VEC3F_NULL);
  SlowEffects(m, dt);
  if (m->timeInState > 1.0f) return StateGoTo(m, StateIsPlayer(m) && PlayerDead() ? DEATHBLUR : CHECKPOINT);
  return 0;
}

// Stops the creature for two seconds after a hit while hiding and makes it lose what it carries.
// An object of the chili kind is hidden, and others are released and moved to the hit position.
int32_t PST_Func_ImpactHide(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimWait);
    m->SetFireRunTime(0.0f);
    Sound(m, kSoundEnemyHit);
    if (ObjectThrow_K* carried = m->GetCarrying().GetPtr()) {
      const CreatureObjectServices_G& objects = CreatureObjectServices_G::Get();
      if (objects.GetCarriedKindFlags(*carried) & kCarriedChili) {
        objects.StopCarryObject(*carried, false, true, -1.0f);
      } else {
        Node_K* node = carried->GetNode(0).GetPtr();
        objects.StopCarryObject(*carried, true, false, -1.0f);
        if (node) {
          // In this state hitVector is a world position, not a direction. The object is placed
          // slightly above it, after the release, so that the release can't overwrite the new
          // place.
          node->SetFromWorldTrans(m->hitVector + VEC3F_UP * 0.1f);
          node->Changed();
        }
      }
    }
  }
  if (m->timeInState > 2.0f) return StateGoTo(m, WAIT);
  SlowEffects(m, dt);
  PST_TOOLS_ResetHSpeed(m, dt);
  return 0;
}

// Takes life from an enemy by the kind of hit and plays the reaction. It ends in DEATHENEMIES, in
// the eject state, or in DAZED or WAIT depending on dazedTime.
int32_t PST_Func_ImpactEnemies(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  const EnemyHitSettings_G s = Settings(m);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    m->SetFireRunTime(0.0f);
    const CreatureHitServices_G& hits = Hits();
    if (m->agentPtr && hits.HasMainPlayer()) hits.SetLastHitPosition(*m->agentPtr, m->GetPos(0));
    ParticleOnNode(m, s.impactFx, kBoneImpactFx);
    Sound(m, kSoundEnemyHit);
    const uint32_t low = Low(m);
    float lost = 0.0f;
    // Only the first matching kind costs life. A fall volume takes 1.0, the whole range, so it
    // kills at once. A kind that matches no branch costs nothing but still plays the hit
    // animation.
    if (low & kFallVolume) {
      lost = 1.0f;
    } else if (low & kStick) {
      // Leaves before any life is taken, because the eject state takes it when the enemy lands.
      // Taking it here as well would count the hit twice.
      if (s.stickEject) return StateGoTo(m, IMPACTEJECTENEMIES);
      lost = s.stickImpact;
    } else if (low & kPunch) {
      if (s.punchEject) return StateGoTo(m, IMPACTEJECTENEMIES);
      lost = s.punchImpact;
    } else if (low & kBall) {
      lost = s.ballImpact ? 1.0f : 0.0f;
    } else if ((High(m) & kImpactHigh) || (low & kBlast)) {
      lost = s.bombImpact;
    }
    if (LoseLife(m, lost)) return StateGoTo(m, DEATHENEMIES);
    PST_TOOLS_SetAnim(m, kAnimEnemyHit);
    m->animDuration = PST_TOOLS_GetAnimLength(m, kAnimEnemyHit, 0.0f);
    if (Agent_K* main = Game().GetPlayerAgent(0)) Game().WantGroupDialog(*main, "HIT_NMY");
  }
  DropCarried(m, true, false);
  if (m->timeInState > m->animDuration) return StateGoTo(m, s.dazedTime > 0.0f ? DAZED : WAIT);
  SlowEffects(m, dt);
  PST_TOOLS_ResetHSpeed(m, dt);
  return 0;
}

// Throws the enemy along hitVector, facing back the way it came, and takes the life only when the
// flight ends.
int32_t PST_Func_ImpactEjectEnemies(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  const EnemyHitSettings_G s = Settings(m);
  if (m->isLeaving) {
    if (m->nodePtr && s.ejectFx && *s.ejectFx) Game().StopParticle(s.ejectFx, *m->nodePtr);
    return 0;
  }
  if (m->isFirstFrame) {
    // Keeps the kind of hit, stick or punch, so that the jump values and the life lost at landing
    // come from the same attack even if the event bits have changed by then.
    m->stateByte = (Low(m) & kStick) ? 1 : 0;
    PST_TOOLS_InitNormalState(m);
    m->SetRunForce(VEC3F_NULL);
    m->DisableFlag(kOrdinaryState);
    PST_TOOLS_SetAnim(m, kAnimEject);
    m->jumpDirection = m->hitVector;
    const CreatureEjectJump_G& j = m->stateByte ? s.stickJump : s.punchJump;
    PST_TOOLS_DynamicJump(m, j.height, j.length, j.speed, 0.1f, 0.0f);
  }
  m->DisableFlag(kOrdinaryState);
  m->SetWatchTotalSpeed(-m->hitVector);
  const bool landed = m->currentAnim == kAnimEjectLand;
  if (landed)
    m->SetTotalSpeed(VEC3F_DOWN * 3.0f);
  else
    PST_TOOLS_UpdateDynamicConstraintJumpSpeed(m, dt, false, true, 0.0f, 0.0f);
  ParticleOnNode(m, s.ejectFx);
  SlowEffects(m, dt);
  // The flight also ends when the horizontal speed has almost gone, so an enemy stopped by a wall
  // lands without touching the ground. The first tenth of a second is skipped because the jump
  // starts from the ground.
  if (!landed && m->timeInState > 0.1f && (m->HasFlag(kOnGround) || HorizontalLength(m->totalSpeed) < 0.01f)) {
    PST_TOOLS_SetAnim(m, kAnimEjectLand);
    if (LoseLife(m, m->stateByte ? s.stickImpact : s.punchImpact)) return StateGoTo(m, DEATHENEMIES);
    return 0;
  }
  if (landed && AnimReachedEnd(m, kAnimEjectLand)) return StateGoTo(m, s.dazedTime > 0.0f ? DAZED : WAIT);
  return 0;
}

// Holds the enemy still for dazedTime. If its settings allow it, a new hit after the first tenth
// of a second leads back to IMPACTENEMIES.
int32_t PST_Func_Dazed(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) return 0;
  const EnemyHitSettings_G s = Settings(m);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimDazed);
    m->animDuration = s.dazedTime;
    m->SetFireRunTime(0.0f);
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  if (s.dazedImpact && m->timeInState > 0.1f && PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  SlowEffects(m, dt);
  PST_TOOLS_ResetHSpeed(m, dt);
  return 0;
}

// Plays the death animation, then makes the body spin, fade and shrink for about a second before
// the enemy is removed. stateMarkTime holds the progress of that second part, and its value 0
// marks the call where it begins.
int32_t PST_Func_DeathEnemies(CreaturesMove_G* mover, float dt, PCommand_K&) {
  CreaturesMove_G* m = mover;
  if (m->isLeaving) {
    // Collision is switched off here too, for an exit that comes before the halfway point of the
    // vanishing.
    if (m->nodePtr) m->nodePtr->DisableFlag(Node_K::NF_COLLIDABLE);
    return 0;
  }
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    PST_TOOLS_SetAnim(m, kAnimEnemyDeath);
    Sound(m, kSoundEnemyDeath);
    m->animDuration = PST_TOOLS_GetAnimLength(m, kAnimEnemyDeath, 0.0f);
    m->SetDead(true);
    m->stateMarkTime = 0.0f;
    m->DisableFlag(kOrdinaryState);
  }
  if (m->timeInState <= m->animDuration) {
    m->SetTotalSpeed(VEC3F_NULL);
  } else {
    // Progress is still 0 only at the start of the vanishing, so the collectable is dropped once.
    // Enemies under the two commands below, or with chargeAttack, are removed right after the drop
    // without vanishing.
    if (m->stateMarkTime == 0.0f && m->agentPtr) {
      Hits().DropEnemyCollect(*m->agentPtr, m->GetPos(0));
      const long kind = m->CurrentCommandKind();
      if (kind == PCOM_TAPETTE || kind == PCOM_HIDE || Settings(m).chargeAttack) {
        Hits().KillEnemy(*m->agentPtr);
        return 0;
      }
    }
    // The vanishing's progress is kept from one update to the next.
    const float p = m->stateMarkTime + dt;
    m->stateMarkTime = p;
    m->SetTotalSpeed(Vec3f(0.0f, -0.1f, 0.0f));
    // The fade runs fast at first and then slows. At p = 0.5, s is 0.25 and g is 0.75, so the body
    // has a quarter of its opacity and a scale of about 0.20.
    const float s = (1.0f - p) * (1.0f - p);
    const float g = 1.0f - s;
    if (Node_K* node = m->nodePtr) {
      const float a = 2.0f * 3.14159265f * g * dt;
      const float sa = std::sin(a);
      // A quaternion holds half the angle, so this turns the body by 2a about the vertical axis.
      // The spin speeds up with g towards two turns per second.
      Quat spin(0.0f, sa, 0.0f, std::cos(a));
      Quat rot = node->GetRotation() * spin;
      rot.Normalize();
      node->SetRotation(rot);
      if (ObjectDatas_K* datas = node->GetObjectDatas()) datas->SetDfltColorAlpha(s);
      // The sine term makes the size swell and dip around s on its way down. The lower bound keeps
      // the scale above zero.
      node->SetScale(std::max(1e-6f, s + 0.5f * s * std::sin(3.0f * 3.14159265f * g / 2.0f)));
      node->Changed();
      // The body stops blocking others halfway through, while it is still faintly visible.
      if (p > 0.5f) node->DisableFlag(Node_K::NF_COLLIDABLE);
    }
    if (p > 1.0f && m->agentPtr) {
      Hits().KillEnemy(*m->agentPtr);
      return 0;
    }
  }
  SlowEffects(m, dt);
  m->SetWatchTotalSpeed(VEC3F_NULL);
  m->SetRunForce(VEC3F_NULL);
  return 0;
}

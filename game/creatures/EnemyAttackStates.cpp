// An alarmed enemy notices the hero after a random delay, takes up its
// attack command and attacks when a test holds: a strike at close range, a
// lunge, a throw, a charge that slides on when it misses, or the theft of
// the object last carried in its zone.
#include "game/creatures/EnemyAttackStates.h"

#include <cmath>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Segment_K.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/EnemyCommands.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"

namespace {

using creature_state_tools::Game;
using creature_state_tools::Objects;
using creature_state_tools::OwnPos;
using creature_state_tools::Facing;

// The states also use these as their phase: currentAnim tells a wind-up from a run, or a slide
// from a turn.
enum : long {
  kAnimAlarm = 109,
  kAnimNotice = 110,
  kAnimSuccess = 111,
  kAnimNear = 113,
  kAnimThrow = 114,
  kAnimBounce = 115,
  kAnimChargeRun = 116,
  kAnimChargeWindUp = 117,
  kAnimChargeImpact = 118,
  kAnimChargeSlide = 119,
  kAnimChargeTurn = 120,
  kAnimThief = 121,
  kAnimThiefStick = 432,
};
constexpr uint64_t kHideHitEvent = 0x4;
// The carried objects' kind flag of a stick.
constexpr unsigned long kStickKind = 0x8;
// The strike: a sphere of that radius that far ahead of the enemy.
constexpr float kStrikeAhead = 0.15f, kStrikeRadius = 0.15f;
constexpr float kNearActionTime = 1.0f, kBounceActionTime = 1.0f, kChargeActionTime = 3.0f;
// The lunge lasts 0.17 s at speed 1.9, so it covers about 0.32 units.
constexpr float kBounceFrom = 0.43f, kBounceTo = 0.6f, kBounceSpeed = 1.9f;
constexpr float kChargeSpeed = 2.0f, kChargeRunTime = 1.0f;
constexpr unsigned long kChargeBreakAction = 0x100;
constexpr float kChargeBreakRaise = 0.1f, kChargeBreakLength = 0.5f;
constexpr float kSuccessExtra = 1.0f, kDefaultThrowTime = 3.0f;
// The hero hears the notice within this height and squared distance.
constexpr float kNoticedHeight = 0.5f, kNoticedDist2 = 4.0f;

bool HasAll(const CreaturesMove_G* m, uint64_t bits) { return (m->eventFlags & bits) == bits; }

// Noticed and alarmed, an enemy: its settings.
bool Alarmed(CreaturesMove_G* m, CreatureEnemyAttack_G& a) {
  return HasAll(m, kAlarmEvent | kNoticedEvent) && PST_TOOLS_GetEnemyAttack(m, a);
}

// The player an attack may start on: none while it is still in its grace.
CreaturesMove_G* Target(CreaturesMove_G* m) {
  CreaturesMove_G* hero = PST_GetHero(m);
  return hero && hero->attackGrace <= 0.0f ? hero : nullptr;
}

// Compares squares: a reach of 0.5 admits squared distances up to 0.25. The first test is needed
// because squaring would turn a reach of -0.5 into a valid one; written as a negation, it also
// turns away a value that is not a number.
bool WithinReach(CreaturesMove_G* m, CreaturesMove_G* hero, float reach) {
  if (!(reach >= 0.0f)) return false;
  return (OwnPos(hero) - OwnPos(m)).GetNorm2() <= reach * reach;
}

void Brake(CreaturesMove_G* m, float dt) { PST_TOOLS_ResetHSpeed(m, dt); }

void FaceNow(CreaturesMove_G* m, CreaturesMove_G* hero) {
  if (hero) m->SetMyPositionToFaceNow(OwnPos(hero), true, true);
}

void TurnTo(CreaturesMove_G* m, CreaturesMove_G* hero) {
  if (hero) m->SetPositionToFace(OwnPos(hero));
}

// Does nothing for a creature without attack settings, so the leaving branches can call it without
// checking.
void EventBehavior(CreaturesMove_G* m, bool on) {
  CreatureEnemyAttack_G a;
  if (m->agentPtr && PST_TOOLS_GetEnemyAttack(m, a)) Game().SetEnemyEventBehavior(*m->agentPtr, on);
}

// The hits every attack state takes first; true when one was taken.
bool Hits(CreaturesMove_G* m) { return StateHits(m); }

// A strike that landed left actionTimer above zero, which is how the end of an attack learns of a
// hit made many frames earlier.
int32_t SucceededOrWait(CreaturesMove_G* m) {
  return StateGoTo(m, PST_TOOLS_DoesAttackSucceeded(m) ? ATTACKSUCCESS : WAIT);
}

// The animation is recorded even without a skeleton: the states go by it.
void Play(CreaturesMove_G* m, long anim) {
  PST_TOOLS_SetAnim(m, anim);
  m->currentAnim = static_cast<int32_t>(anim);
}

void Enter(CreaturesMove_G* m, long anim) {
  PST_TOOLS_InitNormalState(m);
  Play(m, anim);
}

float Length(CreaturesMove_G* m, long anim) { return PST_TOOLS_GetAnimLength(m, anim, 0.0f); }

void DropCarried(CreaturesMove_G* m) {
  if (ObjectThrow_K* carried = m->GetCarrying().GetPtr()) Objects().StopCarryObject(*carried, false, false, -1.0f);
}

ObjectThrow_K* ZoneObject(CreaturesMove_G* m) {
  const Node_K* spawn = m->homeNode.GetPtr();
  return spawn ? Objects().GetZoneLastCarried(*spawn) : nullptr;
}

}  // namespace

bool PST_TOOLS_GetEnemyAttack(CreaturesMove_G* m, CreatureEnemyAttack_G& out) {
  m->UpdateFastPtrs();
  return m->agentPtr && Game().GetEnemyAttack(*m->agentPtr, out);
}

bool PST_TOOLS_AttackHit(CreaturesMove_G* enemy, CreaturesMove_G* player, const Vec3f& dir, uint64_t bit,
                         float actionTime, bool frozenBit) {
  if (!player) return false;
  // With dir of unit length the sphere spans 0 to 0.30 ahead of the enemy: a player 0.25 ahead is
  // 0.10 from the centre and is hit, one 0.35 ahead is 0.20 away and is missed.
  const Vec3f centre = OwnPos(enemy) + dir * kStrikeAhead;
  if (!((OwnPos(player) - centre).GetNorm() < kStrikeRadius)) return false;
  // Frozen interactions hold back the event bit alone; the damage, the vector and the enemy's
  // timer are still set, so the attacker counts the strike as a success.
  if (!(frozenBit && Game().ArePlayerInteractionsFrozen())) player->eventFlags |= bit;
  player->hitDamage = 1.0f;
  player->hitVector = dir * -1.0f;
  enemy->actionTimer = actionTime;
  return true;
}

// Relies on being called every frame while the alarm lasts: the first call draws the delay and
// returns false, the later ones count it down by dt.
bool PST_TOOLS_DoesNotice(CreaturesMove_G* m, float dt) {
  if (!HasAll(m, kAlarmEvent) || HasAll(m, kNoticedEvent)) return false;
  CreatureEnemyAttack_G a;
  if (!PST_TOOLS_GetEnemyAttack(m, a)) return false;
  if (!HasAll(m, kNoticePendingEvent)) {
    m->eventFlags |= kNoticePendingEvent;
    m->noticeCooldown = Random();
    return false;
  }
  // The mover counts the delay down too: it runs out in half its time.
  m->noticeCooldown -= dt;
  // A delay of 0.6 s, counted down twice per frame, is used up after about 0.3 s.
  return m->noticeCooldown < 0.0f;
}

// More than a test: for an enemy that had noticed the hero, lost the alarm and carries nothing, it
// swaps the command stack back to the default command. As the noticed bit is cleared, the next
// call returns false.
bool PST_TOOLS_DoesLostObjective(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  if (!PST_TOOLS_GetEnemyAttack(m, a)) return false;
  if (m->GetCarrying().GetPtr() || HasAll(m, kAlarmEvent) || !HasAll(m, kNoticedEvent)) return false;
  m->ResetCommandStack();
  if (a.defaultCommand.type != PCOM_NONE) m->PCom_AddCommand(true, a.defaultCommand);
  // The pending bit goes too, so that the next alarm draws a new delay.
  m->eventFlags &= ~(kNoticedEvent | kNoticePendingEvent);
  return true;
}

bool PST_TOOLS_DoesNearAttack(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  if (!Alarmed(m, a) || !a.nearAttack) return false;
  CreaturesMove_G* hero = Target(m);
  return hero && WithinReach(m, hero, a.nearReach);
}

bool PST_TOOLS_DoesAttackBounce(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  if (!Alarmed(m, a) || !a.bounceAttack) return false;
  CreaturesMove_G* hero = Target(m);
  return hero && WithinReach(m, hero, a.bounceReach);
}

// No reach is tested here, nor for the charge: the target may be at any distance.
bool PST_TOOLS_DoesAttackThrow(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  return Alarmed(m, a) && a.throwAttack && Target(m);
}

bool PST_TOOLS_DoesAttackCharge(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  return Alarmed(m, a) && a.chargeAttack && Target(m);
}

// Unlike the other attacks it does not ask Target, so the hero's grace does not hold it back.
bool PST_TOOLS_DoesAttackThief(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  if (!Alarmed(m, a) || !a.thiefAttack || !(a.thiefReach >= 0.0f)) return false;
  const Node_K* spawn = m->homeNode.GetPtr();
  if (!spawn) return false;
  if (ObjectThrow_K* object = Objects().GetZoneLastCarried(*spawn)) {
    if (!Objects().IsCarriedObjectTakeable(*object) || m->GetCarrying().GetPtr() == object) return false;
    // An object held by a creature may be stolen from a player who is not in CARRYUSESTICK; one
    // held by another creature is left alone. An object nobody carries passes.
    if (auto* carrier = dynamic_cast<CreaturesMove_G*>(object->GetCarrier().GetPtr()))
      if (!StateIsPlayer(carrier) || carrier->currentState == CARRYUSESTICK) return false;
  }
  Vec3f at;
  if (!Objects().GetZoneLastCarriedPos(*spawn, at)) return false;
  return (at - OwnPos(m)).GetNorm2() < a.thiefReach * a.thiefReach;
}

bool PST_TOOLS_DoesAttackSucceeded(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  return Alarmed(m, a) && m->actionTimer > 0.0f;
}

int32_t PST_Func_Notice(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    // Set on leaving rather than at the end of the animation, so an enemy knocked out of this
    // state has noticed the hero too, and PST_TOOLS_DoesNotice does not send it back.
    m->eventFlags |= kNoticedEvent;
    return 0;
  }
  CreaturesMove_G* hero = PST_GetHero(m);
  CreatureEnemyAttack_G a;
  const bool enemy = PST_TOOLS_GetEnemyAttack(m, a);
  if (m->isFirstFrame) {
    Enter(m, kAnimNotice);
    m->animEndTime = Length(m, kAnimNotice);
    if (enemy && a.attackCommand.type != PCOM_NONE && m->CurrentCommandKind() != a.attackCommand.type) {
      m->ResetCommandStack();
      m->PCom_AddCommand(true, a.attackCommand);
    }
    if (hero && hero->agentPtr) {
      // d runs from the hero to the enemy, so a positive product with the hero's facing means the
      // enemy is in front of the hero. The squared limit of 4 is a distance of 2.
      const Vec3f d = OwnPos(m) - OwnPos(hero);
      if (std::fabs(d.y) < kNoticedHeight && d.GetNorm2() < kNoticedDist2 && Facing(hero) * d > 0.0f)
        Game().WantGroupDialog(*hero->agentPtr, "NOTICED");
    }
  }
  // Two phases share one clock: timeInState is not reset, so the alarm's length is added to the
  // end time. With lengths of 1.0 and 1.5 s the second phase ends at 2.5 s. The test of
  // currentAnim stops the alarm from playing again.
  if (m->timeInState > m->animEndTime) {
    if (!(enemy && a.alarm && m->currentAnim != kAnimAlarm)) return StateGoTo(m, WAIT);
    Play(m, kAnimAlarm);
    m->animEndTime += Length(m, kAnimAlarm);
  }
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  TurnTo(m, hero);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_NearAttack(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    Enter(m, kAnimNear);
    m->animDuration = Length(m, kAnimNear);
  }
  if (m->timeInState > m->animDuration) return SucceededOrWait(m);
  if (Hits(m)) return 1;
  CreaturesMove_G* hero = PST_GetHero(m);
  FaceNow(m, hero);
  if (hero && PST_TOOLS_CanHitFromAnim(m))
    PST_TOOLS_AttackHit(m, hero, Facing(m), kNearAttackHit, kNearActionTime, false);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_AttackSuccess(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    Enter(m, kAnimSuccess);
    m->animDuration = Length(m, kAnimSuccess) + kSuccessExtra;
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  if (Hits(m)) return 1;
  FaceNow(m, PST_GetHero(m));
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_AttackThrow(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    EventBehavior(m, false);
    return 0;
  }
  if (m->isFirstFrame) {
    Enter(m, kAnimThrow);
    CreatureEnemyAttack_G a;
    if (PST_TOOLS_GetEnemyAttack(m, a)) {
      EventBehavior(m, true);
      // The settings, not the animation, decide how long the state lasts.
      m->animDuration = a.throwTime;
    } else {
      m->animDuration = kDefaultThrowTime;
    }
    m->animEndTime = Length(m, kAnimThrow);
  }
  if (PST_TOOLS_DoesNearAttack(m)) return StateGoTo(m, NEARATTACK);
  if (Hits(m)) return 1;
  // The throw animation gives way once to the success one, which fills the rest: with a throw of
  // 1.5 s and a throwTime of 4 s, it runs from 1.5 to 4 s.
  if (m->timeInState > m->animEndTime && m->currentAnim == kAnimThrow) {
    Play(m, kAnimSuccess);
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  FaceNow(m, PST_GetHero(m));
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_AttackBounce(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    Enter(m, kAnimBounce);
    m->animDuration = Length(m, kAnimBounce);
  }
  if (m->timeInState > m->animDuration) return SucceededOrWait(m);
  if (Hits(m)) return 1;
  const float t = m->timeInState;
  CreaturesMove_G* hero = PST_GetHero(m);
  if (t < kBounceFrom) {
    TurnTo(m, hero);
    // Renewed every frame of the wind-up and then left alone, so the lunge keeps its last
    // direction and the hero can step aside.
    m->stateVector = Facing(m);
    Brake(m, dt);
  } else if (t < kBounceTo) {
    PST_TOOLS_ForceHSpeed(m, dt, m->stateVector * kBounceSpeed, false);
    PST_TOOLS_AttackHit(m, hero, m->stateVector, kBounceAttackHit, kBounceActionTime, true);
  } else {
    Brake(m, dt);
  }
  return 0;
}

int32_t PST_Func_AttackCharge(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    EventBehavior(m, false);
    return 0;
  }
  if (m->isFirstFrame) {
    Enter(m, kAnimChargeWindUp);
    EventBehavior(m, true);
    m->animEndTime = Length(m, kAnimChargeWindUp);
  }
  if (Hits(m)) return 1;
  CreaturesMove_G* hero = PST_GetHero(m);
  if (m->currentAnim == kAnimChargeWindUp) {
    if (m->timeInState > m->animEndTime) {
      Play(m, kAnimChargeRun);
      // Fixes the direction of the run, which no longer follows the hero from here on.
      m->stateVector = Facing(m);
    } else {
      FaceNow(m, hero);
      Brake(m, dt);
    }
    return 0;
  }
  if (m->currentAnim != kAnimChargeRun) return 0;
  // animEndTime still holds the wind-up's length, so after a wind-up of 0.8 s the run ends at 1.8
  // s.
  if (m->timeInState > m->animEndTime + kChargeRunTime) return StateGoTo(m, ATTACKCHARGESLIDE);
  PST_TOOLS_ForceHSpeed(m, dt, m->stateVector * kChargeSpeed, false);
  const Vec3f f = Facing(m);
  // A swung stick blocks the charge.
  if (hero && hero->currentState != CARRYUSESTICK &&
      PST_TOOLS_AttackHit(m, hero, f, kChargeAttackHit, kChargeActionTime, true))
    return StateGoTo(m, ATTACKCHARGEIMPACT);
  // Reached when the player was not hit: a ray 0.1 above the enemy's position looks 0.5 ahead for
  // something to break, and breaking it ends the charge as a hit does.
  const Vec3f from = OwnPos(m) + VEC3F_UP * kChargeBreakRaise;
  if (Objects().BreakAlong(kChargeBreakAction, Segment_K(from, from + f * kChargeBreakLength), *m))
    return StateGoTo(m, ATTACKCHARGEIMPACT);
  return 0;
}

int32_t PST_Func_AttackChargeImpact(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    Enter(m, kAnimChargeImpact);
    m->animDuration = Length(m, kAnimChargeImpact);
  }
  if (Hits(m)) return 1;
  // A broken object brings the enemy here without renewing actionTimer, so SucceededOrWait can
  // tell it from a hit on the player.
  if (m->timeInState > m->animDuration) return SucceededOrWait(m);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_AttackChargeSlide(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    Enter(m, kAnimChargeSlide);
    m->animDuration = Length(m, kAnimChargeSlide);
    m->stateVector = Facing(m);
    CreatureEnemyAttack_G a;
    // At speed 2.0 a slideDist of 1.3 is covered in 0.65 s, after which the enemy brakes. A slide
    // animation shorter than that cuts the distance short.
    m->stateMarkTime = PST_TOOLS_GetEnemyAttack(m, a) ? a.slideDist : 1.3f;
  }
  // Runs out twice: the first time it starts the turn and extends the duration, the second time,
  // with the turn playing, it ends the state.
  if (m->timeInState > m->animDuration) {
    if (m->currentAnim != kAnimChargeSlide) return SucceededOrWait(m);
    Play(m, kAnimChargeTurn);
    m->animDuration += Length(m, kAnimChargeTurn);
    // The point to face lies straight behind the enemy, so this is a half turn.
    m->SetMyPositionToFaceNow(OwnPos(m) - Facing(m), true, true);
  }
  if (!(m->eventFlags & kNearAttackHit) && PST_DoesImpactPlayer(m)) return StateGoTo(m, IMPACT);
  if (m->eventFlags & kHideHitEvent) return StateGoTo(m, IMPACTHIDE);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  // At twice the unit speed for half the distance: the whole distance.
  if (m->currentAnim == kAnimChargeSlide && m->timeInState < 0.5f * m->stateMarkTime)
    PST_TOOLS_ForceHSpeed(m, dt, m->stateVector * kChargeSpeed, false);
  else
    Brake(m, dt);
  return 0;
}

int32_t PST_Func_AttackThief(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    // Drops the point to face that TurnTo set on the first frame.
    m->ClearPositionToFace();
    EventBehavior(m, false);
    return 0;
  }
  CreaturesMove_G* hero = PST_GetHero(m);
  if (m->isFirstFrame) {
    Enter(m, kAnimThief);
    if (!hero) return 0;
    TurnTo(m, hero);
    long anim = kAnimThief;
    if (ObjectThrow_K* held = hero->GetCarrying().GetPtr())
      if (Objects().GetCarriedKindFlags(*held) & kStickKind) {
        anim = kAnimThiefStick;
        Play(m, anim);
      }
    EventBehavior(m, true);
    m->animDuration = Length(m, anim);
    // Empties the thief's hands first, so that holding something at the end means the theft worked
    // and leads to CARRYWAIT.
    DropCarried(m);
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, m->GetCarrying().GetPtr() ? CARRYWAIT : WAIT);
  if (PST_DoesImpactEnemy(m)) return StateGoTo(m, IMPACTENEMIES);
  // The animation's action event marks the moment of the grab. A carrier has to let go of the
  // object before it is handed over; with no object in the zone the thief takes nothing.
  if (m->eventFlags & kAnimActionEvent) {
    if (ObjectThrow_K* object = ZoneObject(m)) {
      if (object->GetCarrier().GetPtr()) Objects().StopCarryObject(*object, false, false, -1.0f);
      Objects().CarryObject(*object, *m);
    }
  }
  Brake(m, dt);
  return 0;
}

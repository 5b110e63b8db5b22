// The states of the special enemies that their commands put them in: the
// hidden enemy that swallows what the hero carries near it and spits it all
// back out when it dies, the wandering human surprised by the hero, the
// throwing guard's aim, shot and taunt, and the trap's snap.
#include "game/creatures/HiddenEnemyStates.h"

#include <cmath>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/ExtScript_G.h"
#include "game/creatures/AnimStateTools.h"
#include "game/creatures/CreatureHitServices_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/EnemyAttackStates.h"
#include "game/creatures/EnemyCommands.h"
#include "game/creatures/SpeedIntegrators.h"
#include "game/creatures/StateHelpers.h"

namespace {

using creature_state_tools::kTiny2;
using creature_state_tools::Game;
using creature_state_tools::Objects;

enum : long {
  kAnimHiddenWait = 1,
  kAnimHiddenDeath = 84,
  kAnimSurprised = 91,
  kAnimTurnRight = 96,
  kAnimTurnLeft = 97,
  kAnimSurprisedEnd = 98,
  kAnimCatch = 103,
  kAnimHold = 104,
  kAnimCatchEnd = 105,
  kAnimPrepare = 109,
  kAnimRattle = 110,
  kAnimTaunt = 111,
  kAnimHiddenAttack = 112,
  kAnimSnap = 113,
  kAnimShoot = 114,
};
constexpr uint64_t kBlastEvent = 0x8;
constexpr uint64_t kEffects = 0x0800000000000000ull;
// The carried objects' kind flags.
constexpr unsigned long kFlyKind = 0x4, kChiliKind = 0x10;
// Collision options of the mover's low word.
constexpr uint64_t kHiddenCollisionOptions = 0x1800, kAttackCollisionOption = 0x400;
constexpr float kReachHeight = 0.3f;
constexpr float kSpitInterval = 0.1f, kVanishTime = 0.5f;
constexpr float kFxRaise = 0.07f, kBombReach2 = 0.09f;
constexpr long kSoundVanish = 27;
constexpr float kFacingCosine = 0.8f, kSightPageDelay = 0.1f;

// This can still be null, so callers test it before use.
Node_K* NodeOf(CreaturesMove_G* m) { return m->nodePtr ? m->nodePtr : m->NodePtr(); }

// Without a node this is the origin, so two creatures without nodes read as zero apart and
// ToPlayer finds no direction.
Vec3f OwnPos(CreaturesMove_G* m) {
  const Node_K* n = NodeOf(m);
  return n ? n->GetWorldTranslation() : VEC3F_NULL;
}

Vec3f Axis(CreaturesMove_G* m, const Vec3f& local) {
  const Node_K* n = NodeOf(m);
  return n ? n->GetRotInWorld() * local : local;
}

bool Has(const CreaturesMove_G* m, uint64_t bit) { return (m->eventFlags & bit) != 0; }

void Play(CreaturesMove_G* m, long anim) {
  PST_TOOLS_SetAnim(m, anim);
  m->currentAnim = static_cast<int32_t>(anim);
}

// Normal entry and the animation, whose length becomes animDuration.
void Enter(CreaturesMove_G* m, long anim) {
  PST_TOOLS_InitNormalState(m);
  Play(m, anim);
  m->animDuration = PST_TOOLS_GetAnimLength(m, anim, 0.0f);
}

void TurnTo(CreaturesMove_G* m, CreaturesMove_G* hero) {
  // Hands over the place where the hero stands now, not the hero itself. The human and guard
  // states clear it again when they are left.
  if (hero) m->SetPositionToFace(OwnPos(hero));
}

void Effects(CreaturesMove_G* m, float dt) { PST_TOOLS_ManageEffects(m, dt, kEffects); }

void Brake(CreaturesMove_G* m, float dt) { PST_TOOLS_ResetHSpeed(m, dt); }

void Stop(CreaturesMove_G* m, float dt) {
  Effects(m, dt);
  PST_TOOLS_ResetSpeed(m);
}

bool IsEnemy(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  return PST_TOOLS_GetEnemyAttack(m, a);
}

void EventBehavior(CreaturesMove_G* m, bool on) {
  // Callers switch this on in an attack's first frame and off on leaving; keep the two paired, or
  // the behavior outlives the attack.
  if (m->agentPtr && IsEnemy(m)) Game().SetEnemyEventBehavior(*m->agentPtr, on);
}

void LetGo(CreaturesMove_G* m, bool hide) {
  if (ObjectThrow_K* held = m->GetCarrying().GetPtr()) Objects().StopCarryObject(*held, false, hide, -1.0f);
}

// The object leaving the enemy does not collide with it.
void KeepOff(ObjectThrow_K* object, CreaturesMove_G* m) {
  if (Node_K* n = NodeOf(m)) object->SetInteractionNode(n->GetNodeHdl());
}

// Nothing carried gives 0, which matches no kind flag.
unsigned long KindOf(ObjectThrow_K* o) { return o ? Objects().GetCarriedKindFlags(*o) : 0; }

void SetColour(CreaturesMove_G* m, float alpha) {
  if (Node_K* n = NodeOf(m))
    if (ObjectDatas_K* datas = n->GetObjectDatas()) datas->SetDfltColor(Color(1, 1, 1, alpha));
}

// The horizontal unit direction to the player; false when it cannot be
// formed.
bool ToPlayer(CreaturesMove_G* m, CreaturesMove_G* hero, Vec3f& d) {
  if (!hero) return false;
  d = OwnPos(hero) - OwnPos(m);
  d.y = 0.0f;
  // When this fails, d is left unnormalized and must not be used as a direction.
  if (d.GetNorm2() <= kTiny2) return false;
  d.Normalize();
  return true;
}

void TurnHead(CreaturesMove_G* m, float dt) {
  // lookReset goes through a bool and is written back, so a change made by the call is kept for
  // the next frame.
  bool reset = m->lookReset != 0;
  m->TurnHeadTowardsPlayer(dt, reset, m->lookCurrentDir, NodeOf(m), false);
  m->lookReset = reset ? 1 : 0;
}

// The surprised and throwing-guard states need the player: without one
// they wait.
CreaturesMove_G* HeroOrWait(CreaturesMove_G* m) {
  CreaturesMove_G* hero = PST_GetHero(m);
  // WAIT is already requested when null comes back, so the caller must return at once and do
  // nothing more in its state.
  if (!hero) StateGoTo(m, WAIT);
  return hero;
}

bool InSight(const CreaturesMove_G* m) { return Has(m, kSeesHeroEvent); }

}  // namespace

// Hidden enemy.

int32_t PST_Func_HideWait(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    Play(m, kAnimHiddenWait);
    if (Creatures_G* c = StateCreature(m)) c->SetRunningGravity(0.0f);
    m->DisableFlag(kHiddenCollisionOptions);
  }
  // With both events set the alarm wins; HIDERATTLE then tests the blast itself, before anything
  // else it could change state for.
  if (Has(m, kAlarmEvent)) return StateGoTo(m, HIDERATTLE);
  if (Has(m, kBlastEvent)) return StateGoTo(m, HIDEDEATHANIM);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_HideRattle(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) Enter(m, kAnimRattle);
  if (Has(m, kBlastEvent)) return StateGoTo(m, HIDEDEATHANIM);
  // The rattle outlasts its animation for as long as the alarm stays set; both must be over before
  // the enemy hides again.
  if (m->timeInState > m->animDuration && !Has(m, kAlarmEvent)) return StateGoTo(m, HIDEWAIT);
  CreatureEnemyAttack_G a;
  CreaturesMove_G* hero = PST_GetHero(m);
  ObjectThrow_K* carried = hero ? hero->GetCarrying().GetPtr() : nullptr;
  // A hero with empty hands or a flying object is not attacked, since there is nothing here for
  // the enemy to swallow.
  if (carried && !(KindOf(carried) & kFlyKind) && PST_TOOLS_GetEnemyAttack(m, a)) {
    // The height stays in d, so it counts in the distance as well as in its own limit. An
    // attackDist of 0.25 reaches 0.5 away.
    const Vec3f d = OwnPos(hero) - OwnPos(m);
    // The reach is compared with the squared distance, as the data expect.
    if (std::fabs(d.y) < kReachHeight && d.GetNorm2() < a.attackDist) return StateGoTo(m, HIDEATTACK);
  }
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_HideAttack(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    EventBehavior(m, false);
    // Runs on whichever way out, the blast included. Chili is hidden for good measure of the
    // hold's end, while another object is marked swallowed and pushed on the enemy's store, from
    // which HIDEDEATH pops it.
    if (ObjectThrow_K* held = m->GetCarrying().GetPtr()) {
      if (KindOf(held) & kChiliKind) {
        Objects().StopCarryObject(*held, false, true, -1.0f);
      } else {
        Objects().StopCarryObject(*held, false, false, -1.0f);
        Objects().SetObjectSwallowed(*held, true);
        if (m->agentPtr) Game().PushSwallowed(*m->agentPtr, *held);
      }
    }
    return 0;
  }
  CreaturesMove_G* hero = PST_GetHero(m);
  if (m->isFirstFrame) {
    Enter(m, kAnimHiddenAttack);
    m->attackStartPos = OwnPos(m);
    m->stateByte = 0;
    TurnTo(m, hero);
    EventBehavior(m, true);
  }
  if (Has(m, kBlastEvent)) return StateGoTo(m, HIDEDEATHANIM);
  // stateByte is 1 once a chili object has been taken, so that meal ends in death; after another
  // one, or a miss, the enemy goes back to hiding through HIDEATTACKEND.
  if (m->timeInState > m->animDuration) return StateGoTo(m, m->stateByte ? HIDEDEATHANIM : HIDEATTACKEND);
  if (Has(m, kAnimActionEvent)) {
    // An object already held is released first, as the action event may come again during one
    // attack and the new catch needs the hold free.
    if (ObjectThrow_K* held = m->GetCarrying().GetPtr()) {
      Objects().StopCarryObject(*held, false, false, -1.0f);
      KeepOff(held, m);
    }
    ObjectThrow_K* carried = hero ? hero->GetCarrying().GetPtr() : nullptr;
    if (carried) {
      // The mission is told while the hero still carries the object. Then the hero's hold ends
      // before the enemy's begins, so the two do not carry it at once.
      CreatureMissionServices_G::Get().CarryingEaten(carried, m);
      m->stateByte = (KindOf(carried) & kChiliKind) ? 1 : 0;
      Objects().StopCarryObject(*carried, false, false, -1.0f);
      Objects().CarryObject(*carried, *m);
    }
  }
  Brake(m, dt);
  // Repeated every frame rather than on entry alone, so the collision stays off even if something
  // turns it on during the attack.
  if (Node_K* n = NodeOf(m)) n->DisableFlag(Node_K::NF_COLLIDABLE, false);
  m->DisableFlag(kAttackCollisionOption);
  return 0;
}

int32_t PST_Func_HideAttackEnd(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) Enter(m, kAnimRattle);
  // No event is read during this rattle; HIDEWAIT takes up the alarm and the blast again.
  if (m->timeInState > m->animDuration) return StateGoTo(m, HIDEWAIT);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_HideDeathAnim(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) {
    Enter(m, kAnimHiddenDeath);
    // The enemy counts as dead from the start of the animation, although KillEnemy comes only at
    // the end of HIDEDEATH.
    m->SetDead(true);
    LetGo(m, false);
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, HIDEDEATH);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_HideDeath(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  Node_K* node = NodeOf(m);
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    char fx[kExtWordSize] = {};
    if (node && EXT_Getparameter(node, "IMPACT_FX", fx)) {
      const Vec3f at = OwnPos(m) + VEC3F_UP * kFxRaise;
      Game().PlayParticle(fx, *node, m->agentPtr, -1, false, &at);
    }
    // Its reward comes out where it died, as an ordinary enemy's does.
    if (m->agentPtr) CreatureHitServices_G::Get().DropEnemyCollect(*m->agentPtr, OwnPos(m));
    if (m->agentPtr) Game().PlayCreatureSound(*m->agentPtr, kSoundVanish);
    // The enemy turns fully transparent but stays in place, because its node is still needed to
    // carry and aim what it spits out.
    SetColour(m, 0.0f);
    // Starting from 0, any positive dt makes the timer negative at once, so the first object comes
    // out on this same frame.
    m->stateMarkTime = 0.0f;
    Objects().BreakBombsNear(OwnPos(m), kBombReach2);
  }
  m->stateMarkTime -= dt;
  if (m->stateMarkTime >= 0.0f) {
    Brake(m, dt);
    return 0;
  }
  long before = 0;
  ObjectThrow_K* object = m->agentPtr ? Game().PopSwallowed(*m->agentPtr, before) : nullptr;
  if (object) {
    // The order matters: the object is taken out of the swallowed state and into the enemy's hold,
    // the node is turned, and only then is the object released, so the turn is in place when it
    // leaves.
    Objects().SetObjectSwallowed(*object, false);
    KeepOff(object, m);
    Objects().CarryObject(*object, *m);
    // Each object leaves a quarter turn from the one before.
    const float angle = 1.5707964f * static_cast<float>(before % 4);
    const float s = std::sin(0.5f * angle);
    // A quaternion takes half the angle. With before at 5, 5 % 4 is 1, a quarter turn, so the sine
    // and cosine are both about 0.707.
    if (node) node->SetFromWorldRot(Quat(VEC3F_UP.x * s, VEC3F_UP.y * s, VEC3F_UP.z * s, std::cos(0.5f * angle)));
    Objects().StopCarryObject(*object, true, false, 1.0f);
  } else if (m->timeInState > kVanishTime) {
    // Reached only when no object was popped and half a second has passed. Seven objects come out
    // over at least 0.6 seconds, so there the kill waits for the last of them.
    if (m->agentPtr) Game().KillEnemy(*m->agentPtr);
    SetColour(m, 1.0f);
  }
  m->stateMarkTime = kSpitInterval;
  return 0;
}

// Surprised human.

int32_t PST_Func_SurprisedByRat(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->lookReset = 1;
    m->ClearPositionToFace();
    return 0;
  }
  if (Game().IsCutScenePlaying()) return StateGoTo(m, WAIT);
  CreaturesMove_G* hero = HeroOrWait(m);
  if (!hero) return 1;
  if (m->isFirstFrame) {
    Enter(m, kAnimSurprised);
    m->lookReset = 1;
    TurnTo(m, hero);
  }
  TurnHead(m, dt);
  Vec3f d;
  // A cosine of 0.8 is about 37 degrees. A hero 30 degrees off gives 0.87 and the human stays; at
  // 45 degrees it is 0.71 and the human turns.
  if (ToPlayer(m, hero, d) && Axis(m, VEC3F_FRONT) * d < kFacingCosine) return StateGoTo(m, SURPRISEDBYRATTURN);
  // The sight interface is not asked for during the first 0.1 seconds, so its absence right after
  // entry does not end the surprise. A hero without an agent counts as not being on it.
  if (m->timeInState > kSightPageDelay && !(hero->agentPtr && Game().IsOnSightInterface(*hero->agentPtr)))
    return StateGoTo(m, SURPRISEDBYRATEND);
  if (m->timeInState > m->animDuration && hero->agentPtr && Game().IsStartingHumanInterface(*hero->agentPtr)) {
    Play(m, kAnimSurprised);
    // The state's clock is not restarted, so the new end is counted from now: at 2.1 seconds, an
    // animation of 2 seconds ends at 4.1.
    m->animDuration = m->timeInState + PST_TOOLS_GetAnimLength(m, kAnimSurprised, 0.0f);
  }
  Effects(m, dt);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_SurprisedByRatTurn(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->ClearPositionToFace();
    return 0;
  }
  CreaturesMove_G* hero = HeroOrWait(m);
  if (!hero) return 1;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    TurnTo(m, hero);
    Vec3f d;
    // With the hero on the same spot there is no side to turn to. SURPRISEDBYRAT asks for no turn
    // in that case either, so the two states do not bounce back and forth.
    if (!ToPlayer(m, hero, d)) return StateGoTo(m, SURPRISEDBYRAT);
    // The sign of the projection on the right axis picks the side; exactly 0, as with the hero
    // straight behind, turns left.
    const long anim = Axis(m, VEC3F_RIGHT) * d > 0.0f ? kAnimTurnRight : kAnimTurnLeft;
    Play(m, anim);
    m->animDuration = PST_TOOLS_GetAnimLength(m, anim, 0.0f);
  }
  TurnHead(m, dt);
  // The facing is measured again in SURPRISEDBYRAT, which sends the human back here if it is still
  // too far off.
  if (m->timeInState > m->animDuration) return StateGoTo(m, SURPRISEDBYRAT);
  Effects(m, dt);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_SurprisedByRatEnd(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->ClearPositionToFace();
    return 0;
  }
  // The hero is not required here, so the animation plays out even if the player is gone.
  if (m->isFirstFrame) Enter(m, kAnimSurprisedEnd);
  TurnHead(m, dt);
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  Effects(m, dt);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_SurprisedByRatCaught(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->ClearPositionToFace();
    return 0;
  }
  CreaturesMove_G* hero = HeroOrWait(m);
  if (!hero) return 1;
  if (m->isFirstFrame) {
    PST_TOOLS_InitNormalState(m);
    // The catch cuts in without a blend and the human faces the hero at once, instead of turning
    // over several frames as with TurnTo.
    PST_TOOLS_SwitchAnimNoSmooth(m, kAnimCatch);
    m->currentAnim = kAnimCatch;
    m->SetMyPositionToFaceNow(OwnPos(hero), true, true);
    m->stateByte = 0;
  }
  // The hero's state, not a timer, drives this. The catch lasts while the hero is in SEENBYHUMAN;
  // the hold then lasts through CAUGHTBYHUMAN and DEATHBLUR. stateByte stays 0 during the hold, so
  // the test is made every frame until the hero is in some other state.
  if (!m->stateByte && hero->currentState != SEENBYHUMAN) {
    PST_TOOLS_SwitchAnimNoSmooth(m, kAnimHold);
    m->currentAnim = kAnimHold;
    if (hero->currentState != CAUGHTBYHUMAN && hero->currentState != DEATHBLUR) {
      m->stateByte = 1;
      return StateGoTo(m, SURPRISEDBYRATCAUGHTEND);
    }
  }
  Effects(m, dt);
  Brake(m, dt);
  return 0;
}

int32_t PST_Func_SurprisedByRatCaughtEnd(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->ClearPositionToFace();
    return 0;
  }
  if (m->isFirstFrame) {
    Enter(m, kAnimCatchEnd);
    // The byte is scratch space that HIDEATTACK and the catch also use, so it is cleared rather
    // than left at the 1 set before coming here.
    m->stateByte = 0;
  }
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  Effects(m, dt);
  Brake(m, dt);
  return 0;
}

// Throwing guard.

int32_t PST_Func_SurpriseThrowingGuard(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->ClearPositionToFace();
    return 0;
  }
  CreaturesMove_G* hero = HeroOrWait(m);
  if (!hero) return 1;
  if (m->isFirstFrame) {
    Enter(m, kAnimRattle);
    TurnTo(m, hero);
  }
  // Sight is asked only at the end, so losing the hero midway does not cut the animation short.
  if (m->timeInState > m->animDuration) return StateGoTo(m, InSight(m) ? PREPARETHROWINGGUARD : WAIT);
  Stop(m, dt);
  return 0;
}

int32_t PST_Func_PrepareThrowingGuard(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->ClearPositionToFace();
    return 0;
  }
  CreaturesMove_G* hero = HeroOrWait(m);
  if (!hero) return 1;
  if (m->isFirstFrame) {
    Enter(m, kAnimPrepare);
    TurnTo(m, hero);
  }
  // Here, unlike in the other guard states, losing sight stops the guard at once.
  if (!InSight(m)) return StateGoTo(m, WAIT);
  // The aim has no time limit: it holds until sightLevel has filled to 1 and attackGrace has run
  // out. A level of 1 with 0.5 of grace left still waits.
  if (hero->sightLevel >= 1.0f && hero->attackGrace <= 0.0f) return StateGoTo(m, SHOOTTHROWINGGUARD);
  Stop(m, dt);
  return 0;
}

int32_t PST_Func_ShootThrowingGuard(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    EventBehavior(m, false);
    m->ClearPositionToFace();
    return 0;
  }
  CreaturesMove_G* hero = HeroOrWait(m);
  if (!hero) return 1;
  if (m->isFirstFrame) {
    Enter(m, kAnimShoot);
    TurnTo(m, hero);
    // No call in this state launches anything itself; it plays the animation with the enemy's
    // event behavior on, and leaving turns that off.
    EventBehavior(m, true);
  }
  // Once begun, the shot runs to its end even if the hero gets out of sight.
  if (m->timeInState > m->animDuration) return StateGoTo(m, TAUNTTHROWINGGUARD);
  Stop(m, dt);
  return 0;
}

int32_t PST_Func_TauntThrowingGuard(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) {
    m->ClearPositionToFace();
    return 0;
  }
  CreaturesMove_G* hero = HeroOrWait(m);
  if (!hero) return 1;
  if (m->isFirstFrame) {
    Enter(m, kAnimTaunt);
    TurnTo(m, hero);
  }
  // With the hero still in sight the guard aims again, so prepare, shoot and taunt repeat until
  // sight is lost.
  if (m->timeInState > m->animDuration) return StateGoTo(m, InSight(m) ? PREPARETHROWINGGUARD : WAIT);
  Stop(m, dt);
  return 0;
}

// Trap.

int32_t PST_Func_TapetteAttack(CreaturesMove_G* m, float dt, PCommand_K&) {
  if (m->isLeaving) return 0;
  if (m->isFirstFrame) Enter(m, kAnimSnap);
  if (m->timeInState > m->animDuration) return StateGoTo(m, WAIT);
  Effects(m, dt);
  // Speed, watch speed and run force are all cleared every frame, so no push left from before
  // moves the trap while it snaps.
  m->SetTotalSpeed(VEC3F_NULL);
  m->SetWatchTotalSpeed(VEC3F_NULL);
  m->SetRunForce(VEC3F_NULL);
  return 0;
}

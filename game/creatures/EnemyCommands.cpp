// The enemy perception, the guards' wandering patrol with its view cone and
// the throwing guard's watch (the chase, thief, race, respawn and trap
// executors are in ChaseCommands.cpp).
#include "game/creatures/EnemyCommands.h"

#include <cmath>

#include "engine/agents/Agent_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Random_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/Spline_K.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/MoveCommands.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/WanderingSplineTools.h"
#include "game/creatures/WanderingSpline_G.h"

namespace {

using creature_state_tools::kTiny2;
using creature_state_tools::Game;
using creature_state_tools::OwnPos;
using creature_state_tools::Facing;

// The highest a near-attack enemy still sees above itself.
constexpr float kNearAttackHeight = 0.07f;
constexpr float kDistanceMemory = 1.0f;
// The view cone: its cosine, and how much it widens and reaches further
// while the guard already sees the player.
constexpr float kConeCosine = 0.8f, kSeeingConeCosine = 0.75f, kSeeingReach = 0.3f;
// The first half second of surprise, during which walls do not hide.
constexpr float kSurpriseSight = 0.5f;
constexpr float kMinSplineLength = 1e-6f;
// The animations of the static action a wanderer plays at an end.
constexpr int32_t kWanderEndAnims = 323;
// The touch of a throwing guard: the point above its feet, and the reach.
constexpr float kTouchRaise = 0.1f, kTouchReach2 = 0.04f;
constexpr float kThrowingSightDistance = 1000.0f;
// How far short of the hero's centre a guard's ray stops: its body's reach.
constexpr float kHeroBodyReach = 0.5f;

CreaturesMove_G* MoverOf(Agent_K* agent) {
  auto* moving = dynamic_cast<MovingAgent_K*>(agent);
  return moving ? dynamic_cast<CreaturesMove_G*>(moving->GetObjectMove().GetPtr()) : nullptr;
}

bool Has(const CreaturesMove_G* m, uint64_t bit) { return (m->eventFlags & bit) != 0; }
bool InStateWith(const CreaturesMove_G* m, uint32_t flag) { return (GetStateFlags(m->currentState) & flag) != 0; }

bool HeroIsCook(CreaturesMove_G* hero) {
  Creatures_G* c = StateCreatureOf(hero);
  if (!c) c = dynamic_cast<Creatures_G*>(hero->agentPtr);
  return c && c->HasForwaldi();
}

// The enemy's sight settings; false for a creature that is no enemy.
bool SightOf(CreaturesMove_G* m, CreatureEnemySight_G& sight) {
  m->UpdateFastPtrs();
  return m->agentPtr && Game().GetEnemySight(*m->agentPtr, sight);
}

int Perceived(CreaturesMove_G* m) {
  m->eventFlags |= kPerceivedEvent;
  return 1;
}

// The enemy's spawn point; an enemy without one is reported once.
const Node_K* SpawnOf(CreaturesMove_G* m) {
  const Node_K* spawn = m->homeNode.GetPtr();
  if (!spawn && !m->noSpawnReported) {
    m->noSpawnReported = 1;
    ConsoleSink_K::PrintErrorString(0, "Enemies_G: dum: Utiliser un générateur d'ennemis");
  }
  return spawn;
}

// The eye and the gaze: from the skeleton's eyes sphere, looking away from
// its nape, else from the creature's head height along its facing (an eye
// at the feet would look along the ground, and every ray would graze it).
void EyeAndGaze(CreaturesMove_G* m, Vec3f& eye, Vec3f& gaze) {
  eye = m->framePos + VEC3F_UP * StatePersoHeight(m);
  gaze = Facing(m);
  Skel_K* skel = m->GetSkel();
  if (!skel) return;
  long c1 = 0, c2 = 0;
  const SphereColBone_K* eyes = skel->ItSphere(c1, Name_K("YEUX"));
  const SphereColBone_K* nape = skel->ItSphere(c2, Name_K("NUQUE"));
  if (!eyes || !nape || !eyes->bone || !nape->bone) return;
  eye = eyes->bone->GetWorldMatrixPtr()->TransformPoint(eyes->sphere.center);
  const Vec3f back = nape->bone->GetWorldMatrixPtr()->TransformPoint(nape->sphere.center);
  gaze = eye - back;
  gaze.y = 0.0f;
}

// Takes the guard out of, or puts it back on, the hero's two lists, keeping
// them in step with its bits.
void SetSeeing(CreaturesMove_G* guard, CreaturesMove_G* hero, bool on) {
  if (on == Has(guard, kSeesHeroEvent)) return;
  if (on)
    guard->eventFlags |= kSeesHeroEvent;
  else
    guard->eventFlags &= ~kSeesHeroEvent;
  hero->OnSightCreatures(on, guard->agentPtr);
}

void SetInCone(CreaturesMove_G* guard, CreaturesMove_G* hero, bool on) {
  if (on == Has(guard, kHeroInConeEvent)) return;
  if (on)
    guard->eventFlags |= kHeroInConeEvent;
  else
    guard->eventFlags &= ~kHeroInConeEvent;
  hero->OnDangerCreatures(on, guard->agentPtr);
}

void NotSeen(CreaturesMove_G* guard, CreaturesMove_G* hero, bool inCone) {
  SetSeeing(guard, hero, false);
  if (!inCone) SetInCone(guard, hero, false);
}

void Surprise(CreaturesMove_G* guard, MOVE_STATES state, uint32_t unlessFlag) {
  if (!InStateWith(guard, unlessFlag)) guard->ForceCurrentState(state);
}

// The view cone and line of sight of a "SEE_GUARD" guard: true when it sees
// the hero this frame (it is then surprised).
bool GuardSight(CreaturesMove_G* m, const CreatureEnemySight_G& sight) {
  Vec3f eye, gaze;
  EyeAndGaze(m, eye, gaze);
  CreaturesMove_G* hero = PST_GetHero(m);
  if (!hero || HeroIsCook(hero) || Has(m, kInFallVolumeEvent)) return false;
  const Node_K* spawn = SpawnOf(m);
  if ((spawn && !GuardCanSee(spawn)) || Game().IsCutScenePlaying() || Game().ArePlayerInteractionsFrozen()) {
    NotSeen(m, hero, false);
    return false;
  }
  const bool visible = PST_CanBeSeen(hero);
  if (visible && Has(m, kTouchedByHeroEvent)) {
    Surprise(m, SURPRISEDBYRAT, STATEFLAG_SURPRISED);
    SetSeeing(m, hero, true);
    m->eventFlags &= ~kTouchedByHeroEvent;
    return true;
  }
  if (gaze.GetNorm2() > kTiny2) gaze.Normalize();
  float distance = sight.seeDist, threshold = kConeCosine;
  if (Has(m, kSeesHeroEvent)) {
    distance += kSeeingReach;
    threshold = kSeeingConeCosine;
    eye.y = m->seenEyeHeight;
  }
  const Vec3f heroPos = OwnPos(hero);
  if (!(GuardInSight(heroPos, m->framePos, gaze, distance) > threshold)) {
    NotSeen(m, hero, false);
    return false;
  }
  SetInCone(m, hero, true);
  if (!visible) {
    NotSeen(m, hero, true);
    return false;
  }
  const bool surprised = m->surprisedTime > 0.0f && m->surprisedTime < kSurpriseSight;
  if (GuardTestEyeCollision(m, eye, distance, hero) || surprised) {
    Surprise(m, SURPRISEDBYRAT, STATEFLAG_SURPRISED);
    if (!Has(m, kSeesHeroEvent)) {
      SetSeeing(m, hero, true);
      m->seenEyeHeight = eye.y;
    }
    return true;
  }
  NotSeen(m, hero, true);
  return false;
}

const Spline_K* SplineOf(const Node_K* node) { return node ? dynamic_cast<const Spline_K*>(node->GetObject()) : nullptr; }

// The first frame of the wandering: resumes the walkway the spawn point
// kept, else starts from the spawn point on the nearest walkway.
void WanderStart(CreaturesMove_G* m, PCom_K& com, bool enemy) {
  m->wanderArrived = 0;
  if (!enemy) return;
  com.speed = 1.0f;
  Node_KHdl node;
  int32_t index = -1;
  float direction = 0.0f;
  if (Game().GetSpawnWandering(*m->agentPtr, node, index, direction) && index > -1) {
    m->commandNode = node;
    m->wanderingSplineIndex = index;
    m->wanderingDirection = direction;
    return;
  }
  if (const Node_K* spawn = m->homeNode.GetPtr()) m->SetMyPos(spawn->GetWorldTranslation(), true, true, true);
  PST_TOOL_GetNearestWanderingSpline(m);
  m->commandNode = Node_KHdl();
}

// At the end of a walkway, once its missions allow: the wait, then the next
// walkway. False while the wanderer must stay.
bool WanderEndDone(CreaturesMove_G* m) {
  if (!PST_TOOL_CondMissionSpline(m)) return false;
  if (PST_TOOL_HasCondMissionSpline(m)) m->ForceCurrentState(WAIT);
  m->wanderArrived = 0;
  m->commandTimer = PST_TOOL_GetWanderingSplineWait(m);
  PST_TOOL_GetNextWanderingSpline(m);
  m->commandNode = Node_KHdl();
  return true;
}

void WanderSteer(CreaturesMove_G* m, PCommand_K& cmd, PCom_K& com) {
  Node_K* node = m->commandNode.GetPtr();
  const Spline_K* spline = SplineOf(node);
  if (!spline) return;
  const bool forward = m->wanderingDirection != 0.0f;
  const float length = spline->GetTotalLength();
  const float h = StatePersoHeight(m);
  float lookAhead = 0.25f * h + 0.5f * m->horizSpeed;
  if (lookAhead > h) lookAhead = h;
  if (lookAhead > 0.1f * length) lookAhead = 0.1f * length;

  Vec3f pos;
  float t = forward ? 1.0f : 0.0f;
  bool atEnd = true;
  // A walkway of no length is a walkway already walked: its end is where
  // the wanderer stands (the ratio step would divide by the length).
  if (length >= kMinSplineLength) {
    const float step = (forward ? lookAhead : -lookAhead) / length;
    const Vec3f local = node->GetInverseWorldMatrix().TransformPoint(OwnPos(m));
    float best = 0.0f;
    unsigned long segment = 0;
    Vec3f nearest;
    const float r = spline->GetTrackRatioFromNearestPoint(local, best, segment, nearest, 0, -1, 8, 0.0f, 1.0f);
    m->trackRatio = r;
    t = r + step;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    atEnd = forward ? (t >= 0.999f || (1.0f - t) * length < 0.05f * h) : (t <= 1e-6f || t * length < 0.05f * h);
  }
  spline->GetValueOnTrack(t, pos);
  float radius = -10.0f;
  if (atEnd) {
    radius = 0.5f * lookAhead;
    if (radius < 0.1f) radius = 0.1f;
    if (radius > 1.0f) radius = 1.0f;
  }
  pos = node->GetWorldMatrixPtr()->TransformPoint(pos);

  const Vec3f f = Facing(m);
  Vec3f d = pos - m->framePos;
  if (f * d < 0.0f) {
    m->wanderOffset = pos;
    d.y = 0.0f;
    if (d.GetNorm2() > kTiny2) d.Normalize();
    if (d * f < -0.99f) {
      const Node_K* own = m->nodePtr ? m->nodePtr : m->NodePtr();
      const Vec3f left = own ? own->GetRotInWorld() * VEC3F_LEFT : VEC3F_LEFT;
      m->wanderOffset += left * (Random() > 0.5f ? 0.1f : -0.1f);
    }
    m->ForceCurrentState(UTURNBYCOMMAND);
    return;
  }
  m->forcedHeight = pos.y;
  com.pos = pos;
  if (SteerTo(m, cmd, pos, com.speed, radius) == 0) {
    m->wanderArrived = 1;
    const int anim = PST_TOOL_GetWanderingSplineAnim(m);
    m->staticAnim = kWanderEndAnims + (anim == -1 ? 0 : anim);
    m->ForceCurrentState(STATIC_ACTION);
  }
}

}  // namespace

CreaturesMove_G* PST_GetHero(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  Game_K* game = m->agentPtr ? m->agentPtr->GetGame().GetPtr() : nullptr;
  Agent_K* player = game ? game->GetPlayer(0).GetPtr() : nullptr;
  if (!player) player = Game().GetPlayerAgent(0);
  CreaturesMove_G* hero = MoverOf(player);
  return hero == m ? nullptr : hero;
}

bool PST_CanBeSeen(CreaturesMove_G* hero) {
  if (Game().IsStealthOn() || hero->sightImmunity > 0.0f) return false;
  if (hero->currentState == SEENBYHUMAN || hero->currentState == CAUGHTBYHUMAN) return false;
  Creatures_G* c = StateCreature(hero);
  return !(c && (c->IsInvincible() || c->HasForwaldi()));
}

float GuardInSight(const Vec3f& target, const Vec3f& origin, const Vec3f& gaze, float distance) {
  Vec3f d = target - origin;
  d.y = 0.0f;
  const float d2 = d.GetNorm2();
  if (d2 <= kTiny2 || d2 >= distance * distance) return 0.0f;
  const float along = gaze * d;
  if (along <= 0.0f) return 0.0f;
  return along / std::sqrt(d2);
}

bool GuardCanSee(const Node_K* spawn) {
  if (!spawn) return true;
  const int volume = CreatureObjectServices_G::Get().GetSpawnVolume(*spawn);
  return volume < 0 || volume == 1;
}

bool GuardTestEyeCollision(CreaturesMove_G* guard, const Vec3f& eye, float distance, CreaturesMove_G* hero) {
  const Vec3f target = OwnPos(hero) + VEC3F_UP * (0.5f * StatePersoHeight(hero));
  const float length = (target - eye).GetNorm();
  if (length >= distance + StatePersoHeight(hero)) return false;
  // The ray stops at the hero's body, which is not to block it (nor what it
  // carries): switching the hero's collision off for each ray would cost
  // more than the ray itself.
  const float reach = length - kHeroBodyReach;
  if (reach < 1e-3f) return true;
  const Vec3f dir = (target - eye) * (1.0f / length);
  return !guard->GetCollisionLinesGround(Segment_K(eye, dir, reach), nullptr, nullptr, false, nullptr);
}

int EnemyPerception(CreaturesMove_G* m, float) {
  if (Game().IsCutScenePlaying()) return 0;
  CreatureEnemySight_G sight;
  if (!SightOf(m, sight)) return 0;
  if (Game().IsStealthOn() && !sight.chargeAttack && m->CurrentCommandKind() != PCOM_HIDE) return 0;
  CreaturesMove_G* hero = PST_GetHero(m);
  if (!hero || HeroIsCook(hero) || Game().ArePlayerInteractionsFrozen()) return 0;
  if (hero->currentState == CARRYHIDE) return 0;
  if (hero->currentState == SMELLOSEARCH) {
    if (ObjectThrow_K* carried = hero->GetCarrying().GetPtr())
      if (CreatureObjectServices_G::Get().GetCarriedKindFlags(*carried) & 0x2) return 0;
  }
  if (m->perceptionTimer > 0.0f) return Perceived(m);

  const Vec3f heroPos = OwnPos(hero);
  if (sight.seeVolume || sight.seeVolumeObject) {
    const Node_K* spawn = m->homeNode.GetPtr();
    const int volume = spawn ? CreatureObjectServices_G::Get().GetSpawnVolume(*spawn) : -1;
    if (volume < 0) return 0;
    if (sight.seeVolume && volume == 1) {
      if (sight.seeFront && Facing(m) * (heroPos - m->framePos) < 0.0f) return 0;
      m->perceptionTimer = 0.0f;
      return Perceived(m);
    }
    if (sight.seeVolumeObject && CreatureObjectServices_G::Get().SpawnVolumeHoldsObject(*spawn)) {
      m->perceptionTimer = 0.0f;
      return Perceived(m);
    }
    return 0;
  }

  const Vec3f own = OwnPos(m);
  const Vec3f d = heroPos - own;
  if (sight.nearAttack) {
    if (InStateWith(hero, STATEFLAG_JUMP)) {
      if (hero->fallTopHeight > own.y + kNearAttackHeight) return 0;
    } else if (d.y > kNearAttackHeight) {
      return 0;
    }
  }
  if (sight.seeFront && Facing(m) * d < 0.0f) return 0;
  if (d.GetNorm2() < sight.seeDist * sight.seeDist) {
    m->perceptionTimer = kDistanceMemory;
    return Perceived(m);
  }
  return 0;
}

int WanderingSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  if (EnemyGateShut(m)) return 0;
  m->UpdateFastPtrs();
  if (!m->agentPtr) return 0;
  CreatureEnemySight_G sight;
  const bool enemy = SightOf(m, sight);
  if (m->commandFirstFrame) WanderStart(m, com, enemy);
  if (enemy)
    if (Creatures_G* c = StateCreature(m)) c->SetRunningGravity(0.0f);
  if (m->currentState == STATIC_WAIT) m->ForceCurrentState(WAIT);
  if (enemy && sight.seeGuard && GuardSight(m, sight)) return 0;
  m->eventFlags &= ~kTouchedByHeroEvent;

  if (m->wanderArrived && !WanderEndDone(m)) return 0;
  if (!m->commandNode.IsValid()) {
    PST_TOOL_SetUpWanderingSpline(m);
    const WanderingSpline_G* w = PST_TOOL_CurrentWanderingSpline(m);
    m->commandNode = w ? w->spline : Node_KHdl();
    m->trackRatio = m->wanderingDirection != 0.0f ? 0.0f : 1.0f;
  }
  m->commandTimer -= dt;
  if (m->commandTimer >= 0.0f) return 0;
  if (!m->commandNode.IsValid() || m->currentState == STATIC_ACTION || InStateWith(m, STATEFLAG_SURPRISED) ||
      m->currentState == SURPRISEDBYRATCAUGHTEND || m->currentState == UTURNBYCOMMAND)
    return 0;
  WanderSteer(m, cmd, com);
  return 0;
}

int ThrowingGuard(CreaturesMove_G* m, float, PCommand_K&, PCom_K&) {
  if (EnemyGateShut(m)) return 0;
  m->UpdateFastPtrs();
  if (!m->agentPtr) return 0;
  CreatureEnemySight_G sight;
  const bool enemy = SightOf(m, sight);
  const Node_K* spawn = enemy ? SpawnOf(m) : nullptr;
  if (m->commandFirstFrame) {
    m->wanderArrived = 0;
    if (spawn) m->SetMyPos(spawn->GetWorldTranslation(), true, true, true);
  }
  if (Creatures_G* c = StateCreature(m)) c->SetRunningGravity(0.0f);
  Vec3f eye, gaze;
  EyeAndGaze(m, eye, gaze);
  // Back to the spawn point's facing once the alert is over.
  auto standDown = [m, spawn]() {
    m->eventFlags &= ~kThrowingAlertEvent;
    if (spawn) m->SetPositionToFace(spawn->GetWorldTranslation() + spawn->GetRotInWorld() * VEC3F_FRONT);
  };
  CreaturesMove_G* hero = PST_GetHero(m);
  bool inCone = false;
  if (hero && !HeroIsCook(hero) && !Game().ArePlayerInteractionsFrozen()) {
    const Vec3f d = m->framePos + VEC3F_UP * kTouchRaise - OwnPos(hero);
    const float d2 = d.GetNorm2();
    if (d2 > kTiny2 && d2 < kTouchReach2) {
      hero->hitVector = d * (1.0f / std::sqrt(d2));
      hero->hitDamage = 1.0f;
      hero->eventFlags |= kTouchDamageEvent;
    }
    if ((spawn && !GuardCanSee(spawn)) || hero->currentState == DEATHBLUR) {
      if (Has(m, kThrowingAlertEvent) && m->currentState == WAIT) standDown();
    } else {
      m->eventFlags |= kThrowingAlertEvent;
      if (gaze.GetNorm2() > kTiny2) gaze.Normalize();
      const float threshold = Has(m, kSeesHeroEvent) ? kSeeingConeCosine : kConeCosine;
      inCone = GuardInSight(OwnPos(hero), m->framePos, gaze, kThrowingSightDistance) > threshold;
      if (inCone) {
        SetInCone(m, hero, true);
        if (PST_CanBeSeen(hero) && GuardTestEyeCollision(m, eye, kThrowingSightDistance, hero)) {
          Surprise(m, SURPRISETHROWINGGUARD, STATEFLAG_THROWINGGUARD);
          SetSeeing(m, hero, true);
          m->SetPositionToFace(OwnPos(hero));
          return 0;
        }
      }
    }
  }
  if (hero) {
    NotSeen(m, hero, inCone);
    if (Game().ArePlayerInteractionsFrozen() && hero->currentState == DEATHBLUR && Has(m, kThrowingAlertEvent))
      standDown();
  }
  return 0;
}


// The last executors of the AI program: the chase along a looping spline at
// the hero's pace, the hidden enemy's wait, the thief that fetches the object
// left in its zone and flees with it, the raft racer, the run of a freshly
// spawned enemy along its spline and the trap that strikes what passes.
#include "game/creatures/ChaseCommands.h"

#include <cmath>

#include "engine/agents/Agent_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/Random_K.h"
#include "engine/scene/Spline_K.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/EnemyAttackStates.h"
#include "game/creatures/EnemyCommands.h"
#include "game/creatures/MoveCommands.h"
#include "game/creatures/StateHelpers.h"
#include "game/creatures/StateTests.h"

namespace {

using creature_state_tools::kTiny;
using creature_state_tools::Game;
using creature_state_tools::OwnPos;
using creature_state_tools::Facing;

// RaceRaft divides by the spline's best length, so a length at or below this is refused before the
// division.
constexpr float kMinRaceLength = 1e-6f;
constexpr float kRaceStartDelay = 0.1f;
// Reach in world units, compared squared. A victim 0.25 away is struck if it is an enemy (0.0625 <
// 0.09) but not otherwise (0.0625 > 0.04).
constexpr float kTrapReach = 0.2f, kTrapEnemyReach = 0.3f;
constexpr uint64_t kTrapVictimEvent = 0x80000000ull, kTrapStruckEvent = 0x80000;
constexpr float kTrapDamage = 1000.0f;
constexpr float kThiefShort = 0.05f;

// A creature counts as an enemy when attack data can be fetched for it; the data itself is thrown
// away here.
bool IsEnemy(CreaturesMove_G* m) {
  CreatureEnemyAttack_G a;
  return PST_TOOLS_GetEnemyAttack(m, a);
}

void NoGravity(CreaturesMove_G* m) {
  if (Creatures_G* c = StateCreature(m)) c->SetRunningGravity(0.0f);
}

// A null node and a node holding some other object both give null, so callers need one test, and a
// spline that is not null proves the node is not null either.
const Spline_K* SplineOf(const Node_K* node) { return node ? dynamic_cast<const Spline_K*>(node->GetObject()) : nullptr; }

CreaturesMove_G* MoverOf(Agent_K* agent) {
  auto* moving = dynamic_cast<MovingAgent_K*>(agent);
  return moving ? dynamic_cast<CreaturesMove_G*>(moving->GetObjectMove().GetPtr()) : nullptr;
}

// The ratio of the spline point nearest to the world position.
float NearestRatio(Node_K* node, const Spline_K* spline, const Vec3f& at) {
  // The spline is searched in its node's own space, so the world position goes through the inverse
  // matrix first. Node and spline are used unchecked: callers must have tested them.
  const Vec3f local = node->GetInverseWorldMatrix().TransformPoint(at);
  float best = 0.0f;
  unsigned long segment = 0;
  Vec3f nearest;
  return spline->GetTrackRatioFromNearestPoint(local, best, segment, nearest, 0, -1, 8, 0.0f, 1.0f);
}

// Does its work on the command's first frame only and answers true on later ones. False means the
// creature has no agent or is no enemy, and the caller then skips the frame.
bool SplineStart(CreaturesMove_G* m, PCom_K& com) {
  if (!m->commandFirstFrame) return true;
  m->UpdateFastPtrs();
  if (!m->agentPtr || !IsEnemy(m)) return false;
  SplineTrackingSetUp(m, com);
  return true;
}

// The per-frame gate of the spline commands. Pointers are refreshed before agentPtr is read, and
// gravity is set to zero again on each frame that passes.
bool EnemyReady(CreaturesMove_G* m) {
  if (EnemyGateShut(m)) return false;
  m->UpdateFastPtrs();
  if (!m->commandNode.IsValid() || !m->agentPtr) return false;
  NoGravity(m);
  return true;
}

}  // namespace

// With a hero speed of 6 and an own speed of 4 the ratio is 1.5: an enemy gets 1.5 beyond one
// unit, 0.9 between 0.1 and 1, and 0 nearer than that.
float ChaseOnSplinePace(float heroRunSpeed, float ownRunSpeed, const Vec3f& toHero, const Vec3f& facing, bool enemy,
                        float size) {
  // A chaser that cannot run has no pace (the ratio would divide by zero).
  if (!(ownRunSpeed > kTiny)) return 0.0f;
  const float r = heroRunSpeed / ownRunSpeed;
  // Other creatures leave here, so neither distance nor facing ever slows them.
  if (!enemy) return size * r;
  Vec3f d = toHero;
  const float distance = d.GetNorm();
  if (distance > kTiny) d = d * (1.0f / distance);
  // The product of two vectors is their dot product; below zero the hero is behind. This comes
  // before the distance tests, so a far hero behind the chaser also gives 0.
  if (facing * d < 0.0f) return 0.0f;
  if (distance > 1.0f) return r;
  if (distance < 0.1f) return 0.0f;
  return 0.6f * r;
}

float RaceRaftPaddleThreshold(float raceTime, float lead) {
  // The sine swings the wait between 0.4 and 0.8 over about 12.6 s, and the lead adds up to 0.2.
  // At time 0 with a lead of 0.5 the result is 0.7.
  const float t = 0.6f + 0.2f * std::sin(0.5f * raceTime) + 0.2f * lead;
  return t < 0.4f ? 0.4f : (t > 1.0f ? 1.0f : t);
}

int ChaseOnSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  if (!SplineStart(m, com)) return 0;
  if (!EnemyReady(m)) return 0;
  CreaturesMove_G* hero = PST_GetHero(m);
  if (!hero) return 0;
  // The pace is worked out anew each frame and must be in com before com goes to SplineTracking.
  com.speed = ChaseOnSplinePace(hero->GetRunSpeed(), m->GetRunSpeed(), OwnPos(hero) - m->framePos, Facing(m),
                                IsEnemy(m), com.size);
  SplineTracking(m, dt, cmd, com, true);
  return 0;
}

int Hide(CreaturesMove_G* m, float dt, PCommand_K&, PCom_K&) {
  if (EnemyGateShut(m)) return 0;
  m->UpdateFastPtrs();
  // The hiding state is forced once; after that only the perception runs, so a later change of
  // state is not undone here.
  if (m->commandFirstFrame) {
    m->ForceCurrentState(HIDEWAIT);
    if (!m->agentPtr || !IsEnemy(m)) return 0;
    NoGravity(m);
  }
  EnemyPerception(m, dt);
  return 0;
}

// Works in two phases: without the zone's object it heads for the place where that object was
// last, and once it carries the object it flees from the hero. Both phases steer through SteerTo.
int Thief(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  if (EnemyGateShut(m)) return 0;
  m->UpdateFastPtrs();
  if (m->commandFirstFrame) {
    if (!m->agentPtr || !IsEnemy(m)) return 0;
    if (Creatures_G* c = StateCreature(m)) c->RestoreDefaultRunningGravity();
  }
  EnemyPerception(m, dt);
  const Node_K* home = m->homeNode.GetPtr();
  if (!home) return 0;
  const CreatureObjectServices_G& objects = CreatureObjectServices_G::Get();
  ObjectThrow_K* last = objects.GetZoneLastCarried(*home);
  CreatureEnemySight_G sight;
  // False without an agent, without sight data or without the seeVolumeObject mark. A carried
  // object is then ignored and the approach below runs.
  const bool watchesObject = m->agentPtr && Game().GetEnemySight(*m->agentPtr, sight) && sight.seeVolumeObject;
  if (ObjectThrow_K* carried = m->GetCarrying().GetPtr(); carried && watchesObject && last) {
    com.pos = home->GetWorldTranslation();
    // Carrying some other object: it is let go, and the same frame goes on to the approach below.
    if (carried != last) {
      objects.StopCarryObject(*carried, false, false, -1.0f);
    } else {
      CreaturesMove_G* hero = PST_GetHero(m);
      if (!hero) return 0;
      // The flight direction is kept level by dropping the height. When hero and thief stand at
      // the same spot it stays near zero instead of being divided by a zero length.
      Vec3f away = m->framePos - OwnPos(hero);
      away.y = 0.0f;
      if (away.GetNorm2() > kTiny) away.Normalize();
      Vec3f to = com.pos;
      // Copies go to GetThiefEscape, so com keeps its own radius and speed for later frames.
      float radius = com.radius, speed = com.speed;
      objects.GetThiefEscape(*home, OwnPos(m), away, to, radius, speed);
      SteerTo(m, cmd, to, speed, radius);
      return 0;
    }
  }
  Vec3f at;
  if (!objects.GetZoneLastCarriedPos(*home, at)) return 0;
  Vec3f d = at - OwnPos(m);
  if (d.GetNorm2() > kTiny) d.Normalize();
  // The target lies 0.05 short of the object on the thief's side: from 2 units away it walks 1.95.
  com.pos = at - d * kThiefShort;
  SteerTo(m, cmd, com.pos, com.speed, com.radius);
  return 0;
}

int RaceRaft(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K&) {
  if (m->commandFirstFrame) {
    m->commandTimer = 0.0f;
    m->paddleTimer = 0.0f;
  }
  Node_KHdl raceNode;
  // A freeze or a missing race spline puts the timer back to zero, so the start delay runs again
  // in full afterwards.
  if (Game().ArePlayerInteractionsFrozen() || !CreatureMissionServices_G::Get().GetRaceSpline(raceNode)) {
    m->commandTimer = 0.0f;
    return 0;
  }
  m->commandTimer += dt;
  if (m->commandTimer < kRaceStartDelay) return 0;
  Node_K* node = raceNode.GetPtr();
  const Spline_K* spline = SplineOf(node);
  if (!spline) return 0;
  const float best = spline->GetBestLength(raceNode);
  // A race spline of no length gives no way ahead: the racer stands.
  if (!(best > kMinRaceLength)) return 0;
  const float r = NearestRatio(node, spline, m->framePos);
  // Aims one unit further along the track, expressed as a ratio. With a length of 50 and r at 0.99
  // this gives 1.01, which wraps to 0.01 past the start of the loop.
  float ahead = r + 1.0f / best;
  if (ahead > 1.0f) ahead -= 1.0f;
  Vec3f p;
  spline->GetValueOnTrack(ahead, p);
  p = node->GetWorldMatrixPtr()->TransformPoint(p);
  Vec3f dir = p - m->framePos;
  // Only longer vectors are cut to unit length; a nearer target gives a weaker move.
  if (dir.GetNorm2() > 1.0f) dir.Normalize();
  cmd.moveDir = dir;
  float lead = 0.0f;
  Vec3f heroAt;
  if (GetPlayerPos(heroAt)) {
    // The ratio difference times the length is the lead in units, held to 0..1. With a length of
    // 50, ratios 0.51 and 0.50 give 0.5; a racer behind the hero gets 0, as does one with no
    // player position.
    lead = best * (r - NearestRatio(node, spline, heroAt));
    lead = lead < 0.0f ? 0.0f : (lead > 1.0f ? 1.0f : lead);
  }
  m->paddleTimer += dt;
  if (m->paddleTimer > RaceRaftPaddleThreshold(m->commandTimer, lead)) {
    cmd.buttons[PCommand_K::CONTEXT].held = 1;
    cmd.buttons[PCommand_K::CONTEXT].pressed = 1;
    // Restarting at a random value instead of zero varies the gap between presses.
    m->paddleTimer = 0.2f * Random();
  }
  return 0;
}

int RespawnOnSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  if (!SplineStart(m, com)) return 0;
  if (!EnemyReady(m)) return 0;
  Node_K* node = m->commandNode.GetPtr();
  const Spline_K* spline = SplineOf(node);
  const float length = spline ? spline->GetTotalLength() : 0.0f;
  if (!(length > kTiny)) return 0;
  // Looks further ahead with speed, but at most 3 units and a fifth of the spline. At speed 4 that
  // is 2.2, cut to 1.6 on a spline 8 long.
  float lookAhead = 0.2f + 0.5f * m->horizSpeed;
  if (lookAhead > 3.0f) lookAhead = 3.0f;
  if (lookAhead > 0.2f * length) lookAhead = 0.2f * length;
  // Must run before trackRatio is read, since the target is built on the ratio as this call leaves
  // it.
  SplineProgressAhead(m, node, spline, lookAhead / length);
  float t = m->trackRatio + lookAhead / length;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  m->commandTimer -= dt;
  spline->GetValueOnTrack(t, com.pos);
  // The radius stays negative until the target is the spline's end. There it is half the
  // look-ahead, held to 0.1..1: a look-ahead of 1.6 gives 0.8.
  if (t < 1.0f) {
    com.radius = -10.0f;
  } else {
    const float r = 0.5f * lookAhead;
    com.radius = r < 0.1f ? 0.1f : (r > 1.0f ? 1.0f : r);
  }
  com.pos = node->GetWorldMatrixPtr()->TransformPoint(com.pos);
  // A zero from SteerTo ends the run: the command stack is emptied, then the enemy's default
  // command is added if it has one. In the other order the reset would wipe the new command.
  if (SteerTo(m, cmd, com.pos, com.speed, com.radius) == 0) {
    CreatureEnemyAttack_G a;
    PST_TOOLS_GetEnemyAttack(m, a);
    m->ResetCommandStack();
    if (a.defaultCommand.type != PCOM_NONE) m->PCom_AddCommand(true, a.defaultCommand);
  }
  return 0;
}

bool TapetteStrike(CreaturesMove_G* m, CreaturesMove_G* victim) {
  // The trap's own creature would strike itself once anything moves it.
  if (victim == m) return false;
  const Vec3f v = victim->totalSpeed;
  if (!StateIsPlayer(victim) && std::fabs(v.x) < kTiny && std::fabs(v.y) < kTiny && std::fabs(v.z) < kTiny)
    return false;
  CreatureEnemyAttack_G a;
  const bool enemy = PST_TOOLS_GetEnemyAttack(victim, a);
  const float reach = enemy ? kTrapEnemyReach : kTrapReach;
  const Vec3f d = m->framePos - OwnPos(victim);
  if (!(d.GetNorm2() < reach * reach)) return false;
  if (enemy) {
    // True without harm: the spared enemy still ends the trap's scan for this frame.
    if (a.noTapetteImpact) return true;
    victim->eventFlags |= kTrapVictimEvent;
    victim->ForceCurrentState(IMPACTENEMIES);
    m->eventFlags |= kTrapStruckEvent;
    m->ForceCurrentState(IMPACTENEMIES);
    return true;
  }
  // A stick swung in time, or a protecting extra, spares the victim.
  if (Game().IsHarmlessCheatOn() || victim->currentState == CARRYUSESTICK) return true;
  victim->eventFlags |= kTrapVictimEvent;
  // A unit vector from the victim towards the trap, or null when both are at the same spot and no
  // direction exists.
  victim->hitVector = d.GetNorm2() > kTiny ? d * (1.0f / d.GetNorm()) : VEC3F_NULL;
  victim->hitDamage = kTrapDamage;
  // Not forced again while the strike already runs, so the state is not restarted.
  if (m->currentState != TAPETTEATTACK) m->ForceCurrentState(TAPETTEATTACK);
  return true;
}

int Tapette(CreaturesMove_G* m, float, PCommand_K&, PCom_K&) {
  m->UpdateFastPtrs();
  if (m->commandFirstFrame) {
    if (!m->agentPtr || !IsEnemy(m)) return 0;
    m->commandTimer = 0.0f;
  }
  if (EnemyGateShut(m) || Game().ArePlayerInteractionsFrozen()) return 0;
  // Takes creatures in list order and stops at the first one that decides the frame, so at most
  // one is struck per frame.
  for (long i = 0; i < Creatures_G::GetAgentCount(); ++i) {
    Creatures_G* c = Creatures_G::GetIndAgent(i);
    if (CreaturesMove_G* victim = c ? MoverOf(c) : nullptr; victim && TapetteStrike(m, victim)) return 0;
  }
  return 0;
}

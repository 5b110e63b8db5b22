/*
 * Turns a creature's current AI command into one frame of pad input. The mover's command record is
 * both input and working memory: executors rewrite its pos, and some its radius, size or node,
 * while progress, timers and offsets live in fields of the mover that different commands reuse for
 * different things. Most moving executors work out a target point and end in SteerFrom, which
 * writes stick and moveDir. The enemy patterns first ask EnemyGateShut and leave the pad command
 * untouched when it is shut. Returning 1 after changing the program's index lets the next command
 * run in the same frame.
 */
#include "game/creatures/MoveCommands.h"

#include <cmath>

#include "engine/agents/Agent_K.h"
#include "engine/agents/MovingAgent_K.h"
#include "engine/core/Random_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/program/Game_K.h"
#include "engine/scene/Spline_K.h"
#include "game/creatures/CreatureStateTools.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/creatures/EnemyCommands.h"
#include "game/creatures/StateTests.h"

// Indexed by PComType_K, so the order here must match that enum entry for entry; a new type needs
// its executor at the same position.
const PComFunc_K CommandFuncs[PCOM_TYPE_COUNT] = {
    GotoAbsPos, GotoRelDir,    GotoNode,   WaitFor,    Say,      Restart,         AvoidNode,       FollowSpline,
    FollowSplineConstraint,    GoRound,    GoLine,     GoSquare, DontMove,        DoNothing,       StayAttack,
    Chase,      ChaseOnSpline, Hide,       Thief,      RaceRaft, WanderingSpline, ThrowingGuard,   RespawnOnSpline,
    Tapette,
};

namespace {

using creature_state_tools::kTiny2;
using creature_state_tools::OwnPos;
using creature_state_tools::Flat;

constexpr float kMinStrength = 0.1f;
// The agent kinds a target node's owner is tested for.
constexpr uint32_t kOwnerPlayer = 0x8;
constexpr uint32_t kOwnerCreature = 0x2;
constexpr float kBesidePlayer = 1.1f;
// The spline followers: their look-ahead and how long a wander offset lasts.
constexpr float kFollowLookAhead = 5.0f;
constexpr float kWanderPeriod = 3.0f;
// A spline shorter than this counts as missing: the tracking divides by it.
constexpr float kMinSplineLength = 1e-6f;
constexpr float kTwoPi = 6.28318530717958647692f;

// A vector of almost no length is left as it is, since normalizing it would divide by nearly zero.
void NormalizeIfLong(Vec3f& v) {
  if (v.GetNorm2() > kTiny2) v.Normalize();
}

// Distance is measured on the flattened vector, so height doesn't delay arrival. A negative radius
// switches the arrival test off and the creature never stops. Otherwise the stick's length is the
// speed, raised to 0.1 if lower, so a command with speed 0 still creeps forward.
int SteerFrom(const Vec3f& own, PCommand_K& cmd, const Vec3f& pos, float speed, float radius) {
  Vec3f d = Flat(pos - own);
  if (radius >= 0.0f && d.GetNorm2() <= radius * radius) {
    cmd.stick = VEC3F_NULL;
    cmd.moveDir = VEC3F_NULL;
    return 0;
  }
  const float strength = speed < kMinStrength ? kMinStrength : speed;
  NormalizeIfLong(d);
  cmd.stick = d * strength;
  cmd.moveDir = cmd.stick;
  return 1;
}

Creatures_G* MoverCreatureOf(CreaturesMove_G* m) {
  m->UpdateFastPtrs();
  return dynamic_cast<Creatures_G*>(m->agentPtr);
}

Creatures_G* EnemyOf(CreaturesMove_G* m) {
  Creatures_G* c = MoverCreatureOf(m);
  return c && c->IsEnemy() ? c : nullptr;
}

Agent_K* OwnerOf(const Node_K* node) { return node ? node->GetAgent().GetPtr() : nullptr; }

bool OwnerIs(const Node_K* node, uint32_t kind) {
  const Agent_K* a = OwnerOf(node);
  return a && (a->agentFlags & kind);
}

// The command's node: the record's own while live, else the one its name
// finds in the creature's world (null when none).
Node_KHdl ResolveNode(CreaturesMove_G* m, const PCom_K& com) {
  if (com.node.IsValid()) return com.node;
  return m->FindWorldNode(com.name);
}

// The 1 tells the caller that the index moved, so the following command runs at once instead of
// losing a frame.
int Advance(CreaturesMove_G* m) {
  ++m->commandIndex;
  return 1;
}

Vec3f Facing(const Node_K* node, const Vec3f& axis) { return node->GetRotInWorld() * axis; }

const Spline_K* SplineOf(const Node_K* node) {
  const auto* s = node ? dynamic_cast<const Spline_K*>(node->GetObject()) : nullptr;
  return s && s->GetTotalLength() >= kMinSplineLength ? s : nullptr;
}

}  // namespace

bool EnemyGateShut(const CreaturesMove_G* m) {
  return FLAG_FreezeTheCons || !PST_TOOLS_IsCloseEnemyNb(m, kMaxPatternEnemies);
}

int SteerTo(CreaturesMove_G* m, PCommand_K& cmd, const Vec3f& pos, float speed, float radius) {
  return SteerFrom(OwnPos(m), cmd, pos, speed, radius);
}

int GotoAbsPos(CreaturesMove_G* m, float, PCommand_K& cmd, PCom_K& com) {
  SteerTo(m, cmd, com.pos, com.speed, com.radius);
  return 0;
}

int GotoRelDir(CreaturesMove_G*, float, PCommand_K& cmd, PCom_K& com) {
  // The direction isn't normalized, so its length multiplies the speed: a pos of (2, 0, 0) at
  // speed 0.5 gives a moveDir of length 1. The stick is left alone.
  cmd.moveDir = Flat(com.pos) * (com.speed > kMinStrength ? com.speed : kMinStrength);
  return 0;
}

int GotoNode(CreaturesMove_G* m, float, PCommand_K& cmd, PCom_K& com) {
  if (m->commandFirstFrame) {
    m->commandNode = ResolveNode(m, com);
    if (const Node_K* n = m->commandNode.GetPtr()) m->wanderOffset = n->GetWorldTranslation();
  }
  const Node_K* n = m->commandNode.GetPtr();
  if (!n) return Advance(m);
  // The position is read anew each frame, so a moving node is followed. Arriving doesn't end the
  // command, because SteerTo's result is dropped; only the loss of the node advances the program.
  com.pos = n->GetWorldTranslation();
  // Beside a player the creature stands rather than walk into it.
  if (OwnerIs(n, kOwnerPlayer) && (com.pos - OwnPos(m)).GetNorm() < kBesidePlayer) return 0;
  SteerTo(m, cmd, com.pos, com.speed, com.radius);
  return 0;
}

int WaitFor(CreaturesMove_G* m, float, PCommand_K&, PCom_K& com) {
  // Here speed holds a duration, not a velocity: a value of 2.5 keeps the command current until
  // commandTime passes 2.5.
  if (m->commandTime > com.speed) return Advance(m);
  return 0;
}

int Say(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }

int Restart(CreaturesMove_G* m, float, PCommand_K&, PCom_K&) {
  m->ReStartCommandStack();
  return 1;
}

int AvoidNode(CreaturesMove_G* m, float, PCommand_K& cmd, PCom_K& com) {
  if (m->commandFirstFrame) m->commandNode = ResolveNode(m, com);
  const Node_K* n = m->commandNode.GetPtr();
  if (!n) return Advance(m);
  com.pos = n->GetWorldTranslation();
  const Vec3f own = OwnPos(m);
  const float d = Flat(com.pos - own).GetNorm();
  // Almost on top of the node there is no usable direction away from it, so the pad command stays
  // as it came.
  if (d < 0.05f) return 0;

  cmd.moveDir = VEC3F_NULL;
  if (OwnerIs(n, kOwnerCreature)) {
    auto* owner = dynamic_cast<MovingAgent_K*>(OwnerOf(n));
    auto* mover = owner ? dynamic_cast<CreaturesMove_G*>(owner->GetObjectMove().GetPtr()) : nullptr;
    // The avoider copies a jump: while the creature it avoids is more than 0.5 above ground, its
    // own jump button is held.
    if (mover && mover->heightAboveGround > 0.5f) cmd.buttons[PCommand_K::JUMP].held = 1;
  }
  if (d < com.radius) {
    // Walk to the point in front of the node, then along its facing: the
    // creature clears the way ahead of it.
    Vec3f f = Flat(Facing(n, VEC3F_FRONT));
    NormalizeIfLong(f);
    const Vec3f ahead = com.pos + f * com.radius;
    Vec3f v = Flat(ahead - own);
    if (v.GetNorm() < 1.0f) {
      cmd.moveDir = f;
    } else {
      NormalizeIfLong(v);
      // Far from the point ahead, three quarters of the heading is still the node's facing, so the
      // creature runs on in front and drifts into line rather than cutting across.
      cmd.moveDir = f * 0.75f + v * 0.25f;
    }
    NormalizeIfLong(cmd.moveDir);
  }
  if (com.size > 0.0f) {
    // Every avoider is scanned for each one: the groups are small.
    Vec3f sum = VEC3F_NULL;
    long count = 0;
    for (long i = 0; i < Creatures_G::GetAgentCount(); ++i) {
      Creatures_G* c = Creatures_G::GetIndAgent(i);
      CreaturesMove_G* other = c ? c->MoveCache : nullptr;
      const Node_K* on = other ? other->NodePtr() : nullptr;
      if (!on || (on->GetFlag() & Node_K::NF_HIDDEN) || other->CurrentCommandKind() != PCOM_AVOIDNODE) continue;
      sum += on->GetWorldTranslation();
      ++count;
    }
    if (count > 0) {
      Vec3f c = Flat(sum * (1.0f / static_cast<float>(count)) - own);
      const float len = c.GetNorm();
      // The avoiders' common centre, which may include this creature, pulls only from beyond half
      // of size: with size 6, from more than 3 units away. A pull shorter than 1 keeps its length
      // and so weighs less against the flight direction.
      if (len > 0.5f * com.size) {
        if (len > 1.0f) c.Normalize();
        cmd.moveDir += c;
        NormalizeIfLong(cmd.moveDir);
      }
    }
  }
  // Outside the radius and with no pull from the group, moveDir is still zero here, so the minimum
  // strength doesn't set the creature moving.
  cmd.moveDir *= com.speed > kMinStrength ? com.speed : kMinStrength;
  return 0;
}

// ------------------------------------------------------------ splines

void SplineTrackingSetUp(CreaturesMove_G* m, PCom_K& com) {
  if (!m->commandFirstFrame) return;
  // The command's radius means the wander amplitude only at this point; SplineTracking overwrites
  // it with an arrival radius every frame, so it has to be saved first.
  m->wanderAmplitude = com.radius;
  // A timer at zero makes the first tracking frame draw an offset at once, and the zero offsets
  // make the wander grow smoothly from the spline itself.
  m->commandTimer = 0.0f;
  m->wanderOffset = VEC3F_NULL;
  m->wanderOffsetPrev = VEC3F_NULL;
  m->trackRatio = 0.0f;
  m->commandNode = ResolveNode(m, com);
}

void SplineProgressAhead(CreaturesMove_G* m, Node_K* node, const Spline_K* spline, float l) {
  // The nearest point ahead, in the spline's own frame: coarsely over every
  // segment, then finely on the segment found and the next one.
  const Vec3f local = node->GetInverseWorldMatrix().TransformPoint(OwnPos(m));
  float best = 0.0f;
  unsigned long segment = 0;
  Vec3f nearest;
  spline->GetTrackRatioFromNearestPoint(local, best, segment, nearest, 0, -1, 5, m->trackRatio, m->trackRatio + l);
  // Only the segment is kept from the coarse pass; the fine pass supplies the ratio.
  const long s = static_cast<long>(segment);
  const float found =
      spline->GetTrackRatioFromNearestPoint(local, best, segment, nearest, s, s + 1, 20, m->trackRatio, m->trackRatio + l);
  if (found > m->trackRatio) m->trackRatio = found;
}

bool SplineTracking(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com, bool looping) {
  Node_K* node = m->commandNode.GetPtr();
  const Spline_K* spline = SplineOf(node);
  if (!spline) return false;
  const float length = spline->GetTotalLength();
  float lookAhead = kFollowLookAhead;
  // A looping follower looks further ahead the faster it goes: at speed 2 it is 1.5 units, capped
  // at 3 and at a fifth of the spline, so a 5-unit loop allows 1.
  if (looping) {
    lookAhead = 0.5f + 0.5f * m->horizSpeed;
    if (lookAhead > 3.0f) lookAhead = 3.0f;
    if (lookAhead > 0.2f * length) lookAhead = 0.2f * length;
  }
  // Progress is a ratio of the whole length, so 5 units on a spline of 50 become 0.1.
  const float l = lookAhead / length;

  const Vec3f own = OwnPos(m);
  SplineProgressAhead(m, node, spline, l);

  float t = m->trackRatio + l;
  if (!looping) {
    // The end is aimed at from twice the look-ahead away.
    if (t > 1.0f || t + l > 1.0f) t = 1.0f;
    if (t < 0.0f) t = 0.0f;
  } else {
    // With l at 0.1 and progress 0.85, t is 0.95, falls to -0.05 and is clamped to 0, so the
    // loop's start is aimed at early. At progress 0.95, t wraps to 0.05 and progress becomes
    // -0.05; the negative value keeps the next search window continuous across the seam.
    if (t > 1.0f) t -= 1.0f;
    if (t + l > 1.0f) t -= 1.0f;
    if (t < 0.0f) t = 0.0f;
    if (m->trackRatio + l > 1.0f) m->trackRatio -= 1.0f;
  }
  // The point and the wander offset are both in the spline's own frame until the world transform
  // below, so the offset turns with the node.
  spline->GetValueOnTrack(t, com.pos);

  // The wander offset glides from the previous to a new random one every
  // three seconds.
  m->commandTimer -= dt;
  if (m->commandTimer <= 0.0f) {
    m->commandTimer = kWanderPeriod;
    m->wanderOffsetPrev = m->wanderOffset;
    const float a = m->wanderAmplitude;
    m->wanderOffset.x = (2.0f * Random() - 1.0f) * a;
    m->wanderOffset.y = (2.0f * Random() - 1.0f) * a;
    m->wanderOffset.z = (2.0f * Random() - 1.0f) * a;
  }
  // k runs from 1 down to 0 over the period: with one second left it is a third, and the new
  // offset already counts for two thirds.
  const float k = m->commandTimer / kWanderPeriod;
  com.pos += m->wanderOffset * (1.0f - k) + m->wanderOffsetPrev * k;

  // Short of the end the radius is negative, so the creature doesn't stop at an intermediate
  // point.
  if (t < 1.0f) {
    com.radius = -10.0f;
  } else if (!looping) {
    com.radius = 0.2f;
  } else {
    const float r = 0.5f * lookAhead;
    com.radius = r < 0.1f ? 0.1f : (r > 1.0f ? 1.0f : r);
  }
  com.pos = node->GetWorldMatrixPtr()->TransformPoint(com.pos);
  SteerFrom(own, cmd, com.pos, com.speed, com.radius);
  return true;
}

int FollowSpline(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  SplineTrackingSetUp(m, com);
  // Reaching the end only stops the creature; the program advances when the spline is missing.
  if (!SplineTracking(m, dt, cmd, com, false)) return Advance(m);
  return 0;
}

int FollowSplineConstraint(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  // Set-up comes before the gate because it acts on the command's first frame only; a gate shut in
  // that frame would otherwise leave the spline unresolved.
  SplineTrackingSetUp(m, com);
  if (EnemyGateShut(m)) return 0;
  SplineTracking(m, dt, cmd, com, true);
  return 0;
}

// ------------------------------------------------------------ patterns

namespace {

// The patterns' set-up on their first frame, and again while their home node
// is not live: only a live enemy has a home. False when it cannot start.
bool PatternStart(CreaturesMove_G* m, PCom_K& com) {
  if (!m->commandFirstFrame && com.node.IsValid()) return true;
  Creatures_G* enemy = EnemyOf(m);
  if (!enemy) return false;
  com.node = m->homeNode;
  if (const Node_K* home = m->homeNode.GetPtr()) m->wanderOffset = home->GetWorldTranslation();
  return true;
}

// Must be asked before PatternStart, which fills com.node and so hides the reason for a restart.
// Testing the node as well lets a pattern whose first frame met a shut gate be set up later, if
// its node was not yet live.
bool Fresh(const CreaturesMove_G* m, const PCom_K& com) { return m->commandFirstFrame || !com.node.IsValid(); }

void AtLeastOne(float& size) {
  if (size < 1e-6f) size = 1.0f;
}

}  // namespace

int GoRound(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  if (EnemyGateShut(m)) return 0;
  const bool fresh = Fresh(m, com);
  if (!PatternStart(m, com)) return 0;
  if (fresh) {
    // The random start puts the creature somewhere on the circle instead of at a fixed angle.
    // trackRatio then holds the turning rate: a run speed of 6 on a radius of 3 gives 2 radians
    // per second, halved by a command speed of 0.5. A size of zero must be replaced before this
    // division.
    m->commandTimer = Random() * kTwoPi;
    AtLeastOne(com.size);
    m->trackRatio = m->GetRunSpeed() / com.size;
  }
  if (!com.node.IsValid()) return 0;
  m->commandTimer += dt;
  const float a = m->commandTimer * m->trackRatio * com.speed;
  com.pos = m->wanderOffset + Vec3f(com.size * O_Cos(a), 0.0f, com.size * O_Sin(a));
  EnemyPerception(m, dt);
  SteerTo(m, cmd, com.pos, com.speed, com.radius);
  return 0;
}

namespace {

// GoLine and GoSquare: (re)started at the centre, going forward; after the
// perception, the home node when the point moves this frame.
const Node_K* StraightPatternFrame(CreaturesMove_G* m, float dt, PCom_K& com) {
  const bool fresh = Fresh(m, com);
  if (!PatternStart(m, com)) return nullptr;
  if (fresh) {
    // com.pos carries the moving point from frame to frame; later frames only add steps to it, so
    // nothing else may reset it while the pattern runs.
    com.pos = m->wanderOffset;
    AtLeastOne(com.size);
    m->trackRatio = 1.0f;
    m->trackSide = 0.0f;
  }
  EnemyPerception(m, dt);
  return com.node.GetPtr();
}

}  // namespace

int GoLine(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  if (EnemyGateShut(m)) return 0;
  const Node_K* home = StraightPatternFrame(m, dt, com);
  if (!home) return 0;
  const Vec3f f = Facing(home, VEC3F_FRONT);
  m->commandTimer += dt;
  const Vec3f step = f * (dt * m->trackRatio * m->GetRunSpeed() * com.speed);
  com.pos += step;
  // The step that would leave the range is undone before turning. With size 5, a point at 4.95
  // refuses a step of 0.1, stays there for this frame and goes to 4.85 in the next.
  if ((com.pos - m->wanderOffset).GetNorm2() > com.size * com.size) {
    com.pos -= step;
    m->trackRatio = -m->trackRatio;
  }
  SteerTo(m, cmd, com.pos, com.speed, com.radius);
  return 0;
}

int GoSquare(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  if (EnemyGateShut(m)) return 0;
  const Node_K* home = StraightPatternFrame(m, dt, com);
  if (!home) return 0;
  const Vec3f f = Facing(home, VEC3F_FRONT);
  const Vec3f r = Facing(home, VEC3F_RIGHT);
  const Vec3f step = (f * m->trackRatio + r * m->trackSide) * (dt * m->GetRunSpeed() * com.speed);
  com.pos += step;
  const Vec3f off = com.pos - m->wanderOffset;
  // Forward, right, back, left: each leg ends where it would leave the
  // square, and the next one starts from there.
  struct Leg {
    bool on;
    float along;
    float nextForward, nextSide;
  };
  // Each product is a dot product, the point's offset along the home node's front or right axis.
  // With size 5 the point goes from the centre to 5 in front, then right to 5, back to -5 and left
  // to -5, and from then on follows the edge of a square 10 wide.
  const Leg legs[] = {
      {m->trackRatio > 1e-6f, off * f, 0.0f, 1.0f},
      {m->trackRatio < -1e-6f, off * f, 0.0f, -1.0f},
      {m->trackSide > 1e-6f, off * r, -1.0f, 0.0f},
      {m->trackSide < -1e-6f, off * r, 1.0f, 0.0f},
  };
  for (const Leg& leg : legs)
    if (leg.on && std::fabs(leg.along) > com.size) {
      com.pos -= step;
      m->trackRatio = leg.nextForward;
      m->trackSide = leg.nextSide;
      // One turn per frame: the step has been taken back already, and a second match would take it
      // back twice.
      break;
    }
  SteerTo(m, cmd, com.pos, com.speed, com.radius);
  return 0;
}

// ------------------------------------------------------------ standing

namespace {

// DontMove and StayAttack: an enemy stands and watches.
int Stand(CreaturesMove_G* m, float dt, bool dropGravity) {
  if (EnemyGateShut(m)) return 0;
  if (m->commandFirstFrame) {
    Creatures_G* enemy = EnemyOf(m);
    if (!enemy) return 0;
    // Running gravity stays at zero after this command until something sets it again; Chase
    // restores the default on its own first frame.
    if (dropGravity && !m->GetCarrying().GetPtr()) enemy->SetRunningGravity(0.0f);
  }
  EnemyPerception(m, dt);
  return 0;
}

}  // namespace

int DontMove(CreaturesMove_G* m, float dt, PCommand_K&, PCom_K&) { return Stand(m, dt, true); }

int DoNothing(CreaturesMove_G*, float, PCommand_K&, PCom_K&) { return 0; }

int StayAttack(CreaturesMove_G* m, float dt, PCommand_K&, PCom_K&) { return Stand(m, dt, false); }

int Chase(CreaturesMove_G* m, float dt, PCommand_K& cmd, PCom_K& com) {
  if (EnemyGateShut(m)) return 0;
  Creatures_G* creature = MoverCreatureOf(m);
  if (m->commandFirstFrame && creature) creature->RestoreDefaultRunningGravity();
  EnemyPerception(m, dt);
  Game_K* game = m->agentPtr ? m->agentPtr->GetGame().GetPtr() : nullptr;
  Agent_K* player = game ? game->GetPlayer(0).GetPtr() : nullptr;
  const Node_K* target = player ? player->GetNode().GetPtr() : nullptr;
  if (!target || !creature || !creature->IsEnemy()) return 0;
  const Vec3f at = target->GetWorldTranslation();
  // Taken in three dimensions and left unnormalized when the creature is practically at the
  // player, in which case the target is simply the player's position.
  Vec3f d = at - OwnPos(m);
  NormalizeIfLong(d);
  // Just short of the player.
  com.pos = at - d * 0.05f;
  SteerTo(m, cmd, com.pos, com.speed, com.radius);
  return 0;
}

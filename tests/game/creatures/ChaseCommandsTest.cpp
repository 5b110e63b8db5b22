// The last AI commands: the chaser's pace, the racer's paddle rhythm, the
// thief that drops a wrong object and fetches the left one, the respawn run
// along a path that passes near itself, handing over to the default command
// at its end, and the trap's victims and the way it throws them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/agents/ObjectThrow_K.h"
#include "game/creatures/ChaseCommands.h"
#include "game/creatures/EnemyCommands.h"
#include "tests/support/EnemyAttackKit.h"

namespace chasecommandstest {

namespace {

TEST(ChaseOnSplinePace, FollowsTheHerosLeadAndStopsBehindOrOnIt) {
  const Vec3f front(0, 0, 1);
  struct Case {
    Vec3f toHero;
    float hero, own;
    bool enemy;
    float pace;
  } cases[] = {
      {Vec3f(0, 0, 2), 6, 4, true, 1.5f},      {Vec3f(0, 0, 0.5f), 6, 4, true, 0.9f},
      {Vec3f(0, 0, 0.05f), 6, 4, true, 0.0f},  {Vec3f(0, 0, -2), 6, 4, true, 0.0f},
      {Vec3f(0, 0, 2), 6, 1e-6f, true, 0.0f},  {Vec3f(0, 0, 2), 6, 0.0f, false, 0.0f},
      {Vec3f(0, 0, -2), 6, 4, false, 3.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(ChaseOnSplinePace(c.hero, c.own, c.toHero, front, c.enemy, 2.0f), c.pace)
        << c.toHero.z << " " << c.own << " " << c.enemy;
}

TEST(RaceRaftPaddle, PressesComeSlowerTheFurtherTheRacerLeads) {
  float low = 10.0f, high = 0.0f;
  for (float t = 0.0f; t < 20.0f; t += 0.05f) {
    const float level = RaceRaftPaddleThreshold(t, 0.0f);
    low = std::fmin(low, level);
    high = std::fmax(high, level);
    EXPECT_NEAR(RaceRaftPaddleThreshold(t, 1.0f) - level, std::fmin(0.2f, 1.0f - level), 1e-5f) << t;
  }
  EXPECT_NEAR(low, 0.4f, 1e-3f);
  EXPECT_NEAR(high, 0.8f, 1e-3f);
}

class ChaseCommands : public EnemyAttackFixture {};

TEST_F(ChaseCommands, AThiefDropsAWrongObjectAndStopsJustShortOfTheLeftOne) {
  auto* wrong = Make<ObjectThrow_K>("CreaturesMove_G");
  auto* left = Make<ObjectThrow_K>("CreaturesMove_G");
  ASSERT_TRUE(wrong && left);
  attack.sight.seeVolumeObject = true;
  m->SetCarrying(ObjectThrow_KHdl(wrong->GetHandle()));
  things.lastCarried = left;
  things.hasLastPos = true;
  things.lastPos = Ahead(2.0f);
  com = PCom_K();
  com.speed = 1.0f;
  com.radius = 0.0f;
  Command(Thief, true);
  EXPECT_EQ(things.Take(), "drop");
  ExpectVecNear(com.pos, Ahead(1.95f), "short of the object");
  // Without the object's position the thief stands.
  m->SetCarrying(ObjectThrow_KHdl());
  things.hasLastPos = false;
  com.pos = VEC3F_NULL;
  Command(Thief);
  ExpectVecNear(com.pos, VEC3F_NULL, "unchanged");
}

TEST_F(ChaseCommands, TheRespawnRunFollowsAPathThatPassesNearItselfAndHandsOverAtItsEnd) {
  // A U of about 20.7 units whose end lies 0.5 beside its start: a creature
  // spawned 0.4 beside its first stretch is nearer the last one (0.1 away,
  // at ratio 0.98), but only the stretch just ahead of its progress is
  // searched.
  SplineOn("S1", {Vec3f(0, 0, 0), Vec3f(0, 0, 10), Vec3f(0.5f, 0, 10), Vec3f(0.5f, 0, 0)});
  attack.settings.defaultCommand.type = PCOM_DONTMOVE;
  PCom_K run;
  run.type = PCOM_RESPAWNONSPLINE;
  run.node = NodeOf("S1")->GetNodeHdl();
  run.speed = 1.0f;
  m->PCom_AddCommand(true, run);
  Place(Vec3f(0.4f, 0, 0.5f));
  m->framePos = Vec3f(0.4f, 0, 0.5f);
  m->horizSpeed = 0.0f;
  com = run;
  Command(RespawnOnSpline, true);
  EXPECT_LT(m->trackRatio, 0.05f) << "progress read at the start";
  EXPECT_EQ(m->CurrentCommandKind(), PCOM_RESPAWNONSPLINE) << "still running its path";
  EXPECT_LT(com.pos.z, 1.5f) << "steering just ahead of the start";
  EXPECT_LT(com.pos.x, 0.1f);

  // At the end of its progress: the default command alone.
  m->trackRatio = 0.995f;
  Place(Vec3f(0.5f, 0, 0));
  m->framePos = Vec3f(0.5f, 0, 0);
  Command(RespawnOnSpline);
  EXPECT_EQ(m->CurrentCommandKind(), PCOM_DONTMOVE) << "at the end: the default command alone";
  EXPECT_EQ(m->commandStack.GetSize(), 1);
  EXPECT_EQ(m->commandLastIndex, -1) << "its first frame comes next";
}

TEST_F(ChaseCommands, TheTrapStrikesMovingCreaturesAndThePlayerUnlessProtected) {
  CreaturesMove_G* trap = m;
  trap->framePos = VEC3F_NULL;
  struct Case {
    const char* what;
    std::function<void(ChaseCommands&)> set;
    bool decides;
    uint64_t events;
    float damage;
    MOVE_STATES trapState;
    // The victim's hitVector along the trap's facing (the hero stands ahead
    // of the trap, so the way to the trap is back along it).
    float hitAlong = 0.0f;
  } cases[] = {
      {"the player within 0.2", [](ChaseCommands&) {}, true, 0x80000000ull, 1000.0f, TAPETTEATTACK, -1.0f},
      {"the player beyond it", [](ChaseCommands& t) { t.PlaceHero(t.Ahead(0.25f)); }, false, 0, 1.0f, WAIT},
      {"a protecting extra", [](ChaseCommands& t) { t.attack.harmless = true; }, true, 0, 1.0f, WAIT},
      {"swinging a stick", [](ChaseCommands& t) { t.hero->currentState = CARRYUSESTICK; }, true, 0, 1.0f, WAIT},
      {"an enemy standing still", [](ChaseCommands& t) {
         t.attack.players.clear();
         t.attack.enemy2 = t.hero->agentPtr;
         t.hero->isPlayerKnown = 0;
       }, false, 0, 1.0f, WAIT},
      {"a moving enemy within 0.3", [](ChaseCommands& t) {
         t.attack.players.clear();
         t.attack.enemy2 = t.hero->agentPtr;
         t.hero->isPlayerKnown = 0;
         t.hero->totalSpeed = Vec3f(0.1f, 0, 0);
         t.PlaceHero(t.Ahead(0.25f));
       }, true, 0x80000000ull, 1.0f, IMPACTENEMIES},
      {"an enemy the trap spares", [](ChaseCommands& t) {
         t.attack.players.clear();
         t.attack.enemy2 = t.hero->agentPtr;
         t.hero->isPlayerKnown = 0;
         t.hero->totalSpeed = Vec3f(0.1f, 0, 0);
         t.attack.settings.noTapetteImpact = true;
       }, true, 0, 1.0f, WAIT},
  };
  for (const Case& c : cases) {
    attack.players = guards.players;
    hero->isPlayerKnown = 0;
    attack.enemy2 = nullptr;
    attack.harmless = false;
    attack.settings = CreatureEnemyAttack_G();
    hero->currentState = WAIT;
    hero->totalSpeed = VEC3F_NULL;
    hero->eventFlags = 0;
    hero->hitDamage = 1.0f;
    hero->hitVector = VEC3F_NULL;
    trap->currentState = WAIT;
    trap->eventFlags = 0;
    PlaceHero(Ahead(0.15f));
    c.set(*this);
    EXPECT_EQ(TapetteStrike(trap, hero), c.decides) << c.what;
    EXPECT_EQ(hero->eventFlags, c.events) << c.what;
    EXPECT_EQ(hero->hitDamage, c.damage) << c.what;
    EXPECT_EQ(trap->currentState, c.trapState) << c.what;
    ExpectVecNear(hero->hitVector, Ahead(c.hitAlong), c.what);
  }
  EXPECT_FALSE(TapetteStrike(trap, trap)) << "never itself";
}

}  // namespace

}  // namespace chasecommandstest

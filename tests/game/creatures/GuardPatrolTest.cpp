// The enemy perception's rules, the guard sight's cone (its reach and width
// growing once it sees), walls and the first half second of surprise, the
// touch; and the wandering command on two walkways: the walk, the end's
// static action and pause, the next walkway, the arrival radius walking
// backward, a U-turn to a side, a walkway of no length.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/creatures/MoveCommands.h"
#include "tests/support/GuardKit.h"

namespace guardpatroltest {

namespace {

// The tests set what the guard may see by, put the hero somewhere and run one frame of the
// wandering command, which looks for the hero as part of its work. The result is read twice, from
// the guard's event bits and from the hero's sight and danger lists, and the two must agree.
class GuardPatrol : public GuardFixture {
 public:
  // The player at that distance from the guard, at that cosine from its
  // facing (to its right).
  void HeroAt(float distance, float cosine) {
    const Vec3f f = GuardFacing();
    const Vec3f right = m->NodePtr()->GetRotInWorld() * VEC3F_RIGHT;
    // The sine completes the unit vector, so the distance stays exact. At 4.9 and cosine 0.85 the
    // hero stands 4.165 ahead and about 2.58 to the right. The offset is taken from the world's
    // origin, so the guard must stand there.
    const float sine = std::sqrt(1.0f - cosine * cosine);
    PlaceHero((f * cosine + right * sine) * distance);
  }
  bool Sees() const { return (m->eventFlags & kSeesHeroEvent) != 0; }
  bool InCone() const { return (m->eventFlags & kHeroInConeEvent) != 0; }
  // A fresh guard sight, the guard waiting, nothing seen yet.
  void Fresh() {
    // Bits and lists are cleared together, because the guard's frame updates the one along with
    // the other. The state goes back to the wait, since a sighting leaves the guard in its
    // surprise.
    m->eventFlags = 0;
    m->currentState = m->lastRunState = WAIT;
    m->surprisedTime = 0.0f;
    hero->onSight.Flush();
    hero->onDanger.Flush();
    hero->sightImmunity = 0.0f;
  }
};

TEST_F(GuardPatrol, ThePerceptionRulesInOrder) {
  struct Case {
    const char* what;
    std::function<void(GuardPatrol&)> set;
    int perceived;
    float timer;
  } cases[] = {
      {"within the sight distance", [](GuardPatrol&) {}, 1, 1.0f},
      {"beyond it", [](GuardPatrol& t) { t.PlaceHero(Vec3f(0, 0, 3.1f)); }, 0, 0.0f},
      {"beyond it, still remembered", [](GuardPatrol& t) {
         // Far out of sight at 8, the guard still perceives while its timer runs, and the timer is
         // not refilled: it stays at 0.3 where a true sighting gives 1.
         t.PlaceHero(Vec3f(0, 0, 8));
         t.m->perceptionTimer = 0.3f;
       }, 1, 0.3f},
      {"a cut-scene plays", [](GuardPatrol& t) { t.guards.cutScenePlaying = true; }, 0, 0.0f},
      {"not an enemy", [](GuardPatrol& t) { t.guards.enemy = nullptr; }, 0, 0.0f},
      {"stealth", [](GuardPatrol& t) { t.guards.stealth = true; }, 0, 0.0f},
      {"stealth, a charging enemy", [](GuardPatrol& t) {
         t.guards.stealth = true;
         t.guards.sight.chargeAttack = true;
       }, 1, 1.0f},
      {"stealth, a hiding enemy", [](GuardPatrol& t) {
         t.guards.stealth = true;
         PCom_K hide;
         hide.type = PCOM_HIDE;
         t.m->PCom_AddCommand(true, hide);
       }, 1, 1.0f},
      {"interactions frozen", [](GuardPatrol& t) { t.guards.frozen = true; }, 0, 0.0f},
      {"hidden under a carried object", [](GuardPatrol& t) { t.hero->currentState = CARRYHIDE; }, 0, 0.0f},
      {"behind a front-seeing enemy", [](GuardPatrol& t) {
         t.guards.sight.seeFront = true;
         t.PlaceHero(t.GuardFacing() * -2.0f);
       }, 0, 0.0f},
      {"above a near attacker", [](GuardPatrol& t) {
         t.guards.sight.nearAttack = true;
         t.PlaceHero(t.GuardFacing() * 2.0f + Vec3f(0, 0.1f, 0));
       }, 0, 0.0f},
      {"a near attacker's jumper comes down from higher", [](GuardPatrol& t) {
         t.guards.sight.nearAttack = true;
         t.hero->currentState = JUMP;
         // The jumper is level with the enemy now; what refuses it is the 0.2 its jump reached, so
         // the top height counts and not the present one.
         t.hero->fallTopHeight = 0.2f;
       }, 0, 0.0f},
      {"volume sight without a volume", [](GuardPatrol& t) { t.guards.sight.seeVolume = true; }, 0, 0.0f},
      {"in the spawn point's volume", [](GuardPatrol& t) {
         t.guards.sight.seeVolume = true;
         t.objects.volume = 1;
         t.PlaceHero(Vec3f(0, 0, 500));
         // The volume replaces the distance, as the hero 500 away shows. The timer starts at -1 so
         // that the expected 0 proves it is written and not just left alone.
         t.m->perceptionTimer = -1.0f;
       }, 1, 0.0f},
      {"the volume empty", [](GuardPatrol& t) {
         t.guards.sight.seeVolume = true;
         t.objects.volume = 0;
       }, 0, 0.0f},
      {"an object in the volume", [](GuardPatrol& t) {
         t.guards.sight.seeVolumeObject = true;
         t.objects.volume = 0;
         t.objects.holdsObject = true;
       }, 1, 0.0f},
  };
  for (const Case& c : cases) {
    guards.enemy = m->agentPtr;
    guards.sight = CreatureEnemySight_G();
    guards.cutScenePlaying = guards.stealth = guards.frozen = false;
    // Here -1 stands for no volume, 0 for an empty one and 1 for the hero inside.
    objects.volume = -1;
    objects.holdsObject = false;
    m->homeNode = NodeOf("S2")->GetNodeHdl();
    m->ResetCommandStack();
    m->perceptionTimer = 0.0f;
    m->eventFlags = 0;
    hero->currentState = WAIT;
    PlaceHero(GuardFacing() * 2.9f);
    c.set(*this);
    EXPECT_EQ(EnemyPerception(m, kDt), c.perceived) << c.what;
    EXPECT_EQ((m->eventFlags & kPerceivedEvent) != 0, c.perceived == 1) << c.what;
    if (c.perceived) {
      EXPECT_EQ(m->perceptionTimer, c.timer) << c.what;
    }
  }
}

TEST_F(GuardPatrol, TheConeReachesFurtherAndWiderOnceTheGuardSees) {
  guards.sight.seeDist = 5.0f;
  guards.sight.seeGuard = true;
  struct Case {
    // A fresh guard sees up to 5 and loses the hero somewhere between cosine 0.85 and 0.78. A
    // seeing one reaches to between 5.25 and 5.35 and as wide as 0.76 but not 0.74, so a hero at
    // the edge does not flicker in and out of sight.
    float distance, cosine;
    bool seeing, seen;
  } cases[] = {{4.9f, 0.85f, false, true},  {5.1f, 0.85f, false, false}, {4.9f, 0.78f, false, false},
               {5.25f, 0.85f, true, true},  {4.9f, 0.76f, true, true},   {5.35f, 0.85f, true, false},
               {4.9f, 0.74f, true, false}};
  for (const Case& c : cases) {
    Fresh();
    if (c.seeing) {
      m->eventFlags |= kSeesHeroEvent | kHeroInConeEvent;
      hero->OnSightCreatures(true, m->agentPtr);
      hero->OnDangerCreatures(true, m->agentPtr);
    }
    HeroAt(c.distance, c.cosine);
    Command(WanderingSpline);
    const char* what = c.seeing ? "already seeing" : "fresh";
    EXPECT_EQ(Sees(), c.seen) << c.distance << " " << c.cosine << " " << what;
    EXPECT_EQ(hero->onSight.GetSize(), c.seen ? 1 : 0) << "the sight list follows the bit";
    EXPECT_EQ(InCone(), c.seen);
    EXPECT_EQ(hero->onDanger.GetSize(), c.seen ? 1 : 0) << "the danger list follows the bit";
    EXPECT_EQ(m->currentState, c.seen ? SURPRISEDBYRAT : WAIT);
  }
}

TEST_F(GuardPatrol, AWallHidesTheHeroButForTheFirstHalfSecondOfSurprise) {
  guards.sight.seeDist = 5.0f;
  guards.sight.seeGuard = true;
  Fresh();
  Place(Vec3f(20, 0, 0));
  m->framePos = Vec3f(20, 0, 0);
  PlaceHero(Vec3f(20, 0, 4));
  Command(WanderingSpline);
  EXPECT_FALSE(Sees());
  EXPECT_TRUE(InCone()) << "in the cone, behind the wall";
  EXPECT_EQ(hero->onDanger.GetSize(), 1);
  for (const float surprised : {0.2f, 0.6f}) {
    Fresh();
    // Set after Fresh, which zeroes it. A time of 0 counts as no surprise, as the first look above
    // shows; at 0.2 the guard sees through the wall and at 0.6 it no longer does.
    m->surprisedTime = surprised;
    Command(WanderingSpline);
    EXPECT_EQ(Sees(), surprised < 0.5f) << surprised;
  }
  // An unseeable hero in the cone is in danger but not seen.
  Fresh();
  hero->sightImmunity = 1.0f;
  PlaceHero(Vec3f(20, 0, 2));
  Command(WanderingSpline);
  EXPECT_FALSE(Sees());
  EXPECT_TRUE(InCone());
}

// Once it sees, the guard looks from the eye height it saw from: a hero it
// saw over the wall stays seen though the guard's head has dropped behind it.
TEST_F(GuardPatrol, ASeeingGuardKeepsTheEyeHeightItSawFrom) {
  guards.sight.seeDist = 5.0f;
  guards.sight.seeGuard = true;
  Place(Vec3f(20, 0, 0));
  // An eye at 5 looks over the wall and one at 0 into it. The guard itself stands in the same
  // place both times, so only the remembered height differs.
  for (const float held : {5.0f, 0.0f}) {
    Fresh();
    m->framePos = Vec3f(20, 0, 0);
    PlaceHero(Vec3f(20, 0, 4));
    m->eventFlags |= kSeesHeroEvent | kHeroInConeEvent;
    hero->OnSightCreatures(true, m->agentPtr);
    hero->OnDangerCreatures(true, m->agentPtr);
    m->seenEyeHeight = held;
    Command(WanderingSpline);
    EXPECT_EQ(Sees(), held > 2.0f) << "seen from " << held << ", the wall 2 high";
  }
}

TEST_F(GuardPatrol, ABumpIsSeenAtOnceWhateverTheCone) {
  guards.sight.seeGuard = true;
  Fresh();
  PlaceHero(GuardFacing() * -0.5f);
  // The hero is behind the guard, outside its cone, so the sighting comes from the touch alone.
  // The frame uses the bit up; otherwise one bump would count again in the next.
  m->eventFlags |= kTouchedByHeroEvent;
  EXPECT_EQ(Command(WanderingSpline), 0);
  EXPECT_TRUE(Sees());
  EXPECT_EQ(hero->onSight.GetSize(), 1);
  EXPECT_EQ(m->eventFlags & kTouchedByHeroEvent, 0u);
  EXPECT_EQ(m->currentState, SURPRISEDBYRAT);
  // Walked away out of sight: the guard lets go of both lists.
  m->currentState = WAIT;
  PlaceHero(GuardFacing() * -8.0f);
  Command(WanderingSpline);
  EXPECT_FALSE(Sees());
  EXPECT_EQ(hero->onSight.GetSize(), 0);
}

class Wandering : public GuardPatrol {
 protected:
  void SetUp() override {
    GuardPatrol::SetUp();
    // S1 along the guard's facing from 1 to 11 ahead; S2 back from there
    // to the right.
    const Vec3f f = GuardFacing();
    const Vec3f r = m->NodePtr()->GetRotInWorld() * VEC3F_RIGHT;
    // Kept from the set-up, because GuardFacing() changes once a test turns the guard round.
    fwd = f;
    start = f * 1.0f;
    end = f * 11.0f;
    SplineOn("S1", {start, end});
    SplineOn("S2", {end, end + r * 10.0f});
    WanderingSpline_G s1;
    s1.spline = NodeOf("S1")->GetNodeHdl();
    // Slot 0 belongs to the walkway's start and slot 1 to its end, so a guard arriving at the end
    // plays 5 and pauses for 1 second, then goes on along S2.
    s1.anims[0] = 2;
    s1.anims[1] = 5;
    s1.waits[1] = 1.0f;
    WanderingNextSpline_G next;
    next.spline = NodeOf("S2")->GetNodeHdl();
    s1.endNext.Add(next);
    objects.splines.Add(s1);
    WanderingSpline_G s2;
    s2.spline = NodeOf("S2")->GetNodeHdl();
    objects.splines.Add(s2);
    // Far away, so that no sighting interrupts the walk.
    PlaceHero(Vec3f(0, 0, -500));
    m->currentState = m->lastRunState = WALK;
  }
  void At(const Vec3f& p) {
    Place(p);
    m->framePos = p;
  }
  Vec3f start, end, fwd;
};

TEST_F(Wandering, TheGuardWalksItsWalkwayPausesAtTheEndAndTakesTheNext) {
  At(Vec3f(0, 0, 0));
  // The first frame picks the walkway and the direction by the nearer end: the start is 1 away and
  // the end 11, so the guard walks forward, which is direction 1.
  Command(WanderingSpline, true);
  EXPECT_EQ(m->wanderingSplineIndex, 0);
  EXPECT_EQ(m->wanderingDirection, 1.0f) << "nearer the start";
  EXPECT_EQ(m->commandNode, NodeOf("S1")->GetNodeHdl());
  EXPECT_EQ(com.speed, 1.0f);
  EXPECT_GT(command.moveDir * GuardFacing(), 0.9f) << "steered along the walkway";

  At(end - GuardFacing() * 0.05f);
  Command(WanderingSpline);
  EXPECT_EQ(m->currentState, STATIC_ACTION);
  EXPECT_EQ(m->staticAnim, 323 + 5) << "the end's animation";
  EXPECT_EQ(m->wanderArrived, 1);

  m->currentState = WAIT;
  Command(WanderingSpline);
  EXPECT_EQ(m->wanderArrived, 0);
  EXPECT_EQ(m->wanderingSplineIndex, 1) << "the next walkway";
  EXPECT_EQ(m->commandNode, NodeOf("S2")->GetNodeHdl());
  EXPECT_EQ(m->wanderingDirection, 1.0f) << "S2 starts where S1 ended";
  EXPECT_EQ(command.moveDir, VEC3F_NULL) << "the end's pause";
  for (int i = 0; i < 8; ++i) Command(WanderingSpline);
  EXPECT_NE(command.moveDir, VEC3F_NULL) << "a second later it walks on";
}

TEST_F(Wandering, WalkingBackwardItArrivesWithinTheClampedRadiusOfTheStart) {
  // Height 1, standing still: L = 0.25, the radius its half clamped to 0.1 to 1.
  struct Case {
    // At rest the radius is 0.125, so 0.12 arrives and 0.2 does not. Speed widens it: at 1 the
    // guard arrives from 0.3 but not from 0.45.
    float horizSpeed, from;
    bool arrives;
  } cases[] = {{0.0f, 0.12f, true}, {0.0f, 0.2f, false}, {1.0f, 0.3f, true}, {1.0f, 0.45f, false}};
  for (const Case& c : cases) {
    // This is beyond the end, 0.5 from it and 10.5 from the start, so the first frame chooses the
    // way back, direction 0.
    At(end + fwd * 0.5f);
    Command(WanderingSpline, true);
    ASSERT_EQ(m->wanderingDirection, 0.0f);
    m->currentState = WALK;
    m->horizSpeed = c.horizSpeed;
    // Facing back along the walkway, toward its start.
    Place(start + fwd * c.from, Quat(0, 1, 0, 0));
    m->framePos = start + fwd * c.from;
    Command(WanderingSpline);
    EXPECT_EQ(m->currentState == STATIC_ACTION, c.arrives) << c.horizSpeed << " " << c.from;
    if (c.arrives) {
      EXPECT_EQ(m->staticAnim, 323 + 2) << "the start's animation";
    }
    m->currentState = WALK;
    m->wanderArrived = 0;
    // This also undoes the half turn, so the next round starts with the guard facing along the
    // walkway again.
    Place(VEC3F_NULL);
  }
}

TEST_F(Wandering, ATargetStraightBehindTurnsTheGuardToASide) {
  At(start + GuardFacing() * 3.0f);
  Command(WanderingSpline, true);
  // Forced after the first frame, which would itself choose forward, 3 from the start and 7 from
  // the end.
  m->wanderingDirection = 0.0f;
  Command(WanderingSpline);
  EXPECT_EQ(m->currentState, UTURNBYCOMMAND);
  const Vec3f right = m->NodePtr()->GetRotInWorld() * VEC3F_RIGHT;
  EXPECT_NEAR(std::fabs((m->wanderOffset - m->framePos) * right), 0.1f, 1e-4f) << "moved sideways";
}

TEST_F(Wandering, AWalkwayOfNoLengthIsArrivedAt) {
  // With both ends at the same point, a share of the way would be 0 divided by 0; the NaN check
  // below makes sure that none reaches the forced height.
  SplineOn("S1", {start, start});
  At(start);
  Command(WanderingSpline, true);
  Command(WanderingSpline);
  EXPECT_EQ(m->currentState, STATIC_ACTION);
  EXPECT_FALSE(std::isnan(m->forcedHeight));
}

TEST_F(Wandering, WithoutWalkwaysTheWandererStands) {
  objects.splines.Flush();
  At(VEC3F_NULL);
  for (const bool first : {true, false, false}) {
    EXPECT_EQ(Command(WanderingSpline, first), 0);
    EXPECT_FALSE(m->commandNode.IsValid());
    EXPECT_EQ(command.moveDir, VEC3F_NULL);
  }
}

}  // namespace

}  // namespace guardpatroltest

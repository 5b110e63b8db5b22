// The enemies' notice and attacks: the notice delay and the command switch,
// the alarm animation, the attack tests' reach and the player's grace, the
// strike's sphere and the bounce's window, the charge that a swung stick
// blocks and its slide, the thief's zone object and losing the objective.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "tests/support/EnemyAttackKit.h"

namespace enemyattackstatestest {

namespace {

// The tests work on single frames: a test sets the time in the state, the event bits and the
// player's place by hand, runs one attack check or one state, and reads the outcome from the
// mover, the player or the kit's logs. Rounds of one test share the mover and the player, so a
// round first restores what it depends on.
class EnemyAttack : public EnemyAttackFixture {};

TEST_F(EnemyAttack, TheNoticeDelayIsDrawnOnceAndRunsOutInHalfItsTime) {
  attack.settings = CreatureEnemyAttack_G();
  m->eventFlags = kAlarmEvent;
  EXPECT_FALSE(PST_TOOLS_DoesNotice(m, 0.1f)) << "the first call draws the delay";
  EXPECT_NE(m->eventFlags & kNoticePendingEvent, 0u);
  EXPECT_GE(m->noticeCooldown, 0.0f);
  EXPECT_LT(m->noticeCooldown, 1.0f);
  m->noticeCooldown = 0.5f;
  int calls = 0;
  // The mover's own count and the test's: 0.2 a frame.
  do {
    m->noticeCooldown -= 0.1f;
    ++calls;
  } while (!PST_TOOLS_DoesNotice(m, 0.1f) && calls < 10);
  // The rounds leave 0.3, 0.1 and then -0.1, so the third call is the first to notice. The bound
  // of 10 in the loop turns a notice that never comes into a failure here instead of a hang.
  EXPECT_EQ(calls, 3);

  struct Case {
    const char* what;
    uint64_t events;
    bool enemy;
  } cases[] = {{"no alarm", kNoticePendingEvent, true},
               {"already noticed", kAlarmEvent | kNoticedEvent | kNoticePendingEvent, true},
               {"not an enemy", kAlarmEvent | kNoticePendingEvent, false}};
  for (const Case& c : cases) {
    m->eventFlags = c.events;
    // The delay has already run out here, so only the condition named by the case can hold the
    // notice back.
    m->noticeCooldown = -1.0f;
    attack.enemy = c.enemy ? m->agentPtr : nullptr;
    EXPECT_FALSE(PST_TOOLS_DoesNotice(m, 0.1f)) << c.what;
  }
}

TEST_F(EnemyAttack, NoticeTakesUpTheAttackCommandAndEndsAfterItsAnimations) {
  for (const bool alarm : {false, true}) {
    attack.settings = CreatureEnemyAttack_G();
    attack.settings.alarm = alarm;
    attack.settings.attackCommand.type = PCOM_CHASE;
    // A known command goes on the stack first, so that a chase alone on the stack afterwards shows
    // that the attack command replaces the program and is not pushed on top of it.
    m->PCom_GOTOABSPOS(true, VEC3F_NULL, 1.0f, 0.1f);
    attack.effects.clear();
    // The player 1.5 away, facing the enemy.
    PlaceHero(Ahead(1.5f));
    hero->SetMyPositionToFaceNow(VEC3F_NULL, false, false);
    m->timeInState = 0.0f;
    EXPECT_EQ(Run(NOTICE, true), NOTICE);
    EXPECT_EQ(m->CurrentCommandKind(), PCOM_CHASE);
    EXPECT_EQ(m->commandStack.GetSize(), 1);
    EXPECT_TRUE(attack.Said("dialog NOTICED"));
    m->timeInState = 0.1f;
    // Without an alarm animation the second frame already ends the state; with one it goes on to
    // clip 109 and needs one more frame to reach the wait.
    const MOVE_STATES after = Run(NOTICE);
    if (alarm) {
      EXPECT_EQ(after, NOTICE);
      EXPECT_EQ(m->currentAnim, 109);
      m->timeInState = 0.2f;
      EXPECT_EQ(Run(NOTICE), WAIT);
    } else {
      EXPECT_EQ(after, WAIT);
    }
    // Cleared first, so that the noticed bit can only come from leaving the state. The attack
    // checks further down refuse an enemy without that bit.
    m->eventFlags = 0;
    Leave(NOTICE);
    EXPECT_NE(m->eventFlags & kNoticedEvent, 0u);
  }
  // Without an attack command the current one stays; a player behind the
  // enemy's back hears nothing.
  attack.settings = CreatureEnemyAttack_G();
  attack.effects.clear();
  m->PCom_GOTOABSPOS(true, VEC3F_NULL, 1.0f, 0.1f);
  hero->SetMyPositionToFaceNow(Ahead(5.0f), false, false);
  Run(NOTICE, true);
  EXPECT_EQ(m->CurrentCommandKind(), PCOM_GOTOABSPOS);
  EXPECT_FALSE(attack.Said("dialog NOTICED"));
}

TEST_F(EnemyAttack, TheAttackTestsByReachGraceAndAlarm) {
  using Test = bool (*)(CreaturesMove_G*);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::function<void(EnemyAttack&)> set;
    // The near attack and the bounce are bound by a reach that includes 0.5 and excludes 0.6; the
    // throw and the charge still pass at 0.6. The noticed and alarm bits, the grace and the
    // enemy's settings bind all four.
    bool near, bounce, thrown, charge;
  } cases[] = {
      {"within every reach", [](EnemyAttack&) {}, true, true, true, true},
      {"at the near reach exactly", [](EnemyAttack& t) { t.PlaceHero(t.Ahead(0.5f)); }, true, true, true, true},
      {"beyond the reaches", [](EnemyAttack& t) { t.PlaceHero(t.Ahead(0.6f)); }, false, false, true, true},
      {"in its grace", [](EnemyAttack& t) { t.hero->attackGrace = 0.01f; }, false, false, false, false},
      {"the grace just out", [](EnemyAttack& t) { t.hero->attackGrace = 0.0f; }, true, true, true, true},
      {"not noticed", [](EnemyAttack& t) { t.m->eventFlags = kAlarmEvent; }, false, false, false, false},
      {"not alarmed", [](EnemyAttack& t) { t.m->eventFlags = kNoticedEvent; }, false, false, false, false},
      {"no player", [](EnemyAttack& t) { t.attack.playerAgent = nullptr; }, false, false, false, false},
      {"not an enemy", [](EnemyAttack& t) { t.attack.enemy = nullptr; }, false, false, false, false},
      {"without the abilities", [](EnemyAttack& t) { t.attack.settings = CreatureEnemyAttack_G(); }, false, false,
       false, false},
      {"a negative reach", [nan](EnemyAttack& t) {
         // A player 0.3 away is outside a negative reach, and a NaN reach must refuse it too.
         // Comparisons with NaN are false, so the check has to ask whether the player is within
         // the reach, not whether it is beyond it.
         t.attack.settings.nearReach = -1.0f;
         t.attack.settings.bounceReach = nan;
       }, false, false, true, true},
  };
  for (const Case& c : cases) {
    attack.enemy = m->agentPtr;
    attack.playerAgent = hero->agentPtr;
    attack.settings = CreatureEnemyAttack_G();
    attack.settings.nearAttack = attack.settings.bounceAttack = true;
    attack.settings.throwAttack = attack.settings.chargeAttack = true;
    // The baseline is rebuilt before the case's setter runs; in the other order it would overwrite
    // the player's place or the event bits that the setter chose.
    Alarmed(0.3f);
    c.set(*this);
    const Test tests[] = {PST_TOOLS_DoesNearAttack, PST_TOOLS_DoesAttackBounce, PST_TOOLS_DoesAttackThrow,
                          PST_TOOLS_DoesAttackCharge};
    const bool want[] = {c.near, c.bounce, c.thrown, c.charge};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tests[i](m), want[i]) << c.what << " test " << i;
  }
}

TEST_F(EnemyAttack, TheStrikeReachesASphereAheadAndMarksThePlayer) {
  // The points bracket a sphere of radius 0.15 centred 0.15 ahead of the enemy: 0.29 ahead lies
  // 0.14 from the centre and is hit, 0.31 lies 0.16 away and is not, and the same 0.14 and 0.16
  // hold to the side. Slightly behind, at -0.05, the distance is 0.2.
  struct Case {
    Vec3f at;
    bool lands;
  } cases[] = {{Vec3f(0, 0, 0.01f), true}, {Vec3f(0, 0, 0.15f), true}, {Vec3f(0, 0, 0.29f), true},
               {Vec3f(0, 0, 0.31f), false}, {Vec3f(0.14f, 0, 0.15f), true}, {Vec3f(0.16f, 0, 0.15f), false},
               {Vec3f(0, 0, -0.05f), false}};
  const Vec3f f = Ahead(1.0f);
  const Vec3f right = m->NodePtr()->GetRotInWorld() * VEC3F_RIGHT;
  for (const Case& c : cases) {
    PlaceHero(right * c.at.x + f * c.at.z);
    hero->eventFlags = 0;
    hero->hitDamage = 0.0f;
    m->actionTimer = 0.0f;
    EXPECT_EQ(PST_TOOLS_AttackHit(m, hero, f, kNearAttackHit, 1.0f, false), c.lands) << c.at.x << " " << c.at.z;
    EXPECT_EQ(hero->eventFlags, c.lands ? kNearAttackHit : 0u);
    // The timer takes the value of the fifth argument, 1 here and 3 in the charge below, and stays
    // at 0 after a miss, so it can serve the states as the memory of a hit.
    EXPECT_EQ(m->actionTimer, c.lands ? 1.0f : 0.0f);
    if (c.lands) {
      EXPECT_EQ(hero->hitDamage, 1.0f);
      ExpectVecNear(hero->hitVector, f * -1.0f, "the hit comes from the enemy");
    }
  }
  // Frozen interactions keep a bounce's or a charge's bit back, not its hit.
  guards.frozen = attack.frozen = true;
  PlaceHero(f * 0.15f);
  hero->eventFlags = 0;
  EXPECT_TRUE(PST_TOOLS_AttackHit(m, hero, f, kChargeAttackHit, 3.0f, true));
  EXPECT_EQ(hero->eventFlags, 0u);
  EXPECT_EQ(m->actionTimer, 3.0f);
  // Still frozen, but with the last argument false the bit is set: the freeze holds back only the
  // strikes that ask for it.
  EXPECT_TRUE(PST_TOOLS_AttackHit(m, hero, f, kNearAttackHit, 1.0f, false));
  EXPECT_EQ(hero->eventFlags, kNearAttackHit);
}

TEST_F(EnemyAttack, TheBounceStrikesOnlyBetweenItsTimes) {
  attack.settings.bounceAttack = true;
  struct Case {
    float t;
    bool hits;
  } cases[] = {{0.3f, false}, {0.42f, false}, {0.43f, true}, {0.55f, true}, {0.6f, false}, {0.8f, false}};
  for (const Case& c : cases) {
    Alarmed(0.15f);
    hero->eventFlags = 0;
    m->timeInState = 0.0f;
    Run(ATTACKBOUNCE, true);
    // With a clip of length 1 the case's time is also its share of the clip. The strike falls
    // somewhere after 0.42 and before 0.6, while the player stands within its sphere.
    m->animDuration = 1.0f;
    m->stateVector = GuardFacing();
    m->timeInState = c.t;
    EXPECT_EQ(Run(ATTACKBOUNCE), ATTACKBOUNCE) << c.t;
    EXPECT_EQ((hero->eventFlags & kBounceAttackHit) != 0, c.hits) << c.t;
  }
  // At its end: the celebration after a hit, else the wait.
  m->timeInState = 1.1f;
  // A running action timer tells that the strike landed, since a hit is what starts it; the time
  // of 1.1 is past the clip of 1.
  m->actionTimer = 0.5f;
  EXPECT_EQ(Run(ATTACKBOUNCE), ATTACKSUCCESS);
  m->actionTimer = 0.0f;
  EXPECT_EQ(Run(ATTACKBOUNCE), WAIT);
}

TEST_F(EnemyAttack, ANearAttackStrikesNothingOutsideItsHitWindow) {
  attack.settings.nearAttack = true;
  Alarmed(0.15f);
  hero->eventFlags = 0;
  m->timeInState = 0.0f;
  Run(NEARATTACK, true);
  m->animDuration = 1.0f;
  // The player stands inside the strike's sphere at a time when the bounce would strike, so a near
  // attack that went by the clock alone would fail here.
  m->timeInState = 0.5f;
  EXPECT_EQ(Run(NEARATTACK), NEARATTACK);
  EXPECT_EQ(hero->eventFlags & kNearAttackHit, 0u) << "an animation without its hit window";
}

TEST_F(EnemyAttack, AChargeSparesAStickSwingerSlidesOnAndEndsInWait) {
  attack.settings.chargeAttack = true;
  attack.settings.slideDist = 2.0f;
  for (const bool stick : {false, true}) {
    Alarmed(0.15f);
    hero->eventFlags = 0;
    hero->currentState = stick ? CARRYUSESTICK : WAIT;
    attack.effects.clear();
    m->timeInState = 0.0f;
    Run(ATTACKCHARGE, true);
    EXPECT_TRUE(attack.Said("events on"));
    m->timeInState = 0.1f;
    EXPECT_EQ(Run(ATTACKCHARGE), ATTACKCHARGE) << "the run starts after the wind-up";
    EXPECT_EQ(m->currentAnim, 116);
    m->timeInState = 0.2f;
    // The log is emptied so that the next read holds this one frame's calls. After a hit no
    // breakable is tried; after a spared player one is.
    things.Take();
    const MOVE_STATES s = Run(ATTACKCHARGE);
    EXPECT_EQ(s, stick ? ATTACKCHARGE : ATTACKCHARGEIMPACT) << stick;
    EXPECT_EQ(hero->eventFlags & kChargeAttackHit, stick ? 0u : kChargeAttackHit);
    EXPECT_EQ(things.Take(), stick ? "break" : "") << "the breakables are tried after a miss";
  }
  // A breakable in the way stops the charge too.
  things.breaks = true;
  // The player still swings its stick from the last round, so the impact can only come from the
  // breakable.
  m->timeInState = 0.3f;
  EXPECT_EQ(Run(ATTACKCHARGE), ATTACKCHARGEIMPACT);
  things.breaks = false;
  // Past its run: the slide, for the slide distance at twice the unit speed.
  m->currentState = ATTACKCHARGE;
  m->currentAnim = 116;
  m->timeInState = 1.2f;
  EXPECT_EQ(Run(ATTACKCHARGE), ATTACKCHARGESLIDE);
  m->timeInState = 0.0f;
  Run(ATTACKCHARGESLIDE, true);
  EXPECT_FLOAT_EQ(m->stateMarkTime, 2.0f);
  m->animDuration = 1.5f;
  m->timeInState = 1.6f;
  EXPECT_EQ(Run(ATTACKCHARGESLIDE), ATTACKCHARGESLIDE) << "then it turns about";
  EXPECT_EQ(m->currentAnim, 120);
  m->actionTimer = 0.0f;
  m->timeInState = 10.0f;
  EXPECT_EQ(Run(ATTACKCHARGESLIDE), WAIT);
}

TEST_F(EnemyAttack, AThiefGoesForTheZoneObjectOnlyWhenItMayBeTaken) {
  attack.settings.thiefAttack = true;
  ObjectThrow_K* object = hero;  // any carried object's mover will do
  struct Case {
    const char* what;
    std::function<void(EnemyAttack&)> set;
    bool steals;
  } cases[] = {
      {"lying near", [](EnemyAttack&) {}, true},
      {"beyond the reach", [](EnemyAttack& t) { t.things.lastPos = t.Ahead(0.6f); }, false},
      {"hidden, respawning or lying not collidable", [](EnemyAttack& t) { t.things.takeable = false; }, false},
      {"without a position", [](EnemyAttack& t) { t.things.hasLastPos = false; }, false},
      {"no spawn point", [](EnemyAttack& t) { t.m->homeNode = Node_KHdl(); }, false},
      {"not alarmed", [](EnemyAttack& t) { t.m->eventFlags = kNoticedEvent; }, false},
  };
  for (const Case& c : cases) {
    // The player is 3 away, far outside the reach of 0.5, and the first case still steals: what
    // counts is the distance to the object, not to the player.
    Alarmed(3.0f);
    m->homeNode = NodeOf("S2")->GetNodeHdl();
    things.lastCarried = object;
    things.takeable = true;
    things.hasLastPos = true;
    things.lastPos = Ahead(0.5f);
    c.set(*this);
    EXPECT_EQ(PST_TOOLS_DoesAttackThief(m), c.steals) << c.what;
  }
  // The theft: the animation's action message takes the object.
  Alarmed(0.4f);
  m->timeInState = 0.0f;
  Run(ATTACKTHIEF, true);
  m->animDuration = 1.0f;
  things.Take();
  // The object is taken in the frame that carries the clip's action message, at 0.3 of a clip of
  // 1, and not at the clip's end.
  m->eventFlags |= kAnimActionEvent;
  m->timeInState = 0.3f;
  EXPECT_EQ(Run(ATTACKTHIEF), ATTACKTHIEF);
  EXPECT_EQ(things.Take(), "carry");
  m->timeInState = 1.1f;
  EXPECT_EQ(Run(ATTACKTHIEF), WAIT) << "nothing carried in the end (the fake does not carry)";
}

TEST_F(EnemyAttack, LosingTheObjectiveGivesTheDefaultCommandBack) {
  attack.settings.defaultCommand.type = PCOM_WAITFOR;
  attack.settings.defaultCommand.speed = 2.0f;
  m->PCom_GOTOABSPOS(true, VEC3F_NULL, 1.0f, 0.1f);
  m->eventFlags = kAlarmEvent | kNoticedEvent | kNoticePendingEvent;
  EXPECT_FALSE(PST_TOOLS_DoesLostObjective(m)) << "still alarmed";
  m->eventFlags = kNoticedEvent | kNoticePendingEvent;
  // A thief that carries off the hero's object keeps fleeing with it after
  // its alarm has dropped.
  m->SetCarrying(ObjectThrow_KHdl(hero->GetHandle()));
  EXPECT_FALSE(PST_TOOLS_DoesLostObjective(m)) << "carrying";
  EXPECT_EQ(m->CurrentCommandKind(), PCOM_GOTOABSPOS);
  m->SetCarrying(ObjectThrow_KHdl());
  EXPECT_TRUE(PST_TOOLS_DoesLostObjective(m));
  EXPECT_EQ(m->CurrentCommandKind(), PCOM_WAITFOR);
  // Noticed and pending go together, so the next alarm starts over with a freshly drawn delay, as
  // in the first test.
  EXPECT_EQ(m->eventFlags, 0u);
  EXPECT_FALSE(PST_TOOLS_DoesLostObjective(m)) << "noticed is clear now";
  // Without a default command the program stays empty.
  attack.settings.defaultCommand.type = PCOM_NONE;
  m->eventFlags = kNoticedEvent;
  EXPECT_TRUE(PST_TOOLS_DoesLostObjective(m));
  // The waiting command that the first loss put in is removed as well, so no outdated program is
  // left behind.
  EXPECT_EQ(m->commandStack.GetSize(), 0);
}

}  // namespace

}  // namespace enemyattackstatestest

// The seen and caught states of a player held by the guard "C": who is seen,
// the catch's two camera shots and their commands in order, a ramp of no
// time, ground that skips the shots, shaking free, the hurt interval by
// difficulty and the harmless cheats, the "KILLS" guard on leaving, the
// dog's release, a catcher gone from the level.
#include <gtest/gtest.h>

#include <cmath>

#include "game/creatures/SeenByHumanStates.h"
#include "tests/support/GuardKit.h"

namespace seenbyhumanstatestest {

namespace {

// Indices into the tunables block. Each run counts up from its explicit start, so kHurt is 228,
// and the two shots fill 240 to 251 with the same six entries each: ramp, hold, then from and to
// of distance and parameter. Inserting a name shifts those after it.
enum : int { kImmunity = 226, kShakes, kHurt, kRamp1 = 240, kHold1, kDist1From, kDist1To, kParam1From, kParam1To,
             kRamp2, kHold2, kDist2From, kDist2To, kParam2From, kParam2To };

// Fixture in which the hero is the held player and the guard its catcher. The two shots last 1 +
// 0.5 and 1 + 0.5 seconds, and the tests pick their times in the state from that sum of 3.
class SeenByHuman : public GuardFixture {
 public:
  void SetUp() override {
    GuardFixture::SetUp();
    tunables.Set(kImmunity, 4).Set(kShakes, 3).Set(kHurt, 2);
    tunables.Set(kRamp1, 1).Set(kHold1, 0.5f).Set(kDist1From, 1).Set(kDist1To, 2).Set(kParam1From, 10).Set(kParam1To, 20);
    tunables.Set(kRamp2, 1).Set(kHold2, 0.5f).Set(kDist2From, 1).Set(kDist2To, 3).Set(kParam2From, 30).Set(kParam2To, 40);
    // The guard at the origin faces the player 2 ahead of it.
    PlaceHero(GuardFacing() * 2.0f);
    // Without this handle the seen state gives up on its first frame and returns WAIT.
    hero->catcherGuard = Agent_KHdl(guardAgent->GetHandle());
  }
  // The catch's first frame, then time in the state.
  MOVE_STATES Seen(float time) {
    RunHero(SEENBYHUMAN, true);
    // Empties the recorder, so that what a test reads afterwards comes from the second frame
    // alone.
    camera.Take();
    hero->timeInState = time;
    return RunHero(SEENBYHUMAN);
  }
  // The hold, after a catch that bound the guard's node as the catcher's.
  MOVE_STATES Caught() {
    hero->catcherNode = m->NodePtr()->GetNodeHdl();
    RunHero(CAUGHTBYHUMAN, true);
    return RunHero(CAUGHTBYHUMAN);
  }
};

TEST_F(SeenByHuman, OnlyAFullGaugeWithAWatcherOrOnlyWanderersInDangerIsSeen) {
  auto* other = Creature<CreaturesMove_G>("S1", "CreaturesMove_G");
  ASSERT_NE(other, nullptr);
  other->UpdateFastPtrs();
  PCom_K wander;
  wander.type = PCOM_WANDERINGSPLINE;
  struct Case {
    const char* what;
    float gauge;
    bool sight, danger, wanderer, seen;
  } cases[] = {{"a watcher, the gauge not full", 0.99f, true, false, false, false},
               {"a watcher", 1.0f, true, false, false, true},
               {"one enemy in danger, not wandering", 1.0f, false, true, false, false},
               {"one wanderer in danger", 1.0f, false, true, true, true},
               {"nobody", 1.0f, false, false, false, false}};
  for (const Case& c : cases) {
    // The cases share one hero, so a watcher or an enemy left from the case before would decide
    // this one.
    hero->onSight.Flush();
    hero->onDanger.Flush();
    hero->sightLevel = c.gauge;
    if (c.sight) hero->OnSightCreatures(true, m->agentPtr);
    if (c.danger) hero->OnDangerCreatures(true, other->agentPtr);
    // Takes away the wandering command of an earlier case, which would otherwise still count for
    // this one.
    other->ResetCommandStack();
    if (c.wanderer) other->PCom_AddCommand(true, wander);
    EXPECT_EQ(PST_IsSeenByHuman(hero), c.seen) << c.what;
  }
  // The gauge is still 1 from the last case, so with a watcher added the only thing missing is
  // being a player.
  hero->OnSightCreatures(true, m->agentPtr);
  guards.players.clear();
  hero->isPlayerKnown = 0;
  EXPECT_FALSE(PST_IsSeenByHuman(hero)) << "not a player";
}

TEST_F(SeenByHuman, ACreatureThatIsNoPlayerOrACatchWithoutCatcherEndsInWait) {
  guards.players.clear();
  hero->isPlayerKnown = 0;
  // The catcher from SetUp is still bound here, so WAIT can only come from the hero being no
  // player.
  for (const MOVE_STATES s : {SEENBYHUMAN, CAUGHTBYHUMAN, RELEASEDBYDOG}) {
    EXPECT_EQ(RunHero(s, true), WAIT) << s;
  }
  // Now the reverse: a player again, but with an empty catcher handle. The kept answer is zeroed
  // after the set changes, so that it is worked out anew.
  guards.players.insert(hero->agentPtr);
  hero->isPlayerKnown = 0;
  hero->catcherGuard = Agent_KHdl();
  EXPECT_EQ(RunHero(SEENBYHUMAN, true), WAIT);
  EXPECT_EQ(camera.Take(), "");
}

TEST_F(SeenByHuman, TheCatchShowsTwoShotsWithItsCommandsInOrder) {
  hero->sightLevel = 1.0f;
  EXPECT_EQ(RunHero(SEENBYHUMAN, true), SEENBYHUMAN);
  EXPECT_TRUE(std::count(guards.effects.begin(), guards.effects.end(), "catch"));
  EXPECT_EQ(hero->sightLevel, 0.0f);
  EXPECT_EQ(hero->companionNode, m->NodePtr()->GetNodeHdl());
  EXPECT_EQ(camera.Take(), "") << "the first frame ends before the camera";

  hero->timeInState = 0.25f;
  EXPECT_EQ(RunHero(SEENBYHUMAN), SEENBYHUMAN);
  // The records are read before Take(), which hands back the command numbers and empties the list.
  ASSERT_EQ(camera.records.size(), 4u);
  EXPECT_EQ(camera.records[0].floats[1], 0.0f) << "6 takes its floats at 0";
  const CAM_COMMUNICATION place = camera.records[3];
  EXPECT_EQ(place.secondByte, 1);
  EXPECT_EQ(place.words[2], 1u);
  // The ramp follows the fourth root of the elapsed share: 0.25 of 1 second gives about 0.707, so
  // the parameter going from 10 to 20 stands near 17.07.
  const float u = std::pow(0.25f, 0.25f);
  EXPECT_NEAR(place.floats[0], 10 + u * 10, 1e-4f) << "the shot's parameter ramps";
  EXPECT_EQ(camera.Take(), "6 22 16 21");

  // The first shot ends at 1 + 0.5 = 1.5, so this is 0.25 into the second ramp, and the parameter
  // is near 37.07.
  hero->timeInState = 1.75f;
  EXPECT_EQ(RunHero(SEENBYHUMAN), SEENBYHUMAN);
  EXPECT_TRUE(std::count(guards.effects.begin(), guards.effects.end(), "sound 37"));
  // Command 16 is sent for the first shot only, so 21 is now the third record and not the fourth.
  EXPECT_NEAR(camera.records[2].floats[0], 30 + std::pow(0.25f, 0.25f) * 10, 1e-4f);
  EXPECT_EQ(camera.Take(), "6 22 21");

  // Exactly the length of both shots with their holds, the moment at which the state hands over to
  // the hold.
  hero->timeInState = 3.0f;
  EXPECT_EQ(RunHero(SEENBYHUMAN), CAUGHTBYHUMAN);
  LeaveHero(SEENBYHUMAN, CAUGHTBYHUMAN);
  EXPECT_EQ(camera.Take(), "") << "the hold keeps the camera";
  LeaveHero(SEENBYHUMAN, WAIT);
  EXPECT_EQ(camera.Take(), "17 12");

  // The hold sends the full set of four again, 16 included, though the shots before it had already
  // sent theirs.
  Caught();
  EXPECT_EQ(camera.Take(), "6 22 16 21");
  LeaveHero(CAUGHTBYHUMAN, DEATHBLUR);
  EXPECT_EQ(camera.Take(), "") << "death keeps its own camera";
  LeaveHero(CAUGHTBYHUMAN, WAIT);
  ASSERT_EQ(camera.records.size(), 2u);
  EXPECT_EQ(camera.records[1].secondByte, 1) << "the game camera rebuilt";
  EXPECT_EQ(camera.Take(), "17 12");
}

TEST_F(SeenByHuman, ARampOfNoTimeIsFinishedAndGroundOfKindThreeSkipsBothShots) {
  // Dividing the time by this ramp would give no finite share. It has to count as complete, which
  // puts the parameter at its end value 20 while the 0.5 second hold runs.
  tunables.Set(kRamp1, 0);
  EXPECT_EQ(Seen(0.1f), SEENBYHUMAN);
  ASSERT_EQ(camera.records.size(), 4u);
  EXPECT_EQ(camera.records[3].floats[0], 20.0f) << "at the end of its ramp";
  EXPECT_FALSE(std::isnan(camera.records[3].vectors[0].x));

  RunHero(SEENBYHUMAN, true);
  camera.Take();
  // Set after the first frame, so the skip is decided on the next one, before a camera command
  // goes out.
  hero->groundFlags = GroundFlags(3);
  EXPECT_EQ(RunHero(SEENBYHUMAN), CAUGHTBYHUMAN);
  EXPECT_EQ(camera.Take(), "");
}

TEST_F(SeenByHuman, ACatcherWhoseNodeStopsResolvingLetsThePlayerGoWhereItStands) {
  for (const MOVE_STATES s : {SEENBYHUMAN, CAUGHTBYHUMAN}) {
    PlaceHero(GuardFacing() * 2.0f);
    if (s == SEENBYHUMAN) {
      RunHero(s, true);
      EXPECT_EQ(RunHero(s), s) << "held";
    } else {
      EXPECT_EQ(Caught(), s) << "held";
      // Away from the origin, where a missing hand would put it.
      PlaceHero(GuardFacing() * 2.0f);
    }
    // Emptied only after a held frame, so the state has to cope with losing its catcher midway,
    // not just at entry.
    hero->catcherNode = Node_KHdl();
    EXPECT_EQ(RunHero(s), WAIT) << s;
    ExpectVecNear(hero->GetPos(0), GuardFacing() * 2.0f, "where it stands");
  }
}

TEST_F(SeenByHuman, OnlyAlternateSwingsShakeThePlayerFree) {
  Caught();
  // The first 0.9 counts. The others stay on that side, and easing back to 0.5 does not arm it
  // again, so the count remains 1.
  for (const float x : {0.9f, 0.9f, 0.95f, 0.5f, 0.9f}) {
    guards.shake = x;
    EXPECT_EQ(RunHero(CAUGHTBYHUMAN), CAUGHTBYHUMAN);
  }
  EXPECT_EQ(hero->stateValue, 1) << "one side only counts once";
  MOVE_STATES s = CAUGHTBYHUMAN;
  // Each change of side adds one: 2, 3, then 4. The tunable asks for 3 and the count must exceed
  // it, so the last swing frees the player.
  for (const float x : {-0.9f, 0.9f, -0.9f}) {
    guards.shake = x;
    s = RunHero(CAUGHTBYHUMAN);
  }
  EXPECT_EQ(s, WAIT) << "four swings beat the three asked";
  EXPECT_TRUE(std::count(guards.effects.begin(), guards.effects.end(), "dialog AFTER_HUMAN"));
}

TEST_F(SeenByHuman, TheHoldHurtsAtTheDifficultysIntervalUnlessACheatMakesItHarmless) {
  struct Case {
    long difficulty;
    bool harmless;
    // The tunable of 2 seconds is scaled by difficulty: times 1 at 2, times 8 at 0 and times 0.33
    // at 4.
    float interval;
  } cases[] = {{2, false, 2.0f}, {0, false, 16.0f}, {4, false, 0.66f}, {2, true, 2.0f}};
  for (const Case& c : cases) {
    guards.difficulty = c.difficulty;
    guards.harmless = c.harmless;
    guards.effects.clear();
    Caught();
    const float dt = 0.01f;
    // Caught() held the player one frame already.
    float t = kDt + dt;
    int hurts = 0;
    float firstHurt = -1.0f;
    // Runs five steps past the second interval: at 2 seconds it stops near 4.05, which takes in
    // the hurts at 2 and 4 but not the one at 6.
    for (; t < 2.0f * c.interval + 5.0f * dt; t += dt) {
      // Only effects added by this frame are searched, since the list keeps those of earlier
      // frames.
      const size_t before = guards.effects.size();
      RunHero(CAUGHTBYHUMAN, false, dt);
      if (std::count(guards.effects.begin() + static_cast<long>(before), guards.effects.end(), "hurt")) {
        if (firstHurt < 0) firstHurt = t;
        ++hurts;
      }
    }
    EXPECT_EQ(hurts, c.harmless ? 0 : 2) << c.difficulty;
    if (!c.harmless) {
      EXPECT_NEAR(firstHurt, c.interval, 0.02f) << c.difficulty;
    }
    EXPECT_EQ(hero->currentState, CAUGHTBYHUMAN) << "the hold lasts";
  }
  // The last case left difficulty 2 and the cheat on. With the cheat off and one life, a single 3
  // second frame passes the 2 second interval and kills.
  guards.lives = 1;
  guards.hits = 0;
  guards.harmless = false;
  Caught();
  EXPECT_EQ(RunHero(CAUGHTBYHUMAN, false, 3.0f), DEATHBLUR);
  EXPECT_EQ(hero->deathCause, 1);
}

TEST_F(SeenByHuman, AKillingGuardSetsNeitherReleaseNorImmunity) {
  for (const bool kills : {false, true}) {
    guards.kills = kills;
    // Both fields are cleared for each pass, as the first one sets them and would hide whether the
    // killing guard does.
    hero->released = 0;
    hero->sightImmunity = 0.0f;
    Caught();
    LeaveHero(CAUGHTBYHUMAN, WAIT);
    EXPECT_EQ(hero->released, kills ? 0 : 1) << kills;
    EXPECT_EQ(hero->sightImmunity, kills ? 0.0f : 4.0f) << kills;
  }
}

TEST_F(SeenByHuman, TheDogLetsGoAndThePlayerRunsOff) {
  EXPECT_EQ(RunHero(RELEASEDBYDOG, true), RELEASEDBYDOG);
  hero->timeInState = kDt;
  EXPECT_EQ(RunHero(RELEASEDBYDOG), RUN) << "a release of no length is over after a frame";
  EXPECT_EQ(hero->released, 1);
  // The dog grants 0.3 of the immunity tunable, 1.2 seconds, where leaving a guard's hold grants
  // the full 4.
  EXPECT_EQ(hero->sightImmunity, 0.3f * 4.0f);
  // A release of no length must not turn a division by its duration into a NaN speed.
  EXPECT_FALSE(std::isnan(hero->totalSpeed.x));
  LeaveHero(RELEASEDBYDOG, RUN);
  EXPECT_TRUE(std::count(guards.effects.begin(), guards.effects.end(), "dialog AFTER_DOG"));
}

}  // namespace

}  // namespace seenbyhumanstatestest

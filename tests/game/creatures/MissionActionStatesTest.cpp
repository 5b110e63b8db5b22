// The mission poses: the push-lift's effort poses before and while lifting,
// the push-lift without its mission, the semaphore's init that always ends
// in its core, and the static action that returns to the wait and tells
// the missions, held while its clip is past message 12.
#include <gtest/gtest.h>

#include "game/creatures/MissionActionStates.h"
#include "tests/support/AnimatedCreature.h"
#include "tests/support/GuardKit.h"

namespace missionactionstatestest {

namespace {

using MissionActionStates = GuardFixture;

TEST_F(MissionActionStates, TheEffortPicksThePoseBeforeAndWhileLifting) {
  struct Case {
    bool started, raised;
    float effort;
    int anim;
  } cases[] = {{false, false, 0.0f, 137}, {false, false, 0.5f, 140}, {false, false, 1.0f, 144},
               {true, true, 0.0f, 146},   {true, true, 1.0f, 154},   {false, false, 7.0f, 144}};
  missions.liftActive = true;
  for (const Case& c : cases) {
    missions.lift = {c.effort, c.started, c.raised, false};
    Run(PUSHLIFTCURRENT, true);
    EXPECT_EQ(Run(PUSHLIFTCURRENT), PUSHLIFTCURRENT);
    EXPECT_EQ(m->currentAnim, c.anim) << c.effort << " " << c.raised;
  }
  // Started, not yet raised: from the last effort pose through the lift.
  missions.lift = {1.0f, true, false, false};
  m->currentAnim = 144;
  Run(PUSHLIFTCURRENT);
  EXPECT_EQ(m->currentAnim, 145);
  m->timeInState = m->animEndTime + 0.1f;
  Run(PUSHLIFTCURRENT);
  EXPECT_EQ(m->currentAnim, 146);
  missions.lift.letGo = true;
  EXPECT_EQ(Run(PUSHLIFTCURRENT), PUSHLIFTEND);
  Leave(PUSHLIFTCURRENT);
  EXPECT_TRUE(m->eventFlags & 0x40000);
}

TEST_F(MissionActionStates, WithoutItsMissionThePushLiftOnlyBrakes) {
  m->SetTotalSpeed(Vec3f(2, 0, 0));
  Run(PUSHLIFTCURRENT, true);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Run(PUSHLIFTCURRENT), PUSHLIFTCURRENT);
  EXPECT_LT(std::fabs(m->totalSpeed.x), 2.0f) << "braked";
  EXPECT_EQ(m->currentAnim, 137);
}

TEST_F(MissionActionStates, TheSemaphoresInitAlwaysEndsInItsCore) {
  EXPECT_EQ(Run(SEMAPHORE_INIT, true), SEMAPHORE_CORE);
  EXPECT_EQ(m->currentAnim, 11);
  m->currentState = WAIT;
  Leave(SEMAPHORE_INIT);
  EXPECT_EQ(m->currentState, SEMAPHORE_CORE) << "its leaving call sets it again";
}

TEST_F(MissionActionStates, AStaticActionOverReturnsToTheWaitAndTellsTheMissions) {
  m->staticAnim = 330;
  m->staticWaitAnim = 322;
  EXPECT_EQ(Run(STATIC_ACTION, true), STATIC_WAIT) << "an action of no length is over at once";
  EXPECT_EQ(missions.staticEnds, 1);
  EXPECT_EQ(Run(STATIC_WAIT, true), STATIC_WAIT);
  EXPECT_EQ(m->currentAnim, 322);
  EXPECT_EQ(Run(STATIC_WAIT), STATIC_WAIT) << "the missions move it on";
}

// A pose whose clip carries message 12 is held while its clock is past the
// message, however long the state has run: a looping clip returns once its
// clock comes round before the message again; a clip without the message
// returns at its length.
TEST(StaticActionHold, APoseHeldPastMessage12WaitsUntilItsClockIsBeforeIt) {
  AnimatedCreature c{{{330, 1.0f}, {331, 1.0f}}, {}, 1, {{330, 0.8f, 12}}};
  ASSERT_TRUE(c.Ready());
  GuardMissionServices_G missions;
  CreaturesMove_G* m = c.m;
  PCommand_K command;
  auto run = [&](bool first, float clock) {
    m->currentState = m->lastRunState = STATIC_ACTION;
    m->isFirstFrame = first ? 1 : 0;
    m->isLeaving = 0;
    if (!first) c.At(clock);
    CreaturesMove_G::GetStateFuncTab().funcs[STATIC_ACTION](m, 0.1f, command);
    return m->currentState;
  };
  m->staticAnim = 330;
  m->timeInState = 0.0f;
  EXPECT_EQ(run(true, 0.0f), STATIC_ACTION);
  m->timeInState = 1.5f;
  EXPECT_EQ(run(false, 0.9f), STATIC_ACTION) << "past message 12 at the clip's end";
  EXPECT_EQ(run(false, 0.95f), STATIC_ACTION);
  EXPECT_EQ(missions.staticEnds, 0) << "the missions not told yet";
  EXPECT_EQ(run(false, 0.3f), STATIC_WAIT) << "its clock round again, before the message";
  EXPECT_EQ(missions.staticEnds, 1);

  m->staticAnim = 331;
  m->timeInState = 0.0f;
  EXPECT_EQ(run(true, 0.0f), STATIC_ACTION);
  m->timeInState = 1.0f;
  EXPECT_EQ(run(false, 0.9f), STATIC_WAIT) << "no message 12: over at its length";
  EXPECT_EQ(missions.staticEnds, 2);
}

}  // namespace

}  // namespace missionactionstatestest

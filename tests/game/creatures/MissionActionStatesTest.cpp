// The mission poses: the push-lift's effort poses before and while lifting,
// the push-lift without its mission, the semaphore's init that always ends
// in its core, and the static action that returns to the wait and tells
// the missions.
#include <gtest/gtest.h>

#include "game/creatures/MissionActionStates.h"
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

}  // namespace

}  // namespace missionactionstatestest

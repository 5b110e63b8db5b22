// The grab and climb states, timed by their clips: a ledge that cannot be
// climbed is let go after exactly the grab's clip, a catch at the end of a
// chase takes the creature from the ledge at once, and whichever way it
// leaves, the grab it wanted is over. (Climbing onto a real ledge is played
// on the demo disc.)
#include <gtest/gtest.h>

#include "game/creatures/GrabStates.h"
#include "tests/support/AnimatedCreature.h"

namespace grabstatestest {

namespace {

constexpr uint64_t kGrabWanted = MoverHigh(0x10);
constexpr uint64_t kClinging = MoverLow(0x200000);
constexpr uint64_t kCaught = 0x800000;
constexpr float kGrabClip = 0.5f, kClimbClip = 0.7f;

class GrabStates : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(c.Ready());
    m = c.m;
  }
  MOVE_STATES Run(MOVE_STATES s, float t, bool first = false) {
    m->currentState = m->lastRunState = s;
    m->isFirstFrame = first ? 1 : 0;
    m->isLeaving = 0;
    m->timeInState = t;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, 0.1f, command);
    return m->currentState;
  }
  void Leave(MOVE_STATES s) {
    m->isLeaving = 1;
    CreaturesMove_G::GetStateFuncTab().funcs[s](m, 0.1f, command);
    m->isLeaving = 0;
  }
  // Hanging, as the engine leaves a creature that caught a ledge.
  void Hang() {
    m->EnableFlag(kGrabWanted | kClinging);
    m->eventFlags = 0;
    m->SetTotalSpeed(Vec3f(1, -2, 0));
  }

  AnimatedCreature c{{{51, kGrabClip}, {52, kClimbClip}}};
  CreaturesMove_G* m = nullptr;
  PCommand_K command;
};

TEST_F(GrabStates, ALedgeThatCannotBeClimbedIsLetGoAfterExactlyTheGrabClip) {
  Hang();
  EXPECT_EQ(Run(GRAB, 0.0f, true), GRAB);
  EXPECT_EQ(m->currentAnim, 51);
  EXPECT_EQ(m->animDuration, kGrabClip);
  EXPECT_FALSE(m->HasFlag(kClinging)) << "no second catch while hanging";
  EXPECT_EQ(m->totalSpeed, VEC3F_NULL);
  EXPECT_EQ(Run(GRAB, kGrabClip), GRAB) << "not before the clip has played";
  EXPECT_TRUE(m->HasFlag(kGrabWanted));
  EXPECT_EQ(Run(GRAB, kGrabClip + 0.001f), WAIT) << "no room on top: let go";
  EXPECT_FALSE(m->HasFlag(kGrabWanted));
  EXPECT_EQ(m->GetSupportLink().node.GetPtr(), nullptr);
}

TEST_F(GrabStates, ACatchAtTheEndOfAChaseTakesItFromTheLedgeAndNoExitLeavesTheGrabWanted) {
  struct Case {
    const char* what;
    MOVE_STATES state;
    float t;
    bool caught;
    MOVE_STATES next;
  } cases[] = {
      {"caught while hanging", GRAB, 0.1f, true, IMPACT},
      {"the clip over, caught", GRAB, kGrabClip + 0.1f, true, WAIT},
      {"caught while climbing", CLIMB, 0.1f, true, IMPACT},
      {"climbed", CLIMB, kClimbClip + 0.1f, false, WAIT},
      {"climbing", CLIMB, 0.1f, false, CLIMB},
  };
  for (const Case& k : cases) {
    Hang();
    Run(k.state, 0.0f, true);
    if (k.caught) m->eventFlags |= kCaught;
    EXPECT_EQ(Run(k.state, k.t), k.next) << k.what;
    Leave(k.state);
    if (k.state == GRAB) {
      EXPECT_FALSE(m->HasFlag(kGrabWanted)) << k.what;
    }
  }
  // The climb plays its own clip.
  Run(CLIMB, 0.0f, true);
  EXPECT_EQ(m->currentAnim, 52);
  EXPECT_EQ(m->animDuration, kClimbClip);
}

}  // namespace

}  // namespace grabstatestest

// The wandering-spline tools on two walkways: without any, the nearest end
// and the direction (half-way walks backward), the next walkway drawn from
// the end walked to, the end's settings and mission gates; the walkway
// records' probabilities.
#include <gtest/gtest.h>

#include "game/core/MissionDef_G.h"
#include "game/creatures/WanderingSplineTools.h"
#include "tests/support/GuardKit.h"

namespace wanderingsplinetoolstest {

namespace {

// Each test starts from the guard fixture with two walkways in the world and fills
// objects.splines, the list the tools read through m. The end of S1 and the start of S2 are the
// same point, which gives the tests a tie between walkways.
class WanderingSplineTools : public GuardFixture {
 protected:
  void SetUp() override {
    GuardFixture::SetUp();
    // S1 along +x from (0, 0, 10) to (10, 0, 10); S2 from (10, 0, 10) on to
    // (10, 0, 20).
    SplineOn("S1", {Vec3f(0, 0, 10), Vec3f(10, 0, 10)});
    SplineOn("S2", {Vec3f(10, 0, 10), Vec3f(10, 0, 20)});
  }
  // Returns the record inside the list, not the local copy, so that successors, settings and gates
  // set through the reference are what the tools see.
  WanderingSpline_G& Add(const char* node) {
    WanderingSpline_G w;
    w.spline = NodeOf(node)->GetNodeHdl();
    objects.splines.Add(w);
    return objects.splines[objects.splines.GetSize() - 1];
  }
  // A probability of -1 marks a successor that names none of its own. A null node leaves the
  // record's spline unset.
  void Next(WanderingNextSplines_G& list, const char* node, float probability) {
    WanderingNextSpline_G n;
    n.probability = probability;
    if (node) n.spline = NodeOf(node)->GetNodeHdl();
    list.Add(n);
  }
};

TEST_F(WanderingSplineTools, WithoutWalkwaysEveryToolAnswersItsZero) {
  for (const bool list : {false, true}) {
    objects.hasList = list;
    // A stale index, so that the -1 below shows the failed search resets it; the calls after it
    // then run with no walkway chosen.
    m->wanderingSplineIndex = 5;
    EXPECT_FALSE(PST_TOOL_GetNearestWanderingSpline(m)) << list;
    EXPECT_EQ(m->wanderingSplineIndex, -1) << list;
    EXPECT_FALSE(PST_TOOL_SetUpWanderingSpline(m));
    EXPECT_FALSE(PST_TOOL_GetNextWanderingSpline(m));
    EXPECT_EQ(PST_TOOL_GetWanderingSplineAnim(m), 0);
    EXPECT_EQ(PST_TOOL_GetWanderingSplineWait(m), 0.0f);
    EXPECT_FALSE(PST_TOOL_HasCondMissionSpline(m));
    EXPECT_FALSE(PST_TOOL_CondMissionSplineWin(m));
    EXPECT_FALSE(PST_TOOL_CondMissionSplineOpen(m));
    EXPECT_FALSE(PST_TOOL_CondMissionSpline(m));
  }
}

TEST_F(WanderingSplineTools, TheNearestEndPicksTheWalkwayAndTheNearerStartWalksForward) {
  // A record without a spline is skipped, whatever its place in the list.
  Add("C");
  // C already holds index 0, so S1 is found as 1 and S2 as 2.
  Add("S1");
  Add("S2");
  struct Case {
    const char* what;
    Vec3f at;
    int index;
    bool forward;
  } cases[] = {{"by S1's start", Vec3f(1, 0, 10), 1, true},
               {"by S2's end", Vec3f(10, 0, 19), 2, false},
               {"at the shared point: the first of the ties", Vec3f(10, 0, 10.01f), 1, false},
               {"half-way along S1: backward", Vec3f(5, 0, 13), 1, false},
               {"nearer S1's end than its start", Vec3f(6, 0, 5), 1, false}};
  // From (6, 0, 5) S1's start is about 7.8 away and its end about 6.4, so it walks backward. From
  // (5, 0, 13) both are about 5.8 away: an equal distance is not enough to walk forward.
  for (const Case& c : cases) {
    Place(c.at);
    ASSERT_TRUE(PST_TOOL_GetNearestWanderingSpline(m)) << c.what;
    EXPECT_EQ(m->wanderingSplineIndex, c.index) << c.what;
    // Nonzero beforehand, so a backward case passes only if the set-up really writes 0.
    m->wanderingDirection = 0.5f;
    EXPECT_TRUE(PST_TOOL_SetUpWanderingSpline(m)) << c.what;
    EXPECT_EQ(m->wanderingDirection != 0.0f, c.forward) << c.what;
  }
  m->wanderingSplineIndex = 0;
  m->wanderingDirection = 1.0f;
  EXPECT_FALSE(PST_TOOL_SetUpWanderingSpline(m)) << "no spline: nothing set";
  EXPECT_EQ(m->wanderingDirection, 1.0f);
}

TEST_F(WanderingSplineTools, TheNextWalkwayIsDrawnFromTheEndWalkedToAndMustBeListed) {
  WanderingSpline_G& s1 = Add("S1");
  Next(s1.endNext, "S2", -1.0f);
  // WALL is given no record in the list, so drawing it must fail and leave the index as it was.
  Next(s1.startNext, "WALL", -1.0f);
  Add("S2");
  m->wanderingSplineIndex = 0;
  // Zero walks to the start and draws from startNext, nonzero to the end and draws from endNext.
  // With one successor in each list the outcome of the draw is certain.
  m->wanderingDirection = 0.0f;
  EXPECT_FALSE(PST_TOOL_GetNextWanderingSpline(m)) << "drawn, but no walkway of the network";
  EXPECT_EQ(m->wanderingSplineIndex, 0);
  m->wanderingDirection = 1.0f;
  EXPECT_TRUE(PST_TOOL_GetNextWanderingSpline(m));
  EXPECT_EQ(m->wanderingSplineIndex, 1);
  EXPECT_EQ(m->wanderingDirection, 1.0f) << "the direction is the set-up's";
  EXPECT_FALSE(PST_TOOL_GetNextWanderingSpline(m)) << "S2 has no successors";
  EXPECT_EQ(m->wanderingSplineIndex, 1);
}

TEST_F(WanderingSplineTools, EachEndHasItsOwnSettingsAndGates) {
  WanderingSpline_G& s1 = Add("S1");
  s1.anims[0] = 4;
  s1.anims[1] = 7;
  s1.waits[0] = 1.5f;
  s1.waits[1] = 2.5f;
  // The gates hold the addresses of these two missions, so the changes made in the loop below
  // reach the tools without setting the gates again.
  MissionDef_G won, open;
  s1.wonGates[1] = &won;
  s1.openGates[1] = &open;
  m->wanderingSplineIndex = 0;
  // The direction also picks the slot of the settings: 0 reads slot 0, the start's, and 1 reads
  // slot 1, the end's.
  m->wanderingDirection = 0.0f;
  EXPECT_EQ(PST_TOOL_GetWanderingSplineAnim(m), 4);
  EXPECT_EQ(PST_TOOL_GetWanderingSplineWait(m), 1.5f);
  EXPECT_FALSE(PST_TOOL_HasCondMissionSpline(m)) << "the start has no gates";
  EXPECT_TRUE(PST_TOOL_CondMissionSpline(m));

  m->wanderingDirection = 1.0f;
  EXPECT_EQ(PST_TOOL_GetWanderingSplineAnim(m), 7);
  EXPECT_EQ(PST_TOOL_GetWanderingSplineWait(m), 2.5f);
  EXPECT_TRUE(PST_TOOL_HasCondMissionSpline(m));
  // With both gates set, the way is free only when the one mission is won and the other open.
  struct Case {
    bool won, open, go;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
  for (const Case& c : cases) {
    won.SetWon(c.won, true);
    open.ForceOpened(c.open);
    EXPECT_EQ(PST_TOOL_CondMissionSplineWin(m), c.won);
    EXPECT_EQ(PST_TOOL_CondMissionSplineOpen(m), c.open);
    EXPECT_EQ(PST_TOOL_CondMissionSpline(m), c.go) << c.won << c.open;
  }
}

TEST(WanderingSplineRecord, SuccessorsWithoutAProbabilityShareWhatTheOthersLeave) {
  WanderingNextSplines_G list;
  for (const float p : {0.5f, -1.0f, -1.0f}) {
    WanderingNextSpline_G n;
    n.probability = p;
    list.Add(n);
  }
  // The 0.5 given is kept; the remaining 0.5 is split between the two at -1, 0.25 each.
  WanderingSpline_G::NormalizeProba(list);
  EXPECT_FLOAT_EQ(list[0].probability, 0.5f);
  EXPECT_FLOAT_EQ(list[1].probability, 0.25f);
  EXPECT_FLOAT_EQ(list[2].probability, 0.25f);
  EXPECT_FALSE(WanderingSpline_G::GetNextSpline(WanderingNextSplines_G()).IsValid());
}

}  // namespace

}  // namespace wanderingsplinetoolstest

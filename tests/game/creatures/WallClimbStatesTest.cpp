// The wall-climb states on a small written world: a climbable wall on a
// floor with a free top, walls climbable over half their height only, a
// climbable wall under a ceiling (its top blocked), obstacles beside the
// wall at the feet and at head height. The wall test and its pad
// requirement, the corner that the refinement misses, the straight link
// onto the wall, the climb by the stick, the top and the bottom, the moving
// animations' table.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/CollisionReport_K.h"
#include "game/creatures/WaitStates.h"
#include "game/creatures/WallClimbStates.h"
#include "tests/support/GroundStateKit.h"

namespace wallclimbstatestest {

namespace {

constexpr uint64_t kOnGround = MoverHigh(0x800);
constexpr uint64_t kWallAndGround = MoverLow(0x400 | 0x800);
constexpr float kStep = 0.8f * 1.4f * 0.125f;  // 0.8 x run speed x dt

class WallClimbStates : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    // Walls face -z from z = 1; a small ground sphere, so that the creature
    // fits at the foot of the wall.
    LoadWith({GroundBox("FLOOR", 0, -0.5f, -20, GroundFlags(0), 0, 50, 0.5f, 50),
              GroundBox("WALL", 0, 2, 1.5f, GroundFlags(4), 0, 3, 2, 0.5f),
              GroundBox("SIDEFEET", -2.25f, 1, 0.775f, GroundFlags(0), 0, 0.1f, 0.1f, 0.15f),
              GroundBox("SIDEHEAD", 2.25f, 2, 0.775f, GroundFlags(0), 0, 0.1f, 0.1f, 0.15f),
              GroundBox("HALFLOW", 20, 0.55f, 1.5f, GroundFlags(4), 0, 3, 0.55f, 0.5f),
              GroundBox("HALFHIGH", 20, 2.55f, 1.5f, GroundFlags(0), 0, 3, 1.45f, 0.5f),
              GroundBox("REVLOW", 40, 0.55f, 1.5f, GroundFlags(0), 0, 3, 0.55f, 0.5f),
              GroundBox("REVHIGH", 40, 2.55f, 1.5f, GroundFlags(4), 0, 3, 1.45f, 0.5f),
              GroundBox("LOWWALL", -20, 1, 1.5f, GroundFlags(4), 0, 3, 1, 0.5f),
              GroundBox("CEILING", -20, 2.35f, 1.5f, GroundFlags(0), 0, 3, 0.1f, 1)},
             0.1f);
    Player(true);
  }
  // Clinging 0.05 off the wall's face at (x, y), facing it.
  void Clinging(float x, float y) {
    Place(Vec3f(x, y, 0.95f));
    m->stateVector = Vec3f(0, 0, 1);
    m->previousState = WALLCLIMBWAIT;
    command = PCommand_K();
  }
  MOVE_STATES Climb(float x, float z) {
    command.stick = Vec3f(x, 0, z);
    return Run(WALLCLIMBMOVE);
  }
};

TEST_F(WallClimbStates, TheClimbStartsWithTheUseButtonInFrontOfAWallClimbableAtBothHeights) {
  struct Case {
    const char* what;
    float x;
    bool use;
    bool climbs;
  } cases[] = {{"the use button held", 0, true, true},
               {"without the use button", 0, false, false},
               {"climbable below only", 20, true, false},
               {"climbable above only", 40, true, false}};
  for (const Case& c : cases) {
    Place(Vec3f(c.x, 1, 0.85f));
    command = PCommand_K();
    command.buttons[PCommand_K::CONTEXT_USE].held = c.use;
    ColLineResult_K hit;
    EXPECT_EQ(PST_TOOLS_CanClimbWall(m, command, hit, true, false, VEC3F_NULL, 0.0f), c.climbs) << c.what;
    m->EnableFlag(kOnGround);
    EXPECT_EQ(Run(WAIT), c.climbs ? WALLCLIMBLAND : WAIT) << c.what;
  }
  // Too far for the rays, or turned away.
  command.buttons[PCommand_K::CONTEXT_USE].held = 1;
  ColLineResult_K hit;
  Place(Vec3f(0, 1, 0.7f));
  EXPECT_FALSE(PST_TOOLS_CanClimbWall(m, command, hit, true, false, VEC3F_NULL, 0.0f));
  EXPECT_TRUE(PST_TOOLS_CanClimbWall(m, command, hit, true, false, VEC3F_NULL, 0.2f)) << "with more reach";
  Place(Vec3f(0, 1, 0.85f), Quat(VEC3F_FRONT, Vec3f(1, 0, 0)));
  EXPECT_FALSE(PST_TOOLS_CanClimbWall(m, command, hit, true, false, VEC3F_NULL, 0.0f));
}

TEST_F(WallClimbStates, AtACornerTheRefinementMissesAndTheFirstHitStands) {
  Vec3f aslant(-0.514f, 0, 0.857f);
  aslant.Normalize();
  struct Case {
    const char* what;
    float x;
    Vec3f facing;
    float hitX;
  } cases[] = {// Straight into the wall from the first hit: the point ahead of the creature.
               {"in the middle, aslant", 0, aslant, 0},
               {"at the corner, aslant", 3.05f, aslant, 3.05f - 0.15f * 0.514f / 0.857f}};
  for (const Case& c : cases) {
    Place(Vec3f(c.x, 1, 0.85f), Quat(VEC3F_FRONT, c.facing));
    ColLineResult_K hit;
    ASSERT_TRUE(PST_TOOLS_CanClimbWall(m, command, hit, false, true, VEC3F_NULL, 0.0f)) << c.what;
    EXPECT_NEAR(hit.point.x, c.hitX, 2e-3f) << c.what;
    EXPECT_NEAR(hit.point.z, 1.0f, 1e-4f) << c.what;
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-4f) << c.what;
  }
}

TEST_F(WallClimbStates, TheCreatureLinksOntoTheWallInAStraightLineAndClingsJustOffIt) {
  for (const float speed : {1.4f, 0.0f}) {
    services.runSpeed = speed;
    Place(Vec3f(0, 1, 0.85f));
    m->timeInState = 0;
    EXPECT_EQ(Run(WALLCLIMBLAND, true), WALLCLIMBLAND);
    ExpectVecNear(m->stateVector, Vec3f(0, 0, 1), "into the wall");
    ExpectVecNear(m->statePoint, Vec3f(0, 1, 0.93f), "0.07 off the hit");
    // Without a run speed the link lasts its distance in seconds.
    EXPECT_NEAR(m->linkDuration, speed > 0 ? 0.08f / speed : 0.08f, 1e-5f) << speed;
    ExpectVecNear(m->GetPos(0), Vec3f(0, 1, 0.85f), "from where it stood");
    m->timeInState = 0.5f * m->linkDuration;
    EXPECT_EQ(Run(WALLCLIMBLAND), WALLCLIMBLAND);
    ExpectVecNear(m->GetPos(0), Vec3f(0, 1, 0.89f), "half way");
    EXPECT_EQ(m->totalSpeed, VEC3F_NULL);
    m->timeInState = 1.01f * m->linkDuration;
    EXPECT_EQ(Run(WALLCLIMBLAND), WALLCLIMBWAIT);
    ExpectVecNear(m->GetPos(0), Vec3f(0, 1, 0.93f), "on the target");
  }
  // Clinging from the link it is put 0.05 off the wall, facing it; back
  // from moving it stays where it is.
  m->previousState = WALLCLIMBLAND;
  EXPECT_EQ(Run(WALLCLIMBWAIT, true), WALLCLIMBWAIT);
  ExpectVecNear(m->GetPos(0), Vec3f(0, 1, 0.95f), "0.05 off the wall");
  ExpectVecNear(m->GetRot(0) * VEC3F_FRONT, Vec3f(0, 0, 1), "facing it");
  EXPECT_FALSE(m->HasFlag(kWallAndGround));
  Leave(WALLCLIMBWAIT);
  EXPECT_EQ(m->GetFlag(0) & kWallAndGround, kWallAndGround);
  Place(Vec3f(0, 1.5f, 0.9f));
  m->previousState = WALLCLIMBMOVE;
  Run(WALLCLIMBWAIT, true);
  ExpectVecNear(m->GetPos(0), Vec3f(0, 1.5f, 0.9f), "where the move left it");
  // Pushed, it moves; it jumps off with the jump.
  command.stick = Vec3f(0, 0, 1);
  EXPECT_EQ(Run(WALLCLIMBWAIT), WALLCLIMBMOVE);
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(Run(WALLCLIMBWAIT), JUMP);
}

TEST_F(WallClimbStates, TheStickMovesItOverTheWallAndSidewaysOnlyWhereNothingStandsBeside) {
  struct Case {
    const char* what;
    float x, stickX, stickZ;
    Vec3f moved;
    long anim;
  } cases[] = {{"up", 0, 0, 1, Vec3f(0, kStep, 0), 127},
               {"down", 0, 0, -1, Vec3f(0, -kStep, 0), 126},
               // The side is down x into the wall: +x on the stick goes -x.
               {"sideways", 0, 1, 0, Vec3f(-kStep, 0, 0), 129},
               {"up aslant", 0, 1, 1, Vec3f(-kStep, kStep, 0), 130},
               {"an obstacle at the feet", -2, 1, 0.5f, Vec3f(0, 0.5f * kStep, 0), 130},
               {"an obstacle at head height", 2, -1, 0.5f, Vec3f(0, 0.5f * kStep, 0), 131},
               {"within the dead zone", 0, 0.2f, 0.2f, VEC3F_NULL, 125}};
  for (const Case& c : cases) {
    Clinging(c.x, 1);
    m->currentAnim = 125;
    const MOVE_STATES next = Climb(c.stickX, c.stickZ);
    EXPECT_EQ(next, c.moved == VEC3F_NULL ? WALLCLIMBWAIT : WALLCLIMBMOVE) << c.what;
    if (next != WALLCLIMBMOVE) continue;
    ExpectVecNear(m->GetPos(0) - Vec3f(c.x, 1, 0.95f), c.moved, c.what, 2e-4f);
    EXPECT_EQ(m->currentAnim, c.anim) << c.what;
    EXPECT_FALSE(m->HasFlag(kWallAndGround)) << c.what;
  }
}

TEST_F(WallClimbStates, ItGetsUpWhereTheTopIsFreeKeepsClingingWhereItIsBlockedAndStepsDownOntoTheGround) {
  Clinging(0, 3.8f);
  EXPECT_EQ(Climb(0, 1), WALLCLIMBGETUP);
  ExpectVecNear(m->GetPos(0), Vec3f(0, 4, 1.03f), "on top, 0.08 in");
  EXPECT_EQ(m->collisionOn, 0) << "until the next update";
  EXPECT_EQ(Run(WALLCLIMBGETUP, true), WALLCLIMBGETUP);
  EXPECT_EQ(m->currentAnim, 134);
  m->timeInState = 0.01f;
  EXPECT_EQ(Run(WALLCLIMBGETUP), WAIT) << "its animation over";

  // Under the ceiling the body has no room on top: it stays where it is.
  Clinging(-20, 1.8f);
  EXPECT_EQ(Climb(0, 1), WALLCLIMBMOVE);
  ExpectVecNear(m->GetPos(0), Vec3f(-20, 1.8f, 0.95f), "still clinging");
  EXPECT_FALSE(PST_TOOLS_CanClimbWallGetUp(m));
  EXPECT_EQ(m->collisionOn, 1);

  // At the foot of the wall it steps down onto the floor.
  Clinging(0, 0.03f);
  EXPECT_EQ(Climb(0, -1), WALLCLIMBGETDOWN);
  ExpectVecNear(m->GetPos(0), Vec3f(0, 0, 0.88f), "on the floor, 0.07 back");
  m->timeInState = 0;
  EXPECT_EQ(Run(WALLCLIMBGETDOWN, true), WALLCLIMBGETDOWN);
  EXPECT_EQ(m->currentAnim, 135);
  m->timeInState = 0.01f;
  EXPECT_EQ(Run(WALLCLIMBGETDOWN), WAIT);
}

TEST_F(WallClimbStates, TheMovingAnimationFollowsTheSticksEightDirections) {
  struct Case {
    float x, z;
    long anim;
  } cases[] = {{0, 1, 127},   {1, 1, 130},     {1, 0, 129},     {1, -1, 132}, {0, -1, 126},
               {-0.0f, -1, 126}, {-1, -1, 133}, {-1, 0, 128},   {-1, 1, 131}, {0.3f, 0.9f, 127}};
  for (const Case& c : cases) EXPECT_EQ(PST_TOOLS_WallClimbAnim(c.x, c.z), c.anim) << c.x << " " << c.z;
}

}  // namespace

}  // namespace wallclimbstatestest

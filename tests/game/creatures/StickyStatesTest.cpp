// The sticky states on a slab of sticky ground: the gap between the run
// force that starts the wade and the one that stops it, the way off the
// ground, the failed jump that keeps the wading speed, the ability.
#include <gtest/gtest.h>

#include "game/creatures/StickyStates.h"
#include "tests/support/GroundStateKit.h"

namespace stickystatestest {

namespace {

constexpr uint64_t kOnGround = MoverHigh(0x800);
constexpr float kWade = 1.2f;  // tunable 80

class StickyStates : public GroundStateFixture {
 protected:
  void SetUp() override {
    GroundStateFixture::SetUp();
    LoadWith({GroundBox("STICKY", 0, -0.5f, 0, GroundFlags(6))});
    tunables.Set(80, kWade).Set(81, 3.0f);
    services.sticky = true;
    Place(Vec3f(0, 0.02f, 0));
    // Flags and contact are written by hand. They are two of the conditions for sticky ground,
    // with the ability and tunable 80 as the others.
    m->groundFlags = GroundFlags(6);
    m->EnableFlag(kOnGround);
  }
  MOVE_STATES WithForce(MOVE_STATES s, float force, bool first = false) {
    m->SetRunForce(Vec3f(0, 0, force));
    return Run(s, first);
  }
};

TEST_F(StickyStates, TheWadeStartsAbove02AndStopsBelow01AtItsSpeedPerUnitOfRunForce) {
  // Between 0.1 and 0.2 the state stays what it is, so 0.15 keeps both the wait and the wade. The
  // order of the rows matters: the change to the wade still has speed 0, and the row with 0.05
  // expects the 0.15 * 1.2 = 0.18 left by the row before, since the frame that stops the wade sets
  // no new speed.
  struct Case {
    MOVE_STATES state;
    float force;
    MOVE_STATES next;
    float speed;  // along z, while wading
  } cases[] = {{STICKYWAIT, 0.15f, STICKYWAIT, 0}, {STICKYWAIT, 0.25f, STICKYRUN, 0},
               {STICKYRUN, 0.25f, STICKYRUN, 0.25f * kWade}, {STICKYRUN, 0.15f, STICKYRUN, 0.15f * kWade},
               {STICKYRUN, 0.05f, STICKYWAIT, 0.15f * kWade}};
  EXPECT_EQ(WithForce(STICKYWAIT, 0, true), STICKYWAIT);
  EXPECT_EQ(m->currentAnim, 242);
  EXPECT_EQ(m->totalSpeed, VEC3F_NULL);
  for (const Case& c : cases) {
    EXPECT_EQ(WithForce(c.state, c.force), c.next) << g_StateInfos[c.state].name << " " << c.force;
    EXPECT_NEAR(m->totalSpeed.z, c.speed, 1e-6f) << g_StateInfos[c.state].name << " " << c.force;
    EXPECT_EQ(m->totalSpeed.y, 0.0f) << "no gravity";
  }
  EXPECT_EQ(m->watchSpeed.z, 0.15f * kWade) << "it faces its wade";
}

TEST_F(StickyStates, OffTheGroundOrWithoutTheAbilityItWaitsAndAFailedJumpKeepsTheWadingSpeed) {
  m->DisableFlag(kOnGround);
  EXPECT_EQ(WithForce(STICKYWAIT, 0), WAIT);
  EXPECT_EQ(WithForce(STICKYRUN, 0.5f), WAIT);
  m->EnableFlag(kOnGround);
  EXPECT_TRUE(PST_Tools_IsSkickyUnder(m));
  services.sticky = false;
  EXPECT_FALSE(PST_Tools_IsSkickyUnder(m));
  services.sticky = true;
  m->groundFlags = GroundFlags(5);
  EXPECT_FALSE(PST_Tools_IsSkickyUnder(m)) << "skid ground";
  m->groundFlags = GroundFlags(6);

  WithForce(STICKYRUN, 0.5f, true);
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_EQ(WithForce(STICKYRUN, 0.5f), STICKYJUMPTRY);
  // The press must not be seen again in the frames of the failed jump.
  command = PCommand_K();
  EXPECT_EQ(Run(STICKYJUMPTRY, true), STICKYJUMPTRY);
  EXPECT_EQ(m->currentAnim, 244);
  // The clock and the animation's length are set by hand: 0.05 of 0.4 s keeps the state, with the
  // wade's 0.5 * 1.2 = 0.6, and 0.45 is past the end.
  m->timeInState = 0.05f;
  m->animDuration = 0.4f;
  EXPECT_EQ(Run(STICKYJUMPTRY), STICKYJUMPTRY);
  EXPECT_NEAR(m->totalSpeed.z, 0.5f * kWade, 1e-6f) << "the wade goes on under the failed jump";
  m->timeInState = 0.45f;
  EXPECT_EQ(Run(STICKYJUMPTRY), STICKYWAIT);
  EXPECT_EQ(WithForce(STICKYWAIT, 0, true), STICKYWAIT);
  EXPECT_EQ(m->totalSpeed, VEC3F_NULL) << "then it stands";
}

TEST_F(StickyStates, ABlockWithoutTheWadingSpeedIsOrdinaryGround) {
  // A speed of 0 turns sticky ground off altogether: flags, contact and ability are still in
  // place, yet the wade leaves for WAIT in its first frame.
  tunables.Set(80, 0);
  EXPECT_FALSE(PST_Tools_IsSkickyUnder(m));
  EXPECT_TRUE(scope->ConsoleSaid("no tunables 80 to 80 for the sticky walk"));
  EXPECT_EQ(WithForce(STICKYRUN, 0.5f, true), WAIT);
}

}  // namespace

}  // namespace stickystatestest

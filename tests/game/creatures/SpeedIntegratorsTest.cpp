// The states' speed integrators: the walk's dead zone, slope press, gravity
// and buoyancy, the dash's straight line, the air integrator with its head
// room against a written ceiling, and the helpers that stop or force the
// horizontal speed.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Parameters_K.h"
#include "game/creatures/SpeedIntegrators.h"
#include "tests/support/CreatureMoverKit.h"

namespace speedintegratorstest {

namespace {

constexpr float kTol = 1e-4f;
// One step at gravity 10 takes exactly 1.0 off the vertical speed, which is where the whole-number
// differences in the expected y values come from. Changing it shifts nearly all of them.
constexpr float kDt = 0.1f;
constexpr uint64_t kWater = 1ull << 18;

// gtest builds the fixture anew for each test, so flags, speeds and tunables set in one test do
// not reach the next. Within a test the same creature is reused, and its total speed carries over
// from call to call.
class SpeedIntegrators : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Slab("ROOF", 0.3f)}), nullptr);
    roof = GroundOn("ROOF", 0.3f);
    roof->ceiling = true;
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    // Run speed 1.4 (a plain creature), dash 2.8, gravity 10.
    tunables.Set(103, 10.0f).Set(109, 2.0f).Set(111, 0.1f).Set(121, 0.5f).Set(123, 2.0f).Set(124, 1.5f);
  }

  TunableScope tunables;
  FlatGround_K* roof = nullptr;
  CreaturesMove_G* m = nullptr;
};

// One step of the walk integrator: the state written before the call and the total speed wanted
// after it. The cases fill it by position, so a new field must be added to each row in the same
// order.
struct WalkCase {
  const char* what;
  bool player;
  bool onGround;
  Vec3f runForce;
  Vec3f speed;
  Vec3f groundNormal;
  Vec3f smoothSpeed;
  uint64_t groundFlags;
  float depth;
  uint64_t events;
  Vec3f want;
};

TEST_F(SpeedIntegrators, WalkSpeed) {
  const Vec3f up(0, 1, 0);
  // The 0.3 equals the deep water case's depth of 0.8 less 0.5; times 2 over 0.1 s it gives an
  // upward speed of 0.06.
  const float buoyed = 0.3f * 2.0f * kDt;
  // The buoyancy's smoothing toward 0: rate 1.5 over 0.1 s gives k = 1.515.
  const float k = 0.5f * kDt / 0.033f;
  // This is 1 - k + k*k/2, the first three terms of e^-k. With k = 1.515 it keeps 0.633, so the
  // deep water case wants about 0.038; the true exponential would keep only 0.22, so the two are
  // not interchangeable here.
  const float kept = 1.0f - k * (1.0f - k / 2);
  // The guard's 0.28 is 0.2 of the run speed 1.4. Down the slope, the normal (0.2, 0.98, 0) times
  // the smoothed speed (5, 0, 0) is 1.0, pressed downward; up the slope the product is -1.0 and
  // nothing is pressed. The fall from -3.5 would reach -4.5 and is held at -4. On the spline the
  // earlier -3 is dropped, leaving one step's -1.
  const WalkCase cases[] = {
      {"standing player, light stick: dead zone", true, true, {0.2f, 0, 0}, {}, up, {}, 0, 0, 0, {0, 0, 0}},
      {"guard, same stick: walks", false, true, {0.2f, 0, 0}, {}, up, {}, 0, 0, 0, {0.28f, 0, 0}},
      {"down a slope", false, true, {1, 0, 0}, {}, {0.2f, 0.98f, 0}, {5, 0, 0}, 0, 0, 0, {1.4f, -1.0f, 0}},
      {"up a slope presses nothing", false, true, {1, 0, 0}, {}, {-0.2f, 0.98f, 0}, {5, 0, 0}, 0, 0, 0, {1.4f, 0, 0}},
      {"off a ledge: gravity", false, false, {1, 0, 0}, {1.4f, -1, 0}, up, {}, 0, 0, 0, {1.4f, -2.0f, 0}},
      {"falls at most 4 per second", false, false, {}, {0, -3.5f, 0}, up, {}, 0, 0, 0, {0, -4.0f, 0}},
      {"deep water: buoyancy then smoothing", false, false, {}, {}, up, {}, kWater, 0.8f, 0, {0, buoyed * kept, 0}},
      {"shallow water: gravity", false, false, {}, {}, up, {}, kWater, 0.4f, 0, {0, -1.0f, 0}},
      {"on a spline: no accumulation", false, false, {}, {0, -3, 0}, up, {}, 0, 0, MoverHigh(0x2), {0, -1.0f, 0}},
  };
  for (const WalkCase& c : cases) {
    SetPlayer(m, c.player);
    if (c.onGround)
      m->EnableFlag(MoverHigh(0x800));
    else
      m->DisableFlag(MoverHigh(0x800));
    m->heightAboveGround = 0.0f;
    // The step adds to the total speed, so it must be rewritten for each case or the previous
    // case's result would feed into this one.
    m->SetTotalSpeed(c.speed);
    m->effectiveSpeed = Vec3f(0, 0, 0);
    m->SetRunForce(c.runForce);
    m->keptGroundNormal = c.groundNormal;
    m->verySmoothEffectiveSpeed = c.smoothSpeed;
    m->groundFlags = c.groundFlags;
    m->depthValue = c.depth;
    m->eventFlags = c.events;
    PST_TOOLS_UpdateWalkSpeed(m, kDt, 1.0f);
    ExpectVecNear(m->totalSpeed, c.want, c.what);
  }
}

TEST_F(SpeedIntegrators, APlayerStandsStillDuringACutSceneThatFreezesPlayers) {
  SetPlayer(m, true);
  m->EnableFlag(MoverHigh(0x800));
  m->SetRunForce(Vec3f(1, 0, 0));
  game.cutSceneFreeze = true;
  PST_TOOLS_UpdateWalkSpeed(m, kDt, 1.0f);
  ExpectVecNear(m->totalSpeed, VEC3F_NULL, "walk frozen");
  PST_TOOLS_UpdateDashSpeed(m, kDt);
  ExpectVecNear(m->totalSpeed, VEC3F_NULL, "dash frozen");
  m->DisableFlag(MoverHigh(0x800));
  // With a null third argument the stick drives the horizontal speed: 1 times the run speed 1.4.
  PST_TOOLS_UpdateJumpSpeed(m, kDt, VEC3F_NULL);
  EXPECT_NEAR(m->totalSpeed.x, 1.4f, kTol) << "the air integrator has no freeze";
}

TEST_F(SpeedIntegrators, DashGoesStraightAtDashSpeedWhenTheStickIsReleased) {
  m->EnableFlag(MoverHigh(0x800));
  m->SetRunForce(VEC3F_NULL);
  PST_TOOLS_UpdateDashSpeed(m, kDt);
  ExpectVecNear(m->totalSpeed, m->GetRot(0) * VEC3F_FRONT * 2.8f, "straight ahead");
  // Only the direction counts: a smoothed stick of length 0.5 still gives the full 2.8.
  m->smoothRunForce = Vec3f(0.5f, 0, 0);
  PST_TOOLS_UpdateDashSpeed(m, kDt);
  ExpectVecNear(m->totalSpeed, Vec3f(2.8f, 0, 0), "toward the facing, at full speed");
}

TEST_F(SpeedIntegrators, AirSpeedFollowsTheStickAndFalls) {
  SetPlayer(m, true);
  m->DisableFlag(MoverHigh(0x800));
  m->SetTotalSpeed(Vec3f(3, -1, 0));
  m->SetRunForce(VEC3F_NULL);
  PST_TOOLS_UpdateJumpSpeed(m, kDt, VEC3F_NULL);
  ExpectVecNear(m->totalSpeed, Vec3f(0, -2, 0), "a falling player without stick stops at once");
  // A vector that is not null replaces the stick's speed. The fall goes on from the last call's -2
  // to -3.
  PST_TOOLS_UpdateJumpSpeed(m, kDt, Vec3f(0, 0, 2));
  ExpectVecNear(m->totalSpeed, Vec3f(0, -3, 0.0f + 2), "a given horizontal speed");
}

TEST_F(SpeedIntegrators, RisingIntoACeilingPushesDown) {
  struct Case {
    const char* what;
    float dt;
    float wantY;
  } cases[] = {
      // The ceiling 0.3 up is met 0.25 along the probe: pushed by
      // min(0.45 - 0.25, 10 dt).
      {"a long frame: the whole gap", 0.1f, -0.2f},
      {"a short frame: 10 per second", 0.01f, -0.1f},
  };
  for (const Case& c : cases) {
    // The push moves the creature itself, so each case has to start again from height 0 for wantY
    // to be the push alone.
    m->SetMyPos(Vec3f(0, 0, 0), false, false, true);
    m->effectiveSpeed = Vec3f(0, 5, 0);
    m->SetTotalSpeed(Vec3f(0, 5, 0));
    PST_TOOLS_UpdateJumpSpeed(m, c.dt, Vec3f(0, 0, 0.5f));
    EXPECT_NEAR(m->GetPos(0).y, c.wantY, kTol) << c.what;
    EXPECT_EQ(m->collisionOn, 1) << c.what;
  }
  // Coming down, no probe.
  m->SetMyPos(Vec3f(0, 0, 0), false, false, true);
  // Only the effective speed is zeroed, while the total speed stays as the last case left it, so
  // the probe must depend on the effective speed.
  m->effectiveSpeed = Vec3f(0, 0, 0);
  // Forget the queries of the rising cases, so that an empty list speaks for the next call alone.
  roof->asked.clear();
  PST_TOOLS_UpdateJumpSpeed(m, kDt, Vec3f(0, 0, 0.5f));
  EXPECT_TRUE(roof->asked.empty());
}

TEST_F(SpeedIntegrators, ResetAndForcedSpeeds) {
  m->EnableFlag(MoverHigh(0x800));
  m->SetTotalSpeed(Vec3f(2, -1, 2));
  m->SetRunForce(Vec3f(1, 0, 0));
  PST_TOOLS_ResetHSpeed(m, kDt);
  ExpectVecNear(m->totalSpeed, VEC3F_NULL, "stopped, standing on flat ground");
  ExpectVecNear(m->runForce, VEC3F_NULL, "no run force");

  m->DisableFlag(MoverHigh(0x800));
  m->SetTotalSpeed(Vec3f(0, -1, 0));
  // In the air the vertical speed still takes its step, from -1 to -2. With the last argument true
  // the watch speed becomes the whole total speed negated, its vertical part included.
  PST_TOOLS_ForceHSpeed(m, kDt, Vec3f(1, 0, 0), true);
  ExpectVecNear(m->totalSpeed, Vec3f(1, -2, 0), "forced, with gravity");
  ExpectVecNear(m->watchSpeed, Vec3f(-1, 2, 0), "facing against the motion");

  PST_TOOLS_ResetSpeed(m);
  ExpectVecNear(m->totalSpeed, VEC3F_NULL, "reset");
}

TEST_F(SpeedIntegrators, NanTunablesGiveACreatureThatDoesNotMove) {
  tunables.Set(103, NAN).Set(109, NAN);
  m->DisableFlag(MoverHigh(0x800));
  m->SetRunForce(Vec3f(1, 0, 0));
  PST_TOOLS_UpdateDashSpeed(m, kDt);
  ExpectVecNear(m->totalSpeed, VEC3F_NULL, "dash");
  PST_TOOLS_UpdateJumpSpeed(m, kDt, VEC3F_NULL);
  // Only y is checked because gravity enters there. A NaN would stay for good, since each later
  // step adds to the speed before it.
  EXPECT_TRUE(std::isfinite(m->totalSpeed.y));
}

}  // namespace

}  // namespace speedintegratorstest

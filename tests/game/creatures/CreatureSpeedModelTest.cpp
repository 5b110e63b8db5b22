// The creature's run force and speed model: the start-up blend, the bounded
// cruise and turn, the speed limit, the run and dash speeds and the measured
// effective speed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/platform/Parameters_K.h"
#include "game/core/FastSmooth_G.h"
#include "game/creatures/CreatureMissionServices_G.h"
#include "tests/support/CreatureMoverKit.h"

namespace creaturespeedmodeltest {

namespace {

constexpr float kTol = 1e-4f;

// Stands in for the mission services while it lives. The destructor installs null and does not
// restore an earlier instance, so two must not overlap, and a copy is forbidden because its end
// would remove the original.
class ChaseMission : public CreatureMissionServices_G {
 public:
  ChaseMission() { Install(this); }
  ~ChaseMission() override { Install(nullptr); }
  ChaseMission(const ChaseMission&) = delete;
  ChaseMission& operator=(const ChaseMission&) = delete;
  // The mission pointer is optional and is set to null even for the active kind, so a caller gets
  // only the yes or no.
  bool IsMissionActive(long kind, MissionTemplate_G** mission) const override {
    if (mission) *mission = nullptr;
    return kind == 8;
  }
};

class CreatureSpeedModel : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0)}), nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    // As the tests below use them: 100 is the start-up blend rate, 101 the player's change of
    // length per second, 102 the turn rate in radians per second, and 109 and 110 the dash factors
    // without and with the chase mission.
    tunables.Set(100, 1.12f).Set(101, 2.0f).Set(102, 3.0f).Set(109, 2.0f).Set(110, 3.0f);
  }
  // Runs one step with a fresh command that carries only the stick. The force stays in the mover,
  // so repeated calls go on from the last result.
  Vec3f RunForceAfter(const Vec3f& stick, float dt) {
    PCommand_K command;
    command.moveDir = stick;
    m->ComputeRunForce(dt, command);
    return m->runForce;
  }

  TunableScope tunables;
  CreaturesMove_G* m = nullptr;
};

TEST(FastSmooth, MovesByTheFrameRateIndependentShare) {
  // Rate 1.12 over a thirtieth of a second: k = 0.1212, weight k(1 - k/2).
  EXPECT_NEAR(FastSmooth(0.0f, 1.0f, 1.12f, 1.0f / 30), 0.1139f, 1e-3f);
  // A large step lands on the target and not past it. A rate of 1 does not move at all, and a NaN
  // rate gives back the start value.
  EXPECT_FLOAT_EQ(FastSmooth(0.0f, 1.0f, 5.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(FastSmooth(2.0f, 1.0f, 1.0f, 0.1f), 2.0f);
  EXPECT_FLOAT_EQ(FastSmooth(2.0f, 1.0f, NAN, 0.1f), 2.0f);
}

struct StartCase {
  const char* what;
  bool player;
  float heightDry;
  Vec3f start;
  Vec3f stick;
  Vec3f want;
};

// In the air the player's k is doubled to 0.2424, and 0.2424 (1 - 0.1212) gives 0.2130. A stick of
// 0.09 blends toward zero, keeping 0.8861 of the force, yet the command direction still holds the
// raw stick.
TEST_F(CreatureSpeedModel, StartUpBlendsTowardTheStick) {
  const StartCase cases[] = {
      {"ground, from rest", false, 0.0f, {0, 0, 0}, {1, 0, 0}, {0.1139f, 0, 0}},
      {"ground player", true, 0.0f, {0, 0, 0}, {1, 0, 0}, {0.1139f, 0, 0}},
      {"air player doubles the rate", true, 0.5f, {0, 0, 0}, {1, 0, 0}, {0.2130f, 0, 0}},
      {"air computer creature", false, 0.5f, {0, 0, 0}, {1, 0, 0}, {0.1139f, 0, 0}},
      {"stick 0.09 is no input: decays", false, 0.0f, {0.2f, 0, 0}, {0.09f, 0, 0}, {0.2f * 0.8861f, 0, 0}},
  };
  for (const StartCase& c : cases) {
    SetPlayer(m, c.player);
    m->SetRunForce(c.start);
    m->heightAboveGroundDry = c.heightDry;
    ExpectVecNear(RunForceAfter(c.stick, 1.0f / 30), c.want, c.what);
    ExpectVecNear(m->smoothRunForce, m->runForce, c.what);
    EXPECT_FLOAT_EQ(m->commandMoveDir.x, c.stick.x) << c.what;
  }
}

// The length moves toward the stick's 0.5 by at most its rate times 0.1 s: 1 becomes 0.9 at 1 per
// second and 0.8 at 2. The direction turns by 0.3 radians in the same step, so x stays positive.
TEST_F(CreatureSpeedModel, CruiseReversalShrinksAndTurnsWithoutFlipping) {
  struct Case {
    const char* what;
    bool player;
    float wantLength;
  } cases[] = {
      {"computer creature: 1 per second", false, 0.9f},
      {"player: tunable 101 per second", true, 0.8f},
  };
  for (const Case& c : cases) {
    SetPlayer(m, c.player);
    m->SetRunForce(Vec3f(1, 0, 0));
    const Vec3f f = RunForceAfter(Vec3f(-0.5f, 0, 0.0005f), 0.1f);
    EXPECT_NEAR(f.GetNorm(), c.wantLength, kTol) << c.what;
    // Turned by at most 0.3 radians, on the ground plane.
    EXPECT_NEAR(f.x / f.GetNorm(), std::cos(0.3f), 1e-3f) << c.what;
    EXPECT_GT(f.x, 0.0f) << c.what;
    EXPECT_NEAR(f.y, 0.0f, 1e-6f) << c.what;
  }
}

// The horizontal angle between two directions.
float AngleBetween(const Vec3f& a, const Vec3f& b) { return std::atan2((a ^ b).GetNorm(), a * b); }

// A stick pulled exactly back: along every heading the run force (and the
// dash facing, at 0.15 of its rate) turns on the ground plane by its bounded
// rate each frame and ends along the stick. The shortest turn between
// opposite directions has no axis of its own; one about a level axis tips
// the force into the air, and for a diagonal there was none at all.
TEST_F(CreatureSpeedModel, AReversedStickTurnsOnTheGroundPlaneAtTheBoundedRate) {
  const float dt = 1.0f / 30;
  const float d = 0.7071068f;
  const Vec3f headings[] = {{1, 0, 0}, {0, 0, 1}, {d, 0, d}, {d, 0, -d}, {std::cos(2.2f), 0, std::sin(2.2f)}};
  struct Facing {
    const char* what;
    bool dash;
    float rate;
  } facings[] = {{"run force", false, 3.0f}, {"dash facing", true, 0.15f * 3.0f}};
  for (const Facing& c : facings) {
    for (const Vec3f& h : headings) {
      const std::string what = std::string(c.what) + " along (" + std::to_string(h.x) + ", " + std::to_string(h.z) + ")";
      m->currentState = c.dash ? DASH : WAIT;
      m->SetRunForce(h);
      // In a dash the turning direction is read from the smoothed force, otherwise from the run
      // force itself.
      auto facing = [&] { return c.dash ? m->smoothRunForce : m->runForce; };
      RunForceAfter(-h, dt);
      EXPECT_NEAR(facing().y, 0.0f, 1e-6f) << what;
      EXPECT_NEAR(AngleBetween(h, facing()), c.rate * dt, 1e-3f) << what;
      // Frames for a half turn, rounded up: 0.1 radians a frame needs 32, the dash's 0.015 needs
      // 210. The loop starts at 1 because the first frame was already run for the checks above.
      const int frames = static_cast<int>(std::ceil(3.14159265f / (c.rate * dt)));
      for (int i = 1; i < frames; ++i) RunForceAfter(-h, dt);
      ExpectVecNear(facing(), -h, what.c_str(), 1e-3f);
    }
  }
}

TEST_F(CreatureSpeedModel, DashFacingTurnsSlowlyTowardTheStick) {
  m->ForceCurrentState(DASH);
  m->currentState = DASH;
  m->SetRunForce(Vec3f(0, 0, 1));
  RunForceAfter(Vec3f(1, 0, 0), 0.1f);
  // 0.15 of the run force's turn rate: 0.045 radians.
  EXPECT_NEAR(std::atan2(m->smoothRunForce.x, m->smoothRunForce.z), 0.045f, 1e-3f);
  EXPECT_NEAR(m->smoothRunForce.GetNorm(), 1.0f, kTol);
}

// The two starts cover both paths, the blend from rest and the bounded cruise at full force. The
// mover is a player so that tunable 101 is read as well.
TEST_F(CreatureSpeedModel, NanTunablesNeverGiveANanForce) {
  tunables.Set(100, NAN).Set(101, NAN).Set(102, NAN);
  SetPlayer(m, true);
  for (const Vec3f& start : {Vec3f(0, 0, 0), Vec3f(1, 0, 0)}) {
    m->SetRunForce(start);
    const Vec3f f = RunForceAfter(Vec3f(0, 0, 1), 0.1f);
    EXPECT_TRUE(std::isfinite(f.x) && std::isfinite(f.y) && std::isfinite(f.z));
  }
}

struct LimitCase {
  const char* what;
  bool player;
  bool onGround;
  uint64_t events;
  MOVE_STATES state;
  Vec3f speed;
  Vec3f want;
};

// The fall is clamped to 15 first and the whole vector then scaled to length 30: (20, -15, 20) is
// about 32.0 long, so k is about 0.937. Scaling first would give about (14.6, -15, 14.6) instead,
// so the order matters.
TEST_F(CreatureSpeedModel, LimitTotalSpeed) {
  const float k = 30.0f / std::sqrt(20.0f * 20 + 15 * 15 + 20 * 20);
  const LimitCase cases[] = {
      {"clamped then scaled", true, false, 0, WAIT, {20, -30, 20}, {20 * k, -15 * k, 20 * k}},
      {"within the limits", true, false, 0, WAIT, {3, 4, 5}, {3, 4, 5}},
      {"computer creature in the air falls straight", false, false, 0, WAIT, {3, -2, 5}, {0, -2, 0}},
      {"computer creature on ground", false, true, 0, WAIT, {3, -2, 5}, {3, -2, 5}},
      {"computer creature on a spline", false, false, MoverHigh(0x2), WAIT, {3, -2, 5}, {3, -2, 5}},
      {"ejected: untouched", false, false, 0, IMPACTEJECTENEMIES, {40, -30, 0}, {40, -30, 0}},
  };
  for (const LimitCase& c : cases) {
    SetPlayer(m, c.player);
    m->currentState = c.state;
    m->eventFlags = c.events;
    if (c.onGround)
      m->EnableFlag(MoverHigh(0x800));
    else
      m->DisableFlag(MoverHigh(0x800));
    m->SetSpeed(c.speed);
    m->LimitTotalSpeed();
    ExpectVecNear(m->GetSpeed(), c.want, c.what);
  }
}

// With a staying command the three flag bits remain off at zero speed, but a speed of 0.1 on the
// ground must turn all three on.
TEST_F(CreatureSpeedModel, StayingCommandsKeepTheWallTests) {
  PCom_K stay;
  stay.type = PCOM_STAYATTACK;
  m->commandStack.Add(stay);
  m->commandIndex = 0;
  m->DisableFlag(MoverLow(0x1C00));
  m->SetSpeed(Vec3f(0, 0, 0));
  m->LimitTotalSpeed();
  EXPECT_EQ(m->GetFlag(0) & 0x1C00, 0u);
  m->SetSpeed(Vec3f(0.1f, 0, 0));
  m->EnableFlag(MoverHigh(0x800));
  m->LimitTotalSpeed();
  EXPECT_EQ(m->GetFlag(0) & 0x1C00, 0x1C00u);
}

TEST_F(CreatureSpeedModel, RunAndDashSpeeds) {
  EXPECT_FLOAT_EQ(m->GetRunSpeed(), 1.4f);
  EXPECT_FLOAT_EQ(m->GetDashSpeed(), 2.8f);
  // From here to the end of the test the chase mission is active, so the dash factor is tunable
  // 110 and no longer 109. A NaN factor gives a speed of 0, not NaN.
  ChaseMission chase;
  EXPECT_FLOAT_EQ(m->GetDashSpeed(), 1.4f * 3.0f);
  tunables.Set(110, NAN);
  EXPECT_FLOAT_EQ(m->GetDashSpeed(), 0.0f);
}

TEST_F(CreatureSpeedModel, EffectiveSpeedMeasuresTheNodeAndRestartsOnTeleport) {
  m->SetMyPos(Vec3f(0, 0, 0), false, false, true);
  m->ComputeEffectiveSpeed(0.1f);
  ExpectVecNear(m->effectiveSpeed, VEC3F_NULL, "first sample after a placement");
  m->SetMyPos(Vec3f(1, 0, 0), false, false, false);
  m->ComputeEffectiveSpeed(0.1f);
  ExpectVecNear(m->effectiveSpeed, Vec3f(10, 0, 0), "moved 1 in 0.1 s");
  EXPECT_GT(m->horizSpeed, 0.0f);
  // The last argument marks a placement: the jump of 49 units must not read as 490 a second, while
  // the second field still holds the speed of the frame before.
  m->SetMyPos(Vec3f(50, 0, 0), false, false, true);
  m->ComputeEffectiveSpeed(0.1f);
  ExpectVecNear(m->effectiveSpeed, VEC3F_NULL, "a teleport is no speed");
  ExpectVecNear(m->effectiveSpeed2, Vec3f(10, 0, 0), "the frame before");
  // A sample taken over no time measures nothing.
  m->ComputeEffectiveSpeed(0.0f);
  // Moving 2 units in 0.1 s would read as 20, but the zero step before it left no usable sample to
  // measure from, so this one only starts the measuring again.
  m->SetMyPos(Vec3f(52, 0, 0), false, false, false);
  m->ComputeEffectiveSpeed(0.1f);
  ExpectVecNear(m->effectiveSpeed, VEC3F_NULL, "after a zero step");
}

}  // namespace

}  // namespace creaturespeedmodeltest

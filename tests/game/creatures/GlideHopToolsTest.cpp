// The glide and hop tools against their closed forms: how long a glide
// takes from the arrival speed and the duration, the hop's parabola at its
// start, apex and end, its timing by the run speed (and without one), and
// where the creature stays once either is over.
#include "game/creatures/GlideHopTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/CreatureMoverKit.h"

namespace glidehoptoolstest {

namespace {

class GlideHopTools : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0)}), nullptr);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
  }
  void At(const Vec3f& p) { m->SetMyPos(p, false, false, true); }
  Vec3f Pos() { return m->GetPos(0); }

  CreaturesMove_G* m = nullptr;
};

TEST_F(GlideHopTools, AGlideTakesItsDurationUnlessTheArrivalSpeedCoversTheWaySooner) {
  struct Case {
    const char* what;
    float speed, distance, duration;
    float takes;  // seconds to the target
  } cases[] = {
      {"at rest: the duration", 0.0f, 2.0f, 0.5f, 0.5f},
      {"too slow for the duration", 2.0f, 2.0f, 0.5f, 0.5f},
      {"fast: its own speed", 8.0f, 2.0f, 0.5f, 0.25f},
      {"no way at all, at rest", 0.0f, 0.0f, 0.5f, 0.0f},
      {"no way at all, moving", 3.0f, 0.0f, 0.5f, 0.0f},
      {"no duration", 0.0f, 2.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const Vec3f start(1, 2, 3), target = start + Vec3f(0.6f, 0, 0.8f) * c.distance;
    At(start);
    m->SetTotalSpeed(Vec3f(0, 0, c.speed));
    m->timeInState = 0.0f;
    PST_ToolsInitSmoothPos(m, target, true);
    EXPECT_EQ(m->totalSpeed, VEC3F_NULL) << c.what << ": the speed is taken";
    EXPECT_EQ(m->smoothSpeed, c.speed) << c.what;
    for (float t : {0.0f, 0.1f, 0.2f, 0.3f, 0.6f, 2.0f}) {
      m->timeInState = t;
      PST_Tools_SmoothPos(m, c.duration);
      const float r = c.takes > 0.0f ? std::fmin(t / c.takes, 1.0f) : 1.0f;
      ExpectVecNear(Pos(), start + (target - start) * r, (std::string(c.what) + " at " + std::to_string(t)).c_str());
    }
    EXPECT_EQ(PST_Tools_DistToSmoothPos(m), 0.0f) << c.what << ": on the target";
  }
  // A glide that does not take the speed keeps the last one's, and the
  // creature its own.
  m->smoothSpeed = 3.0f;
  m->SetTotalSpeed(Vec3f(0, 0, 5));
  PST_ToolsInitSmoothPos(m, Vec3f(1, 0, 0), false);
  EXPECT_EQ(m->smoothSpeed, 3.0f);
  EXPECT_EQ(m->totalSpeed, Vec3f(0, 0, 5));
}

TEST_F(GlideHopTools, AHopRisesOverItsApexAndEndsOnTheTargetOfTheLatestCall) {
  game.height = 1.5f;
  const float h = 1.5f, runSpeed = 1.4f;
  struct Case {
    const char* what;
    Vec3f target;
  } cases[] = {
      {"level", Vec3f(3, 0, 4)}, {"up", Vec3f(3, 1, 4)}, {"down", Vec3f(3, -2, 4)}, {"straight up", Vec3f(0, 2, 0)},
      {"straight down", Vec3f(0, -1, 0)},
  };
  for (const Case& c : cases) {
    const Vec3f start(0, 0, 0);
    At(start);
    m->timeInState = 0.0f;
    PST_TOOLS_CalcTimeForLink(m, c.target);
    const float top = std::fmax(0.0f, c.target.y) + 0.8f * h;
    const float across = std::hypot(c.target.x, c.target.z);
    const float rise = ((top - c.target.y) + top) / 2.0f;
    EXPECT_NEAR(m->linkDuration, std::fmax(across, rise) / runSpeed, 1e-5f) << c.what;
    EXPECT_GT(m->linkDuration, 0.0f) << c.what;
    // r = 0, 1/(2k), 1: the start, the apex, the target.
    const float A = top, dy = c.target.y;
    const float k = (1.0f + std::sqrt(1.0f - dy / A)) / 2.0f;
    const float rs[3] = {0.0f, 1.0f / (2.0f * k), 1.0f};
    const Vec3f want[3] = {start, Vec3f(c.target.x * rs[1], A, c.target.z * rs[1]), c.target};
    for (int i = 0; i < 3; ++i) {
      m->timeInState = rs[i] * m->linkDuration;
      PST_TOOLS_UpdateTimeForLink(m, c.target);
      ExpectVecNear(Pos(), want[i], (std::string(c.what) + " at r " + std::to_string(rs[i])).c_str(), 1e-4f);
    }
    EXPECT_NEAR(A - std::fmax(0.0f, dy), 0.8f * h, 1e-6f) << c.what << ": the apex over the higher end";
  }
  // A lower target still rises first, 0.8 h above the start.
  At(Vec3f(0, 0, 0));
  m->timeInState = 0.0f;
  const Vec3f below(2, -3, 0);
  PST_TOOLS_CalcTimeForLink(m, below);
  float highest = -10.0f;
  for (int i = 0; i <= 100; ++i) {
    m->timeInState = m->linkDuration * static_cast<float>(i) / 100.0f;
    PST_TOOLS_UpdateTimeForLink(m, below);
    highest = std::fmax(highest, Pos().y);
  }
  EXPECT_NEAR(highest, 0.8f * h, 1e-3f);
  // Once over, the creature stays on the target it was last given, which
  // may have moved since the hop began.
  const Vec3f moved = below + Vec3f(0.5f, 0.25f, -0.5f);
  for (float late : {1.0f, 1.5f, 10.0f}) {
    m->timeInState = late * m->linkDuration;
    PST_TOOLS_UpdateTimeForLink(m, moved);
    ExpectVecNear(Pos(), moved, "after the hop");
    EXPECT_EQ(m->smoothTarget, moved);
  }
}

TEST_F(GlideHopTools, ACreatureThatCannotRunHopsAtSpeedOneAndANullHopEndsAtOnce) {
  game.speed = 0.0f;
  At(Vec3f(0, 0, 0));
  PST_TOOLS_CalcTimeForLink(m, Vec3f(3, 0, 4));
  EXPECT_NEAR(m->linkDuration, 5.0f, 1e-5f) << "max(H, R) seconds";
  EXPECT_TRUE(std::isfinite(m->linkDuration));
  // No height and no way: the hop lasts nothing and is on the target from
  // its first frame.
  game.speed = 1.4f;
  game.height = 0.0f;
  const Vec3f target(0, -1, 0);
  At(Vec3f(0, 0, 0));
  m->timeInState = 0.0f;
  PST_TOOLS_CalcTimeForLink(m, Vec3f(0, 0, 0));
  EXPECT_EQ(m->linkDuration, 0.0f);
  PST_TOOLS_UpdateTimeForLink(m, target);
  ExpectVecNear(Pos(), target, "at once");
}

}  // namespace

}  // namespace glidehoptoolstest

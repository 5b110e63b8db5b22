// The creature's preparation of the collision pass: the downward ground
// probe against a written ground, the frames without ground, the thinning
// of resting and far creatures, the on-ground timers and the down direction.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/CreatureMoverKit.h"

namespace creaturegroundprobetest {

namespace {

constexpr uint64_t kOnGround = MoverHigh(0x800);
constexpr uint32_t kInView = 0x02000000;

class CreatureGroundProbe : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Slab("FLOOR", 0)}), nullptr);
    ground = GroundOn("FLOOR", 0);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    m->currentState = WAIT;
  }
  // Puts the creature at the position, as the frame's start records it.
  void Place(const Vec3f& p) {
    m->SetMyPos(p, false, false, false);
    m->framePos = p;
  }
  void OnGround(bool on) {
    if (on)
      m->EnableFlag(kOnGround);
    else
      m->DisableFlag(kOnGround);
  }
  uint32_t Options() const { return static_cast<uint32_t>(m->GetFlag(0)); }

  FlatGround_K* ground = nullptr;
  CreaturesMove_G* m = nullptr;
};

struct ProbeCase {
  const char* what;
  MOVE_STATES state;
  bool onGround;
  float y;
  float groundY;
  uint64_t groundFlags;
  int want;
  float wantHeight;
  float wantDry;
  size_t wantProbes;
};

TEST_F(CreatureGroundProbe, ProbesTheGroundBelowOnlyWithoutContact) {
  const uint64_t water = 1ull << 18;
  const ProbeCase cases[] = {
      {"standing: no probe", WAIT, true, 0.0f, 0.0f, 0, 1, 0.0f, 0.0f, 0},
      {"1 above the ground", WAIT, false, 1.0f, 0.0f, 0, 1, 1.0f, 1.0f, 1},
      {"over water: dry height 0", WAIT, false, 1.0f, 0.0f, water, 1, 1.0f, 0.0f, 1},
      {"ground option off: no probe", CAUGHTBYHUMAN, false, 1.0f, 0.0f, 0, 1, 0.0f, 0.0f, 0},
      {"ground 60 below: none within 50", WAIT, false, 1.0f, -59.0f, 0, 0, 0.0f, 0.0f, 3},
      {"no ground, a state that runs without", TELEPORTFALL, false, 1.0f, -59.0f, 0, 1, 0.0f, 0.0f, 3},
  };
  for (const ProbeCase& c : cases) {
    m->currentState = c.state;
    m->groundFlags = c.groundFlags;
    m->heightAboveGround = 0.0f;
    m->groundedRecently = 1;
    ground->height = c.groundY;
    Place(Vec3f(0, c.y, 0));
    OnGround(c.onGround);
    m->SetTotalSpeed(Vec3f(1, 0, 1));
    ground->asked.clear();
    EXPECT_EQ(m->UpdateMovingObjectParams(0.1f), c.want) << c.what;
    EXPECT_NEAR(m->heightAboveGround, c.wantHeight, 1e-4f) << c.what;
    EXPECT_NEAR(m->heightAboveGroundDry, c.wantDry, 1e-4f) << c.what;
    EXPECT_EQ(ground->asked.size(), c.wantProbes) << c.what;
    if (c.wantProbes == 3 && c.state == WAIT) {
      EXPECT_EQ(m->totalSpeed.GetNorm(), 0.0f) << c.what;
      EXPECT_EQ(m->groundedRecently, 0) << c.what;
      EXPECT_EQ(Options() & 0x55C00, 0u) << c.what;
    }
  }
}

// A creature that moves without the decor (a wanderer or a trap) runs with
// walls but no ground test: it is never probed, reads no height, and its air
// time counts it as grounded.
TEST_F(CreatureGroundProbe, ACreatureWithoutTheDecorHasNoGroundTest) {
  m->eventFlags |= MoverHigh(0x2);
  ground->height = 0.0f;
  Place(Vec3f(0, 1, 0));
  OnGround(false);
  m->heightAboveGround = 1.0f;
  m->airTime = 2.0f;
  m->groundedRecently = 0;
  EXPECT_EQ(m->UpdateMovingObjectParams(0.1f), 1);
  EXPECT_TRUE(ground->asked.empty());
  EXPECT_EQ(Options() & 0x1C00, 0x400u) << "walls only";
  EXPECT_EQ(m->heightAboveGround, 0.0f);
  EXPECT_EQ(m->airTime, 0.0f);
  EXPECT_EQ(m->groundedRecently, 1);
}

TEST_F(CreatureGroundProbe, SkippingStatesAndTheOneFrameRequest) {
  ground->height = -59.0f;
  Place(Vec3f(0, 1, 0));
  OnGround(false);
  m->currentState = INACTIVE;
  EXPECT_EQ(m->UpdateMovingObjectParams(0.1f), 1);
  EXPECT_EQ(Options() & 0x5FC00, 0u);
  EXPECT_TRUE(ground->asked.empty());

  m->currentState = WAIT;
  m->oneFrameCollisionRequest = 1;
  m->heightAboveGroundDry = 3.0f;
  EXPECT_EQ(m->UpdateMovingObjectParams(0.1f), 1);
  EXPECT_EQ(m->oneFrameCollisionRequest, 0);
  EXPECT_EQ(Options() & 0x55C00, 0x54000u);
  EXPECT_TRUE(m->HasFlag(MoverHigh(0x200)));
  EXPECT_EQ(m->heightAboveGroundDry, 0.0f);
  EXPECT_TRUE(ground->asked.empty());
}

TEST_F(CreatureGroundProbe, ARestingComputerCreatureGetsOneFullFrameAboutEveryHalfSecond) {
  Place(Vec3f(0, 0, 0));
  m->groundProbeHit = 1;
  std::string frames;
  for (int i = 0; i < 18; ++i) {
    OnGround(true);
    m->UpdateMovingObjectParams(0.125f);
    frames += (Options() & 0x1C00) ? 'F' : 'c';
  }
  // Full for the first second, cleared from 1 s, one full frame each time
  // the rest passes 1.5 s.
  EXPECT_EQ(frames, "FFFFFFFcccccFccccF");

  // A moving creature is not resting.
  m->SetSpeed(Vec3f(1, 0, 0));
  m->UpdateMovingObjectParams(0.125f);
  EXPECT_EQ(m->restTime, 0.0f);
}

struct BandCase {
  const char* what;
  bool inView;
  float distance;
  int32_t band;
  uint8_t far;
  // Of the view tests 0x14000.
  uint32_t options;
};

TEST_F(CreatureGroundProbe, CameraBandsThinOutFarCreatures) {
  // Without a main player the camera stands at the origin.
  const BandCase cases[] = {
      {"in view at 8: near band", true, 8.0f, 2, 0, 0x14000},
      {"in view at 12: view tests, not near", true, 12.0f, 0, 0, 0x14000},
      {"in view at 20: fast test now and then", true, 20.0f, 0, 1, 0x10000},
      {"out of view at 8", false, 8.0f, 0, 1, 0},
  };
  for (const BandCase& c : cases) {
    Place(Vec3f(c.distance, 0, 0));
    OnGround(true);
    m->fastTestTimer = 0.0f;
    if (c.inView)
      NodeOf("C")->EnableFlag(kInView);
    else
      NodeOf("C")->DisableFlag(kInView);
    m->SetTotalSpeed(Vec3f(1, 0, 0));
    m->UpdateMovingObjectParams(0.1f);
    EXPECT_EQ(m->cameraBand, c.band) << c.what;
    EXPECT_EQ(m->farFromCamera, c.far) << c.what;
    EXPECT_EQ(Options() & 0x14000, c.options) << c.what;
  }
  // The fast test's period: not again within half a second.
  m->UpdateMovingObjectParams(0.1f);
  EXPECT_EQ(Options() & 0x10000, 0u);
}

TEST_F(CreatureGroundProbe, ThinnedFramesReuseTheLastFullTest) {
  Place(Vec3f(20, 0, 0));
  NodeOf("C")->EnableFlag(kInView);
  OnGround(true);
  m->groundFlags = 0x1234;
  m->SetTotalSpeed(Vec3f(1, 0, 0));
  m->UpdateMovingObjectParams(0.1f);
  EXPECT_EQ(m->storedGroundFlags, 0x1234u);
  // A frame whose collision is off keeps the stored ground and contact.
  m->groundFlags = 0;
  OnGround(false);
  m->currentState = CAUGHTBYHUMAN;
  m->UpdateMovingObjectParams(0.1f);
  EXPECT_EQ(m->groundFlags, 0x1234u);
  EXPECT_TRUE(m->HasFlag(kOnGround));
}

TEST_F(CreatureGroundProbe, GroundedRecentlyLapsesAfterHalfASecondAndHoveringRestoresIt) {
  // A player: a computer creature hovering still would be resting.
  MakePlayer(m);
  m->currentState = WALK;
  Place(Vec3f(0, 1, 0));
  std::string frames;
  for (int i = 0; i < 13; ++i) {
    OnGround(false);
    m->UpdateMovingObjectParams(0.125f);
    frames += m->groundedRecently ? '1' : '0';
  }
  // Off ground 0.625 s: lapsed; hovering more than 1 s after that: back.
  EXPECT_EQ(frames, "1111000000001");
}

TEST_F(CreatureGroundProbe, TheDownDirectionEasesBackAndSnaps) {
  Place(Vec3f(0, 0, 0));
  OnGround(true);
  Vec3f& down = m->GetDownVec();
  down = Vec3f(1, -1, 0);
  down.Normalize();
  m->restoreDownDir = 1;
  const float before = (VEC3F_DOWN - down).GetNorm();
  m->UpdateMovingObjectParams(0.1f);
  EXPECT_NEAR((VEC3F_DOWN - down).GetNorm(), before * 0.99f, 2e-3f);
  EXPECT_EQ(m->restoreDownDir, 1);

  down = Vec3f(0.005f, -1, 0);
  down.Normalize();
  m->UpdateMovingObjectParams(0.1f);
  EXPECT_EQ(down.y, -1.0f);
  EXPECT_EQ(m->restoreDownDir, 0);
}

}  // namespace

}  // namespace creaturegroundprobetest

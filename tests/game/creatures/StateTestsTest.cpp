// The state functions' shared tests: ground and fall, water depth, the jump
// and dash predicates, the magnet pull, the creature's own world ray and
// the player-0 questions.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/platform/Parameters_K.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/StateTests.h"
#include "tests/support/CreatureMoverKit.h"

namespace stateteststest {

namespace {

// Magnet points the objects would give.
class MagnetObjects : public CreatureObjectServices_G {
 public:
  MagnetObjects() { Install(this); }
  ~MagnetObjects() override { Install(nullptr); }
  MagnetObjects(const MagnetObjects&) = delete;
  MagnetObjects& operator=(const MagnetObjects&) = delete;
  bool GetBumperMagnetPoint(const Vec3f&, Vec3f& out) const override {
    out = bumper;
    return hasBumper;
  }
  bool GetCarryingMagnetPoint(const Vec3f&, Vec3f& out) const override {
    out = carried;
    return hasCarried;
  }
  bool hasBumper = false, hasCarried = false;
  Vec3f bumper{0, 0, 0}, carried{0, 0, 0};
};

class StateTests : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Slab("FLOOR", 0)}), nullptr);
    floor = GroundOn("FLOOR", 0);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    tunables.Set(104, 2.0f).Set(111, 0.1f).Set(121, 0.5f).Set(130, 0.5f).Set(131, 4.0f).Set(132, 1.0f);
  }

  TunableScope tunables;
  FlatGround_K* floor = nullptr;
  CreaturesMove_G* m = nullptr;
};

struct GroundCase {
  const char* what;
  float height;
  bool contact;
  float vy;
  bool now, falling, fallingFast;
};

TEST_F(StateTests, GroundUnderFeetAndFalling) {
  const GroundCase cases[] = {
      {"standing", 0.0f, true, 0.0f, true, false, false},
      {"0.01 below without contact", 0.01f, false, 0.0f, false, true, false},
      {"contact but above the reach", 0.2f, true, -3.0f, false, true, true},
      {"rising slowly", 1.0f, false, 0.5f, false, true, false},
      {"at the fall speed", 1.0f, false, -2.0f, false, true, true},
  };
  for (const GroundCase& c : cases) {
    m->heightAboveGround = c.height;
    if (c.contact)
      m->EnableFlag(MoverHigh(0x800));
    else
      m->DisableFlag(MoverHigh(0x800));
    m->totalSpeed = Vec3f(0, c.vy, 0);
    EXPECT_EQ(PST_TOOLS_IsGroundUnderFeetNow(m), c.now) << c.what;
    EXPECT_EQ(PST_TOOLS_IsFalling(m, false), c.falling) << c.what;
    EXPECT_EQ(PST_TOOLS_IsFalling(m, true), c.fallingFast) << c.what;
  }
  m->groundedRecently = 1;
  EXPECT_TRUE(PST_TOOLS_IsGroundUnderFeet(m)) << "still within half a second of the ground";
}

TEST_F(StateTests, WaterDepths) {
  const uint64_t water = 1ull << 18;
  struct Case {
    uint64_t ground;
    float depth, real, beyond;
  } cases[] = {{0, 2.0f, 0.0f, 0.0f}, {water, 0.3f, 0.3f, 0.0f}, {water, 2.0f, 2.0f, 1.5f}};
  for (const Case& c : cases) {
    m->groundFlags = c.ground;
    m->depthValue = c.depth;
    EXPECT_FLOAT_EQ(PST_TOOLS_GetRealWaterDepth(m), c.real);
    EXPECT_FLOAT_EQ(PST_TOOLS_GetWaterDepth(m), c.beyond);
  }
}

TEST_F(StateTests, JumpAndDashPredicates) {
  PCommand_K command;
  command.buttons[PCommand_K::JUMP].pressed = 1;
  EXPECT_FALSE(PST_DoesJump(m, 0.1f, command)) << "a plain creature has no jump";

  MakePlayer(m);
  command.buttons[PCommand_K::DASH].held = 1;
  struct Case {
    float stick;
    bool want;
  } cases[] = {{0.85f, false}, {0.9f, true}, {1.0f, true}};
  for (const Case& c : cases) {
    command.stick = Vec3f(0, 0, c.stick);
    EXPECT_EQ(PST_DoesDash(m, 0.1f, command, false), c.want) << c.stick;
  }
  command.buttons[PCommand_K::DASH].held = 0;
  EXPECT_FALSE(PST_DoesDash(m, 0.1f, command, false)) << "dash not held";
  EXPECT_TRUE(PST_TOOLS_CanGrab(m));
}

TEST_F(StateTests, MagnetPullsWithinReachAndBeyondTheInnerLimit) {
  MagnetObjects objects;
  struct Case {
    const char* what;
    bool bumper;
    Vec3f bumperAt;
    bool carried;
    Vec3f carriedAt;
    float wantVx;
  } cases[] = {
      // Half of the 2 units in a frame of 0.1 s: 10 units per second.
      {"bumper 2 away", true, {2, 0, 0}, false, {}, 10.0f},
      {"straight above: inside the inner limit", true, {0, 2, 0}, false, {}, 0.0f},
      {"beyond the reach", true, {5, 0, 0}, false, {}, 0.0f},
      {"bumper out of reach: the carried object pulls", true, {5, 0, 0}, true, {3, 0, 0}, 15.0f},
      {"only the carried object", false, {}, true, {2, 0, 0}, 10.0f},
  };
  for (const Case& c : cases) {
    objects.hasBumper = c.bumper;
    objects.bumper = c.bumperAt;
    objects.hasCarried = c.carried;
    objects.carried = c.carriedAt;
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_CheckMagnet(m, 0.1f);
    EXPECT_NEAR(m->totalSpeed.x, c.wantVx, 1e-4f) << c.what;
  }
  objects.hasBumper = true;
  objects.bumper = Vec3f(2, 0, 0);
  m->SetTotalSpeed(VEC3F_NULL);
  PST_TOOLS_CheckMagnet(m, 0.0f);
  EXPECT_EQ(m->totalSpeed.x, 0.0f) << "no time step, no pull";
}

TEST_F(StateTests, TheCreatureRayLeavesTheCreatureOutAndFiltersBySurface) {
  const Segment_K down(Vec3f(0, 1, 0), VEC3F_DOWN, 2.0f);
  ColLineResult_K result;
  EXPECT_TRUE(PST_TOOLS_GetCreatureCollisionRay(m, down, result, ~0ull, 0));
  EXPECT_NEAR(result.distance, 1.0f, 1e-4f) << "the floor, not the creature's own body";
  EXPECT_EQ(m->collisionOn, 1);
  EXPECT_FALSE(PST_TOOLS_GetCreatureCollisionRay(m, down, result, 0x4, 0x4)) << "surface without the flag";
  const Segment_K up(Vec3f(0, 1, 0), VEC3F_UP, 2.0f);
  EXPECT_FALSE(PST_TOOLS_GetCreatureCollisionRay(m, up, result, ~0ull, 0));
}

// Answers about repulsion and the kinds of agents.
class RepulsionAnswers : public RecordingGameServices_G {
 public:
  uint32_t GetClassKindFlags(Agent_K& agent) const override { return &agent == kindOf ? kind : 0; }
  bool IsRepulsing(Agent_K&) const override { return repulsing; }
  const Agent_K* kindOf = nullptr;
  uint32_t kind = 0;
  bool repulsing = true;
};

TEST_F(StateTests, APlayerIsRepulsedOnlyFromCreaturesAndRepulsingAgents) {
  ASSERT_NE(Carry("FLOOR"), nullptr);
  Agent_K* below = NodeOf("FLOOR")->GetAgent().GetPtr();
  ASSERT_NE(below, nullptr);
  RepulsionAnswers answers;
  answers.kindOf = below;
  answers.players.insert(m->agentPtr);
  m->isPlayerKnown = 0;
  struct Case {
    const char* what;
    bool onIt;
    uint32_t kind;
    bool repulsing;
    bool want;
  } cases[] = {
      {"on another creature", true, 0x2, true, true},
      {"on a repulsing agent", true, 0x80000000u, true, true},
      {"on a plain agent", true, 0, true, false},
      {"on a carriable that nobody carries", true, 0x1000000, true, false},
      {"no repulsion running", true, 0x2, false, false},
      {"nothing under the feet", false, 0x2, true, false},
  };
  for (const Case& c : cases) {
    m->groundHitNode = c.onIt ? NodeOf("FLOOR")->GetNodeHdl() : Node_KHdl();
    answers.kind = c.kind;
    answers.repulsing = c.repulsing;
    EXPECT_EQ(PST_TOOLS_IsRepulsed(m), c.want) << c.what;
  }
}

TEST_F(StateTests, PlayerZeroQuestionsWithoutAPlayer) {
  Vec3f v;
  EXPECT_FALSE(GetPlayerPos(v));
  EXPECT_FALSE(GetPlayerFront(v));
  EXPECT_EQ(GetPlayerDist(Vec3f(1, 2, 3)), 10000.0f);
}

}  // namespace

}  // namespace stateteststest

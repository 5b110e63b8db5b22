// The state functions' shared tests: ground and fall, water depth, the jump
// and dash predicates, the magnet pull, the creature's own world ray and
// the player-0 questions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/scene/World_K.h"
#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/StateTests.h"
#include "tests/support/CreatureMoverKit.h"

namespace stateteststest {

namespace {

// Magnet points the objects would give.
class MagnetObjects : public CreatureObjectServices_G {
 public:
  // The object installs itself as the services on construction and takes itself out on
  // destruction. Copying is deleted because the end of a copy would uninstall the original as
  // well.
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

// Each test gets a fresh world with a creature body C at the origin and a floor slab at height 0.
// The tests write the creature's fields by hand and call the state functions directly, so a value
// set for one case stays until the next one changes it.
class StateTests : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    ASSERT_NE(Load({MoverBody("C", 0, 0, 0), Slab("FLOOR", 0)}), nullptr);
    floor = GroundOn("FLOOR", 0);
    m = Creature<CreaturesMove_G>("C", "CreaturesMove_G");
    ASSERT_NE(m, nullptr);
    m->UpdateFastPtrs();
    // The expected numbers further down hang on these values. Tunable 104 is the fall speed, which
    // the fall-speed test replaces case by case.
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

// Ground counts only with both the contact flag and a height within reach: 0.01 without contact
// fails, and so does contact at 0.2. Plain falling is the opposite of that answer, so a creature
// rising at 0.5 is falling too. The second argument adds the speed test, which includes the limit
// itself: -2 against a fall speed of 2 is already fast.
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
  // The last case left the creature at height 1 without contact, and the immediate question has
  // just said no, so the yes here comes from this marker alone.
  m->groundedRecently = 1;
  EXPECT_TRUE(PST_TOOLS_IsGroundUnderFeet(m)) << "still within half a second of the ground";
}

// The fall speed decides only for a creature off the ground: without one
// (0, or missing from its block) a creature hovering at no vertical speed
// counts as falling, and the block is reported once. A creature that moves
// without the decor has no ground test and is never falling.
TEST_F(StateTests, TheFallSpeedAndTheCreaturesWithoutGravity) {
  // The speed test compares the vertical speed with the negated fall speed. With 0 a hovering
  // creature passes, as -0 is not above -0; with 1 it fails at -0 and passes at -1.5. In the last
  // two rows the missing decor overrules everything, even -1.5 against 1.
  struct Case {
    float fallSpeed, vy;
    bool noDecor;
    bool fallingFast, falling;
  } cases[] = {
      {0.0f, -0.0f, false, true, true},  {0.0f, -1.5f, false, true, true}, {1.0f, -0.0f, false, false, true},
      {1.0f, -1.5f, false, true, true},  {0.0f, -0.0f, true, false, false}, {1.0f, -1.5f, true, false, false},
  };
  m->heightAboveGround = 0.0f;
  m->DisableFlag(MoverHigh(0x800));
  for (const Case& c : cases) {
    tunables.Set(104, c.fallSpeed);
    if (c.noDecor)
      m->eventFlags |= MoverHigh(0x2);
    else
      m->eventFlags &= ~MoverHigh(0x2);
    m->totalSpeed = Vec3f(0, c.vy, 0);
    const std::string what = "fall speed " + std::to_string(c.fallSpeed) + ", vertical speed " +
                             std::to_string(c.vy) + (c.noDecor ? ", without the decor" : "");
    EXPECT_EQ(PST_TOOLS_IsFalling(m, true), c.fallingFast) << what;
    EXPECT_EQ(PST_TOOLS_IsFalling(m, false), c.falling) << what;
  }
  EXPECT_EQ(m->groundTunablesReported, 0x8) << "the block without a fall speed, reported once";
}

TEST_F(StateTests, WaterDepths) {
  // Bit 18 of the ground flags marks water. Without it a stored depth of 2 counts as 0. With it
  // the real depth is the stored one, and the other depth is what exceeds 0.5, not going below
  // zero: 0.3 gives 0 and 2 gives 1.5.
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
  // The same command serves the whole test. JUMP is pressed from the start, so the first refusal
  // is due to the kind of creature and not to the input.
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
  // The bumper's point is tried first and the carried object's when the bumper gives none within
  // reach. The speed is half the distance divided by the frame time: 3 units give 1.5 / 0.1 = 15
  // per second. Straight above, the horizontal distance is 0.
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
    // Reset before each pull, since the rows expecting 0 would otherwise see the 10 left by the
    // first row.
    m->SetTotalSpeed(VEC3F_NULL);
    PST_TOOLS_CheckMagnet(m, 0.1f);
    EXPECT_NEAR(m->totalSpeed.x, c.wantVx, 1e-4f) << c.what;
  }
  // The same point gave 10 above. The frame time is a divisor in the pull, so a step of 0 has to
  // leave the speed at 0 and not make it infinite.
  objects.hasBumper = true;
  objects.bumper = Vec3f(2, 0, 0);
  m->SetTotalSpeed(VEC3F_NULL);
  PST_TOOLS_CheckMagnet(m, 0.0f);
  EXPECT_EQ(m->totalSpeed.x, 0.0f) << "no time step, no pull";
}

TEST_F(StateTests, TheCreatureRayLeavesTheCreatureOutAndFiltersBySurface) {
  // The ray starts 1 above the floor, is 2 long and runs through the creature's own place at the
  // origin. The expected distance of 1 therefore shows that its body was left out.
  const Segment_K down(Vec3f(0, 1, 0), VEC3F_DOWN, 2.0f);
  ColLineResult_K result;
  EXPECT_TRUE(PST_TOOLS_GetCreatureCollisionRay(m, down, result, ~0ull, 0));
  EXPECT_NEAR(result.distance, 1.0f, 1e-4f) << "the floor, not the creature's own body";
  // The creature's collision has to be on after the query, or later rays would go on missing it.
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
  // A yes needs three things together: repulsion running, a node under the feet, and an agent on
  // it whose kind has the creature bit 0x2 or the repulsing bit 0x80000000. The last two rows keep
  // 0x2 and take away one of the other conditions each.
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

TEST_F(StateTests, APlayerOnATimedPlatformTellsIt) {
  ASSERT_NE(Carry("FLOOR"), nullptr);
  Agent_K* platform = NodeOf("FLOOR")->GetAgent().GetPtr();
  ASSERT_NE(platform, nullptr);
  RepulsionAnswers answers;
  answers.kindOf = platform;
  struct Case {
    const char* what;
    bool player, onIt;
    uint32_t kind;
    bool want;
  } cases[] = {
      {"a player on a timed platform", true, true, 0x800 | 0x1, true},
      {"a plain creature on it", false, true, 0x800, false},
      {"a player on a plain agent", true, true, 0x2, false},
      {"a player on no support", true, false, 0x800, false},
  };
  for (const Case& c : cases) {
    SetPlayer(m, c.player);
    answers.players.clear();
    if (c.player) answers.players.insert(m->agentPtr);
    answers.kind = c.kind;
    ColLineResult_K hit;
    hit.node = c.onIt ? NodeOf("FLOOR") : nullptr;
    // The link of the case before is ended first. The last case stands on no support just because
    // nothing links it again.
    m->EndCollisionNode(true, 0);
    if (c.onIt) m->InitLinkCollisionNode(hit, VEC3F_NULL, 0);
    // An earlier case's message would otherwise still be waiting and be taken for this one's.
    platform->FlushEveryMessage(105, nullptr);
    EXPECT_EQ(PST_TOOLS_ManagePlatForm(m), c.want) << c.what;
    const ABC_Message* heard = platform->GetIncomingMessages();
    if (c.want) {
      ASSERT_NE(heard, nullptr) << c.what;
      EXPECT_EQ(heard->id, 105);
      EXPECT_EQ(heard->param, -1612.0f);
      EXPECT_EQ(ResolveHandle_K(heard->sender), m->agentPtr) << "sent by the creature's agent";
    } else {
      const std::vector<int> ids = Heard(platform);
      EXPECT_EQ(std::count(ids.begin(), ids.end(), 105), 0) << c.what;
    }
  }
}

// A zone over the square [x0, x1] x [z0, z1] in the given state.
SubWorldData_K Zone(float x0, float z0, float x1, float z1, uint8_t state) {
  SubWorldData_K zone;
  zone.range.rect = Vec2fRect_K{{x0, z0}, {x1, z1}};
  for (const Vec2f& p : {Vec2f(x0, z0), Vec2f(x1, z0), Vec2f(x1, z1), Vec2f(x0, z1)}) zone.range.polygon.Add(p);
  zone.state = state;
  return zone;
}

TEST_F(StateTests, StreamZonesAnswerFromTheirPiecesState) {
  constexpr uint8_t loading = SubWorldData_K::STATE_LOADING, loaded = SubWorldData_K::STATE_LOADED;
  // A reference to the world's own array, so the additions here and the change of state at the end
  // reach the functions through the world. The order matters, as the list below holds indices into
  // it.
  auto& zones = world->GetSubWorlds();
  zones.Add(Zone(0, 0, 10, 10, 0));        // not asked for: never counted
  zones.Add(Zone(0, 0, 10, 10, loading));  // still loading
  zones.Add(Zone(5, 5, 20, 20, loaded));
  zones.Add(Zone(15, 15, 30, 30, loaded));
  struct Case {
    Vec3f pos;
    bool active;
  } cases[] = {
      {{2, 0, 2}, false},     // the loading zone decides first
      {{12, 0, 12}, true},    // only the loaded one
      {{40, 0, 40}, true},    // in no zone
  };
  for (const Case& c : cases) EXPECT_EQ(IsInActiveStreamZone(world, c.pos), c.active) << c.pos.x;
  EXPECT_TRUE(IsInActiveStreamZone(nullptr, VEC3F_NULL)) << "no world";
  EXPECT_TRUE(IsStreamActive(world)) << "a piece is loading";
  EXPECT_FALSE(IsStreamActive(nullptr));

  // The list remembers the zones the place was in at the last call. (17, 17) lies in zones 2 and
  // 3, so they join the entry 0 and the answer is yes. At (25, 25) zone 2, which ends at 20, drops
  // out. Entry 0 remains although neither place is inside that zone, because its state is 0.
  DynArray_K<unsigned short, 32, 0, 0, 4> list;
  list.Add(0);  // a zone not counted stays in the list
  EXPECT_TRUE(HasStreamZoneStateChanged(world, Vec3f(17, 0, 17), list));
  EXPECT_FALSE(HasStreamZoneStateChanged(world, Vec3f(17, 0, 17), list)) << "same place, same zones";
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 2);
  EXPECT_EQ(list[2], 3);
  EXPECT_TRUE(HasStreamZoneStateChanged(world, Vec3f(25, 0, 25), list)) << "left zone 2";
  ASSERT_EQ(list.GetSize(), 2);
  EXPECT_EQ(list[1], 3) << "the later entries move down";

  // Zone 1 was the only one loading, so (2, 2) now turns from inactive to active.
  zones[1].state = loaded;
  EXPECT_FALSE(IsStreamActive(world)) << "nothing loading any more";
  EXPECT_TRUE(IsInActiveStreamZone(world, Vec3f(2, 0, 2)));
}

TEST_F(StateTests, PlayerZeroQuestionsWithoutAPlayer) {
  // Without player 0 the distance is a large fixed value, so a test for nearness simply fails, and
  // the yes-or-no questions tell the caller not to use v.
  Vec3f v;
  EXPECT_FALSE(GetPlayerPos(v));
  EXPECT_FALSE(GetPlayerFront(v));
  EXPECT_EQ(GetPlayerDist(Vec3f(1, 2, 3)), 10000.0f);
  EXPECT_EQ(GetPlayerCamera(), nullptr);
}

}  // namespace

}  // namespace stateteststest

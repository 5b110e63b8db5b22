// A player's body on top of its animation, on a small skeleton with the
// game's bone names (hips, pelvis tilt, neck and head, two feet): the pelvis
// follows a slope up to 35 degrees and lets go at once in a jump; the head
// follows the stick, turns to a guard in front within its limits and fades
// back once it is gone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/Node_K.h"
#include "game/creatures/CreaturesBoneManip.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/CreatureMoverKit.h"
#include "tests/support/SkelScope.h"
#include "tools/bigfile/BigFileWriter.h"

namespace creatureheadandpelvistest {

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr long kNeck = 82, kPelvis = 94;
constexpr float kPi = 3.14159265f;
// The game's bone names from node id 70 on, as the game registers them.
const char* const kGameBones[] = {"SPINE",   "SPINE1",       "SPINE2",     "SPINE3",       "LEFTSHOULDER",
                                  "LEFTARM", "LEFTFOREARM",  "LEFTHAND",   "RIGHTSHOULDER", "RIGHTARM",
                                  "RIGHTFOREARM", "RIGHTHAND", "NECK",     "HEAD",         "LEFTUPLEG",
                                  "LEFTLEG", "LEFTFOOT",     "LEFTTOEBASE", "RIGHTUPLEG",  "RIGHTLEG",
                                  "RIGHTFOOT", "RIGHTTOEBASE", "TONGUE",   "HOOK",         "PELVIS"};

class TestManip : public CreaturesBoneManip {
 public:
  Skel_K* Skeleton() const override { return skel; }
  Skel_K* skel = nullptr;
};

// A player's mover whose skeleton and manipulator the test gives.
class BodyMover : public CreaturesMove_G {
 public:
  Skel_K* GetSkel() const override { return skel; }
  CreaturesBoneManip* GetBoneManip() const override { return manip; }
  void SetGround(const Vec3f& n) { groundNormal_ = n; }
  Skel_K* skel = nullptr;
  CreaturesBoneManip* manip = nullptr;
};

class HeadAndPelvis : public testing::Test {
 protected:
  void SetUp() override {
    for (long i = 0; i < static_cast<long>(std::size(kGameBones)); ++i)
      skels.anim().SetNodeId(Name_K(kGameBones[i]), 70 + i);
    const auto id = [](const char* s) { return BigFileWriter::Id(s); };
    SkelRecord r;
    const int sol = r.AddBone(id("SOL"), -1);
    const int hips = r.AddBone(id("HIPS"), sol, 0, 1, 0);
    const int pelvis = r.AddBone(id("PELVIS"), hips);
    const int back = r.AddBone(id("MILDOS"), pelvis, 0, 0.4f, 0);
    const int neck = r.AddBone(id("NECK"), back, 0, 0.4f, 0);
    r.AddBone(id("HEAD"), neck);
    r.AddBone(id("LEFTFOOT"), hips, 0.15f, -0.9f, 0);
    r.AddBone(id("RIGHTFOOT"), hips, -0.15f, -0.9f, 0);
    skel = skels.Load("BODY_SKEL", r);
    ASSERT_NE(skel, nullptr);
    ASSERT_NE(skel->GetBoneNode(kNeck), nullptr);
    ASSERT_NE(skel->GetBoneNode(kPelvis), nullptr);
    manip.skel = skel;
    manip.AddBone(kPelvis);
    manip.AddBone(kNeck);
    node = skels.scene().NewNode("PLAYER");
    node->InitNode(false);
    m.skel = skel;
    m.manip = &manip;
    m.nodePtr = node;
    m.isPlayerKnown = 1;
    m.isPlayer = 1;
    m.framePos = VEC3F_NULL;
  }
  // A frame: the animation's pass recomposes the pose, the body is turned,
  // then (next frame) the manipulator undoes it.
  void Frame() {
    manip.Update(kDt);
    skel->Update();
    m.OrientPelvisFromGround(kDt);
    m.OrientHead(kDt);
  }
  // The neck's front in the world.
  Vec3f HeadFront() { return skel->GetBoneNode(kNeck)->GetRotInWorld() * VEC3F_FRONT; }

  RecordingGameServices_G game;
  SkelScope skels;
  Skel_K* skel = nullptr;
  Node_K* node = nullptr;
  TestManip manip;
  BodyMover m;
};

}  // namespace

TEST_F(HeadAndPelvis, ThePelvisFollowsASlopeUpToItsLimitAndLetsGoAtOnceInAJump) {
  // A 60 degree slope toward +X.
  m.SetGround(Vec3f(std::sin(kPi / 3), 0.5f, 0));
  m.currentState = WALK;
  for (int f = 0; f < 14; ++f) Frame();
  EXPECT_NEAR(m.pelvisGroundWeight, 14 * 4 * kDt, 1e-4f);
  for (int f = 0; f < 2; ++f) Frame();
  EXPECT_FLOAT_EQ(m.pelvisGroundWeight, 1.0f) << "full after 0.25 s";
  const Vec3f up = manip.GetBoneOrgRotInSkel(manip.GetBoneInfo(kPelvis)) * VEC3F_UP;
  EXPECT_NEAR(up.y, 0.82f, 1e-3f) << "about 35 degrees at most";
  EXPECT_GT(up.x, 0.5f);
  m.currentState = JUMP;
  Frame();
  EXPECT_EQ(m.pelvisGroundWeight, 0.0f);
  // Flat ground lets go slowly.
  m.currentState = WALK;
  for (int f = 0; f < 15; ++f) Frame();
  m.SetGround(VEC3F_UP);
  Frame();
  EXPECT_NEAR(m.pelvisGroundWeight, 1.0f - 2 * kDt, 1e-4f);
}

TEST_F(HeadAndPelvis, TheHeadFollowsTheStickUpToAnEighthTurn) {
  m.currentState = WALK;
  struct Case {
    const char* what;
    Vec3f stick;
    float yaw;
  } cases[] = {
      {"right angles to the right", Vec3f(1, 0, 0), -kPi / 4},
      {"right angles to the left", Vec3f(-1, 0, 0), kPi / 4},
      {"a faint stick", Vec3f(0.4f, 0, 0), 0},
      {"straight ahead", Vec3f(0, 0, 1), 0},
      {"slightly off ahead", Vec3f(0.1f, 0, 1), 0},
  };
  for (const Case& c : cases) {
    float last = m.headYaw;
    bool smooth = true;
    for (int f = 0; f < 120; ++f) {
      m.commandMoveDir = c.stick;
      Frame();
      if (std::fabs(m.headYaw - last) > 0.4f) smooth = false;
      last = m.headYaw;
    }
    EXPECT_NEAR(m.headYaw, c.yaw, 1e-3f) << c.what;
    EXPECT_TRUE(smooth) << c.what;
    // The neck turns about the vertical toward the stick.
    const Vec3f f = HeadFront();
    EXPECT_NEAR(std::atan2(f.x, f.z), -c.yaw, 2e-2f) << c.what;
  }
}

TEST_F(HeadAndPelvis, AGuardInFrontTurnsTheHeadWithinItsLimitsAndTheTurnFadesWhenItLeaves) {
  m.currentState = WAIT;
  Node_K* guard = skels.scene().NewNode("GUARD");
  // Two units ahead and well to the side: beyond the 0.75 rad the head turns.
  guard->SetTranslation(Vec3f(1.8f, 0, 1.0f));
  guard->InitNode(false);
  game.guards.push_back(guard);
  Vec3f last = HeadFront();
  float widest = 0.0f, fastest = 0.0f;
  for (int f = 0; f < 90; ++f) {
    Frame();
    const Vec3f now = HeadFront();
    fastest = std::max(fastest, std::acos(std::min(1.0f, now * last)) / kDt);
    widest = std::max(widest, std::acos(std::min(1.0f, now * VEC3F_FRONT)));
    last = now;
  }
  EXPECT_EQ(m.lookWeight, 1.0f);
  EXPECT_NEAR(widest, 0.75f, 0.02f) << "turned as far as allowed";
  EXPECT_LE(fastest, 15.0f + 0.1f);
  EXPECT_GT(HeadFront().x, 0.5f) << "toward the guard";

  // Behind the player a guard is not looked at; the turn fades in 0.2 s.
  guard->SetTranslation(Vec3f(0, 0, -2));
  guard->InitNode(false);
  for (int f = 0; f < 12; ++f) Frame();
  EXPECT_NEAR(m.lookWeight, 0.0f, 1e-6f);
  Frame();
  EXPECT_EQ(m.lookWeight, 0.0f) << "never below";
  Frame();
  EXPECT_NEAR(HeadFront().z, 1.0f, 1e-3f) << "the stick's look again";
}

}  // namespace creatureheadandpelvistest

// The demo disc's sub-level played in-process: once the demo game shows,
// the sub-level's big file is read, "LoadSubLevel" hangs its boxes under the
// base world's "SUB_ROOT" with agents of their own, and "RemoveSubLevel"
// takes them out again, round after round.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/LodAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/SubWorld_K.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoSubLevel.h"

namespace demosubleveltest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoSubLevelTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300 && !Shown(); ++f) _CoreMainLoop();
    ASSERT_TRUE(Shown()) << testing::internal::GetCapturedStdout();
    game = gData.GameMgr->GetGame(0);
    world = game->GetWorldPtr();
    EndDemoCutScene();
    // The start-up script reads a line a frame; its #IF blocks hold for every
    // line the console runs meanwhile, so the test's lines wait for its end.
    for (int f = 0; f < 300 && GetConsoleInterp()->NbFiles() > 0; ++f) _CoreMainLoop();
    ASSERT_EQ(GetConsoleInterp()->NbFiles(), 0);
  }
  void TearDown() override {
    said += testing::internal::GetCapturedStdout();
    if (HasFailure()) std::fputs(said.c_str(), stderr);
    ProgramFixture::TearDown();
  }

  static bool Shown() {
    const Game_K* g = gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
    return g && g->IsActive();
  }
  static SubWorld_KHdl SubWorld() {
    return SubWorld_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoSubLevel::kSubWorld), Name_K("SubWorld_K")));
  }
  static Node_KHdl NodeNamed(const char* name) {
    return Node_KHdl(gData.ClassMgr->GetObjectByName(Name_K(name), Name_K("Node_K")));
  }
  // Reads the sub-level's big file, as a level script does.
  static bool ReadSubLevelFile() {
    gData.Cons->PushCommand("OpenBF WORLD\\DEMOSUB");
    for (int f = 0; f < 300 && (!SubWorld().GetPtr() || gData.ClassMgr->IsBigFileOpened()); ++f) _CoreMainLoop();
    return SubWorld().GetPtr() != nullptr && !gData.ClassMgr->IsBigFileOpened();
  }
  // Whether a ray cast down onto the box meets it, through the world (below
  // it lies the level's ground, which the ray meets when the box is gone).
  bool HitsFromAbove(const Node_K* box) const {
    const Vec3f at = box->GetWorldTranslation();
    ColLineResult_K hit;
    return world->GetCollisionLines(Segment_K(Vec3f(at.x, at.y + 10, at.z), Vec3f(0, -1, 0), 20), hit,
                                    ColMask(0x200, ~0u), 0) &&
           hit.node == box;
  }

  TempDisc disc;
  std::string said;
  Game_K* game = nullptr;
  World_K* world = nullptr;
};

TEST_F(DemoSubLevelTest, TheWorldListsTheSubLevelAndItsFileLoadsOutOfTheGame) {
  ASSERT_EQ(world->GetSubWorlds().GetSize(), 1);
  const SubWorldData_K& r = world->GetSubWorlds()[0];
  EXPECT_EQ(r.kind, 1u);
  EXPECT_EQ(r.id, static_cast<uint32_t>(DemoSubLevel::kId));
  EXPECT_STREQ(r.name, DemoSubLevel::kSubWorld);
  EXPECT_TRUE(r.range.Inside(Vec2f(60, 60)));
  EXPECT_FALSE(r.range.Inside(Vec2f(0, 0)));

  ASSERT_TRUE(ReadSubLevelFile());
  SubWorld_K* sub = SubWorld().GetPtr();
  ASSERT_EQ(sub->GetLeaves().GetSize(), 1);
  const SubWorldLeaf_K& leaf = sub->GetLeaves()[0];
  EXPECT_EQ(leaf.parent, world->GetNodeByName(Name_K(DemoSubLevel::kParent)));
  EXPECT_EQ(leaf.root, NodeNamed(DemoSubLevel::kRoot));
  EXPECT_EQ(leaf.nodes.GetSize(), 4);
  // Loaded but out of the game: no parent, no world, no agents.
  Node_K* root = leaf.root.GetPtr();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetParent(), nullptr);
  for (const char* name : DemoSubLevel::kBoxes) {
    Node_K* box = NodeNamed(name).GetPtr();
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->GetParent(), root) << name;
    EXPECT_NE(box->GetFlag() & SubWorld_K::kNoAgent, 0u) << name;
    EXPECT_TRUE(box->GetAgent().IsNull()) << name;
    EXPECT_FALSE(HitsFromAbove(box)) << name;
  }
}

TEST_F(DemoSubLevelTest, LoadSubLevelHangsTheBoxesInAndRemoveSubLevelTakesThemOutRoundAfterRound) {
  for (int round = 0; round < 3; ++round) {
    ASSERT_TRUE(ReadSubLevelFile()) << round;
    ASSERT_TRUE(gData.Cons->InterpCommand("LoadSubLevel DEMO DEMOSUB 1")) << round;
    const SubWorldData_K& r = world->GetSubWorlds()[0];
    EXPECT_EQ(r.state, SubWorldData_K::STATE_LOADED);
    Node_K* root = NodeNamed(DemoSubLevel::kRoot).GetPtr();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetParent(), world->GetNodeByName(Name_K(DemoSubLevel::kParent)).GetPtr());
    for (const char* name : DemoSubLevel::kBoxes) {
      Node_K* box = world->GetNodeByName(Name_K(name)).GetPtr();
      ASSERT_NE(box, nullptr) << name;
      EXPECT_EQ(box->GetWorldId(), 0) << name;
      EXPECT_EQ(box->GetFlag() & (SubWorld_K::kNoAgent | Node_K::NF_HIDDEN), 0u) << name;
      EXPECT_TRUE(HitsFromAbove(box)) << name;
      // Each box has an agent of the game, told that record 0 is present.
      auto* agent = dynamic_cast<LodAgent_K*>(box->GetAgent().GetPtr());
      ASSERT_NE(agent, nullptr) << name;
      EXPECT_EQ(agent->GetGame(), game->GetHandle()) << name;
      bool told = false;
      for (const ABC_Message* m = agent->GetIncomingMessages(); m; m = m->next)
        told = told || (m->id == Game_K::MSG_SUBLEVEL_PRESENT && m->param == 0.0f);
      EXPECT_TRUE(told) << name;
    }
    const long agents = game->GetAgentCount();
    _CoreMainLoop();

    ASSERT_TRUE(gData.Cons->InterpCommand("RemoveSubLevel DEMO 1")) << round;
    EXPECT_EQ(r.state, 0);
    EXPECT_TRUE(r.subWorld.IsNull());
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(game->GetAgentCount(), agents - 3);
    for (const char* name : DemoSubLevel::kBoxes) {
      EXPECT_FALSE(world->GetNodeByName(Name_K(name)).IsValid()) << name;
      Node_K* box = NodeNamed(name).GetPtr();
      ASSERT_NE(box, nullptr) << name;
      EXPECT_NE(box->GetFlag() & SubWorld_K::kNoAgent, 0u) << name;
      EXPECT_TRUE(box->GetAgent().IsNull()) << name;
      EXPECT_FALSE(HitsFromAbove(box)) << name;
    }
    // Out of the game and forgotten, the piece goes with the next check.
    gData.ClassMgr->CheckHandles();
    EXPECT_EQ(SubWorld().GetPtr(), nullptr) << round;
    EXPECT_FALSE(NodeNamed(DemoSubLevel::kRoot).IsValid()) << round;
    _CoreMainLoop();
  }
}

}  // namespace

}  // namespace demosubleveltest

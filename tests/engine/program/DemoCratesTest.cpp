// The demo disc's crates played in-process: each gets a throwable agent and
// its thrown-object mover from the game; one thrown toward Box2 lands on the
// ground slab and rests there; the player is put on the slab.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/LodMove_K.h"
#include "engine/agents/Throwable_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovers.h"

namespace democratestest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoCratesTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300 && !Shown(); ++f) _CoreMainLoop();
    said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(Shown()) << said;
    game = gData.GameMgr->GetGame(0);
    world = game->GetWorldPtr();
  }

  static bool Shown() {
    return gData.GameMgr && gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive();
  }
  Node_K* NodeOf(const char* name) const { return world->GetNodeByName(Name_K(name)).GetPtr(); }

  TempDisc disc;
  std::string said;
  Game_K* game = nullptr;
  World_K* world = nullptr;
};

TEST_F(DemoCratesTest, AThrownCrateLandsOnTheSlabAndItsAgentHearsTheHitThenTheEnd) {
  // The game makes each crate its throwable agent, with its mover, and the
  // agent is in view.
  Game_KHdl self(game->GetHandle());
  for (const char* name : DemoMovers::kCrates) {
    Node_K* n = NodeOf(name);
    ASSERT_NE(n, nullptr) << name;
    ASSERT_TRUE(n->GetAgent().IsNull()) << name;
    ASSERT_TRUE(game->CreateAgentForNode(n, Name_K("Throwable_K"))) << name;
    auto* agent = dynamic_cast<Throwable_K*>(n->GetAgent().GetPtr());
    ASSERT_NE(agent, nullptr) << name;
    agent->RegisterWithGame(self);
    agent->Restore();
    ASSERT_NE(agent, nullptr) << name;
    ASSERT_NE(dynamic_cast<ObjectThrow_K*>(agent->GetObjectMove().GetPtr()), nullptr) << name;
  }
  Node_K* crate = NodeOf(DemoMovers::kCrates[0]);
  Node_K* slab = NodeOf(DemoMovers::kSlab);
  auto* agent = dynamic_cast<Throwable_K*>(crate->GetAgent().GetPtr());
  auto* mover = dynamic_cast<ObjectThrow_K*>(agent->GetObjectMove().GetPtr());
  ASSERT_NE(crate->GetParent(), slab);

  // Lifted as a carrier holds it, then thrown level toward Box2 (+x) at the
  // speed its agent gives, as the carrier's throw does; the carrier tells
  // the agent with 65.
  const Vec3f start(22, 1.5f, 30);
  mover->ResetPosAndRot(start, QUAT_NULL);
  ObjectMoveData_K d;
  agent->GetThrowParameters(&d);
  d.speed = Vec3f(d.throwSpeed[0], 0, 0);
  mover->UnLinkThrow(&d);
  agent->Receive(Throwable_K::MSG_THROWN, mover->GetHandle(), kNoMsgParam);
  std::vector<int> heard;
  bool flew = false;
  // Frames take the time they take: a few seconds of them at most.
  for (int f = 0; f < 3000; ++f) {
    _CoreMainLoop();
    flew = flew || (agent->classFlags & MovingAgent_K::AF_IN_FLIGHT);
    for (const ABC_Message* m = agent->GetIncomingMessages(); m; m = m->next)
      if (m->id == 66 || m->id == 70) heard.push_back(m->id);
    if (!heard.empty() && heard.back() == 66) break;
  }
  _CoreMainLoop();
  EXPECT_EQ(heard, (std::vector<int>{70, 66}));
  EXPECT_TRUE(flew);
  EXPECT_FALSE(agent->classFlags & MovingAgent_K::AF_IN_FLIGHT) << "the flight ended";
  EXPECT_FALSE(mover->HasFlag(MoverHigh(0x40)));
  // It rests re-parented under the slab, whose top the ground tiles share.
  EXPECT_EQ(crate->GetParent(), slab);
  const Vec3f at = crate->GetWorldTranslation();
  EXPECT_NEAR(at.y, DemoMovers::kGroundY + DemoMovers::kCrateHalf, 0.05f);
  EXPECT_GT(at.x, start.x + 2.0f) << "it flew toward Box2";
  EXPECT_LT(at.x, 30.0f - 1.04f) << "and landed before it";
  // At rest: it stays.
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  EXPECT_NEAR((crate->GetWorldTranslation() - at).GetNorm(), 0, 1e-4f);
}

TEST_F(DemoCratesTest, ThePlayerStandsOnTheSlabAfterItsPlacement) {
  LodMove_K* mover = game->GetMover(0).GetPtr();
  ASSERT_NE(mover, nullptr);
  const Vec3f at = mover->GetPos(0);
  // Plot1 lies at height 0; the placement looks from 0.05 above it.
  EXPECT_NEAR(at.y, DemoMovers::kGroundY, 1e-3f);
  EXPECT_NEAR(at.x, 10.0f, 1e-3f);
  EXPECT_NEAR(at.z, 10.0f, 1e-3f);
}

}  // namespace

}  // namespace democratestest

// The demo disc's player run by its game's object registry, in-process: the
// mover loop moves PLAYER01 and the clipper never suspends it, and the
// player's animated agent plays its idle animation on its skeleton.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/LodAgent_K.h"
#include "engine/agents/LodMove_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoAnimations.h"
#include "tools/demodisc/DemoLevel.h"

namespace demolooptest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoLoopTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300 && !Shown(); ++f) _CoreMainLoop();
    ASSERT_TRUE(Shown());
    game = gData.GameMgr->GetGame(0);
    registry = game->GetObjectsGame().GetPtr();
    ASSERT_NE(registry, nullptr);
    mover = game->GetMover(0).GetPtr();
    player = dynamic_cast<LodAgent_K*>(game->GetPlayer(0).GetPtr());
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(player, nullptr);
  }
  static bool Shown() {
    return gData.GameMgr && gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive();
  }

  TempDisc disc;
  Game_K* game = nullptr;
  ObjectsGame_K* registry = nullptr;
  LodMove_K* mover = nullptr;
  LodAgent_K* player = nullptr;
};

TEST_F(DemoLoopTest, TheLoopMovesThePlayerAndTheClipperNeverSuspendsIt) {
  ASSERT_EQ(registry->GetNbObjects(), 1);
  EXPECT_EQ(registry->GetObjectRecord(0).mover, mover);
  EXPECT_TRUE(mover->HasFlag(MoverLow(0x8)));
  // Its node is the mover's to update, not a declared node of the clipper.
  EXPECT_EQ(registry->GetNbNodes(), 0);
  // Sent far off, out of every camera's sight and draw: it still moves there.
  ASSERT_TRUE(gData.Cons->InterpCommand("PlayerGotoCoord 60 2 60"));
  for (int f = 0; f < 30; ++f) _CoreMainLoop();
  EXPECT_TRUE(mover->IsActive());
  EXPECT_NEAR(mover->GetPos(0).x, 60.0f, 1e-3f);
  ASSERT_TRUE(gData.Cons->InterpCommand("PlayerGotoCoord 0 2 30"));
  for (int f = 0; f < 30; ++f) _CoreMainLoop();
  EXPECT_TRUE(mover->IsActive());
  EXPECT_NEAR(mover->GetPos(0).z, 30.0f, 1e-3f);
}

TEST_F(DemoLoopTest, ThePlayersAnimatedAgentPlaysItsIdleOnItsSkeleton) {
  PlayAnim_K* anim = player->GetPlayAnim().GetPtr();
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->GetNode().GetPtr(), player->GetNode().GetPtr());
  EXPECT_FALSE(anim->GetSkel().IsNull());
  ASSERT_EQ(registry->GetNbPlayAnims(), 1);
  EXPECT_EQ(registry->GetPlayAnim(0), anim);
  const BaseObject_KHdl idle = gData.ClassMgr->GetObjectByName(Name_K(DemoAnimations::kIdle));
  EXPECT_EQ(player->GetAnimation(DemoAnimations::kIdleId), idle);
  EXPECT_EQ(anim->GetSlot(0).animation, idle);
  EXPECT_TRUE(anim->IsActive());
}

}  // namespace

}  // namespace demolooptest

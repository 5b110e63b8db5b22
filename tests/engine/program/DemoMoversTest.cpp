// The demo disc's movers played in-process: the player walked by
// "PlayerGotoCoord" through the level's two trigger volumes, over the ground
// slab its shadow falls on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/LodMove_K.h"
#include "engine/agents/VolumeAgent_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/SplineZone_K.h"
#include "engine/scene/Spline_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovers.h"
#include "tools/demodisc/DemoPaths.h"

namespace demomoverstest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoMoversTest : public ProgramFixture {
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
    mover = game->GetMover(0).GetPtr();
    ASSERT_NE(mover, nullptr);
    player = game->GetPlayer(0).GetPtr();
    ASSERT_NE(player, nullptr);
  }

  static bool Shown() {
    return gData.GameMgr && gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive();
  }
  Node_K* NodeOf(const char* name) const { return world->GetNodeByName(Name_K(name)).GetPtr(); }

  // Sends the player to each point in turn, a frame at each; returns the
  // volume messages its agent received, in order.
  std::vector<int> Walk(const std::vector<Vec3f>& points) {
    std::vector<int> heard;
    for (const Vec3f& p : points) {
      char line[96];
      std::snprintf(line, sizeof line, "PlayerGotoCoord %g %g %g", p.x, p.y, p.z);
      EXPECT_TRUE(gData.Cons->InterpCommand(line)) << line;
      _CoreMainLoop();
      for (const ABC_Message* m = player->GetIncomingMessages(); m; m = m->next)
        if (m->id == 55 || m->id == 56 || m->id == 57 || m->id == 200 || m->id == 201) heard.push_back(m->id);
    }
    return heard;
  }

  TempDisc disc;
  std::string said;
  Game_K* game = nullptr;
  World_K* world = nullptr;
  LodMove_K* mover = nullptr;
  Agent_K* player = nullptr;
};

TEST_F(DemoMoversTest, ThePlayerWalkedThroughBothTriggersHearsTheFirstsMessagesThenTheDefaults) {
  // Both triggers have their volume agent.
  for (const char* t : {DemoPaths::kTrigger, DemoMovers::kTrigger}) {
    Node_K* n = NodeOf(t);
    ASSERT_NE(n, nullptr) << t;
    EXPECT_NE(dynamic_cast<VolumeAgent_K*>(n->GetAgent().GetPtr()), nullptr) << t;
  }
  const Vec3f first(DemoPaths::kTriggerAt[0], 0, DemoPaths::kTriggerAt[2]);
  const Vec3f second(DemoMovers::kTriggerAt[0], 0, DemoMovers::kTriggerAt[2]);
  const std::vector<int> heard = Walk({first + Vec3f(-10, 0, 0), first, first + Vec3f(1, 0, 1),
                                       first + Vec3f(10, 0, 0), second, second + Vec3f(-1, 0, 0),
                                       second + Vec3f(10, 0, 0)});
  EXPECT_EQ(heard, (std::vector<int>{200, 201, 55, 56}));
}

TEST_F(DemoMoversTest, ThePlayersShadowFallsOnTheGroundSlab) {
  Node_K* slab = NodeOf(DemoMovers::kSlab);
  ASSERT_NE(slab, nullptr);
  Walk({Vec3f(0, 2, 30)});
  // The shadow sphere sits half a unit above the node; the probe starts a
  // tenth above it and drops to the slab's top.
  EXPECT_NEAR(mover->GetShadowHeight(), 2 + DemoMovers::kBodyHeight + 0.1f - DemoMovers::kGroundY, 1e-4f);
  Sphere_K s;
  ASSERT_TRUE(mover->GetSphere(s, 2, 0));
  EXPECT_NEAR(s.center.y, 2 + DemoMovers::kBodyHeight, 1e-4f);
}

TEST_F(DemoMoversTest, TheFirstTriggerIsFoundByAVolumeQueryOnTheZoneMapAndBesideThePath) {
  Node_K* trigger = NodeOf(DemoPaths::kTrigger);
  ASSERT_NE(trigger, nullptr);
  const Vec3f at(DemoPaths::kTriggerAt[0], DemoPaths::kTriggerAt[1], DemoPaths::kTriggerAt[2]);
  ColLineResult_K hit[4];
  ASSERT_EQ(world->GetCollisions(Sphere_K(at, 0.5f), Vec3f(0, 1, 0), 0, hit, 4, ColMask(COLHI_COLVOLUME, 0), 0), 1);
  EXPECT_EQ(hit[0].node, trigger);
  // The zone map knows the trigger's ground; the path runs 160 units.
  auto* zones = dynamic_cast<SplineZone_K*>(NodeOf(DemoPaths::kZones)->GetObject());
  ASSERT_NE(zones, nullptr);
  long zone = -1;
  EXPECT_TRUE(zones->GetZone(at, zone));
  auto* path = dynamic_cast<Spline_K*>(NodeOf(DemoPaths::kPath)->GetObject());
  ASSERT_NE(path, nullptr);
  EXPECT_GT(path->GetTotalLength(), 159.0f);
}

}  // namespace

}  // namespace demomoverstest

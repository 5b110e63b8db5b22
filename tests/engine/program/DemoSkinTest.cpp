// The player's skin on the demo disc, played in-process: the player's node
// carries a level of detail whose level 0 is the skin over its own copy of
// the skeleton, and the world's queries meet the player's head box, the
// ground under it and the wall's box.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/geometry/Skin_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMeshes.h"
#include "tools/demodisc/DemoSkeleton.h"
#include "tools/demodisc/DemoSkin.h"

namespace demoskintest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoSkinTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
      _CoreMainLoop();
    for (int f = 0; f < 5; ++f) _CoreMainLoop();
    ASSERT_TRUE(gData.Cons->InterpCommand("GetMatrixUsage"));
    said = testing::internal::GetCapturedStdout();
    ASSERT_GT(gData.GameMgr->GetGameCount(), 0) << said;
    world = gData.GameMgr->GetGame(0)->GetWorldPtr();
    ASSERT_NE(world, nullptr);
    player = world->GetNodeByName(Name_K(DemoLevel::kPlayer)).GetPtr();
    ASSERT_NE(player, nullptr);
  }

  TempDisc disc;
  std::string said;
  World_K* world = nullptr;
  Node_K* player = nullptr;
};

}  // namespace

TEST_F(DemoSkinTest, ThePlayerShowsItsSkinOverASkeletonOfItsOwn) {
  EXPECT_EQ(said.find("dropped"), std::string::npos) << said;
  auto* lod = dynamic_cast<Lod_K*>(player->GetObject());
  ASSERT_NE(lod, nullptr);
  ASSERT_GT(lod->GetLevels().GetSize(), 0);
  auto* skin = dynamic_cast<Skin_K*>(lod->GetLevels()[0].GetPtr());
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->GetName(), Name_K(DemoSkin::kSkin));
  EXPECT_EQ(skin->GetVertexSets().GetSize(), 2);
  EXPECT_EQ(skin->GetBones().GetSize(), 2);
  auto* datas = dynamic_cast<LodData_K*>(player->GetObjectDatas());
  ASSERT_NE(datas, nullptr);
  ASSERT_GT(datas->GetLevels().GetSize(), 0);
  auto* skel = dynamic_cast<Skel_K*>(datas->GetLevels()[0].GetPtr());
  ASSERT_NE(skel, nullptr);
  EXPECT_NE(skel->GetHandle(), gData.ClassMgr->GetObjectByName(Name_K("PLAYER_SKEL"), Name_K("Skel_K")))
      << "the node shows its own copy of the skeleton";
  // The resource's skeleton and one more for each node that shows the skin:
  // the player library's node, the game's player and the four creatures of
  // the enemy's body (CREATURE01, CREATURE02, GUARD01, TRAP01); and the
  // breakable vase's skeleton with its node's copy, of 5 bones each.
  const std::string usage = "9 Skel - " + std::to_string(7 * DemoSkeleton::kBones + 10) + " Bones";
  EXPECT_NE(said.find(usage), std::string::npos) << said;
}

TEST_F(DemoSkinTest, WorldQueriesMeetTheHeadBoxTheGroundAndTheWall) {
  const Vec3f at = player->GetWorldTranslation();
  const Segment_K down(Vec3f(at.x, at.y + 10, at.z), Vec3f(0, -1, 0), 20);
  ColLineResult_K head;
  ASSERT_TRUE(world->GetCollisionLines(down, head, ColMask(0x800, ~0u), 0));
  EXPECT_EQ(head.node, player);
  EXPECT_EQ(ColMaskHigh(head.flags), 0x800u);
  ASSERT_NE(head.bone, nullptr);
  EXPECT_EQ(head.bone->GetName(), Name_K("TETE"));
  EXPECT_GT(head.point.y, at.y + 1.5f);

  // With the player left out, the same ray meets the ground: a triangle
  // (kind 0) with its material's flags.
  player->EnableFlag(Node_K::NF_HIDDEN);
  ColLineResult_K ground;
  ASSERT_TRUE(world->GetCollisionLines(down, ground, ColMask(0x8E0, ~0u), 0));
  player->DisableFlag(Node_K::NF_HIDDEN);
  EXPECT_NE(ground.node, player);
  EXPECT_EQ(ColMaskHigh(ground.flags), 0u);
  EXPECT_EQ(ground.object->GetName(), Name_K(DemoMeshes::kGround));

  // A sphere at the wall's foot touches its box.
  const Vec3f foot(DemoMeshes::kWallAt[0], 0.3f, DemoMeshes::kWallAt[2] - DemoMeshes::kWallHalf[2] - 0.2f);
  ColSphereResultArray_K out;
  ASSERT_TRUE(world->GetCollisionSphere(Sphere_K(foot, 0.5f), out, ColMask(0x40, ~0u), 0));
  bool box = false;
  for (long i = 0; i < out.GetSize(); ++i) box = box || ColMaskHigh(out[i].flags) == 0x40;
  EXPECT_TRUE(box);
}

}  // namespace demoskintest

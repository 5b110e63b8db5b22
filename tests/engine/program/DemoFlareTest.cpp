// The demo disc's scrolling ground, foliage cards and lens flare played
// in-process: the ground's material animation advancing with the frames and
// living through a collection, the cards beside Box3 and the flare on the
// lamp as the level loads them, and viewport 0 pushing the flare's query and
// squares when the camera faces the lamp, and nothing from behind it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/MaterialManager_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/FlareDataGC_K.h"
#include "engine/render/gc/FlareGC_K.h"
#include "engine/render/gc/RotShapeGCData_K.h"
#include "engine/render/gc/RotShapeGC_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMeshes.h"

namespace demoflaretest {

namespace {

// Each test writes a fresh demo disc, runs its start-up script through the console and steps the
// main loop until a game is active, then reads the level back through the world's nodes. The first
// test follows a material animation through a collection and some frames, and the second checks
// which classes the loaded objects and their data have. The third puts a recording renderer in
// place of the main one for a single draw and counts what was pushed. All of them start from the
// world pointer and the captured load text that the set-up leaves behind.
const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoFlareTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    // Output is captured from before the script until loading ends, so complaints printed by the
    // load land in said instead of the test log.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    // The load gets at most 300 frames. The game count is tested first, so GetGame(0) is not asked
    // for before a game exists.
    for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
      _CoreMainLoop();
    said = testing::internal::GetCapturedStdout();
    ASSERT_GT(gData.GameMgr->GetGameCount(), 0) << said;
    world = gData.GameMgr->GetGame(0)->GetWorldPtr();
    ASSERT_NE(world, nullptr);
  }
  // The result can be null for a name the level lacks, so the tests assert on it before use.
  Node_K* NodeOf(const char* name) const { return world->GetNodeByName(Name_K(name)).GetPtr(); }

  // Viewport 0 drawn through a recording renderer with the camera at eye
  // looking at target.
  void DrawFrom(RecordingRenderer& rec, const Vec3f& eye, const Vec3f& target) {
    // Both fatal checks come before the renderer is swapped, so returning early here leaves
    // gData.MainRdr untouched.
    Node_K* camNode = Node_KHdl(gData.MainRdr->viewports[0].GetCamera()).GetPtr();
    ASSERT_NE(camNode, nullptr);
    auto* camera = dynamic_cast<Camera_K*>(camNode->GetObject());
    ASSERT_NE(camera, nullptr);
    rec.InitViewport(1);
    // Taking over the main renderer's viewport gives the recorder the game's own camera, the one
    // moved below.
    rec.viewports[0] = gData.MainRdr->viewports[0];
    Renderer_K* main = gData.MainRdr;
    // The global must be put back before returning: rec is a local of the calling test and is gone
    // by the time the fixture tears down.
    gData.MainRdr = &rec;
    camNode->SetFromWorldTrans(eye);
    camNode->Changed();
    camNode->InitNode(false);
    camera->SetFarClip(200.0f);
    camera->SetTarget(target);
    camera->UpdateObject(camNode, nullptr);
    // The frustum is rebuilt after the camera has its new place, far clip and target; earlier it
    // would still describe the previous view.
    rec.viewports[0].UpdateFrustrum();
    camera->NoOcclusion();
    rec.Clear();
    rec.Draw(0.0f);
    gData.MainRdr = main;
  }

  TempDisc disc;
  std::string said;
  // Borrowed from game 0; the fixture does not free it.
  World_K* world = nullptr;
};

}  // namespace

TEST_F(DemoFlareTest, TheGroundScrollsThroughTheFramesAndACollection) {
  // A level can become active and still have printed complaints, so the load text is searched for
  // three of them.
  EXPECT_EQ(said.find("refused"), std::string::npos) << said;
  EXPECT_EQ(said.find("does not hold together"), std::string::npos) << said;
  EXPECT_EQ(said.find("No library"), std::string::npos) << said;
  Node_K* tile = NodeOf(DemoMeshes::kGroundNodes[0]);
  ASSERT_NE(tile, nullptr);
  auto* ground = dynamic_cast<Mesh_K*>(tile->GetObject());
  ASSERT_NE(ground, nullptr);
  Material_K* m = Material_KHdl(ground->GetMaterials()[0]).GetPtr();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetName(), Name_K(DemoMeshes::kMaterials[0]));
  // The animation is held by handle and its pointer fetched anew at each use, so an object lost in
  // the collection would show up as null.
  const MaterialAnim_KHdl scroll = gData.MaterialMgr->GetMaterialAnimFromMaterial(ground->GetMaterials()[0]);
  ASSERT_NE(scroll.GetPtr(), nullptr);
  EXPECT_TRUE(scroll.GetPtr()->IsPlaying());

  // The same handle was checked just above, so a null after this call can only come from the
  // collection.
  gData.ClassMgr->CheckHandles();
  ASSERT_NE(scroll.GetPtr(), nullptr) << "the material library keeps the animation";
  // The lookup must give the same animation as before, not a replacement made afterwards.
  EXPECT_EQ(gData.MaterialMgr->GetMaterialAnimFromMaterial(ground->GetMaterials()[0]), scroll);
  const float before = scroll.GetPtr()->GetTime();
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  const float after = scroll.GetPtr()->GetTime();
  // Tests for a difference rather than an increase, so a time that wrapped to the start would pass
  // too. At an animation time of 2 s the offset checked next would be 0.5.
  EXPECT_NE(after, before);
  // The offset follows the time: a quarter of the texture per second.
  EXPECT_NEAR(m->GetTexOffset().x, DemoMeshes::kScrollRate * after, 1e-4f);
}

TEST_F(DemoFlareTest, TheCardsBesideBox3AndTheFlareOnTheLampLoadAsTheConsolesClasses) {
  Node_K* foliageNode = NodeOf(DemoMeshes::kFoliageNode);
  ASSERT_NE(foliageNode, nullptr);
  // The casts ask for the console's derived classes, so an object loaded as a plain base class
  // fails here.
  auto* foliage = dynamic_cast<RotShapeGC_K*>(foliageNode->GetObject());
  ASSERT_NE(foliage, nullptr);
  EXPECT_EQ(foliage->GetDisplayLists().GetSize(), DemoMeshes::kFoliageCards);
  // The node keeps the shape and its per-node data apart; both must agree on the number of cards.
  auto* foliageData = dynamic_cast<RotShapeGCData_K*>(foliageNode->GetObjectDatas());
  ASSERT_NE(foliageData, nullptr);
  EXPECT_EQ(foliageData->GetColors().GetSize(), DemoMeshes::kFoliageCards);
  EXPECT_NE(Material_KHdl(foliage->GetMaterials()[0]).GetPtr(), nullptr);

  Node_K* flareNode = NodeOf(DemoMeshes::kFlareNode);
  ASSERT_NE(flareNode, nullptr);
  auto* flare = dynamic_cast<FlareGC_K*>(flareNode->GetObject());
  ASSERT_NE(flare, nullptr);
  // Fatal, because with an empty list the loop below would check nothing and pass.
  ASSERT_EQ(flare->GetElements().GetSize(), DemoMeshes::kFlareElements);
  for (long i = 0; i < flare->GetElements().GetSize(); ++i)
    EXPECT_NE(flare->GetElements()[i].Material.GetPtr(), nullptr) << i;
  auto* flareData = dynamic_cast<FlareDataGC_K*>(flareNode->GetObjectDatas());
  ASSERT_NE(flareData, nullptr);
  EXPECT_EQ(flareData->GetNbLists(), DemoMeshes::kFlareElements);
}

TEST_F(DemoFlareTest, FacingTheLampTheFlareIsQueriedAndItsSquaresLinkedAndFromBehindNothing) {
  const Vec3f lamp(DemoMeshes::kFlareAt[0], DemoMeshes::kFlareAt[1], DemoMeshes::kFlareAt[2]);
  RecordingRenderer front;
  // The camera aims straight at the lamp, so the query point must fall on the view's axis, with x
  // and y both near 0.
  DrawFrom(front, Vec3f(0, 4, -20), lamp);
  ASSERT_EQ(front.queryPoints.size(), 1u);
  EXPECT_NEAR(front.queryPoints[0].x, 0.0f, 1e-2f);
  EXPECT_NEAR(front.queryPoints[0].y, 0.0f, 1e-2f);
  EXPECT_GT(front.queryPoints[0].z, 50.0f);
  // One linked push for each flare element, matching the list count checked in the previous test.
  EXPECT_EQ(front.Pushed("Linked").size(), static_cast<std::size_t>(DemoMeshes::kFlareElements));
  // The cards beside Box3 are pushed too, each an upright sprite.
  EXPECT_GE(front.Pushed("Draw").size(), static_cast<std::size_t>(DemoMeshes::kFoliageCards));

  RecordingRenderer behind;
  // The camera still aims at the lamp from here, so the lamp stays in the middle of the view and
  // what changes is the side it is seen from.
  DrawFrom(behind, Vec3f(0, 8, 90), lamp);
  EXPECT_TRUE(behind.queryPoints.empty());
  EXPECT_TRUE(behind.Pushed("Linked").empty());
}

}  // namespace demoflaretest

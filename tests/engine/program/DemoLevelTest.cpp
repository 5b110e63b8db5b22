// The demo disc played in-process: its start-up script reads the level and
// the player library, sets the game, adds the player and shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/LodMove_K.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TempDisc.h"
#include "tests/support/ToyAgents.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoOccluder.h"

namespace demoleveltest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

// Counts the deliveries of message 94 to the game's agents, by toy agents
// put into the game as soon as it exists.
int gActivated = 0;

class DemoLevelTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    gActivated = 0;
    ToyAgent_K::InitClass();
    gData.ClassMgr->RegisterClass("ToyAgent_K", "Agent_K", ToyAgent_K::NewObject);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  }
  void TearDown() override {
    if (!said.size()) said = testing::internal::GetCapturedStdout();
    ProgramFixture::TearDown();
  }

  // Runs frames until the game shows or the frames run out; a listener joins
  // the game the frame it appears.
  void RunFrames(int frames) {
    for (int f = 0; f < frames; ++f) {
      Game_K* g = gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
      if (g && !listening) {
        auto* toy = dynamic_cast<ToyAgent_K*>(gData.ScriptMgr->NewAgent("ToyAgent_K").GetPtr());
        toy->a.waitMsg = Game_K::MSG_GAME_ACTIVATED;
        toy->a.action = [] { ++gActivated; };
        toy->ActivateCategory(1);
        g->DeclareOtherAgent(toy->GetHandle());
        listening = true;
      }
      _CoreMainLoop();
      ++ran;
      if (g && g->IsActive() && !activeAt) activeAt = ran;
    }
  }

  TempDisc disc;
  std::string said;
  bool listening = false;
  int ran = 0;
  int activeAt = 0;
};

TEST_F(DemoLevelTest, TheDemoLevelLoadsAsAOnePlayerGameShownOnViewportZero) {
  RunFrames(300);
  said = testing::internal::GetCapturedStdout();
  ASSERT_GT(activeAt, 0) << said;

  // The world: id 0, carried by its nodes and by those the game added.
  const World_KHdl worldHdl(gData.ClassMgr->GetObjectByName(Name_K("DEMO"), Name_K("World_K")));
  World_K* world = worldHdl.GetPtr();
  ASSERT_NE(world, nullptr);
  EXPECT_EQ(gData.WorldMgr->GetWorld(0), world);
  for (const char* name : {"ROOT", "Start_Base", "Plot1", "Box3", "DEMO_CAMERA_VP_0", "PLAYER01"}) {
    Node_K* n = world->GetNodeByName(Name_K(name)).GetPtr();
    ASSERT_NE(n, nullptr) << name;
    EXPECT_EQ(n->GetWorldId(), 0) << name;
  }

  // The game "DEMO" on viewport 0 with its camera node.
  ASSERT_EQ(gData.GameMgr->GetGameCount(), 1);
  Game_K* game = gData.GameMgr->GetGame(0);
  EXPECT_STREQ(game->GetGameName(), "DEMO");
  EXPECT_EQ(game->GetWorld(), worldHdl);
  EXPECT_EQ(game->GetFirstVp(), 0);
  EXPECT_EQ(game->GetNbVp(), 1);
  EXPECT_EQ(game->GetPlayerCount(), 1);
  ASSERT_NE(game->GetCameraNode(0).GetPtr(), nullptr);
  EXPECT_EQ(game->GetCameraNode(0).GetPtr()->GetName(), Name_K("DEMO_CAMERA_VP_0"));
  // The start-up script's cut-scene films first; its end gives the game's
  // camera back.
  if (RtcAgent_K* intro = RtcAgent_KHdl(game->GetRtcAgent(0)).GetPtr(); intro && intro->IsPlaying()) intro->End();
  EXPECT_EQ(gData.MainRdr->viewports[0].GetCamera(), game->GetCameraNode(0));
  EXPECT_EQ(gData.MainRdr->viewports[0].GetWorld(), worldHdl);
  EXPECT_EQ(game->GetCamera(0).GetPtr()->GetViewport(), 0);
  EXPECT_EQ(gActivated, 1);

  // PLAYER01 on the ground at Plot1 (looked for from a little above it),
  // facing Start_Base.
  Agent_K* player = game->GetPlayer(0).GetPtr();
  ASSERT_NE(player, nullptr);
  Node_K* node = player->GetNode().GetPtr();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetName(), Name_K("PLAYER01"));
  const Vec3f plot = world->GetNodeByName(Name_K("Plot1")).GetPtr()->GetWorldTranslation();
  const Vec3f base = world->GetNodeByName(Name_K("Start_Base")).GetPtr()->GetWorldTranslation();
  const Vec3f at = node->GetWorldTranslation();
  EXPECT_NEAR(at.x, plot.x, 1e-4f);
  EXPECT_NEAR(at.y, plot.y, 1e-4f);
  EXPECT_NEAR(at.z, plot.z, 1e-4f);
  const Vec3f forward = node->GetMatRotInWorld().Apply(Vec3f(0, 0, 1));
  const float dx = base.x - at.x, dz = base.z - at.z, len = std::sqrt(dx * dx + dz * dz);
  EXPECT_NEAR(forward.x, dx / len, 0.02f);
  EXPECT_NEAR(forward.z, dz / len, 0.02f);

  // The console lines of what loaded.
  for (const char* line : {"BigFile WORLD\\DEMO.DRV loaded", "SetGame: game DEMO on world 0",
                           "AddGamePlayer: player 1 (PLAYER01)", "ActivateGame: game DEMO shown on viewports 0 to 0"})
    EXPECT_NE(said.find(line), std::string::npos) << line << "\n" << said;
}

TEST_F(DemoLevelTest, TheAnimationManagerHasItsFixedNamesAndSwapsOncePerRunningFrame) {
  RunFrames(300);
  said = testing::internal::GetCapturedStdout();
  ASSERT_GT(activeAt, 0) << said;
  AnimationManager_K* anim = gData.AnimationMgr;
  ASSERT_NE(anim, nullptr);
  EXPECT_EQ(anim->GetNodeByName(Name_K("TETE")), 0);
  EXPECT_EQ(anim->GetNodeByName(Name_K("HIDE_16")), 69);
  EXPECT_EQ(anim->GetMaterialByName(Name_K("FACE")), 5);

  auto raise = [anim](int id) {
    int32_t* nb = anim->GetRegMessageNb();
    anim->GetRegMessage()[*nb].message.id = id;
    ++*nb;
  };
  // The level's animations raise messages of their own in
  // whatever frame the machine's pace puts them, so the raised ids are looked
  // for among the others.
  auto inPrev = [anim](int id) {
    int found = 0;
    for (long i = 0; i < anim->GetPrevRegMessageNb(); ++i) found += anim->GetRegMessage(i).message.id == id;
    return found;
  };
  raise(21);
  _CoreMainLoop();
  EXPECT_EQ(inPrev(21), 1);
  _CoreMainLoop();
  EXPECT_EQ(inPrev(21), 0) << "one swap a frame";

  ASSERT_FALSE(ProgramPause()) << "not paused before";
  const int32_t before = *anim->GetRegMessageNb();
  raise(22);
  _CoreMainLoop();
  EXPECT_EQ(*anim->GetRegMessageNb(), before + 1) << "a paused frame keeps its messages";
  ProgramUnPause();
  for (int f = 0; f < 3 && !inPrev(22); ++f) _CoreMainLoop();
  EXPECT_EQ(inPrev(22), 1);
}

TEST_F(DemoLevelTest, TheBoxesAreLevelsOfDetailWithACollisionBox) {
  RunFrames(300);
  said = testing::internal::GetCapturedStdout();
  ASSERT_GT(activeAt, 0) << said;
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  for (const char* name : {"Box1", "Box2", "Box3"}) {
    Node_K* box = world->GetNodeByName(Name_K(name)).GetPtr();
    ASSERT_NE(box, nullptr) << name;
    auto* lod = dynamic_cast<Lod_K*>(box->GetObject());
    ASSERT_NE(lod, nullptr) << name;
    ASSERT_EQ(lod->GetBoxes().GetSize(), 1) << name;
    // A ray cast down from above the box meets its top.
    const Vec3f at = box->GetWorldTranslation();
    const float top = at.y + lod->GetBoxes()[0].box.GetHalf().y;
    ColLineResult_K hit;
    lod->GetCollisionLines(box, box->GetObjectDatas(), Segment_K(Vec3f(at.x, at.y + 10, at.z), Vec3f(0, -1, 0), 20),
                           hit, ColMask(0x200, ~0u), 0);
    ASSERT_TRUE(hit.found) << name;
    EXPECT_NEAR(hit.distance, at.y + 10 - top, 1e-3f) << name;
    EXPECT_EQ(hit.node, box) << name;
  }
}

TEST_F(DemoLevelTest, TheLevelsWorldUpdatesEveryFrameOnceShown) {
  RunFrames(300);
  said = testing::internal::GetCapturedStdout();
  ASSERT_GT(activeAt, 0) << said;
  Node_K* box = gData.GameMgr->GetGame(0)->GetWorldPtr()->GetNodeByName(Name_K("Box1")).GetPtr();
  ASSERT_NE(box, nullptr);
  for (int f = 1; f <= 3; ++f) {
    box->SetTranslation(Vec3f(static_cast<float>(f), 1, 0));
    box->Changed();
    _CoreMainLoop();
    EXPECT_FLOAT_EQ(box->GetWorldTranslation().x, static_cast<float>(f)) << f;
  }
}

TEST_F(DemoLevelTest, TheGameCameraFollowsThePlayerWithTheDiscsCameraZone) {
  RunFrames(300);
  said = testing::internal::GetCapturedStdout();
  ASSERT_GT(activeAt, 0) << said;
  Game_K* game = gData.GameMgr->GetGame(0);
  LodMove_K* mover = game->GetMover(0).GetPtr();
  ASSERT_NE(mover, nullptr);
  const Node_K* camera = game->GetCameraNode(0).GetPtr();
  ASSERT_NE(camera, nullptr);
  // Plot1 lies in the middle strip, which blends the camera from behind (8
  // out) with the one from the side (12 out).
  const Vec3f player = mover->GetPos(0);
  const Vec3f eye = camera->GetWorldTranslation();
  const float ground = std::sqrt((eye.x - player.x) * (eye.x - player.x) + (eye.z - player.z) * (eye.z - player.z));
  EXPECT_GT(ground, 7.0f) << eye.x << " " << eye.y << " " << eye.z;
  EXPECT_LT(ground, 14.0f) << eye.x << " " << eye.y << " " << eye.z;
  EXPECT_GT(eye.y, player.y + 3.0f);
  // Told back to the mover (the node's world position holds it to rounding).
  EXPECT_NEAR((mover->GetCameraPos() - eye).GetNorm(), 0.0f, 1e-3f);
}

TEST_F(DemoLevelTest, ViewportZeroDrawsTheBoxesInFrontOfTheCameraAndNotThoseBehindIt) {
  RunFrames(300);
  said = testing::internal::GetCapturedStdout();
  ASSERT_GT(activeAt, 0) << said;
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  ASSERT_EQ(world->GetNbOccluders(), 1);
  const Occluder_KHdl occluder = world->GetOccluder(0);
  ASSERT_NE(occluder.GetPtr(), nullptr);
  EXPECT_EQ(occluder.GetPtr()->GetNbCells(), 4);
  // Every node of the tree into the display grid.
  world->GetRoot().GetPtr()->Changed();
  world->Update(0.0f);
  Node_K* camNode = Node_KHdl(gData.MainRdr->viewports[0].GetCamera()).GetPtr();
  ASSERT_NE(camNode, nullptr);
  auto* camera = dynamic_cast<Camera_K*>(camNode->GetObject());
  ASSERT_NE(camera, nullptr);
  RecordingRenderer rec;
  rec.InitViewport(1);
  rec.viewports[0] = gData.MainRdr->viewports[0];
  Renderer_K* main = gData.MainRdr;
  gData.MainRdr = &rec;
  const uint32_t flags = gData.ProgramFlags;
  gData.ProgramFlags |= PF_OCCLUSION;
  auto drawnFrom = [&](const Vec3f& eye, const Vec3f& target) {
    camNode->SetFromWorldTrans(eye);
    camNode->Changed();
    camNode->InitNode(false);
    camera->SetFarClip(200.0f);
    // Wide enough (64 degrees across) for the boxes at the sides.
    camera->SetFov(1.12f);
    camera->SetTarget(target);
    camera->UpdateObject(camNode, nullptr);
    rec.viewports[0].UpdateFrustrum();
    camera->DoOcclusion(occluder);
    rec.Clear();
    rec.Draw(0.0f);
    return rec.DrawnIn(0);
  };
  const std::vector<Node_K*> ahead = drawnFrom({0, 5, -20}, {0, 5, 40});
  const float aheadFar = camera->GetOccludedFarClip();
  const std::vector<Node_K*> back = drawnFrom({0, 5, -20}, {0, 5, -80});
  gData.MainRdr = main;
  gData.ProgramFlags = flags;
  auto has = [&](const std::vector<Node_K*>& v, const char* n) {
    for (Node_K* d : v)
      if (d == world->GetNodeByName(Name_K(n)).GetPtr()) return true;
    return false;
  };
  for (const char* box : {"Box1", "Box2", "Box3"}) {
    EXPECT_TRUE(has(ahead, box)) << box;
    EXPECT_FALSE(has(back, box)) << box;
  }
  EXPECT_TRUE(camera->GetOccludedFrustum().active);
  // The view is closed off by the wall at z = 60 ahead and the level's edge behind.
  EXPECT_NEAR(aheadFar, 80.0f, 0.5f);
  EXPECT_NEAR(camera->GetOccludedFarClip(), 80.0f, 0.5f);
}

TEST_F(DemoLevelTest, ANodeAcrossTheFarPlaneIsDrawnWithTheWorldTestsFarBit) {
  RunFrames(300);
  said = testing::internal::GetCapturedStdout();
  ASSERT_GT(activeAt, 0) << said;
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  world->GetRoot().GetPtr()->Changed();
  world->Update(0.0f);
  Node_K* camNode = Node_KHdl(gData.MainRdr->viewports[0].GetCamera()).GetPtr();
  ASSERT_NE(camNode, nullptr);
  auto* camera = dynamic_cast<Camera_K*>(camNode->GetObject());
  ASSERT_NE(camera, nullptr);
  RecordingRenderer rec;
  rec.InitViewport(1);
  rec.viewports[0] = gData.MainRdr->viewports[0];
  Renderer_K* main = gData.MainRdr;
  gData.MainRdr = &rec;
  // Box3 (radius 3.5) stands 60 ahead of the eye, on the far plane, which
  // the world test marks with bit 2 (the side planes' bit); its box crosses
  // the far plane too, so the flags stay.
  camNode->SetFromWorldTrans({0, 5, -20});
  camNode->Changed();
  camNode->InitNode(false);
  camera->SetFarClip(60.0f);
  camera->SetTarget({0, 5, 40});
  camera->UpdateObject(camNode, nullptr);
  rec.viewports[0].UpdateFrustrum();
  camera->NoOcclusion();
  rec.Clear();
  rec.Draw(0.0f);
  gData.MainRdr = main;
  const Node_K* box3 = world->GetNodeByName(Name_K("Box3")).GetPtr();
  bool drawn = false;
  for (const RecordingRenderer::Drawn& d : rec.drawn)
    if (d.node == box3) {
      drawn = true;
      EXPECT_EQ(d.clipFlags, DrawInfo_K::CLIP_SIDE);
    }
  EXPECT_TRUE(drawn);
}

}  // namespace

}  // namespace demoleveltest

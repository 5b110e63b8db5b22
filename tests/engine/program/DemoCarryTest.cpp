// The demo disc's crate and ledge played in-process on the GL device: the
// player (a test mover that picks up by touch and may cling) walks into
// Crate3, lifts it to its carry bone ("ScreenShot" shows the crate held),
// throws it, and the crate comes to rest; then the player catches the ledge
// on Box3, hangs and climbs onto the box's top.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/agents/LodMove_K.h"
#include "engine/agents/Throwable_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GlDemoFixture.h"
#include "tests/support/LodMoverKit.h"
#include "tools/demodisc/DemoLedge.h"
#include "tools/demodisc/DemoMovers.h"

namespace democarrytest {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kHanging = MoverHigh(0x10);
constexpr uint64_t kHeld = MoverHigh(0x20);
constexpr uint64_t kThrown = MoverHigh(0x40);
constexpr float kDt = 1.0f / 60;
const Vec3f kCarryBone(0, 1.2f, 0.6f);
constexpr float kHands = 1.6f;

class DemoCarryTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("carry", false);
    if (HasFatalFailure()) return;
    RunUntilShown();
    game = gData.GameMgr->GetGame(0);
    RegisterLodMoverKit(*gData.ClassMgr);
  }

  // One frame of the test mover's own steps toward newPos, as the game's
  // mover loop runs them.
  Vec3f Frame(LodMove_K* m, const Vec3f& newPos, float dt = kDt) {
    m->DisableFlag(MoverHigh(0xFFFFFC00u));
    SeadZoneData_K entries[World_K::kQueryZoneSize];
    SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
    zone.SetWorld(world);
    const Vec3f pos = m->GetPos(0);
    m->DisableCollision(world, dt, 0);
    Vec3f np = newPos, dir = VEC3F_FRONT, aim = pos;
    world->GetCollisionZone(zone, Vec2f(pos.x - 3, pos.z - 3), Vec2f(pos.x + 3, pos.z + 3), Node_K::NF_COLLIDABLE,
                            Node_K::NF_HIDDEN);
    m->UpdateCollision(zone, pos, np, aim, dir, dt, 0);
    // Facing +z whatever the step: the move step keeps the heading.
    m->SetPosAndRot(np, QUAT_NULL, 0);
    if (Node_K* n = m->GetNode(0).GetPtr()) n->Update();
    m->RestoreCollision(zone, 0);
    zone.Flush();
    return np;
  }

  Game_K* game = nullptr;
};

TEST_F(DemoCarryTest, ThePlayerCarriesAndThrowsTheCrateThenClimbsOntoTheLedge) {
  ASSERT_NE(game, nullptr);
  Node_K* crate = NodeOf(DemoLedge::kCrate);
  Node_K* ledge = NodeOf(DemoLedge::kLedge);
  ASSERT_TRUE(crate && ledge);
  ASSERT_TRUE(game->CreateAgentForNode(crate, Name_K("Throwable_K")));
  auto* crateAgent = dynamic_cast<Throwable_K*>(crate->GetAgent().GetPtr());
  ASSERT_NE(crateAgent, nullptr);
  Game_KHdl self(game->GetHandle());
  crateAgent->RegisterWithGame(self);
  crateAgent->Restore();
  auto* crateMover = dynamic_cast<ObjectThrow_K*>(crateAgent->GetObjectMove().GetPtr());
  ASSERT_NE(crateMover, nullptr);

  // PLAYER01 moved by the test mover in place of its own.
  LodMove_K* own = game->GetMover(0).GetPtr();
  ASSERT_NE(own, nullptr);
  own->Deactivate();
  Node_KHdl playerHdl = own->GetNode(0);
  Node_K* player = playerHdl.GetPtr();
  ASSERT_NE(player, nullptr);
  auto* m = dynamic_cast<TestLodMove_K*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("TestLodMove_K")));
  ASSERT_NE(m, nullptr);
  m->SetNodeObject(playerHdl, 0);
  m->UseSkeleton(MakeTestSkeleton(*gData.ClassMgr, "PLAYER01_HANDS", 18,
                                  {{5, Vec3f(-0.25f, kHands, 0.3f)}, {6, Vec3f(0.25f, kHands, 0.3f)}, {17, kCarryBone}}));

  // It walks north into the crate: its collect sphere touches it, and the
  // crate is lifted to the bone in 0.2 s.
  const Vec3f start(DemoLedge::kCrateAt[0], 0, DemoLedge::kCrateAt[2] - 2.0f);
  m->ResetPosAndRot(start, QUAT_NULL);
  int walked = 0;
  for (; walked < 60 && !m->GetCarrying().GetPtr(); ++walked) Frame(m, m->GetPos(0) + Vec3f(0, 0, 0.05f));
  ASSERT_EQ(m->GetCarrying().GetPtr(), crateMover) << "after " << walked << " frames";
  EXPECT_LT(m->GetPos(0).z, DemoLedge::kCrateAt[2] - DemoLedge::kCrateHalf - DemoMovers::kBodyRadius + 0.01f)
      << "the crate's box stopped the walk";
  for (int f = 0; f < 16; ++f) Frame(m, m->GetPos(0));
  ASSERT_TRUE(crateMover->HasFlag(kHeld));
  const Vec3f held = crate->GetWorldTranslation();
  EXPECT_NEAR((held - (m->GetPos(0) + kCarryBone)).GetNorm(), 0, 1e-3f);

  // The picture mid-carry, through the game's camera: the crate up at the
  // player's chest. (The crate does not move while the test mover, which the
  // game does not run, keeps still.)
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  EXPECT_NEAR((crate->GetWorldTranslation() - held).GetNorm(), 0, 1e-3f);
  const std::string shot = Shot();
  EXPECT_EQ(ReadFile(shot).size(), 18u + 640u * 480u * 3u);
  if (const char* keep = std::getenv("KALVU_KEEP_SHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);

  // Thrown forward and a little up, it flies, bounces and comes to rest.
  // (The game's clipper may have put the crate's agent, which this test made
  // outside the level's script, to sleep meanwhile: it is woken as a
  // throwable in view would be.)
  crateAgent->Restore();
  ObjectMoveData_K d;
  crateAgent->GetThrowParameters(&d);
  d.throwSpeed[0] = 4.0f;
  d.throwAngle[0] = 0.4f;
  m->ThrowCarrying(&d, -1);
  EXPECT_TRUE(crateMover->HasFlag(kThrown));
  EXPECT_EQ(m->GetCarrying().GetPtr(), nullptr);
  bool ended = false;
  for (int f = 0; f < 3000 && !ended; ++f) {
    _CoreMainLoop();

    for (const ABC_Message* msg = crateAgent->GetIncomingMessages(); msg; msg = msg->next) ended = ended || msg->id == 66;
  }
  EXPECT_TRUE(ended) << "the flight ended";
  for (int f = 0; f < 5; ++f) _CoreMainLoop();
  const Vec3f rest = crate->GetWorldTranslation();
  EXPECT_FALSE(crateMover->HasFlag(kThrown));
  EXPECT_NEAR(rest.y, DemoMovers::kGroundY + DemoLedge::kCrateHalf, 0.05f) << "on the slab";
  EXPECT_GT(rest.z, held.z + 0.5f) << "it flew forward";

  // The ledge: jumping at Box3's south face with the hands at the rim, it
  // catches the edge, hangs, and climbs onto the top.
  const float top = DemoLedge::kBoxAt[1] + DemoLedge::kBoxHalf;
  const float face = DemoLedge::kBoxAt[2] - DemoLedge::kBoxHalf;
  const Vec3f jump(-1.0f, top - kHands, face - 0.5f);
  m->ResetPosAndRot(jump, QUAT_NULL);
  m->EnableFlag(TestLodMove_K::kTestFlags);
  Frame(m, jump + Vec3f(0, 0, 0.05f));
  ASSERT_TRUE(m->HasFlag(kHanging)) << "caught";
  EXPECT_EQ(m->GetSupportLink().node.GetPtr(), ledge);
  for (int f = 0; f < 20; ++f) Frame(m, m->GetPos(0));
  EXPECT_TRUE(m->HasFlag(kHanging));
  const Vec3f hanging = m->GetPos(0);
  EXPECT_NEAR(hanging.z, jump.z, 0.35f) << "it hangs below the rim";
  ASSERT_EQ(m->EndCollisionNode(false, 0), 1) << "it climbs";
  const Vec3f up = m->GetPos(0);
  EXPECT_NEAR(up.y, top, 1e-3f);
  EXPECT_GT(up.z, face);
  EXPECT_NEAR((m->GetCameraDelta() - (hanging - up)).GetNorm(), 0, 1e-3f);
  EXPECT_FALSE(m->HasFlag(kHanging));
}

}  // namespace

}  // namespace democarrytest

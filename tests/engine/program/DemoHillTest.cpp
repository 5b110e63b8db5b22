// The demo disc's hill played in-process: the program's patch collision
// cache, and the hill's surface as the level loads it, with its shared
// edges, its tessellation, its edges and its voxel index; and the hill
// colliding in the level's world: its faces, its rim's wall and its ledge.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/geometry/ClingLineResult_K.h"
#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/SeadIndex_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoCreatureGround.h"
#include "tools/demodisc/DemoHill.h"
#include "tools/demodisc/DemoLevel.h"

namespace demohilltest {

using geomtest::ExpectNear;

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoHillTest : public ProgramFixture {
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
    said = testing::internal::GetCapturedStdout();
    ASSERT_GT(gData.GameMgr->GetGameCount(), 0) << said;
    World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
    ASSERT_NE(world, nullptr);
    hill = world->GetNodeByName(Name_K(DemoHill::kHill)).GetPtr();
    ASSERT_NE(hill, nullptr) << said;
    surface = dynamic_cast<Surface_K*>(hill->GetObject());
    ASSERT_NE(surface, nullptr) << said;
  }

  // Patch (px, pz) of the grid: px along x, pz along z.
  static unsigned short At(int px, int pz) { return static_cast<unsigned short>(px * DemoHill::kPatches + pz); }

  TempDisc disc;
  std::string said;
  Node_K* hill = nullptr;
  Surface_K* surface = nullptr;
};

}  // namespace

TEST_F(DemoHillTest, TheProgramMakesThePatchCollisionCacheAtLevelThree) {
  ASSERT_NE(gData.ColSurfaceCache, nullptr);
  EXPECT_EQ(gData.ColSurfaceCache->GetLodCollision(), 3);
  EXPECT_EQ(gData.ColSurfaceCache->GetVectorsPerSlot(), 99);
}

TEST_F(DemoHillTest, TheHillLoadsWithItsEdgesItsIndexAndItsMaterial) {
  EXPECT_EQ(said.find("refused"), std::string::npos) << said;
  EXPECT_EQ(said.find("have no material"), std::string::npos) << said;
  ASSERT_EQ(surface->GetPatches().GetSize(), 16);
  EXPECT_EQ(surface->GetEdgeCols().GetSize(), 4);
  EXPECT_EQ(surface->GetTree().GetSize(), 3);
  ASSERT_EQ(surface->GetClingEdges().GetSize(), 1);
  ASSERT_NE(surface->GetIndex(), nullptr);
  EXPECT_EQ(surface->GetIndex()->GetNbPatches(), 16);
  // The north-east quarter is slide ground: the same flags with ground kind 1.
  for (int px = 0; px < DemoHill::kPatches; ++px)
    for (int pz = 0; pz < DemoHill::kPatches; ++pz)
      EXPECT_EQ(surface->GetPatchCollisionFlag(surface->GetPatches()[At(px, pz)]),
                DemoCreatureGround::IsSlidePatch(px, pz) ? DemoCreatureGround::kSlideFlags : 7u)
          << px << " " << pz;
  Vec3f corners[8];
  ASSERT_EQ(surface->GetCorner(corners, 8), 4);
  const float far = DemoHill::kCorner + DemoHill::kPatches * DemoHill::kCell;
  EXPECT_FLOAT_EQ(corners[0].x, DemoHill::kCorner);
  EXPECT_FLOAT_EQ(corners[3].z, far);
}

TEST_F(DemoHillTest, NeighbouringPatchesShareTheirBordersInNetAndTessellation) {
  const auto& patches = surface->GetPatches();
  for (int px = 0; px < DemoHill::kPatches; ++px)
    for (int pz = 0; pz < DemoHill::kPatches; ++pz) {
      QuadCtrlPoint_K net;
      surface->GetQuadPatchCtrlPoint(patches[At(px, pz)], net);
      const Vec4f* grid = surface->GetCollisionPtr(At(px, pz));
      ASSERT_NE(grid, nullptr);
      // The tessellation starts and ends on the patch's corners.
      ExpectNear(grid[0].Xyz(), net.P[0][0].Xyz(), 1e-4f, "corner 0");
      ExpectNear(grid[15].Xyz(), net.P[3][3].Xyz(), 1e-4f, "corner 2");
      Vec4f own[16];
      for (int i = 0; i < 16; ++i) own[i] = grid[i];
      // The hill's patches look up: their rows run along z, their columns
      // along x.
      if (px + 1 < DemoHill::kPatches) {
        QuadCtrlPoint_K next;
        surface->GetQuadPatchCtrlPoint(patches[At(px + 1, pz)], next);
        const Vec4f* g = surface->GetCollisionPtr(At(px + 1, pz));
        for (int i = 0; i < 4; ++i) {
          ExpectNear(net.P[i][3].Xyz(), next.P[i][0].Xyz(), 0, "net along x");
          ExpectNear(own[i * 4 + 3].Xyz(), g[i * 4].Xyz(), 1e-4f, "grid along x");
        }
      }
      if (pz + 1 < DemoHill::kPatches) {
        QuadCtrlPoint_K next;
        surface->GetQuadPatchCtrlPoint(patches[At(px, pz + 1)], next);
        const Vec4f* g = surface->GetCollisionPtr(At(px, pz + 1));
        for (int j = 0; j < 4; ++j) {
          ExpectNear(net.P[3][j].Xyz(), next.P[0][j].Xyz(), 0, "net along z");
          ExpectNear(own[12 + j].Xyz(), g[j].Xyz(), 1e-4f, "grid along z");
        }
      }
    }
}

TEST_F(DemoHillTest, TheVoxelIndexFindsThePatchesNearARayOrASphereAndNotTheFarOnes) {
  SeadIndex_K* index = surface->GetIndex();
  ASSERT_NE(index, nullptr);
  // The index's voxels are about one patch wide: what a query lists lies
  // within a patch of it; the row px = 3 and the column pz = 0 lie farther.
  const auto listed = [&] {
    std::vector<int> l(index->GetIndexList(), index->GetIndexList() + index->GetNbIndexList());
    std::sort(l.begin(), l.end());
    EXPECT_EQ(std::unique(l.begin(), l.end()), l.end()) << "a patch listed twice";
    return l;
  };
  const auto far = [](int p) { return p / DemoHill::kPatches == 3 || p % DemoHill::kPatches == 0; };
  // Straight down through the middle of patch (1, 2); the hill's node frame
  // is the world's.
  const float x = DemoHill::kCorner + 1.5f * DemoHill::kCell, z = DemoHill::kCorner + 2.5f * DemoHill::kCell;
  ASSERT_TRUE(index->RayCast(Segment_K(Vec3f(x, 30, z), Vec3f(0, -1, 0), 60)));
  std::vector<int> l = listed();
  EXPECT_TRUE(std::binary_search(l.begin(), l.end(), At(1, 2)));
  for (int p : l) EXPECT_FALSE(far(p)) << p;
  // A small sphere on the corner that patches (0, 2), (0, 3), (1, 2) and
  // (1, 3) share.
  index->SetZone(Sphere_K(surface->GetLocalCoordFromPatchIdAndUV(nullptr, At(0, 2), Vec2f(1, 1)), 0.5f));
  l = listed();
  for (int p : {At(0, 2), At(0, 3), At(1, 2), At(1, 3)}) EXPECT_TRUE(std::binary_search(l.begin(), l.end(), p)) << p;
  for (int p : l) EXPECT_FALSE(far(p)) << p;
}

TEST_F(DemoHillTest, TheHillStopsARayOnItsFacesAndASegmentAtItsRimsWall) {
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  // Down onto the mound's top: a face, kind 0 with the material's flags.
  const float x = DemoHill::kCorner + 1.5f * DemoHill::kCell, z = DemoHill::kCorner + 1.5f * DemoHill::kCell;
  ColLineResult_K down;
  ASSERT_TRUE(world->GetCollisionLines(Segment_K(Vec3f(x, 40, z), Vec3f(0, -1, 0), 60), down, ColMask(0, ~0u), 0));
  EXPECT_EQ(down.node, hill);
  EXPECT_EQ(down.flags, ColMask(0, 7));
  EXPECT_GT(down.normal.y, 0.5f);
  EXPECT_NEAR(down.point.x, x, 1e-3f);
  EXPECT_GT(down.point.y, 0);
  EXPECT_LT(down.point.y, 10);
  // Across the north rim, above the ground: the wall standing on the edge.
  const float rim = DemoHill::kCorner + DemoHill::kPatches * DemoHill::kCell;
  const Segment_K across(Vec3f(x, 8, rim - 5), Vec3f(0, 0, 1), 10);
  ColLineResult_K wall;
  ASSERT_TRUE(world->GetCollisionLines(across, wall, ColMask(COLHI_SURFACE_EDGES, ~0u), 0));
  EXPECT_EQ(wall.node, hill);
  EXPECT_EQ(wall.flags, ColMask(COLHI_SURFACE_EDGES, 0));
  EXPECT_NEAR(wall.point.z, rim, 0.05f);
  EXPECT_NEAR(wall.distance, 5, 0.05f);
  EXPECT_LT(wall.normal.z, -0.9f);
  // Without the edges asked for, the same segment passes over the rim.
  ColLineResult_K over;
  EXPECT_FALSE(world->GetCollisionLines(across, over, ColMask(0, ~0u), 0));
}

TEST_F(DemoHillTest, AClingQueryFindsTheStepsEdgeAndTheWalksMoveAlongIt) {
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  const Mat4x4& m = hill->GetWorldMatrix();
  // Across the middle of the edge's second piece, from south to north.
  Vec3f a, b;
  surface->GetEdgeLengthAndPosFromT(m, 0, 0.25f, &a);
  surface->GetEdgeLengthAndPosFromT(m, 0, 0.5f, &b);
  const Vec3f mid = (a + b) * 0.5f;
  ClingLineResult_K found;
  ASSERT_TRUE(world->GetClingLines(Segment_K(mid - Vec3f(0, 0, 1.5f), Vec3f(0, 0, 1), 3), found));
  EXPECT_EQ(found.node, hill);
  EXPECT_EQ(found.object, surface);
  EXPECT_EQ(found.clingEdge, 0u);
  EXPECT_NEAR(found.parameter, 0.375f, 1e-4f);
  EXPECT_NEAR(found.distance, 1.5f, 1e-3f);
  ExpectNear(found.point, mid, 1e-3f);
  // Hung from its south side: the normal points south.
  EXPECT_LT(found.normal.z, 0);

  // Two units on along the edge, then back: the walks agree with each other.
  Vec3f at;
  const float here = surface->GetEdgeLengthAndPosFromT(m, 0, found.parameter, &at);
  Vec3f ahead;
  const float t = surface->GetEdgePosAndTFromLen(m, 0, here + 2, ahead);
  EXPECT_GT(t, found.parameter);
  EXPECT_NEAR(surface->GetEdgeLengthAndPosFromT(m, 0, t, nullptr), here + 2, 1e-3f);
  EXPECT_NEAR((ahead - at).GetNorm(), 2, 0.05f);
  EXPECT_GT(ahead.x, at.x);
  Vec3f back;
  EXPECT_NEAR(surface->GetEdgePosAndTFromLen(m, 0, here, back), found.parameter, 1e-4f);
  ExpectNear(back, at, 1e-3f);
  // Past the edge's end the walk stops on it.
  Vec3f end;
  const float total = surface->GetEdgeLengthAndPosFromT(m, 0, 1, &end);
  Vec3f beyond;
  EXPECT_EQ(surface->GetEdgePosAndTFromLen(m, 0, total + 5, beyond), 1.0f);
  ExpectNear(beyond, end, 0);
}

}  // namespace demohilltest

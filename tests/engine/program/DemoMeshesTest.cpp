// The demo disc's meshes played in-process: the ground tiles, the wall with
// its shadow volume, the glow and the tree as the level loads them, and
// viewport 0 drawing them with their distance fade.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/geometry/MeshData_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/geometry/RotShapeData_K.h"
#include "engine/geometry/RotShape_K.h"
#include "engine/geometry/Tree_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMeshes.h"

namespace demomeshestest {

namespace {

// Each test writes a demo disc into a temporary folder, starts the program on it and runs
// main-loop frames until the first game is active. The tests then inspect live engine objects,
// going from a node's name to its object and to the data that node carries. The first checks what
// loading built, using the captured console output as well. The second swaps a recording renderer
// into the global state, draws one frame from a computed camera position and reads the alpha noted
// for each draw.
const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoMeshesTest : public ProgramFixture {
 protected:
  // Runs before each test on a new fixture object, so no level state passes from one test to the
  // next through these members. The world pointer is borrowed from game 0.
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    // Capture opens before the script runs and closes after the last loading frame, so messages
    // printed during those frames also land in the text that the tests search.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    // The count is tested first because game 0 can only be asked for once it exists. The 300-frame
    // cap keeps a failed load from hanging the test.
    for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
      _CoreMainLoop();
    said = testing::internal::GetCapturedStdout();
    ASSERT_GT(gData.GameMgr->GetGameCount(), 0) << said;
    world = gData.GameMgr->GetGame(0)->GetWorldPtr();
    ASSERT_NE(world, nullptr);
  }
  Node_K* NodeOf(const char* name) const { return world->GetNodeByName(Name_K(name)).GetPtr(); }

  TempDisc disc;
  std::string said;
  World_K* world = nullptr;
};

}  // namespace

TEST_F(DemoMeshesTest, TheMeshesLoadWithTheirTreesMaterialsAndVolumes) {
  EXPECT_EQ(said.find("dropped"), std::string::npos) << said;
  EXPECT_EQ(said.find("refused"), std::string::npos) << said;
  // An empty capture would satisfy the two searches above; finding this line shows that the load
  // really was recorded.
  EXPECT_NE(said.find("BigFile WORLD\\DEMO.DRV loaded"), std::string::npos) << said;

  Mesh_K* ground = nullptr;
  for (const char* name : DemoMeshes::kGroundNodes) {
    Node_K* node = NodeOf(name);
    ASSERT_NE(node, nullptr) << name;
    auto* mesh = dynamic_cast<Mesh_K*>(node->GetObject());
    ASSERT_NE(mesh, nullptr) << name;
    // Null on the first pass, so comparison starts with the second tile. After the loop the
    // pointer serves the checks on the shared mesh.
    if (ground) {
      EXPECT_EQ(mesh, ground) << "one mesh for the four tiles";
    }
    ground = mesh;
    // Each tile node has its own copy of the template data.
    EXPECT_NE(dynamic_cast<MeshData_K*>(node->GetObjectDatas()), nullptr) << name;
  }
  EXPECT_EQ(ground->GetName(), Name_K(DemoMeshes::kGround));
  // Each cell is a quad split into two triangles: a grid of 4 by 4 cells would give 16 quads and
  // 32 faces.
  const long quads = DemoMeshes::kCells * DemoMeshes::kCells;
  ASSERT_EQ(ground->GetTree().GetFaces().GetSize(), 2 * quads);
  EXPECT_GT(ground->GetTree().GetNodes().GetSize(), 1);
  ASSERT_EQ(ground->GetMaterials().GetSize(), 2);
  for (long i = 0; i < 2; ++i) {
    const Material_K* m = Material_KHdl(ground->GetMaterials()[i]).GetPtr();
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(m->GetName(), Name_K(DemoMeshes::kMaterials[i])) << i;
  }
  for (long f = 0; f < ground->GetTree().GetFaces().GetSize(); ++f)
    EXPECT_EQ(ground->GetFaceCollisionFlag(ground->GetTree().GetFaces()[f]), 7u) << f;

  Node_K* wallNode = NodeOf(DemoMeshes::kWallNode);
  ASSERT_NE(wallNode, nullptr);
  auto* wall = dynamic_cast<Mesh_K*>(wallNode->GetObject());
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->GetBoxes().GetSize(), 1);
  EXPECT_FLOAT_EQ(wall->GetBoxes()[0].box.m[3][0], DemoMeshes::kWallHalf[0]);
  auto* wallData = dynamic_cast<MeshData_K*>(wallNode->GetObjectDatas());
  ASSERT_NE(wallData, nullptr);
  // The node must carry data of its own, not the object the mesh itself holds as its non-shared
  // data.
  EXPECT_NE(wallData->GetHandle(), wall->GetNonShared());
  // A closed box has 6 sides of 2 triangles, so 12 faces. Each triangle has 3 edges and each edge
  // belongs to two triangles: 12 * 3 / 2 = 18.
  EXPECT_EQ(wallData->GetVolume().GetFaces().GetSize(), 12);
  EXPECT_EQ(wallData->GetVolume().GetEdges().GetSize(), 18);

  Node_K* glowNode = NodeOf(DemoMeshes::kGlowNode);
  ASSERT_NE(glowNode, nullptr);
  auto* glow = dynamic_cast<RotShape_K*>(glowNode->GetObject());
  ASSERT_NE(glow, nullptr);
  ASSERT_EQ(glow->GetMaterials().GetSize(), 1);
  EXPECT_NE(Material_KHdl(glow->GetMaterials()[0]).GetPtr(), nullptr);
  auto* glowData = dynamic_cast<RotShapeData_K*>(glowNode->GetObjectDatas());
  ASSERT_NE(glowData, nullptr);
  EXPECT_EQ(glowData->GetElementFlags().GetSize(), 2);

  Node_K* treeNode = NodeOf(DemoMeshes::kTreeNode);
  ASSERT_NE(treeNode, nullptr);
  auto* tree = dynamic_cast<Tree_K*>(treeNode->GetObject());
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->GetBranches().GetSize(), 1);
  EXPECT_FALSE(tree->GetMaterials()[0].IsNull());
}

TEST_F(DemoMeshesTest, ViewportZeroDrawsTheGroundAndTheWallWithTheirFade) {
  Node_K* camNode = Node_KHdl(gData.MainRdr->viewports[0].GetCamera()).GetPtr();
  ASSERT_NE(camNode, nullptr);
  auto* camera = dynamic_cast<Camera_K*>(camNode->GetObject());
  ASSERT_NE(camera, nullptr);
  RecordingRenderer rec;
  rec.InitViewport(1);
  // The recorder works on a copy of the viewport, which is why the frustum is updated on that copy
  // further down. The camera node is still the program's own.
  rec.viewports[0] = gData.MainRdr->viewports[0];
  Renderer_K* main = gData.MainRdr;
  gData.MainRdr = &rec;
  // In front of the wall at half its fade: d = D s g + 0.5, with s the
  // view's inverse field-of-view tangent (the wall's scale is 1) and g 1.
  const float s = 1.0f / std::tan(camera->GetFov() * 0.5f);
  // For example, a 90 degree field of view gives s = 1, and a fade distance of 20 would then put
  // the camera 20.5 from the wall.
  const float d = DemoMeshes::kWallFade * s + 0.5f;
  const Vec3f wallAt(DemoMeshes::kWallAt[0], DemoMeshes::kWallAt[1], DemoMeshes::kWallAt[2]);
  // Only z differs from the wall's position, so the distance between camera and wall is exactly d.
  camNode->SetFromWorldTrans(wallAt - Vec3f(0, 0, d));
  camNode->Changed();
  camNode->InitNode(false);
  camera->SetFarClip(200.0f);
  camera->SetTarget(wallAt);
  camera->UpdateObject(camNode, nullptr);
  rec.viewports[0].UpdateFrustrum();
  camera->NoOcclusion();
  rec.Clear();
  rec.Draw(0.0f);
  // Restored before the assertions: a failed ASSERT leaves the function at once, and the global
  // would then point at a destroyed local.
  gData.MainRdr = main;

  const RecordingRenderer::Drawn* wall = nullptr;
  const RecordingRenderer::Drawn* ground = nullptr;
  for (const RecordingRenderer::Drawn& x : rec.drawn) {
    if (x.viewport != 0 || !x.object) continue;
    if (x.object->GetName() == Name_K(DemoMeshes::kWall)) wall = &x;
    // Several tiles share this mesh and so its name; the first one recorded is kept.
    if (x.object->GetName() == Name_K(DemoMeshes::kGround) && !ground) ground = &x;
  }
  ASSERT_NE(wall, nullptr);
  ASSERT_NE(ground, nullptr);
  EXPECT_NEAR(wall->alpha, 0.5f, 1e-3f);
  // The ground is cut only beyond its far distance, which the view is well within.
  EXPECT_FLOAT_EQ(ground->alpha, 1.0f);
}

}  // namespace demomeshestest

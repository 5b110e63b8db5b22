// The demo disc drawn by the console's meshes in the real program on the GL
// device: the boxes' textured cubes, the ground and the skinned player reach
// the frame, and "ScreenShot" shows Box3 at its projected centre in its
// texel's colour times the lighting of the face turned to the camera.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/LodGC_K.h"
#include "engine/render/gc/MeshGC_K.h"
#include "engine/render/gc/SkinGC_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoLights.h"
#include "tools/demodisc/DemoSkin.h"
#include "tools/demodisc/DemoTextures.h"

namespace demomeshdrawtest {

namespace fs = std::filesystem;

namespace {

class DemoMeshDrawTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("mesh", false, true);
    if (HasFatalFailure()) return;
    for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
      _CoreMainLoop();
    for (int f = 0; f < 10; ++f) _CoreMainLoop();
    RunUntilShown();
  }
  // Takes the shot of the last frame.
  bool TakeShot() {
    bytes = ReadFile(Shot());
    if (const char* keep = std::getenv("KALVU_KEEP_SHOT"))
      fs::copy_file(shots + "/KALVU_000.TGA", keep, fs::copy_options::overwrite_existing);
    return bytes.size() == 18u + 640u * 480u * 3u;
  }
  // The shot's pixel (x, y from the top) as R, G, B.
  std::vector<int> Pixel(long x, long y) const {
    // Uncompressed, bottom row first unless the descriptor says otherwise.
    const uint8_t* p = &bytes[18 + static_cast<std::size_t>(((479 - y) * 640 + x) * 3)];
    if (bytes[17] & 0x20) p = &bytes[18 + static_cast<std::size_t>((y * 640 + x) * 3)];
    return {p[2], p[1], p[0]};
  }

  std::vector<uint8_t> bytes;
};

TEST_F(DemoMeshDrawTest, TheBoxesGroundAndPlayerLoadAsConsoleDrawables) {
  EXPECT_EQ(errors.find("MeshGC_K"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("names material"), std::string::npos) << errors;
  Node_K* box = NodeOf("Box3");
  ASSERT_NE(box, nullptr);
  auto* lod = dynamic_cast<LodGC_K*>(box->GetObject());
  ASSERT_NE(lod, nullptr);
  ASSERT_EQ(lod->GetLevels().GetSize(), 1);
  auto* cube = dynamic_cast<MeshGC_K*>(lod->GetLevels()[0].GetPtr());
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->GetDisplayLists().GetSize(), 1);
  auto* ground = dynamic_cast<MeshGC_K*>(NodeOf("Ground1")->GetObject());
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->GetDisplayLists().GetSize(), 2);
  auto* skin = dynamic_cast<SkinGC_K*>(
      Object_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoSkin::kSkin), Name_K("Skin_K"))).GetPtr());
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->GetVertexSets().GetSize(), 2);
  for (long m = 0; m < 2; ++m) {
    ASSERT_NE(skin->GetPiece(m), nullptr);
    EXPECT_EQ(skin->GetPiece(m)->GetColVertices().GetSize(), 24);
    EXPECT_EQ(skin->GetPiece(m)->GetDisplayLists().GetSize(), 1);
  }
}

TEST_F(DemoMeshDrawTest, TheShotShowsBox3InItsTexelTimesItsLighting) {
  auto* renderer = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
  ASSERT_NE(renderer, nullptr);
  Node_K* box = NodeOf("Box3");
  ASSERT_NE(box, nullptr);
  Viewport_K& vp = renderer->viewports[0];
  Node_K* camNode = Node_KHdl(vp.GetCamera()).GetPtr();
  ASSERT_NE(camNode, nullptr);

  // The camera 15 in front of the box and above it, looking at it; one
  // frame drawn and shown, then its shot.
  auto* camera = dynamic_cast<Camera_K*>(camNode->GetObject());
  ASSERT_NE(camera, nullptr);
  const Vec3f target = box->GetWorldTranslation();
  camNode->SetFromWorldTrans(target + Vec3f(0, 3, -15));
  camNode->Changed();
  camNode->InitNode(false);
  camera->SetTarget(target);
  camera->UpdateObject(camNode, nullptr);
  vp.UpdateFrustrum();
  camera->NoOcclusion();
  renderer->BeginRender();
  renderer->Draw(0.0f);
  renderer->EndRender(0.0f);
  ASSERT_TRUE(TakeShot());
  // A point of the face towards the camera (the box's -z face: u along x,
  // v down y) at the centre of texel (18, 18), on the screen through
  // viewport 0's view and projection.
  renderer->BeginRender();
  renderer->Draw(0, 0.0f);
  auto* lod = dynamic_cast<LodGC_K*>(box->GetObject());
  ASSERT_NE(lod, nullptr);
  auto* cube = dynamic_cast<MeshGC_K*>(lod->GetLevels()[0].GetPtr());
  ASSERT_NE(cube, nullptr);
  const float half = cube->GetBBox().GetHalf().x;
  const long side = DemoTextures::kSize;
  const float u = 18.5f / side, v = 18.5f / side;
  long x, y, w, h;
  vp.GetPosAndSize(x, y, w, h);
  const auto onScreen = [&](const Vec3f& world, long& px, long& py) {
    const Vec3f eye = renderer->GetWorldToCam().TransformPoint(world);
    const float (*P)[4] = renderer->GetProjection();
    const float cx = P[0][0] * eye.x + P[0][1] * eye.y + P[0][2] * -eye.z + P[0][3];
    const float cy = P[1][0] * eye.x + P[1][1] * eye.y + P[1][2] * -eye.z + P[1][3];
    const float cw = P[3][0] * eye.x + P[3][1] * eye.y + P[3][2] * -eye.z + P[3][3];
    px = x + static_cast<long>((cx / cw + 1) * 0.5f * w);
    py = y + static_cast<long>((1 - cy / cw) * 0.5f * h);
    return px >= 0 && px < 640 && py >= 0 && py < 480;
  };
  long px = 0, py = 0;
  ASSERT_TRUE(onScreen(target + Vec3f((2 * u - 1) * half, -(2 * v - 1) * half, -half), px, py));
  const std::vector<int> got = Pixel(px, py);
  // The same texel on the top face (u along z, v along x), which the lamp
  // above lights as well.
  long tx = 0, ty = 0;
  ASSERT_TRUE(onScreen(target + Vec3f((2 * v - 1) * half, half, (2 * u - 1) * half), tx, ty));
  const std::vector<int> top = Pixel(tx, ty);

  // The lit textured context: twice the texel times the material's diffuse
  // colour lit by the box's light (ambient + colour × N·L; the lamp above
  // lights no point of a face turned away from it) plus its emissive colour.
  const Vec3f n(0, 0, -1);
  LightData_K* light = box->GetLight();
  ASSERT_NE(light, nullptr);
  // The light's direction points from the level toward it.
  const float nl = std::max(0.0f, n * light->GetDir());
  const Vec3f lit = light->GetAmbiant() + light->GetColor() * nl;
  Material_K* material = Material_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoLevel::kBoxMaterial),
                                                                       Name_K("Material_K")))
                             .GetPtr();
  ASSERT_NE(material, nullptr);
  const std::vector<uint8_t> texels = DemoTextures::LevelRgba(DemoTextures::Look::kCrate);
  const float d[3] = {material->GetDiffuse().x, material->GetDiffuse().y, material->GetDiffuse().z};
  const float e[3] = {material->GetEmissive().x, material->GetEmissive().y, material->GetEmissive().z};
  const float l[3] = {lit.x, lit.y, lit.z};
  // The crate's texels vary from one to the next (its frame, seams and
  // grain): the pixel is one of them times the lighting, the closest.
  float best = 1e9f;
  std::vector<float> bestWant(3, 0.0f);
  for (long t = 0; t < side * side; ++t) {
    float worst = 0.0f;
    std::vector<float> want(3);
    for (int c = 0; c < 3; ++c) {
      const float colour = std::min(1.0f, d[c] * std::min(1.0f, l[c]) + e[c]);
      want[c] = std::min(255.0f, 2 * colour * texels[t * 4 + c]);
      worst = std::max(worst, std::fabs(got[c] - want[c]));
    }
    if (worst < best) best = worst, bestWant = want;
  }
  EXPECT_LE(best, 8.0f) << got[0] << "," << got[1] << "," << got[2] << " against " << bestWant[0] << ","
                        << bestWant[1] << "," << bestWant[2] << " at " << px << ", " << py;
  // Faces in the order of their light: the top, turned to the lamp, is
  // brighter than the front, turned away from it.
  EXPECT_GT(top[0] + top[1] + top[2], got[0] + got[1] + got[2] + 30) << tx << ", " << ty;
}

}  // namespace

}  // namespace demomeshdrawtest

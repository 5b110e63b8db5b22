// The demo disc's sun, lamp and mist light a draw in the real program on the
// GL device: the renderer programs them from the level as it loads, a lit
// quad in front of viewport 0's camera reaches the frame in the colour that
// a CPU evaluation of the lit context gives, and "ScreenShot" writes that
// frame.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/program/Console_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/HFog_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Omni_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/GlDemoFixture.h"
#include "tests/support/TevEvaluator.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoLights.h"

namespace demolightingtest {

namespace fs = std::filesystem;

namespace {

class DemoLightingTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("light", false);
    if (!HasFatalFailure()) RunUntilShown();
  }
};

TEST_F(DemoLightingTest, TheLevelsSunLampAndMistLightADrawAndTheScreenShotShowsIt) {
  auto* renderer = dynamic_cast<GCRenderer_K*>(gData.MainRdr);
  ASSERT_NE(renderer, nullptr);
  host::gfx::Device* device = renderer->GetDevice();
  ASSERT_NE(device, nullptr);
  Node_K* box = NodeOf("Box3");
  Node_K* lampNode = NodeOf(DemoLights::kLamp);
  ASSERT_NE(box, nullptr);
  ASSERT_NE(lampNode, nullptr);
  // The light and the fog as their nodes carry them.
  auto* sun = dynamic_cast<LightData_K*>(NodeOf(DemoLights::kSun)->GetObjectDatas());
  auto* mist = dynamic_cast<HFogData_K*>(NodeOf(DemoLights::kMist)->GetObjectDatas());
  auto* lamp = dynamic_cast<Omni_K*>(lampNode->GetObject());
  ASSERT_NE(sun, nullptr);
  ASSERT_NE(mist, nullptr);
  ASSERT_NE(lamp, nullptr);
  mist->active = 1;

  // Viewport 0 as a frame draws it, then the draw of the box under the lamp.
  renderer->BeginRender();
  renderer->Draw(0, 0.0f);
  Viewport_K& vp = renderer->viewports[0];
  Node_K* camNode = Node_KHdl(vp.GetCamera()).GetPtr();
  ASSERT_NE(camNode, nullptr);
  DrawInfo_K di;
  di.node = box;
  di.light = sun;
  di.fog = mist;
  di.camera = vp.GetCameraObject();
  di.cameraPos = Vec4f(camNode->GetWorldTranslation());
  di.cameraDir = Vec4f(di.camera->GetDir());
  DrawOmni_K omni;
  omni.omni = lamp;
  omni.node = lampNode;
  omni.center = lampNode->GetWorldTranslation();
  di.currentOmnis[0] = &omni;
  di.nbCurrentOmnis = 1;
  EXPECT_FALSE(renderer->SetLights(di, Color(1, 1, 1, 1)));

  // What the level's records program.
  const Vec3f a = sun->GetAmbiant(), c = sun->GetColor();
  const host::gfx::Rgba8 amb = renderer->GetAmbient(), sunColour = renderer->GetLight0().color;
  EXPECT_EQ((std::vector<int>{amb.r, amb.g, amb.b, sunColour.r, sunColour.g, sunColour.b}),
            (std::vector<int>{GCRenderer_K::ToByte(a.x), GCRenderer_K::ToByte(a.y), GCRenderer_K::ToByte(a.z),
                              GCRenderer_K::ToByte(c.x), GCRenderer_K::ToByte(c.y), GCRenderer_K::ToByte(c.z)}));
  EXPECT_EQ(renderer->GetOmniMask(), 2u);
  EXPECT_EQ(renderer->GetActiveFog(), mist);
  const host::gfx::Combiner& k = device->GetCombiner();
  EXPECT_EQ(k.fogType, host::gfx::kFogPerspLin);
  EXPECT_EQ((std::vector<int>{k.fogColor.r, k.fogColor.g, k.fogColor.b}), (std::vector<int>{178, 191, 204}));
  EXPECT_GT(k.fogEnd, k.fogStart);
  // The lamp shines at full strength within its start distance.
  const host::gfx::LightObj& l = renderer->GetOmniLight(0);
  const float r1 = DemoLights::kLampFull;
  EXPECT_NEAR(l.a[0] / (l.k[1] * r1 + l.k[2] * r1 * r1), 1.0f, 1e-4f);

  // A grey quad 6 ahead of the camera facing it, lit by the context with
  // light 0 and the lamp, fogged by the mist.
  renderer->SetRenderContext(GCRenderer_K::RC_LIT);
  renderer->DrawState(0x82F);
  renderer->SetRenderBlendOp(0x20000);
  device->SetTevColor(host::gfx::kTevReg0, host::gfx::Rgba8{0, 0, 0, 255});
  Mat4x4 id;
  id.SetIdentity();
  renderer->SetLocal2Cam(id, GCRenderer_K::kIdentityMatrixId);
  device->ClearVtxDesc();
  device->SetVtxDesc(host::gfx::kPos, host::gfx::kDirect);
  device->SetVtxDesc(host::gfx::kNrm, host::gfx::kDirect);
  device->SetVtxDesc(host::gfx::kClr0, host::gfx::kDirect);
  device->SetVtxAttrFmt(7, host::gfx::kNrm, host::gfx::kNrmXYZ, host::gfx::kF32, 0);
  device->SetVtxAttrFmt(7, host::gfx::kClr0, host::gfx::kClrRGBA, host::gfx::kRGBA8, 0);
  const float z = -6.0f, s = 2.0f;
  const float xs[4] = {-s, s, s, -s}, ys[4] = {s, s, -s, -s};
  device->Begin(host::gfx::kQuads, 7, 4);
  for (int i = 0; i < 4; ++i) {
    device->Position3f(xs[i], ys[i], z);
    device->Normal3f(0, 0, 1);
    device->Color4u8(128, 128, 128, 255);
  }
  device->End();
  // The quad's centre is the viewport's centre.
  long x, y, w, h;
  vp.GetPosAndSize(x, y, w, h);
  const long px = x + w / 2, py = y + h / 2;
  tevtest::Fragment f;
  f.eye[0] = 0, f.eye[1] = 0, f.eye[2] = z;
  f.vertexColor = host::gfx::Rgba8{128, 128, 128, 255};
  const host::gfx::Rgba8 want = tevtest::EvaluateBytes(k, f);
  const std::vector<uint8_t> got = gfxtest::Read(*device, px, py, 1, 1);
  const int wanted[3] = {want.r, want.g, want.b};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], wanted[i], 3) << i;
  EXPECT_GT(got[0] + got[1] + got[2], 60);  // lit and fogged, not black

  // The frame ends, as the program ends it, then the shot reads it back (a
  // frame of the program's own would draw the sky over the quad).
  renderer->EndRender(0.0f);
  ScreenShotCounter = 0;
  ASSERT_TRUE(gData.Cons->InterpCommand("ScreenShot"));
  const std::string tga = shots + "/KALVU_000.TGA";
  std::ifstream in(tga, std::ios::binary);
  ASSERT_TRUE(in.good()) << tga;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 18u + 640u * 480u * 3u);
  const uint8_t* p = &bytes[18 + static_cast<std::size_t>((py * 640 + px) * 3)];
  EXPECT_EQ((std::vector<int>{p[2], p[1], p[0]}), (std::vector<int>{got[0], got[1], got[2]}));
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", got[0], got[1], got[2]);
  EXPECT_NE(Capture("convert '" + tga + "' -crop 1x1+" + std::to_string(px) + "+" + std::to_string(py) + " txt:- 2>&1")
                .find(hex),
            std::string::npos)
      << hex;
}

}  // namespace

}  // namespace demolightingtest

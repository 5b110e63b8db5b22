// The console renderer's render contexts and lighting on the GL device, off
// screen: each context draws the colour that a CPU evaluation of its stages
// gives, and a lit sphere shows clamp(N·L)·colour + ambient.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/scene/LightData_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/SceneScope.h"
#include "tests/support/TevEvaluator.h"

namespace gcrenderer_kpicturetest {

namespace {

using namespace host::gfx;

// The tests draw with a 64 × 64 renderer on a headless GL device and read pixels back. The
// renderer is also published as gData.MainRdr, and device is borrowed from it, so that pointer is
// dead once TearDown resets the renderer.
class GCRenderer_KPictureTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    // The choice of device has to come before the renderer's Init, after which the device is
    // fetched and checked.
    UseGlDevice();
    scene = std::make_unique<SceneScope>();
    renderer = std::make_unique<GCRenderer_K>();
    gData.MainRdr = renderer.get();
    ASSERT_TRUE(renderer->Init(64, 64));
    device = renderer->GetDevice();
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->GetKind(), Kind::Headless);
  }
  void TearDown() override {
    // The textures go while the renderer, and with it the device, still exists. If SetUp stops
    // before device is set, made is empty and the null pointer is not touched.
    for (TexId t : made) device->DeleteTexture(t);
    gData.MainRdr = nullptr;
    renderer.reset();
    scene.reset();
    HostFixture::TearDown();
  }
  // An 8 × 4 intensity texture of one value (its tiles need no order).
  TexId Flat(uint8_t v) {
    // The descriptor carries a raw pointer, so the fixture keeps the bytes until the test ends.
    // When texels grows, its inner vectors are moved and their heap buffers stay where they are.
    // 32 bytes are 8 × 4 texels of one byte.
    texels.emplace_back(32, v);
    TexDesc d;
    d.data = texels.back().data();
    d.bytes = 32;
    d.width = 8;
    d.height = 4;
    d.format = kTexI8;
    const TexId id = device->CreateTexture(d);
    made.push_back(id);
    return id;
  }
  Rgba8 At(long x, long y) {
    const std::vector<uint8_t> p = gfxtest::Read(*device, x, y, 1, 1);
    return Rgba8{p[0], p[1], p[2], p[3]};
  }

  std::unique_ptr<SceneScope> scene;
  std::unique_ptr<GCRenderer_K> renderer;
  Device* device = nullptr;
  std::vector<std::vector<uint8_t>> texels;
  std::vector<TexId> made;
};

::testing::AssertionResult Near(Rgba8 got, Rgba8 want, int tol) {
  // The bytes are promoted to int before the subtraction, so 198 against 200 gives -2 and not a
  // wrapped 254.
  const int d[4] = {got.r - want.r, got.g - want.g, got.b - want.b, got.a - want.a};
  for (int v : d)
    if (v > tol || v < -tol)
      return ::testing::AssertionFailure() << "(" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                           << int(got.a) << ") instead of (" << int(want.r) << ", " << int(want.g)
                                           << ", " << int(want.b) << ", " << int(want.a) << ")";
  return ::testing::AssertionSuccess();
}

TEST_F(GCRenderer_KPictureTest, EachContextDrawsTheColourOfItsStages) {
  Bitmap_K lightMap;  // only marks slot 1: the device's texture is bound below
  const TexId tex = Flat(200), map = Flat(100);
  struct Case {
    unsigned long context;
    bool lightMap, fog;
  } cases[] = {
      {0x100, false, false},  {0x100, true, false},   {0x100, false, true},   {0x200, false, false},
      {0x400, true, false},   {0x800, false, false},  {0x800, true, true},    {0x1000, true, false},
      {0x2000, false, false}, {0x2000, false, true},  {0x4000, false, false}, {0x8000, false, false},
      {0x10000, false, false}, {0x20000, false, false}, {0x40000, false, false}, {0x80000, false, false},
  };
  const Rgba8 vertex{180, 90, 45, 220};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.context << " light map " << c.lightMap << " fog " << c.fog);
    renderer->BeginRender();
    device->ClearFrame();
    gfxtest::ScreenProjection(*device);
    renderer->SetActiveTexture(c.lightMap ? &lightMap : nullptr, 1);
    renderer->DrawState(0x82C);  // colour and alpha written as they are
    // Opaque and two-sided: the pixel is the combiner's own output, not a mix with the cleared
    // frame, and the quad's winding does not matter.
    renderer->SetRenderBlendOp(0x20000);
    const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    device->LoadTexMtx(&identity[0][0], 30, true);
    // Bound after SetActiveTexture, so that slot 1 ends up with the flat texture whatever that
    // call did to it.
    device->BindTexture(tex, 0);
    device->BindTexture(map, 1);
    device->SetChanMatColor(kColor0A0, Rgba8{250, 200, 150, 160});
    device->SetChanAmbColor(kColor1A1, Rgba8{40, 30, 20, 255});
    LightObj light;
    light.pos[0] = 32, light.pos[1] = 32, light.pos[2] = 1000;
    light.color = Rgba8{100, 150, 200, 255};
    device->LoadLight(light, 1);
    // The three registers, the material and the ambient have different colours, so that a stage
    // reading the wrong one gives a different pixel.
    device->SetTevColor(kTevReg0, Rgba8{20, 10, 5, 255});
    device->SetTevColor(kTevReg1, Rgba8{60, 120, 180, 90});
    device->SetTevColor(kTevReg2, Rgba8{30, 40, 50, 70});
    if (c.fog)
      device->SetFog(kFogPerspLin, 0.0f, 2.0f, 0.05f, 100.0f, Rgba8{0, 255, 0, 0});
    else
      device->SetFog(kFogNone, 0, 0, 0, 0, Rgba8{});
    // Comes after SetActiveTexture because a map in slot 1 changes the program: 0x100 has three
    // stages without one and four with it.
    renderer->SetRenderContext(c.context);
    // A quad over the frame with colour, both coordinates and no normal.
    device->ClearVtxDesc();
    device->SetVtxDesc(kPos, kDirect);
    device->SetVtxDesc(kClr0, kDirect);
    device->SetVtxDesc(kTex0, kDirect);
    device->SetVtxDesc(kTex1, kDirect);
    device->SetVtxAttrFmt(7, kClr0, kClrRGBA, kRGBA8, 0);
    device->SetVtxAttrFmt(7, kTex0, kTexST, kF32, 0);
    device->SetVtxAttrFmt(7, kTex1, kTexST, kF32, 0);
    const float xs[4] = {0, 64, 64, 0}, ys[4] = {0, 0, 64, 64};
    // The four vertices must send what the descriptor lists, in this order: position, colour, then
    // both coordinates.
    device->Begin(kQuads, 7, 4);
    for (int i = 0; i < 4; ++i) {
      device->Position3f(xs[i], ys[i], -0.5f);
      device->Color4u8(vertex.r, vertex.g, vertex.b, vertex.a);
      device->TexCoord2f(xs[i] / 64, ys[i] / 64);
      device->TexCoord2f(xs[i] / 64, ys[i] / 64);
    }
    device->End();
    tevtest::Fragment f;
    f.eye[0] = 32.5f, f.eye[1] = 32.5f, f.eye[2] = -0.5f;
    f.vertexColor = vertex;
    f.texel[0] = Rgba8{200, 200, 200, 200};
    f.texel[1] = Rgba8{100, 100, 100, 100};
    f.texMask = 3;
    // The expected colour is computed from the combiner the renderer has just programmed, so this
    // checks how the GL device draws those stages. The stage tables themselves are compared in
    // GCRenderer_KTest.
    const Rgba8 want = tevtest::EvaluateBytes(device->GetCombiner(), f);
    EXPECT_TRUE(Near(At(32, 32), want, 2));
  }
  // lightMap is a local and the renderer lives until TearDown, so slot 1 must not be left pointing
  // at it.
  renderer->SetActiveTexture(nullptr, 1);
}

TEST_F(GCRenderer_KPictureTest, ALitSphereShowsTheClampedDiffuseLightOverTheAmbient) {
  renderer->InitViewport(1);
  renderer->BeginRender();
  renderer->Draw(0, 0.0f);  // no camera: the whole frame, a projection of scale 1
  device->ClearFrame();
  Mat4x4 view;
  view.SetIdentity();
  renderer->SetWorldToCam(view);
  // The sphere's node 3 in front of the camera, the light up, right and behind it.
  Node_K* node = scene->NewNode("ball");
  node->SetTranslation(Vec3f(0, 0, 3));
  node->Changed();
  node->InitNode(false);
  LightData_K light;
  // The engine's camera looks along +z, so a negative z puts the light on the camera's side of the
  // sphere. lightCam below negates it for the device's view, which looks along -z.
  const Vec3f toLight = Vec3f(0.5f, 0.6f, -0.62f).Normalize();
  light.SetDir(toLight);
  light.SetColor(Vec3f(0.9f, 0.6f, 0.3f));
  light.SetAmbiant(Vec3f(0.1f, 0.2f, 0.3f));
  DrawInfo_K di;
  di.node = node;
  di.light = &light;
  renderer->SetLights(di, Color(1, 1, 1, 1));
  Mat4x4 modelView;
  modelView.SetIdentity();
  // Row 3 holds the translation. The renderer turns z over for the device, so the centre ends up
  // at (0, 0, -3), where the ray test below expects it.
  modelView.SetRow(3, 0, 0, 3, 1);
  renderer->SetLocal2Cam(modelView, 0);
  renderer->DrawState(0x82F);  // depth tested and written, no alpha test
  renderer->SetRenderBlendOp(0x20000);
  // The first lit stage adds register 0 to the light, so black leaves just diffuse and ambient.
  device->SetTevColor(kTevReg0, Rgba8{0, 0, 0, 255});
  renderer->SetRenderContext(0x100);
  // A vertex colour of 128 is 1 under the doubling texture stage.
  device->ClearVtxDesc();
  device->SetVtxDesc(kPos, kDirect);
  device->SetVtxDesc(kNrm, kDirect);
  device->SetVtxDesc(kClr0, kDirect);
  device->SetVtxAttrFmt(7, kNrm, kNrmXYZ, kF32, 0);
  device->SetVtxAttrFmt(7, kClr0, kClrRGBA, kRGBA8, 0);
  constexpr int kSlices = 48, kStacks = 24;
  const float pi = 3.14159265f;
  // A unit sphere about the origin, so that a position is also its normal. th runs from the top
  // pole (j = 0, y = 1) to the bottom one (j = 24, y = -1).
  auto point = [&](int i, int j, float out[3]) {
    const float th = pi * static_cast<float>(j) / kStacks, ph = 2 * pi * static_cast<float>(i) / kSlices;
    out[0] = std::sin(th) * std::cos(ph), out[1] = std::cos(th), out[2] = std::sin(th) * std::sin(ph);
  };
  // 48 · 24 cells of two triangles make 6912 vertices. In the rows at the poles one triangle of
  // each cell has no area and draws nothing.
  device->Begin(kTriangles, 7, kSlices * kStacks * 6);
  for (int j = 0; j < kStacks; ++j)
    for (int i = 0; i < kSlices; ++i) {
      const int corner[6][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j}, {i + 1, j + 1}, {i, j + 1}};
      for (const auto& k : corner) {
        float p[3];
        point(k[0], k[1], p);
        device->Position3f(p[0], p[1], p[2]);
        device->Normal3f(p[0], p[1], p[2]);
        device->Color4u8(128, 128, 128, 255);
      }
    }
  device->End();
  // Each sampled pixel's ray meets the sphere (centre 3 ahead, radius 1) at
  // a point whose normal gives the expected colour.
  const Vec3f lightCam(toLight.x, toLight.y, -toLight.z);
  int checked = 0;
  for (long py = 16; py < 48; py += 2)
    for (long px = 16; px < 48; px += 2) {
      // The pixel's centre on the plane z = -1, which the projection of scale 1 maps to the
      // frame's edges at ±1: px 16 gives 16.5 / 32 - 1 = -0.484. Rows count downwards, so y is
      // turned over.
      const float x = (static_cast<float>(px) + 0.5f) / 32.0f - 1.0f, y = 1.0f - (static_cast<float>(py) + 0.5f) / 32.0f;
      Vec3f d(x, y, -1.0f);
      d.Normalize();
      const float b = -3.0f * d.z;  // ray o = 0 against centre (0, 0, -3)
      // The constant is 3² - 1², centre distance and radius. Straight ahead b = 3 and disc = 1, so
      // the nearer root is t = 2 and the normal (0, 0, 1).
      const float disc = b * b - 8.0f;
      if (disc < 0.3f) continue;  // off the sphere or too near its rim
      const float t = b - std::sqrt(disc);
      const Vec3f n(d.x * t, d.y * t, d.z * t + 3.0f);
      const float nl = std::fmax(0.0f, n.x * lightCam.x + n.y * lightCam.y + n.z * lightCam.z);
      const float lit[3] = {0.1f + nl * 0.9f, 0.2f + nl * 0.6f, 0.3f + nl * 0.3f};
      // The doubled vertex colour is 256 / 255, slightly more than 1, so 0.5 becomes 128; the sum
      // for red can reach 1 and is clamped there.
      auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::fmin(1.0f, v * 256.0f / 255.0f) * 255.0f)); };
      EXPECT_TRUE(Near(At(px, py), Rgba8{byte(lit[0]), byte(lit[1]), byte(lit[2]), 255}, 5)) << px << ", " << py;
      ++checked;
    }
  // Keeps the test from passing when the rim condition has skipped nearly all of the 256 sampled
  // pixels.
  EXPECT_GT(checked, 40);
}

}  // namespace

}  // namespace gcrenderer_kpicturetest

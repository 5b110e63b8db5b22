// The console renderer's screen effects on the GL device, off screen, each
// over a known frame: the half copy, the shadow resolve, the bloom, the warp
// zone and the radial blur; the Gaussian table; and in-game objects drawn in
// their own window with its depth cleared.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/InGameObjectsGC_K.h"
#include "engine/scene/Camera_K.h"
#include "host/os/Os.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/MeshScope.h"
#include "tests/support/ProgramFixture.h"

namespace gcrenderereffects_ktest {

namespace {

using namespace host::gfx;

// Vertex colour and alpha straight into the frame, no blending, no depth
// test, depth written when asked.
void PassColour(Device& d, bool depth) {
  d.SetNumChans(1);
  d.SetChanCtrl(kColor0A0, false, kSrcVtx, kSrcVtx, 0, kDfNone, kAfNone);
  d.SetNumTexGens(0);
  d.SetNumTevStages(1);
  d.SetTevOrder(0, kTexNull, kTexNull, kColor0A0);
  d.SetTevColorIn(0, kCcZero, kCcZero, kCcZero, kCcRasC);
  d.SetTevAlphaIn(0, kCaZero, kCaZero, kCaZero, kCaRasA);
  d.SetTevColorOp(0, kTevAdd, 0, kTs1, true, kTevPrev);
  d.SetTevAlphaOp(0, kTevAdd, 0, kTs1, true, kTevPrev);
  d.SetBlendMode(kBlendNone, kBlOne, kBlZero, 3);
  d.SetAlphaCompare(kAlways, 0, kAopOr, kAlways, 0);
  d.SetZMode(depth, kLequal, depth);
  d.SetCullMode(kCullNone);
  d.SetColorUpdate(true);
  d.SetAlphaUpdate(true);
  d.SetDstAlpha(false, 0);
}

// A test object that paints its window green at a far depth, through the
// projection it is given.
class FarPaint_K : public Object_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<FarPaint_K>(); }
  void Draw(DrawInfo_K&, ObjectDatas_K*) override {
    Device* d = Current();
    PassColour(*d, true);
    d->SetZMode(true, kLequal, true);
    d->SetCurrentMtx(kIdentityMtx);
    gfxtest::DirectFormat(*d, true, false);
    const float xs[4] = {-50, 50, 50, -50}, ys[4] = {-50, -50, 50, 50};
    d->Begin(kQuads, 7, 4);
    for (int i = 0; i < 4; ++i) d->Position3f(xs[i], ys[i], -50.0f), d->Color4u8(0, 255, 0, 255);
    d->End();
    ++draws;
  }
  static int draws;
};
int FarPaint_K::draws = 0;

class GCRendererEffectsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    UseGlDevice();
    scope = std::make_unique<MeshScope>();
    scope->cm().RegisterClass("Bitmap_K", "ResourceObject_K", Bitmap_K::NewObject);
    scope->cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    scope->cm().RegisterClass("FarPaint_K", "Object_K", FarPaint_K::NewObject);
    scope->cm().RegisterClass("InGameObjects_K", "Manipulator_K", InGameObjectsGC_K::NewObject);
    sys = new SystemDatas_K();
    gData.SystemDatas = sys;
    r = std::make_unique<GCRenderer_K>();
    gData.MainRdr = r.get();
    ASSERT_TRUE(r->Init(W, H));
    d = r->GetDevice();
    ASSERT_NE(d, nullptr);
    r->GetViewport(0)->SetPosAndSize(0, 0, W, H);
    // Past the frames held black, and the viewport's projections set.
    r->EndRender(0.0f);
    r->EndRender(0.0f);
    r->Draw(0, 0.0f);
    info.viewport = r->GetViewport(0);
    info.viewportIndex = 0;
    info.flags = DrawInfo_K::DI_SCENE;
    info.x = info.y = 0;
    info.width = static_cast<float>(W), info.height = static_cast<float>(H);
  }
  void TearDown() override {
    host::os::SetTickSource(nullptr);
    gData.MainRdr = nullptr;
    r.reset();
    gData.SystemDatas = nullptr;
    delete sys;
    scope.reset();
    HostFixture::TearDown();
  }
  // Paints a rectangle of the frame as it is given.
  void Paint(float x, float y, float w, float h, Rgba8 c, float z = -0.5f, bool depth = false) {
    gfxtest::ScreenProjection(*d);
    PassColour(*d, depth);
    gfxtest::ColorQuad(*d, x, y, w, h, c, z);
    r->ForgetStates();
    r->RestoreViewport();
  }
  // A horizontal ramp: column x at 3x grey, alpha 255.
  void Ramp() {
    for (long x = 0; x < W; ++x) {
      const auto v = static_cast<uint8_t>(3 * x);
      Paint(static_cast<float>(x), 0, 1, static_cast<float>(H), Rgba8{v, v, v, 255});
    }
  }
  Rgba8 At(long x, long y) {
    const std::vector<uint8_t> p = gfxtest::Read(*d, x, y, 1, 1);
    return Rgba8{p[0], p[1], p[2], p[3]};
  }
  std::vector<uint8_t> Frame() { return gfxtest::Read(*d, 0, 0, W, H); }

  long W = 64, H = 64;
  std::unique_ptr<MeshScope> scope;
  SystemDatas_K* sys = nullptr;
  std::unique_ptr<GCRenderer_K> r;
  Device* d = nullptr;
  DrawInfo_K info;
};

TEST(GaussianTableTest, OneSideOfTheBellCentreFirst) {
  float g[16] = {};
  ASSERT_EQ(GaussianNormSequence(g, 1.0f, false), 4);
  const double want[4] = {1.0, std::exp(-0.5), std::exp(-2.0), std::exp(-4.5)};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(g[i], want[i], 1e-6) << i;
  ASSERT_EQ(GaussianNormSequence(g, 1.0f, true), 4);
  EXPECT_NEAR(g[0] + g[1] + g[2] + g[3], 1.0, 1e-6);
  EXPECT_NEAR(g[1] / g[0], std::exp(-0.5), 1e-6);
  EXPECT_EQ(GaussianNormSequence(g, 0.0f, true), 0);
  EXPECT_EQ(GaussianNormSequence(g, -2.0f, true), 0);
}

TEST(GaussianTableTest, MipLevelsOfARadius) {
  const struct {
    float radius;
    int w, h;
    long levels;
  } cases[] = {
      // sigma 3.75, 15 values; 448 / 32 = 14 gives L = 5, but level 5 (texels
      // 16 to 31 of the 15) has no weight, which leaves 4 usable levels.
      {14, 640, 448, 4},
      {14, 640, 480, 4},  {14, 64, 64, 3}, {14, 64, 16, 1}, {14, 15, 640, 0},  // fewer than 16 pixels across
      {0, 640, 448, 0},                                       // sigma 0.25 gives one value
      {600, 640, 448, 0},                                     // more than 128 values
  };
  for (const auto& c : cases) {
    MipmapGC levels[16];
    EXPECT_EQ(Compute_MipmapedGaussConvol(levels, c.w, c.h, c.radius, 1.0f), c.levels)
        << c.radius << " " << c.w << "x" << c.h;
  }
  MipmapGC levels[16];
  ASSERT_EQ(Compute_MipmapedGaussConvol(levels, 640, 448, 14, 1.0f), 4);
  // The weights of the levels make up the whole bell: level 0's blend is
  // 128 times their sum, and each level is near at a threshold of 1.
  float g[16];
  GaussianNormSequence(g, 3.75f, true);
  float sum = 0;
  for (int k = 0; k <= 5; ++k) {
    sum += levels[k].weight;
    EXPECT_EQ(levels[k].nearFlag, 1);
  }
  EXPECT_EQ(levels[0].blend, static_cast<uint32_t>(128.0f * sum));
  EXPECT_FLOAT_EQ(levels[5].weight, 0.0f);
  for (int k = 1; k <= 4; ++k) EXPECT_GT(levels[k].blend, 0u);
}

TEST_F(GCRendererEffectsTest, TheRendererBuildsItsTableAtInit) {
  EXPECT_EQ(r->GetNbMipmapGC(), 3);  // 64 x 64: 64 / 8 = 8
}

TEST_F(GCRendererEffectsTest, TheHalfCopyIsA2x2BoxMeanWithTheTopRowFirst) {
  d->ClearFrame();
  for (long x = 0; x < W; ++x)
    Paint(static_cast<float>(x), 0, 1, 32, (x & 1) ? Rgba8{0, 0, 200, 255} : Rgba8{200, 0, 0, 255});
  Paint(0, 32, 64, 32, Rgba8{0, 160, 0, 255});
  r->RetreiveFrameBuffer(info, true);
  EXPECT_EQ(r->GetFrameTextureWidth(), 32);
  EXPECT_EQ(r->GetFrameTextureHeight(), 32);
  // Drawn back texel for pixel: vertex colour 0.5 doubled times the texture.
  d->ClearFrame();
  r->SetRenderContext(GCRenderer_K::RC_VTX_TEX);
  r->SetRenderBlendOp(0);
  r->DrawState(0x82C);
  r->ImmediatQuad(Vec2f(0, 0), Vec2f(32, 32), Vec2f(0, 0), Vec2f(32, 32), Vec2f(32, 32),
                  Color(128.0f / 255, 128.0f / 255, 128.0f / 255, 1), 1.0f);
  for (long y : {2L, 13L}) {
    const Rgba8 top = At(5, y);
    EXPECT_NEAR(top.r, 100, 2) << y;
    EXPECT_NEAR(top.b, 100, 2) << y;
    EXPECT_EQ(top.g, 0) << y;
  }
  const Rgba8 bottom = At(20, 24);
  EXPECT_EQ(bottom.r, 0);
  EXPECT_NEAR(bottom.g, 160, 2);
  EXPECT_EQ(At(40, 10).r + At(40, 10).g + At(40, 10).b, 0);  // outside the quad
}

class GCRendererEffects640Test : public GCRendererEffectsTest {
 protected:
  void SetUp() override {
    W = 640, H = 448;
    GCRendererEffectsTest::SetUp();
  }
};

TEST_F(GCRendererEffects640Test, ThePostEffectsTakeAHalfSizeCopy) {
  ASSERT_TRUE(r->IsEffectFlag(Renderer_K::kBloom));  // on by default
  r->DrawTransparent(info);
  EXPECT_EQ(r->GetNbFrameCopies(), 1);
  EXPECT_EQ(r->GetFrameTextureWidth(), 320);
  EXPECT_EQ(r->GetFrameTextureHeight(), 224);
  EXPECT_EQ(r->GetNbMipmapGC(), 4);
}

TEST_F(GCRendererEffectsTest, TheShadowResolveSubtractsGreyWhereTheMaskPassesHalf) {
  const uint8_t masks[4] = {100, 128, 129, 220};
  for (int i = 0; i < 4; ++i) Paint(16.0f * static_cast<float>(i), 0, 16, 64, Rgba8{128, 128, 128, masks[i]});
  r->ResolveShadows(info);
  EXPECT_EQ(r->GetFrameTextureWidth(), 64);  // a full-size copy
  for (int i = 0; i < 4; ++i) {
    const Rgba8 c = At(16 * i + 8, 30);
    const int want = masks[i] > 128 ? 128 - 25 : 128;  // 0.1 grey is 25
    EXPECT_NEAR(c.r, want, 1) << int(masks[i]);
    EXPECT_NEAR(c.g, want, 1) << int(masks[i]);
    EXPECT_NEAR(c.b, want, 1) << int(masks[i]);
  }
}

TEST_F(GCRendererEffectsTest, TheBloomIsDrawnOnAnEmptyPassAndNoCopyIsTakenWithTheEffectsOff) {
  Material_K* bloom = sys->GetBloomMaterial().GetPtr();
  ASSERT_NE(bloom, nullptr);
  bloom->SetDiffuse(Vec3f(0.5f, 0.5f, 0.5f));  // the threshold
  bloom->StoreOpacity(1.0f);
  r->DisableEffectFlag(0x80 | 0x800 | 0x8000);
  Paint(0, 0, 32, 64, Rgba8{200, 200, 200, 255});
  Paint(32, 0, 32, 64, Rgba8{50, 50, 50, 255});
  r->DrawTransparent(info);
  EXPECT_EQ(r->GetNbFrameCopies(), 0);
  EXPECT_NEAR(At(10, 10).r, 200, 1);

  r->EnableEffectFlag(Renderer_K::kBloom);
  r->DrawTransparent(info);
  EXPECT_EQ(r->GetNbFrameCopies(), 1);
  // What passes the threshold glows; the dark half is left as it was.
  EXPECT_GT(At(10, 10).r, 215);
  EXPECT_NEAR(At(50, 10).r, 50, 1);

  // A pass outside a scene (the overlay) has no post effects.
  info.flags = 0;
  r->DrawTransparent(info);
  EXPECT_EQ(r->GetNbFrameCopies(), 1);
}

TEST_F(GCRendererEffectsTest, TheWarpZoneAndTheRadialBlurZoomTheRimAndLeaveTheCentre) {
  host::os::SetTickSource([] { return 123456789u; });
  for (const Material_KHdl& h : {sys->GetSonarMaterial(), sys->GetRadialMBlurMaterial()}) {
    Material_K* m = h.GetPtr();
    ASSERT_NE(m, nullptr);
    m->SetDiffuse(Vec3f(1, 1, 1));
    m->SetEmissive(Vec3f(1, 1, 1));
    m->StoreOpacity(1.0f);
    m->GetParams() = Vec4f(200, 200, 200, 200);  // rim alpha 2 x 200: clamped to 255
  }
  for (uint32_t effect : {0x80u, 0x8000u}) {
    SCOPED_TRACE(effect);
    r->DisableEffectFlag(0x80 | 0x800 | 0x8000);
    r->EnableEffectFlag(effect);
    Ramp();
    const std::vector<uint8_t> before = Frame();
    r->DrawTransparent(info);
    const std::vector<uint8_t> after = Frame();
    // The centre shows the frame; near the left edge the zoomed copy brings
    // brighter columns from further in.
    EXPECT_NEAR(after[4 * (32 * W + 32)], before[4 * (32 * W + 32)], 3);
    EXPECT_GT(after[4 * (32 * W + 3)], before[4 * (32 * W + 3)] + 3);
    // With the clock held, the same frame gives the same picture.
    Ramp();
    r->DrawTransparent(info);
    EXPECT_EQ(Frame(), after);
  }
}

class InGameObjectsGCTest : public GCRendererEffectsTest {
 protected:
  void SetUp() override {
    GCRendererEffectsTest::SetUp();
    ClassManager_K& cm = scope->cm();
    objects = dynamic_cast<InGameObjectsGC_K*>(cm.GetPtr(cm.NewObject("InGameObjects_K")));
    ASSERT_NE(objects, nullptr);
    Node_K* camNode = scope->NewNode("HUD_CAM");
    camNode->Update(&scope->World(0), nullptr);
    const BaseObject_KHdl cam = cm.NewObject(Name_K("Camera_K"), Name_K("HUD_CAMERA"));
    Camera_KHdl(cam).GetPtr()->SetNearClip(0.1f);
    Camera_KHdl(cam).GetPtr()->SetFarClip(100.0f);
    objects->SetCamera(Node_KHdl(camNode->GetHandle()), Camera_KHdl(cam));
    Node_K* item = scope->NewNode("HUD_ITEM");
    item->SetObject(dynamic_cast<Object_K*>(cm.GetPtr(cm.NewObject("FarPaint_K"))));
    Node_KHdl root(item->GetHandle());
    objects->SetRoot(root);
    objects->GetAllNodes();
    objects->ActivateDatas(0);
    FarPaint_K::draws = 0;
    // The world: red, near, its depth written over the whole frame.
    Paint(0, 0, 64, 64, Rgba8{255, 0, 0, 255}, -0.95f, true);
  }
  InGameObjectsGC_K* objects = nullptr;
};

TEST_F(InGameObjectsGCTest, ItsObjectsAreNeverHiddenByTheWorld) {
  objects->SetPosAndSize(0.25f, 0.25f, 0.5f, 0.5f);
  objects->Draw(r->GetViewport(0));
  EXPECT_EQ(FarPaint_K::draws, 1);
  const Rgba8 in = At(32, 32), out = At(4, 4);
  EXPECT_EQ(in.g, 255);
  EXPECT_EQ(in.r, 0);
  EXPECT_EQ(out.r, 255);  // the window's scissor keeps the rest
  EXPECT_EQ(out.g, 0);
}

TEST_F(InGameObjectsGCTest, AWindowOutsideItsViewportOrAnInactiveSetDrawsNothingAndLeavesTheDepth) {
  for (int i = 0; i < 3; ++i) {
    if (i == 0) objects->SetPosAndSize(0.75f, 0.25f, 0.5f, 0.5f);
    if (i == 1) objects->SetPosAndSize(0.25f, -0.1f, 0.5f, 0.5f);
    if (i == 2) {
      objects->SetPosAndSize(0.25f, 0.25f, 0.5f, 0.5f);
      objects->DeactivateDatas();
    }
    objects->Draw(r->GetViewport(0));
  }
  EXPECT_EQ(FarPaint_K::draws, 0);
  // A far quad drawn with the depth test stays behind the world's depth.
  Paint(0, 0, 64, 64, Rgba8{0, 0, 255, 255}, -0.2f, false);
  gfxtest::ScreenProjection(*d);
  PassColour(*d, true);
  gfxtest::ColorQuad(*d, 0, 0, 64, 64, Rgba8{0, 255, 0, 255}, -0.5f);
  EXPECT_EQ(At(32, 32).g, 0);
}

// The effects leave neither the copy on map 0 nor their quads' depth: a
// screen quad behind their depth, over a material without texture, shows.
TEST_F(GCRendererEffectsTest, ScreenQuadsDrawAfterTheEffects) {
  r->EnableEffectFlag(0x80 | 0x800 | 0x8000);
  r->DrawTransparent(info);
  EXPECT_EQ(r->GetNbFrameCopies(), 1);
  r->SetBlankMaterial();
  r->DrawQuad(Vec2f(0, 0), Vec2f(64, 64), Color(0.2f, 0.2f, 0.2f, 1.0f), 1.001f);
  r->FlushActiveViewport();
  EXPECT_NEAR(At(20, 36).r, 102, 2);
}

}  // namespace

}  // namespace gcrenderereffects_ktest

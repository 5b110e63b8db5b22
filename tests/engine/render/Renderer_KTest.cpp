/*
 * Covers the renderer's own logic without a graphics device, through a RecordingRenderer that
 * keeps the viewports, passes, texts and quads it is asked to draw. The fixture initialises it to
 * 640 by 480 and installs it as gData.MainRdr, so that console commands run by Run act on it. The
 * tests look at the recorded lists after a Draw and call Clear between frames so that old entries
 * do not count. Viewport 6 is the overlay with the console text and statistics, and viewports 0
 * and 1 show the split world. Vertex lighting, fog, screen points, buffers and noise are checked
 * by calling their methods directly.
 */
#include "engine/render/Renderer_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/VertexBuffer_K.h"
#include "engine/scene/LightData_K.h"
#include "tests/support/DrawScene.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tests/support/SceneScope.h"

namespace renderer_ktest {

namespace {

class Renderer_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    objects = std::make_unique<ObjectSystemScope>();
    renderer = std::make_unique<RecordingRenderer>();  // registers its commands on the scope's console
    renderer->Init(640, 480);
    gData.MainRdr = renderer.get();
    // Tests switch the program flags for the console text and the statistics, so the old value is
    // kept for TearDown.
    programFlags = gData.ProgramFlags;
    ExceptionLog_K::Clear();
  }
  void TearDown() override {
    gData.ProgramFlags = programFlags;
    gData.MainRdr = nullptr;
    // The screen format is static and would outlive this renderer, so it goes back to 4:3.
    Renderer_K::SwitchScreen(Renderer_K::SCREEN_4_3);
    // The renderer goes before the scope, because its commands are registered on the console which
    // that scope provides.
    renderer.reset();
    objects.reset();
    HostFixture::TearDown();
  }
  // Gives back the console's result, which is not proof of a change: some commands return true and
  // still ignore their argument.
  bool Run(const std::string& line) { return gData.Cons->InterpCommand(line.c_str(), ORIGIN_CODE); }
  std::unique_ptr<ObjectSystemScope> objects;
  std::unique_ptr<RecordingRenderer> renderer;
  uint32_t programFlags = 0;
};

TEST_F(Renderer_KTest, ARendererStartsWithItsDefaults) {
  Renderer_K r;
  EXPECT_EQ(r.flags, 0x822u);
  EXPECT_EQ(r.GetNbViewport(), 0);
  long w, h;
  r.GetSize(w, h);
  // Before Init a renderer counts as 100 by 100.
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 100);
  EXPECT_FLOAT_EQ(r.GetLodDist(), 10.0f);
  EXPECT_FLOAT_EQ(r.GetLodPatchDist(), -1.0f);
  EXPECT_EQ(r.GetLodPatchMax(), 8);
  EXPECT_FLOAT_EQ(r.GetParticlesFadeDist(), 20.0f);
  EXPECT_FLOAT_EQ(r.GetDOF_Depth(), 34.0f);
  EXPECT_FLOAT_EQ(r.GetXScaleFactor(), 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(r.GetClearColor().a, 1.0f);
  EXPECT_FLOAT_EQ(Renderer_K::GetDefaultNear(), 0.05f);
}

TEST_F(Renderer_KTest, SwitchScreenKnowsTwoScreensAndIgnoresOthers) {
  Renderer_K::SwitchScreen(Renderer_K::SCREEN_16_9);
  EXPECT_FLOAT_EQ(Renderer_K::GetScreenRatio(), 16.0f / 9.0f);
  // Neither 2 nor -1 is a known screen, so the ratio stays at the 16:9 set before.
  Renderer_K::SwitchScreen(2);
  Renderer_K::SwitchScreen(-1);
  EXPECT_FLOAT_EQ(Renderer_K::GetScreenRatio(), 16.0f / 9.0f);
  Renderer_K::SwitchScreen(Renderer_K::SCREEN_4_3);
  EXPECT_FLOAT_EQ(Renderer_K::GetScreenRatio(), 4.0f / 3.0f);
}

TEST_F(Renderer_KTest, TheCommandsTakeTheirLinesOrRefuseThem) {
  objects->cm().RegisterClass("TestLinked_K", "BaseObject_K", TestLinked_K::NewObject);
  const BaseObject_KHdl level = objects->cm().NewObject(Name_K("TestLinked_K"), Name_K("LEVEL"));
  ObjectSystemScope::Roots().push_back(level);
  Renderer_K& r = *renderer;
  // The lines run in order on one renderer, and each check builds on the state left by those
  // before. Split type and LOD render ignore values out of range, so 5 leaves two viewports and 9
  // leaves 3. Lighting and filtering clamp instead: lighting 7 becomes 4 and -2 becomes 0,
  // filtering 5 becomes 3.
  struct Case {
    const char* line;
    bool result;
    // Called after the line has run. The lambdas capture by reference, so they see the renderer as
    // it then is.
    std::function<bool()> holds;
  } cases[] = {
      {"SetSplitType 2", true, [&] { return r.GetNbViewport() == 2; }},
      {"SetSplitType", true, [&] { return r.GetNbViewport() == 2; }},
      {"SetSplitType 5", true, [&] { return r.GetNbViewport() == 2; }},
      {"SetSplitType two", true, [&] { return r.GetNbViewport() == 2; }},
      {"SetLodRender 3", true, [&] { return r.GetLodPatchMax() == 3; }},
      {"SetLodRender 9", true, [&] { return r.GetLodPatchMax() == 3; }},
      {"SetLodRender 0", true, [&] { return r.GetLodPatchMax() == 3; }},
      {"SetLIghtingType 7", true, [&] { return r.GetLightingType() == 4; }},
      {"SetLIghtingType -2", true, [&] { return r.GetLightingType() == 0; }},
      {"SLIT 2", true, [&] { return r.GetLightingType() == 2; }},
      {"SetLIghtingType", false, [&] { return r.GetLightingType() == 2; }},
      {"SetLIghtingType pixel", false, [&] { return r.GetLightingType() == 2; }},
      {"SetTExtureFiltering 5", true, [&] { return r.GetTextureFiltering() == 3; }},
      {"STEF 1", true, [&] { return r.GetTextureFiltering() == 1; }},
      {"SetTExtureFiltering 1 2", false, [&] { return r.GetTextureFiltering() == 1; }},
      {"SetLodTexture 2", true, [&] { return r.GetLodTexture() == 2; }},
      {"SetLodTexture", false, [&] { return r.GetLodTexture() == 2; }},
      {"SetMaxAnisotropy 16", true, [&] { return r.GetMaxAnisotropy() == 16; }},
      {"SetMaxAnisotropy", false, [&] { return r.GetMaxAnisotropy() == 16; }},
      {"SetWorldToSplit LEVEL 1", true, [&] { return r.viewports[1].GetWorld() == level; }},
      {"SetWorldToSplit LEVEL 2", true, [&] { return r.viewports[2].GetWorld().IsNull(); }},
      {"SetWorldToSplit NOWHERE 0", true, [&] { return objects->ConsoleSaid("NOWHERE"); }},
      {"SetWorldToSplit LEVEL", true, [&] { return r.viewports[0].GetWorld().IsNull(); }},
      {"FitOnObject", false, [] { return true; }},
      {"FitOnObject BOX 2", false, [] { return true; }},
      {"FitOnObject BOX 1", true, [] { return true; }},
      {"FitOnObject BOX", true, [] { return true; }},
      {"DisplayImage", false, [] { return true; }},
      {"DisplayImage NONE", false, [&] { return r.IsEffectFlag(Renderer_K::kImageMode) != 0; }},
      {"MakeAVI", true, [&] { return r.IsEffectFlag(0x80000000u) && !(gData.ProgramFlags & 0x10); }},
      {"CloseAVI", true, [&] { return !r.IsEffectFlag(0x80000000u); }},
      {"StartRenderBench", true, [] { return true; }},
  };
  // Set beforehand so that MakeAVI can be seen to clear it.
  gData.ProgramFlags |= 0x10;
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.result) << c.line;
    EXPECT_TRUE(c.holds()) << c.line;
  }
}

TEST_F(Renderer_KTest, AFrameDrawsTheSplitViewportsThenTheOverlay) {
  renderer->Draw(0.02f);
  // With no layout chosen there is no split viewport to draw, but the overlay comes regardless.
  EXPECT_EQ(renderer->viewportsDrawn, std::vector<long>{6}) << "the overlay without any layout";
  renderer->InitViewport(2);
  renderer->Clear();
  renderer->Draw(0.02f);
  EXPECT_EQ(renderer->viewportsDrawn, (std::vector<long>{0, 1, 6}));
  EXPECT_EQ(renderer->GetActiveViewport(), 6);
  float hs, vs, third, hc, vc;
  renderer->GetRendererParams(hs, vs, third, hc, vc);
  // The overlay covers the whole screen, so its centre is half of 640 by 480.
  EXPECT_FLOAT_EQ(hc, 320.0f);
  EXPECT_FLOAT_EQ(vc, 240.0f);
  renderer->SetCurrentFogColor(Vec3f(1, 1, 1));
  renderer->SetActiveViewport(1);
  // The white was set while viewport 6 was active; after the switch to viewport 1 the fog colour
  // is black.
  EXPECT_EQ(renderer->GetCurrentFogColor(), Vec3f(0, 0, 0));
  renderer->GetRendererParams(hs, vs, third, hc, vc);
  // The lower half starts at 241 and is 239 high, so its centre lies at 360.5.
  EXPECT_FLOAT_EQ(vc, 241.0f + 119.5f);
}

TEST(Renderer_KEndRender, EndsTheActiveViewportAndOnlyWithATimeStepTheWorldsDraw) {
  DrawScene s;  // its world in split viewports 0 and 1
  // The debug line serves as a marker: ending the world's draw removes it, so the count tells
  // whether that happened.
  s.world->AddDebugLine(Vec3f(0, 0, 0), Vec3f(1, 1, 1), PureWhiteness);
  s.renderer->Clear();
  s.renderer->EndRender(0.0f);
  EXPECT_EQ(s.renderer->passes, std::vector<std::string>{"Flush"});
  EXPECT_EQ(s.world->GetNbDebugPrimitives(), 1) << "a zero step ends no world draw";
  s.renderer->EndRender(0.02f);
  EXPECT_EQ(s.world->GetNbDebugPrimitives(), 0);
}

TEST_F(Renderer_KTest, TheConsoleTextShowsItsLastTwentyLinesCutToSixtyThree) {
  gData.ProgramFlags |= 0x800;
  for (int i = 0; i < 24; ++i) gData.Cons->MessageBold("line %02d", i);
  // One message becomes three lines: 80 characters that get cut, an empty one and "last".
  gData.Cons->MessageBold("%s\n\n%s", std::string(80, 'x').c_str(), "last");
  renderer->Draw(6, 0.02f);
  ASSERT_EQ(renderer->texts.size(), 20u);
  const RecordingRenderer::Text& last = renderer->texts[0];
  EXPECT_EQ(last.text, "last");
  EXPECT_EQ(last.pos.x, 10.0f);
  EXPECT_EQ(last.pos.y, 300.0f);
  EXPECT_FLOAT_EQ(last.color.g, 0.4f);
  EXPECT_EQ(renderer->texts[1].text, std::string(63, 'x')) << "the empty line between is skipped";
  EXPECT_EQ(renderer->texts[2].text, "line 23");
  EXPECT_EQ(renderer->texts[19].text, "line 06");
  // Lines go up by 10 from 300, so the twentieth is at 300 - 19 * 10 = 110.
  EXPECT_EQ(renderer->texts[19].pos.y, 110.0f);
  // Red while the console's flag 0x20 is on; nothing without program flag 0x800.
  gData.Cons->EnableFlag(0x20);
  renderer->Clear();
  renderer->Draw(6, 0.02f);
  EXPECT_FLOAT_EQ(renderer->texts[0].color.g, 0.0f);
  EXPECT_FLOAT_EQ(renderer->texts[0].color.r, 0.4f);
  gData.ProgramFlags &= ~0x800u;
  renderer->Clear();
  renderer->Draw(6, 0.02f);
  EXPECT_TRUE(renderer->texts.empty());
}

TEST_F(Renderer_KTest, TheStatisticsOverlayLaysItsTwoPanelsOutAndWarnsOfASlowFrame) {
  gData.ProgramFlags |= 0x10;
  // With the console text off, the recorded texts are those of the statistics.
  gData.ProgramFlags &= ~0x800u;
  // Finds the first recorded text that starts with the prefix, since the numbers behind it vary.
  // Null means it was not drawn.
  const auto text = [&](const char* prefix) -> const RecordingRenderer::Text* {
    for (const auto& t : renderer->texts)
      if (t.text.rfind(prefix, 0) == 0) return &t;
    return nullptr;
  };
  // Panels are told apart by their exact colour; the first match is returned, so an earlier frame
  // must be cleared away before a new look.
  const auto quad = [&](const Color& c) -> const RecordingRenderer::Quad* {
    for (const auto& q : renderer->quads)
      if (q.color.r == c.r && q.color.g == c.g && q.color.b == c.b && q.color.a == c.a) return &q;
    return nullptr;
  };
  renderer->Draw(6, 1.0f / 60.0f);
  EXPECT_EQ(quad(Color(1, 0, 0, 0.5f)), nullptr) << "no warning at the video rate";
  ASSERT_NE(text("Time: "), nullptr);
  EXPECT_EQ(text("Time: ")->pos.x, 430.0f);
  EXPECT_EQ(text("Time: ")->pos.y, 456.0f);
  EXPECT_EQ(text("Fragments: ")->pos.y, 440.0f);
  EXPECT_NE(text("Free Mem: "), nullptr);
  EXPECT_NE(text("Fps: ")->text.find("Vsynced"), std::string::npos);
  ASSERT_NE(text("Mat: "), nullptr);
  EXPECT_EQ(text("Mat: ")->pos.x, 280.0f);
  EXPECT_EQ(text("PatchCD: ")->pos.y, 432.0f);
  EXPECT_EQ(text("Gpu: "), nullptr) << "built but not drawn";
  // The first panel spans the six lines of its block.
  const RecordingRenderer::Quad* panel = quad(Color(0.1f, 0.2f, 0.2f, 0.6f));
  ASSERT_NE(panel, nullptr);
  // The texts of this panel start at x = 430, which leaves a margin of 4 on the left.
  EXPECT_FLOAT_EQ(panel->min.x, 426.0f);
  EXPECT_FLOAT_EQ(panel->min.y, 412.0f);
  EXPECT_FLOAT_EQ(panel->max.x, 634.0f);
  EXPECT_FLOAT_EQ(panel->max.y, 468.0f);

  // A slow frame rate brings the red frame round the screen.
  for (int i = 0; i < 30; ++i) renderer->Draw(6, 0.1f);
  EXPECT_LT(renderer->GetSmoothedFrameRate(), 59.0f);
  renderer->Clear();
  renderer->Draw(6, 0.1f);
  const RecordingRenderer::Quad* warning = quad(Color(1, 0, 0, 0.5f));
  ASSERT_NE(warning, nullptr);
  // The first red quad found is the strip along the top edge: the full 640 wide and 16 high.
  EXPECT_EQ(warning->max.x, 640.0f);
  EXPECT_EQ(warning->max.y, 16.0f);
  EXPECT_FLOAT_EQ(warning->depth, 0.1f);
  // About once a second the second panel turns red while the third words show.
  bool red = false;
  // Twelve frames of 0.1 s make 1.2 s, a little more than the period of about a second, so the red
  // phase falls within the loop.
  for (int i = 0; i < 12 && !red; ++i) {
    renderer->Clear();
    renderer->Draw(6, 0.1f);
    red = quad(Color(1, 0, 0, 0.4f)) != nullptr;
  }
  EXPECT_TRUE(red);
}

// Each channel is the vertex colour times the sum of ambient and facing light. Red gives 0.8 *
// (0.25 + 0.5) = 0.6 and green 0.8 * 1.25 = 1. Blue would be 0.8 * 2.25 = 1.8 and is cut to 1; the
// cut comes after the product, as cutting the sum first would give 0.8.
TEST_F(Renderer_KTest, DirectionalLightScalesTheVertexByTheLightAndItsAmbient) {
  LightData_K light;
  light.values.direction = Vec3f(0, 1, 0);
  light.values.color = Color(0.5f, 1.0f, 2.0f, 1);
  light.values.ambient = Color(0.25f, 0.25f, 0.25f, 1);
  struct Case {
    Vec3f normal;
    uint32_t effects;
    Color expect;
  } cases[] = {
      {{0, 1, 0}, 0, {0.75f * 0.8f, 1.0f, 1.0f, 1}},       // lit straight on; blue clamps
      {{1, 0, 0}, 0, {0.2f, 0.2f, 0.2f, 1}},               // side on: the ambient alone
      {{0, -1, 0}, 0, {0.2f, 0.2f, 0.2f, 1}},              // facing away counts as side on
      {{0, 1, 0}, 0x80, {0.8f * 0.0f + 0.0f, 0.8f * 8.0f / 255.0f, 0.8f * 40.0f / 255.0f, 1}},  // special vision
  };
  // The first colour is the one that replaces the light in the last case; the vertex colour still
  // scales it.
  renderer->SetSpecialVisionColor(Vec3f(0, 8.0f / 255.0f, 40.0f / 255.0f), Vec3f(0, 0, 0), Vec3f(1, 1, 0), Vec3f(1, 1, 0));
  for (const Case& c : cases) {
    renderer->flags = c.effects;
    Vertex3D v(Vec3f(0, 0, 1), Color(0.8f, 0.8f, 0.8f, 1));
    Vec3f n = c.normal;
    renderer->ApplyDirectionalOnVertex(&v, n, light);
    EXPECT_NEAR(v.color.r, c.expect.r, 1e-5f) << c.normal.x << c.normal.y;
    EXPECT_NEAR(v.color.g, c.expect.g, 1e-5f) << c.normal.x << c.normal.y;
    EXPECT_NEAR(v.color.b, c.expect.b, 1e-5f) << c.normal.x << c.normal.y;
  }
  // The light factors scale the colour and the ambient.
  renderer->flags = 0;
  renderer->SetLightFactor(0.5f, 2.0f, 1.0f);
  Vertex3D v(Vec3f(0, 0, 1), Color(0.5f, 0.5f, 0.5f, 1));
  Vec3f up(0, 1, 0);
  renderer->ApplyDirectionalOnVertex(&v, up, light);
  // The first factor halves the light's red to 0.25 and the second doubles the ambient to 0.5, so
  // the vertex's 0.5 gives 0.375.
  EXPECT_NEAR(v.color.r, 0.5f * (0.25f + 0.5f), 1e-5f);
}

TEST_F(Renderer_KTest, FogGoesFromTheFogPlaneOverZeroTo255) {
  // Fog is 1 - d / 255 with d the distance from the plane, held between 0 and 1. So 127.5 gives
  // 0.5, 400 stays at 0 and -20 stays at 1.
  struct Case {
    float z, fog;
  } cases[] = {{0.0f, 1.0f}, {127.5f, 0.5f}, {255.0f, 0.0f}, {400.0f, 0.0f}, {-20.0f, 1.0f}};
  for (const Case& c : cases) {
    Vertex3D v(Vec3f(0, 0, c.z), Color(1, 1, 1, 1));
    Vec4f plane(0, 0, 1, 0);
    renderer->ApplyFogOnVertex(&v, plane);
    EXPECT_FLOAT_EQ(v.fog, c.fog) << c.z;
  }
  Vertex3D v(Vec3f(0, 0, 0), Color(1, 1, 1, 1));
  // The plane's fourth value adds to the distance: a vertex at z = 0 is 51 away, and 1 - 51 / 255
  // = 0.8.
  Vec4f plane(0, 0, 1, 51.0f);
  renderer->ApplyFogOnVertex(&v, plane);
  EXPECT_FLOAT_EQ(v.fog, 0.8f);
}

TEST_F(Renderer_KTest, AGroundPointTurnsAboutTheOriginOnTheScreen) {
  Vec2f out;
  // The point relative to the origin is (2, 3); scaled by 2 and added to the screen centre it
  // gives (324, 246).
  renderer->GetScreen2DPt(out, Vec2f(3, 4), Vec2f(1, 1), Vec2f(320, 240), Vec2f(1, 0), 2.0f);
  EXPECT_FLOAT_EQ(out.x, 324.0f);
  EXPECT_FLOAT_EQ(out.y, 246.0f);
  // With the direction (0, 1) the offset (2, 3) turns into (3, -2), which scaled by 2 gives (326,
  // 236).
  renderer->GetScreen2DPt(out, Vec2f(3, 4), Vec2f(1, 1), Vec2f(320, 240), Vec2f(0, 1), 2.0f);
  EXPECT_FLOAT_EQ(out.x, 326.0f);
  EXPECT_FLOAT_EQ(out.y, 236.0f);
}

TEST_F(Renderer_KTest, SpecialVisionColoursGoOnlyToNodesLitWithThem) {
  SceneScope scene;
  Node_K& plain = *scene.NewNode("plain");
  // Markers that no vision colour uses: for a node without the flag both arguments must come back
  // as they were.
  Vec3f a(9, 9, 9), b(8, 8, 8);
  renderer->GetSpecialVisionColor(a, b, &plain);
  EXPECT_EQ(a, Vec3f(9, 9, 9));
  EXPECT_EQ(b, Vec3f(8, 8, 8));
  plain.EnableFlag(0x20000000);
  // The third and fourth colours are what a flagged node gets; the first two are black here so
  // that a mix-up would show.
  renderer->SetSpecialVisionColor(Vec3f(0, 0, 0), Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 1, 0));
  renderer->GetSpecialVisionColor(a, b, &plain);
  EXPECT_EQ(a, Vec3f(1, 0, 0));
  EXPECT_EQ(b, Vec3f(0, 1, 0));
}

TEST_F(Renderer_KTest, BuffersLiveInTheRendererUntilDeletedOrShut) {
  VertexBuffer_K* vb = renderer->CreateVertexBuffer(96);
  IndexBuffer_K* ib = renderer->CreateIndexBuffer(10);
  ASSERT_NE(vb, nullptr);
  void* data = nullptr;
  ASSERT_TRUE(vb->Lock(16, 8, &data, 0));
  EXPECT_NE(data, nullptr);
  // Ten indices of two bytes each.
  EXPECT_EQ(static_cast<BaseIndexBuffer_K*>(ib)->GetSize(), 20);
  renderer->DeleteVertexBuffer(vb);
  EXPECT_EQ(renderer->GetNbVertexBuffers(), 0);
  BaseVertexBuffer_K stranger;
  // A buffer that the renderer did not create is reported and left alone. This one is on the
  // stack, so deleting it would be fatal.
  renderer->DeleteVertexBuffer(&stranger);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Unknown DeleteVertexBuffer");
  ExceptionLog_K::Clear();
  // Null is accepted without a report, hence the log cleared just before and the count of 0.
  renderer->DeleteVertexBuffer(nullptr);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  renderer->CreateVertexBuffer(8);
  // Shut has two buffers left to free: the vertex buffer just made and the index buffer from the
  // start, which was not deleted.
  renderer->Shut();
  EXPECT_EQ(renderer->GetNbVertexBuffers(), 0);
  EXPECT_EQ(renderer->GetNbIndexBuffers(), 0);
}

TEST_F(Renderer_KTest, TheNoiseIsTheSmoothedLatticeSummedOverOctaves) {
  PerlinArray3D_K<8, 8, 8> p;
  // A single octave, so each value is one blend of the lattice and can be compared with it
  // directly.
  p.Generate(0.5f, 1.0f, 1);
  for (int z = 0; z < 8; ++z)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        // At whole coordinates the blend is the lattice value below on each axis.
        const float below = p.GetNoiseValue(static_cast<float>((x + 7) % 8), static_cast<float>((y + 7) % 8),
                                             static_cast<float>((z + 7) % 8));
        // Adding 7 modulo 8 steps back by one with wrap, so cell 0 is compared with lattice point
        // 7.
        ASSERT_FLOAT_EQ(p.GetValue(x, y, z), below) << x << y << z;
        ASSERT_LE(std::fabs(below), 1.0f);
      }
  // Halfway between two lattice points the blend is their mean; the lattice repeats every 8.
  const float mid = p.InterpolatedNoise(3.5f, 2.0f, 1.0f);
  // Lattice points are taken one below, as above: x = 3.5 lies between 2 and 3, y = 2 reads 1 and
  // z = 1 reads 0.
  EXPECT_NEAR(mid, 0.5f * (p.GetNoiseValue(3, 1, 0) + p.GetNoiseValue(2, 1, 0)), 1e-6f);
  // Each coordinate is 8 further on, a full period, so the result must be the same.
  EXPECT_NEAR(p.InterpolatedNoise(11.5f, 10.0f, 9.0f), mid, 1e-6f);
  // Sixteen octaves of persistence 0.5 stay within twice the lattice's bound.
  const PerlinArray3D_K<8, 8, 8>& table = renderer->GetNoise();
  EXPECT_EQ(table.GetOctaves(), 16);
  // The index splits into x, y and z in base 8, so 0 to 511 visits each cell of the table once.
  for (int i = 0; i < 512; ++i) ASSERT_LE(std::fabs(table.GetValue(i % 8, (i / 8) % 8, i / 64)), 2.0f);
}

}  // namespace

}  // namespace renderer_ktest

// The console renderer over a recording device: what each frame, viewport,
// state word, material, light and fog sends, read from the device's call log.
#include "engine/render/gc/GCRenderer_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/TextureManager_K.h"
#include "engine/render/gc/MaterialGC_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/HFog_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Omni_K.h"
#include "host/gfx/RecordingBackend.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/SceneScope.h"

#include <glm/gtc/matrix_inverse.hpp>

namespace gcrenderer_ktest {

namespace {

using Log = std::vector<std::string>;

// The device under this renderer writes its calls to a text log instead of drawing. The renderer
// caches what it has sent, so what a call logs depends on the calls before it; the tests therefore
// set up a known state first and capture one step at a time with Sent.
class GCRenderer_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scene = std::make_unique<SceneScope>();
    // The helpers below create their objects by class name, so the classes have to be registered
    // before a test asks for one.
    scene->cm().RegisterClass("Camera_K", "Object_K", Camera_K::NewObject);
    scene->cm().RegisterClass("Omni_K", "Object_K", Omni_K::NewObject);
    scene->cm().RegisterClass("Bitmap_K", "Object_K", Bitmap_K::NewObject);
    // The name Material_K is given the console material's factory, so a material created by name
    // is a MaterialGC_K.
    scene->cm().RegisterClass("Material_K", "BaseObject_K", MaterialGC_K::NewObject);
    renderer = std::make_unique<GCRenderer_K>();
    gData.MainRdr = renderer.get();
    gData.TextureMgr = &textures;
    ASSERT_TRUE(renderer->Init(640, 480));
    rec = renderer->GetDevice()->Recording();
    ASSERT_NE(rec, nullptr);
    // Drops whatever the setup reported, so that a later LastExpression belongs to the test.
    ExceptionLog_K::Clear();
  }
  void TearDown() override {
    // The renderer gives every texture slot up before the bitmaps go.
    renderer.reset();
    gData.TextureMgr = nullptr;
    gData.MainRdr = nullptr;
    scene.reset();
    HostFixture::TearDown();
  }
  // What the call sends.
  template <class F>
  Log Sent(F&& call) {
    // The log is cleared before the call and left in place after it, so rec->Calls and Count can
    // still pick lines out of the same capture once Sent has returned.
    rec->log.clear();
    call();
    return rec->log;
  }
  // Matches the start of a line, so a command can be counted with its first arguments, as in
  // "CopyDisp 1".
  std::size_t Count(const std::string& prefix) const { return rec->Calls(prefix).size(); }
  Node_K* NodeAt(const char* name, const Vec3f& p) {
    Node_K* n = scene->NewNode(name);
    n->SetTranslation(p);
    n->Changed();
    n->InitNode(false);
    return n;
  }
  // Puts a camera on a node at eye, aims it at target and gives viewport vp the node, not the
  // camera. The frustum is computed here, so a test that changes the clip planes afterwards has to
  // call UpdateFrustrum again.
  Camera_K* CameraAt(long vp, const Vec3f& eye, const Vec3f& target) {
    const BaseObject_KHdl h = scene->cm().NewObject(Name_K("Camera_K"), Name_K("cam"));
    ObjectSystemScope::Roots().push_back(h);
    Camera_K* cam = Camera_KHdl(h).GetPtr();
    Node_K* n = NodeAt("camNode", eye);
    n->SetObject(cam);
    cam->SetTarget(target);
    cam->UpdateObject(n, nullptr);
    renderer->viewports[vp].SetCamera(n->GetNodeHdl());
    renderer->viewports[vp].UpdateFrustrum();
    return cam;
  }
  Omni_K* NewOmni(const char* name, const Vec3f& color, bool spot = false) {
    const BaseObject_KHdl h = scene->cm().NewObject(Name_K("Omni_K"), Name_K(name));
    ObjectSystemScope::Roots().push_back(h);
    auto* o = dynamic_cast<Omni_K*>(scene->cm().GetPtr(h));
    // The colour is written straight into the field the renderer reads. Start 1, end 4 and angle
    // 0.5 are the distances and the cone that the attenuation checks count on.
    o->effective = color;
    o->start = 1.0f;
    o->end = 4.0f;
    o->angle = 0.5f;
    if (spot) o->EnableFlags(Omni_K::OMNI_SPOT);
    return o;
  }
  // A draw of node under light.
  DrawInfo_K Draw(Node_K* node, LightData_K* light, float factor = 1.0f) {
    DrawInfo_K di;
    di.node = node;
    di.light = light;
    di.factor = factor;
    return di;
  }

  std::unique_ptr<SceneScope> scene;
  TextureManager_K textures;
  std::unique_ptr<GCRenderer_K> renderer;
  host::gfx::RecordingBackend* rec = nullptr;
};

// ------------------------------------------------------------------ state words

TEST_F(GCRenderer_KTest, DrawStateSendsOnlyTheGroupsWhoseBitsChanged) {
  // The rows show the groups of the word: 0x3 depth test and write, 0xC colour and alpha writes,
  // 0x70 the alpha compare, 0x180 culling, 0x800 destination alpha. A group is sent whole: from
  // 0x8F to 0x87 bit 0x8 alone goes, yet both update calls appear.
  struct Case {
    unsigned short from, to;
    Log sent;
  } cases[] = {
      {0x8F, 0x8F, {}},
      {0x8F, 0x87, {"SetColorUpdate 1", "SetAlphaUpdate 0"}},
      {0x8F, 0x9F, {"SetAlphaCompare 4 0 1 0 0"}},  // 0x10 alone reprograms the same compare
      {0x8F, 0xEF, {"SetAlphaCompare 7 128 1 0 0"}},
      {0x8F, 0x8C, {"SetZMode 1 7 0"}},
      {0x8F, 0x88F, {"SetDstAlpha 0 0"}},
      {0x8F, 0x10F, {"SetCullMode 1"}},
      {0x8F, 0x0F, {"SetCullMode 0"}},
      {0x8F, 0x400F, {"SetCullMode 0"}},  // bits outside the groups program nothing
      {0x8F, 2, {"SetZMode 1 7 1", "SetCullMode 0", "SetColorUpdate 0", "SetAlphaUpdate 0"}},
  };
  for (const Case& c : cases) {
    // Sets the word to compare with; its own calls are not captured. The second call then sends
    // just the difference between from and to.
    renderer->DrawState(c.from);
    EXPECT_EQ(Sent([&] { renderer->DrawState(c.to); }), c.sent) << std::hex << c.to;
  }
}

TEST_F(GCRenderer_KTest, EachViewportStartsByReprogrammingEveryDrawStateGroup) {
  renderer->DrawState(0x8C);  // the last draw of a frame left depth off
  // The viewport takes 0x8F as its cached word. If the device were not reprogrammed to match, it
  // would keep depth off from 0x8C, and a later DrawState(0x8F) would find nothing to change.
  const Log sent = Sent([&] { renderer->Draw(0, 0.0f); });
  for (const char* s : {"SetZMode 1 3 1", "SetAlphaCompare 4 0 1 0 0", "SetDstAlpha 1 127", "SetCullMode 2",
                        "SetColorUpdate 1", "SetAlphaUpdate 1"})
    EXPECT_NE(std::find(sent.begin(), sent.end(), s), sent.end()) << s;
  EXPECT_EQ(renderer->GetDrawState(), 0x8F);
  // The first word of the viewport, without depth (a sky drawn before the
  // level), turns depth off on the device too.
  EXPECT_EQ(Sent([&] { renderer->DrawState(0xC); }), (Log{"SetZMode 1 7 0", "SetCullMode 0"}));
  // The end of a frame leaves alpha writes off for its copy.
  renderer->BeginRender();
  // From here the device no longer matches the default word, so the next Draw has to send the six
  // calls again, this time checked as the first lines and in order.
  renderer->EndRender(0.0f);
  const Log afterFrame = Sent([&] { renderer->Draw(0, 0.0f); });
  const Log all{"SetZMode 1 3 1", "SetAlphaCompare 4 0 1 0 0", "SetDstAlpha 1 127", "SetCullMode 2", "SetColorUpdate 1",
                "SetAlphaUpdate 1"};
  // The range built next takes six lines from the front, so a shorter log must end the test here.
  ASSERT_GE(afterFrame.size(), all.size());
  EXPECT_EQ(Log(afterFrame.begin(), afterFrame.begin() + static_cast<long>(all.size())), all);
  // The first blend op composes its culling from the default word, so the
  // other groups stay as programmed.
  EXPECT_EQ(Sent([&] { renderer->DrawState(0x8F); }), Log{});
  EXPECT_EQ(Sent([&] { renderer->SetRenderBlendOp(0x40); }), (Log{"SetBlendMode 0 1 0 3", "SetZCompLoc 0"}));
}

TEST_F(GCRenderer_KTest, BlendOpWordsSetBlendingDepthPlacementAndCulling) {
  // In these rows 0x20 turns blending on, 0x40 changes the SetZCompLoc argument from 1 to 0, and
  // 0x60 does both. 0x1000 and 0x2000 together (0x3000) send the same opaque mode as 0x40.
  struct Case {
    unsigned long flags;
    Log sent;
  } cases[] = {
      {0x20, {"SetBlendMode 1 4 5 3", "SetZCompLoc 1"}},
      {0x40, {"SetBlendMode 0 1 0 3", "SetZCompLoc 0"}},
      {0x60, {"SetBlendMode 1 4 5 3", "SetZCompLoc 0"}},
      {0x1020, {"SetBlendMode 1 4 1 3", "SetZCompLoc 1"}},
      {0x2000, {"SetBlendMode 3 1 1 3", "SetZCompLoc 1"}},
      {0x4020, {"SetBlendMode 1 6 1 3", "SetZCompLoc 1"}},
      {0x3000, {"SetBlendMode 0 1 0 3", "SetZCompLoc 1"}},
      {0x20000, {"SetBlendMode 0 1 0 3", "SetZCompLoc 1", "SetCullMode 0"}},  // two-sided and opaque
  };
  for (const Case& c : cases) {
    renderer->BeginRender();
    // With culling already at 0x80, the one-sided words have no culling to change, so SetCullMode
    // shows up for the two-sided word alone.
    renderer->DrawState(0x8F);
    EXPECT_EQ(Sent([&] { renderer->SetRenderBlendOp(c.flags); }), c.sent) << std::hex << c.flags;
  }
  // Bit 0x8000 is outside the key; the two-sided word's culling comes back
  // with the next one-sided word.
  renderer->BeginRender();
  renderer->SetRenderBlendOp(0x20);
  EXPECT_TRUE(Sent([&] { renderer->SetRenderBlendOp(0x8020); }).empty());
  renderer->SetRenderBlendOp(0x20000);
  // The blend op writes its culling into the draw-state word as well: the two bits of 0x180 are 0
  // for a two-sided word and 0x80 for a one-sided one.
  EXPECT_EQ(renderer->GetDrawState() & 0x180, 0);
  renderer->SetRenderBlendOp(0x40);
  EXPECT_EQ(renderer->GetDrawState() & 0x180, 0x80);
}

TEST_F(GCRenderer_KTest, RenderContextsProgramTheirStagesOnceUntilTheKeyChanges) {
  EXPECT_FALSE(Sent([&] { renderer->SetRenderContext(0x2000); }).empty());
  EXPECT_TRUE(Sent([&] { renderer->SetRenderContext(0x2000); }).empty());
  // An omni changes the light mask, which is part of the key.
  Node_K* node = NodeAt("obj", Vec3f(0, 0, 5));
  Omni_K* omni = NewOmni("o", Vec3f(1, 1, 1));
  // The record is a local that the draw info points to, so it has to live until SetOmnis has read
  // it.
  DrawOmni_K rec0;
  rec0.omni = omni;
  rec0.node = NodeAt("omniNode", Vec3f(0, 1, 5));
  DrawInfo_K di = Draw(node, nullptr);
  di.currentOmnis[0] = &rec0;
  di.nbCurrentOmnis = 1;
  renderer->SetOmnis(di);
  EXPECT_FALSE(Sent([&] { renderer->SetRenderContext(0x2000); }).empty());
  // A lit context lights with light 0 and the omni, and with light 0 alone
  // once the omnis are gone.
  Sent([&] { renderer->SetRenderContext(0x100); });
  // The 3 is the light mask: bit 0 for light 0 and bit 1 for the first omni. Without omnis it
  // falls back to 1, as the last check shows.
  EXPECT_EQ(rec->Calls("SetChanCtrl 5"), Log{"SetChanCtrl 5 1 0 0 3 2 1"});
  renderer->NoOmnis();
  Sent([&] { renderer->SetRenderContext(0x100); });
  EXPECT_EQ(rec->Calls("SetChanCtrl 5"), Log{"SetChanCtrl 5 1 0 0 1 2 1"});
}

TEST_F(GCRenderer_KTest, EachContextSetsItsStagesAndGenerators) {
  Bitmap_K lightMap;
  // The contexts up to 0x1000 are lit and use two channels, the later ones use one. A light map
  // costs one stage and one generator: 0x100 goes from 3 and 1 to 4 and 2. 0x8000 and 0x40000
  // sample no texture and so need no generator.
  struct Case {
    unsigned long context;
    bool lightMap;
    int chans, stages, gens;
  } cases[] = {
      {0x100, false, 2, 3, 1},   {0x100, true, 2, 4, 2},    {0x200, false, 2, 3, 1},  {0x400, true, 2, 4, 2},
      {0x800, false, 2, 2, 1},   {0x1000, true, 2, 3, 2},   {0x2000, false, 1, 1, 1}, {0x4000, false, 1, 1, 1},
      {0x8000, false, 1, 1, 0},  {0x10000, false, 1, 2, 1}, {0x20000, false, 1, 3, 1}, {0x40000, false, 1, 1, 0},
      {0x80000, false, 1, 1, 1},
  };
  for (const Case& c : cases) {
    renderer->BeginRender();
    renderer->SetActiveTexture(c.lightMap ? &lightMap : nullptr, 1);
    renderer->SetRenderContext(c.context);
    const host::gfx::Combiner& k = renderer->GetDevice()->GetCombiner();
    EXPECT_EQ(k.numChans, c.chans) << std::hex << c.context;
    EXPECT_EQ(k.numStages, c.stages) << std::hex << c.context << " " << c.lightMap;
    EXPECT_EQ(k.numTexGens, c.gens) << std::hex << c.context << " " << c.lightMap;
  }
  renderer->SetActiveTexture(nullptr, 1);
  // The caller's context leaves four generators; an unknown one is reported
  // and leaves none.
  EXPECT_EQ(Sent([&] { renderer->SetRenderContext(0x100000); }), Log{"SetNumTexGens 4"});
  EXPECT_EQ(Sent([&] { renderer->SetRenderContext(0x3); }), Log{"SetNumTexGens 0"});
  // The failed check is logged and the call still returns, so its text can be read back here.
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "(Bool) (0==1)");
}

TEST_F(GCRenderer_KTest, EachContextsStagesReadTheInputsOfItsTable) {
  using namespace host::gfx;
  // c and a list the colour and alpha inputs in the order a, b, c, d of the combiner's d ± ((1 -
  // c) · a + c · b). Scale and op belong to the colour half; their defaults, times one and add,
  // let the rows name just what differs.
  struct Stage {
    uint8_t coord, map, chan;
    uint8_t c[4], a[4];
    uint8_t scale = kTs1, op = kTevAdd;
  };
  const uint8_t N = kTexNull, Z = kCcZero, AZ = kCaZero;
  // The lit stages the contexts of the lit family start with, the texture
  // stage, and the light map's stage.
  const Stage lit{N, N, kColor1A1, {Z, kCcRasC, kCcOne, kCcC0}, {AZ, AZ, AZ, kCaRasA}};
  // With a and d zero the formula shrinks to b · c, here the previous stage's colour times the
  // raster colour. The lit stage before it uses c = 1 and d = register 0, which gives light plus
  // register.
  const Stage vertex{N, N, kColor0A0, {Z, kCcCPrev, kCcRasC, Z}, {AZ, AZ, AZ, kCaAPrev}};
  const Stage texture{0, 0, kColorNull, {Z, kCcCPrev, kCcTexC, Z}, {AZ, kCaAPrev, kCaTexA, AZ}, kTs2};
  // The colour half stays as it is; the texel's alpha gives way to the constant alpha.
  Stage konstTexture = texture;
  konstTexture.a[2] = kCaKonst;
  // Reads coordinate and map 1, multiplies the colour without doubling and hands the previous
  // alpha on unchanged.
  const Stage lightMapStage{1, 1, kColorNull, {Z, kCcCPrev, kCcTexC, Z}, {AZ, AZ, AZ, kCaAPrev}};
  // The unlit contexts do vertex colour times texel in a single stage, doubled like the lit ones'
  // texture stage.
  const Stage vertexTexture{0, 0, kColor0A0, {Z, kCcRasC, kCcTexC, Z}, {AZ, kCaRasA, kCaTexA, AZ}, kTs2};
  Stage vertexKonst = vertexTexture;
  vertexKonst.a[2] = kCaKonst;
  struct Case {
    unsigned long context;
    bool lightMap;
    std::vector<Stage> stages;
  };
  // In the second stage of 0x20000, c is zero, so the bracket is just input a and the stage gives
  // the previous colour minus register 1; the third stage multiplies that by register 2. 0x400
  // with a light map has the same stages as 0x100 with one.
  const std::vector<Case> cases = {
      {0x100, false, {lit, vertex, texture}},
      {0x100, true, {lit, vertex, texture, lightMapStage}},
      {0x400, true, {lit, vertex, texture, lightMapStage}},
      {0x200, false, {lit, vertex, konstTexture}},
      {0x800, false, {lit, texture}},
      {0x800, true, {lit, texture, lightMapStage}},
      {0x1000, true, {lit, konstTexture, lightMapStage}},
      {0x2000, false, {vertexTexture}},
      {0x4000, false, {vertexKonst}},
      {0x8000, false, {{N, N, kColor0A0, {Z, Z, Z, kCcC1}, {AZ, AZ, AZ, kCaA1}}}},
      {0x10000, false,
       {{0, 0, kColor0A0, {Z, kCcRasC, kCcTexC, Z}, {AZ, kCaRasA, kCaTexA, AZ}},
        {N, N, kColorNull, {Z, kCcCPrev, kCcOne, Z}, {AZ, kCaAPrev, kCaA1, AZ}, kTs2}}},
      {0x20000, false,
       {vertexKonst,
        {0, 0, kColor0A0, {kCcC1, Z, Z, kCcCPrev}, {AZ, AZ, AZ, kCaKonst}, kTs1, kTevSub},
        {N, N, kColorNull, {Z, kCcCPrev, kCcC2, Z}, {AZ, AZ, AZ, kCaKonst}}}},
      {0x40000, false, {{N, N, kColorNull, {Z, kCcOne, kCcC1, Z}, {AZ, kCaKonst, kCaA1, AZ}, kTs2}}},
      {0x80000, false, {{0, 0, kColor0A0, {Z, kCcOne, kCcRasC, Z}, {AZ, kCaKonst, kCaTexA, AZ}}}},
  };
  Bitmap_K lightMap;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.context << (c.lightMap ? " with a light map" : ""));
    renderer->BeginRender();
    renderer->SetActiveTexture(c.lightMap ? &lightMap : nullptr, 1);
    renderer->SetRenderContext(c.context);
    const Combiner& k = renderer->GetDevice()->GetCombiner();
    // The loop indexes the device's stages by the expected count, so a different number ends the
    // test before stages are compared that were not programmed for this context.
    ASSERT_EQ(k.numStages, static_cast<uint8_t>(c.stages.size()));
    for (std::size_t i = 0; i < c.stages.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "stage " << i);
      const Stage& w = c.stages[i];
      const TevStage& t = k.stages[i];
      EXPECT_EQ(t.coord, w.coord);
      EXPECT_EQ(t.map, w.map);
      EXPECT_EQ(t.chan, w.chan);
      for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(t.colorIn[j], w.c[j]) << "colour input " << j;
        EXPECT_EQ(t.alphaIn[j], w.a[j]) << "alpha input " << j;
      }
      EXPECT_EQ(t.colorScale, w.scale);
      EXPECT_EQ(t.colorOp, w.op);
    }
  }
  renderer->SetActiveTexture(nullptr, 1);
}

// ------------------------------------------------------------------ frames

TEST_F(GCRenderer_KTest, TheFirstFrameStaysBlackAndTheSecondIsShown) {
  renderer->BeginRender();
  renderer->EndRender(0.02f);
  EXPECT_EQ(rec->presents, 0);
  EXPECT_TRUE(renderer->IsBlack());
  // The first frame is copied like a later one; it is the presentation that is held back.
  EXPECT_EQ(Count("CopyDisp 1"), 1u);
  renderer->BeginRender();
  renderer->EndRender(0.02f);
  EXPECT_EQ(rec->presents, 1);
  EXPECT_FALSE(renderer->IsBlack());
  // The copy goes without alpha writes, after the default state.
  const Log sent = Sent([&] {
    renderer->BeginRender();
    renderer->DrawState(0x2);
    renderer->EndRender(0.02f);
  });
  // The position of the first equal line, or sent.size() when there is none, so a missing CopyDisp
  // fails the second comparison.
  auto at = [&](const std::string& line) { return std::find(sent.begin(), sent.end(), line) - sent.begin(); };
  EXPECT_LT(at("SetAlphaUpdate 0"), at("CopyDisp 1"));
  EXPECT_LT(at("CopyDisp 1"), at("DrawDone"));
}

// A retrace counter that moves when the test adds to it or when the renderer waits. A wait
// advances it by one, so code that waits until the count has changed gets on at once.
struct FakeRetrace : RetraceSource_K {
  uint32_t GetRetraceCount() override { return count; }
  void WaitForRetrace() override {
    ++waits;
    ++count;
  }
  uint32_t count = 100;
  int waits = 0;
};

TEST_F(GCRenderer_KTest, VerticalSyncWaitsOnlyWhenNoRetraceCameSinceTheFrameBegan) {
  // Outlives the test, so that the renderer never holds a source that is gone
  // even when a failed check ends the test before the source is put back.
  static FakeRetrace fake;
  fake.count = 100;
  renderer->SetRetraceSource(&fake);
  // The wait makes up what is missing of one retrace, or of two with kTwoFrames: two needed and
  // one already seen leaves one wait. Without vertical sync there is none.
  struct Case {
    bool vsync, twoFrames;
    int retracesDuringFrame, waits;
  } cases[] = {{true, false, 0, 1}, {true, false, 1, 0}, {false, false, 0, 0},
               {true, true, 0, 2},  {true, true, 1, 1},  {true, true, 2, 0}};
  for (const Case& c : cases) {
    c.vsync ? renderer->EnableEffectFlag(Renderer_K::kVSync) : renderer->DisableEffectFlag(Renderer_K::kVSync);
    gData.PlatformFlags = c.twoFrames ? GCRenderer_K::kTwoFrames : 0;
    // The frame begins before the retraces are added, so that they count as having come during it.
    // waits is cleared last, which leaves the waits of EndRender alone.
    renderer->BeginRender();
    fake.count += static_cast<uint32_t>(c.retracesDuringFrame);
    fake.waits = 0;
    renderer->EndRender(0.02f);
    EXPECT_EQ(fake.waits, c.waits) << c.vsync << c.twoFrames << c.retracesDuringFrame;
  }
  // The flags are global, so they are put back before another test runs.
  gData.PlatformFlags = 0;
  renderer->SetRetraceSource(nullptr);
}

// ------------------------------------------------------------------ viewports

TEST_F(GCRenderer_KTest, AViewportOverAnEarlierOneClearsItsDepthFirstAndSplitsDoNot) {
  renderer->InitViewport(2);
  // 0 and 1 are the halves of the split and 6 is the overlay, drawn last over both.
  for (long vp : {0L, 1L, 6L}) CameraAt(vp, Vec3f(0, 2, 0), Vec3f(0, 2, 10));
  renderer->BeginRender();
  // Drops what the setup and BeginRender sent, so the counts below cover the three draws.
  rec->log.clear();
  renderer->Draw(0, 0.0f);
  renderer->Draw(1, 0.0f);
  EXPECT_EQ(Count("SetZScaleOffset 0 1"), 0u);
  renderer->Draw(6, 0.0f);
  // Scale 0 and offset 1 give the quad the farthest depth whatever its z; scale 1 and offset 0
  // then restore the normal range for the viewport's own drawing.
  EXPECT_EQ(Count("SetZScaleOffset 0 1"), 1u);
  EXPECT_EQ(Count("SetZScaleOffset 1 0"), 1u);
  // The depth quad covers the overlay's rectangle, scissored to it.
  EXPECT_EQ(Count("SetScissor 0 0 640 480"), 2u);
}

TEST_F(GCRenderer_KTest, AViewportWithoutCameraDrawsFullScreenBetweenTheDefaultPlanes) {
  // The small rectangle must have no effect: without a camera the viewport sent to the device is
  // the full 640 × 480.
  renderer->viewports[0].SetPosAndSize(10, 20, 100, 50);
  const Log sent = Sent([&] { renderer->Draw(0, 0.0f); });
  EXPECT_NE(std::find(sent.begin(), sent.end(), "SetViewport 0 0 640 480 0 1"), sent.end());
  // The near plane is 0.05 drawn in by 0.001, and k is about 1.0005. Row 2 then maps z = -n to
  // depth -1 and z = -f to depth 0, after the division by -z.
  const float n = 0.049f, f = 100.0f, k = f / (f - n);
  const auto p = renderer->GetProjection();
  EXPECT_FLOAT_EQ(p[0][0], 1.0f);
  EXPECT_FLOAT_EQ(p[2][2], 1.0f - k);
  EXPECT_FLOAT_EQ(p[2][3], -k * n);
  EXPECT_FLOAT_EQ(p[3][2], -1.0f);
  EXPECT_FLOAT_EQ(Renderer_K::Renderer_KCurrentNear, 0.05f);
}

TEST_F(GCRenderer_KTest, ProjectionAndNormalMatricesMatchGlm) {
  renderer->InitViewport(1);
  Camera_K* cam = CameraAt(0, Vec3f(1, 2, 3), Vec3f(4, 1, 9));
  cam->SetNearClip(0.3f);
  cam->SetFarClip(80.0f);
  // CameraAt has already computed the frustum with the old clip planes, so it is computed again
  // after they change.
  renderer->viewports[0].UpdateFrustrum();
  renderer->Draw(0, 0.0f);
  const Viewport_K& vp = renderer->viewports[0];
  // The device moves depth from [-1, 0] to [0, 1] by adding w: GLM's
  // zero-to-one perspective is the projection with its last row added.
  const float n = 0.3f - 0.001f;
  // VRatio is the tangent of half the vertical angle, hence 2 · atan. The near plane is drawn in
  // by the same 0.001 as in a viewport without camera.
  const glm::mat4 g = glm::perspectiveRH_ZO(2.0f * std::atan(vp.VRatio), vp.HRatio / vp.VRatio, n, 80.0f);
  const auto p = renderer->GetProjection();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Adding the last row adds w to the depth row alone. GLM stores columns first, so its
      // element is g[c][r] against p[r][c].
      const float ours = r == 2 ? p[2][c] + p[3][c] : p[r][c];
      EXPECT_NEAR(ours, g[c][r], 1e-4f * (1.0f + std::fabs(g[c][r]))) << r << " " << c;
    }
  // A camera looking along −z: a point in front of the camera has negative z.
  const Vec3f ahead = renderer->GetWorldToCam().TransformPoint(Vec3f(4, 1, 9));
  EXPECT_LT(ahead.z, 0.0f);

  // The fixed seed gives the same five matrices on each run, so a failure can be repeated.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-2.0f, 2.0f);
  for (int t = 0; t < 5; ++t) {
    Mat4x4 m;
    // The last component lies between 1 and 5, which keeps the length away from zero before
    // Normalize divides by it.
    Quat q(u(rng), u(rng), u(rng), u(rng) + 3.0f);
    q.Normalize();
    // The scale differs between the axes, so the rotation part alone would be a wrong normal
    // matrix; the inverse transpose is needed.
    m.SetTRS(Vec3f(u(rng), u(rng), u(rng)), q, Vec3f(1.0f + 0.2f * u(rng), 1.5f, 0.7f));
    renderer->SetLocal2Cam(m, 3);
    // The engine looks along +z and the device along -z, so the expected matrix has its z row
    // negated.
    glm::mat4 flip(1.0f);
    flip[2][2] = -1.0f;
    const glm::mat4 column = flip * G(m);
    const glm::mat3 nrm = glm::inverseTranspose(glm::mat3(column));
    const auto pos = renderer->GetPosMatrix();
    const auto nm = renderer->GetNrmMatrix();
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(pos[r][c], column[c][r], 1e-5f) << r << " " << c;
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(nm[r][c], nrm[c][r], 1e-4f) << r << " " << c;
    }
  }
}

TEST_F(GCRenderer_KTest, ThePlatformIdentityLoadsNoMatrix) {
  Mat4x4 m;
  m.SetIdentity();
  // Index 60 is the fixed identity, so selecting it is enough. Another index, such as 5, is not
  // used as a slot: the matrices are loaded at 0 and 0 becomes current.
  EXPECT_EQ(Sent([&] { renderer->SetLocal2Cam(m, 60); }), Log{"SetCurrentMtx 60"});
  EXPECT_EQ(Sent([&] { renderer->SetLocal2Cam(m, 5); }),
            (Log{"LoadPosMtx 0", "LoadTexMtx 33 1", "LoadNrmMtx 0", "SetCurrentMtx 0"}));
}

// ------------------------------------------------------------------ materials

TEST_F(GCRenderer_KTest, TheSameMaterialAgainLoadsNeitherTextureNorMatrixButItsColours) {
  const BaseObject_KHdl bh = scene->cm().NewResource(Name_K("Bitmap_K"), Name_K("TEX"));
  ObjectSystemScope::Roots().push_back(bh);
  Bitmap_K* bitmap = Bitmap_KHdl(bh).GetPtr();
  ASSERT_TRUE(bitmap->InitBmap(8, 8, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  const BaseObject_KHdl mh = scene->cm().NewResource(Name_K("Material_K"), Name_K("MAT"));
  ObjectSystemScope::Roots().push_back(mh);
  Material_K* mat = Material_KHdl(mh).GetPtr();
  // The bitmap goes in before the first activation, so that the first capture has a texture to
  // bind and the second shows it being skipped.
  mat->SetBitmap(Bitmap_KHdl(bh), 0);
  mat->SetDiffuse(Vec3f(1.0f, 0.5f, 2.0f));  // a component above 1 stays 255
  mat->SetEmissive(Vec3f(0.2f, 0.0f, 0.0f));
  renderer->BeginRender();
  const Log first = Sent([&] { renderer->SetActiveMaterial(mat); });
  EXPECT_EQ(rec->Calls("LoadTexMtx 30").size(), 1u);
  EXPECT_EQ(rec->Calls("BindTexture").size(), 1u);
  // Colours are cut off to bytes, not rounded: 0.5 · 255 = 127.5 gives 127. The emissive colour
  // goes to the register that the lit stage adds, where 0.2 gives 51.
  EXPECT_EQ(rec->Calls("SetChanMatColor"), Log{"SetChanMatColor 4 255 127 255 255"});
  EXPECT_EQ(rec->Calls("SetTevColor"), Log{"SetTevColor 1 51 0 0 255"});
  const Log again = Sent([&] { renderer->SetActiveMaterial(mat); });
  EXPECT_TRUE(rec->Calls("LoadTexMtx").empty());
  EXPECT_TRUE(rec->Calls("BindTexture").empty());
  EXPECT_TRUE(rec->Calls("SetBlendMode").empty());  // the blend op is cached
  EXPECT_EQ(rec->Calls("SetChanMatColor").size(), 1u);
  EXPECT_EQ(rec->Calls("SetTevColor").size(), 1u);
  // The skipped binding has not lost the slot: the renderer still knows the bitmap as the active
  // one.
  EXPECT_EQ(renderer->GetActiveTexture(0), bitmap);
}

// ------------------------------------------------------------------ lights

TEST_F(GCRenderer_KTest, AtMostThreeOmnisLightADrawAndSpotsAreBrightened) {
  Node_K* node = NodeAt("obj", Vec3f(0, 0, 5));
  DrawOmni_K recs[3];
  const Vec3f colours[3] = {{0.9f, 0.2f, 0.0f}, {0.5f, 0.5f, 0.5f}, {1.0f, 0.0f, 0.25f}};
  DrawInfo_K di = Draw(node, nullptr);
  for (int i = 0; i < 3; ++i) {
    recs[i].omni = NewOmni(i == 0 ? "spot" : "omni", colours[i], i == 0);
    recs[i].node = NodeAt("omniNode", Vec3f(static_cast<float>(i), 1, 5));
    di.currentOmnis[i] = &recs[i];
  }
  // The spot shines along its record's direction (down here), whatever
  // way its node faces.
  recs[0].spotDirection = Vec3f(0, -1, 0);
  // The count claims five while three entries were filled, so the renderer has to stop at three.
  di.nbCurrentOmnis = 5;
  renderer->SetOmnis(di);
  EXPECT_EQ(renderer->GetOmniCount(), 3);
  // 0xE is 2 + 4 + 8, one bit for each omni loaded below. Bit 0 stays free for the directional
  // light.
  EXPECT_EQ(renderer->GetOmniMask(), 0xEu);
  const Log loads = rec->Calls("LoadLight");
  ASSERT_EQ(loads.size(), 3u);
  EXPECT_NE(loads[0].find("LoadLight 2 "), std::string::npos);
  // The spot's 0.2 would be 51 as it stands; 66 means a factor of about 1.3, which also takes 0.9
  // beyond 1, where it is held at 255. The point light's 0.5 stays at 127.
  EXPECT_NE(loads[0].find("color 255 66 0 255"), std::string::npos) << loads[0];
  EXPECT_NE(loads[1].find("LoadLight 4 "), std::string::npos);
  EXPECT_NE(loads[1].find("color 127 127 127 255"), std::string::npos) << loads[1];
  EXPECT_NE(loads[2].find("LoadLight 8 "), std::string::npos);
  // The point light is at full strength at its start distance.
  const host::gfx::LightObj& point = renderer->GetOmniLight(1);
  const float d = 1.0f;
  // Brightness at distance d is a[0] over the quadratic in k, and it has to be 1 at start = 1.
  EXPECT_NEAR(point.a[0] / (point.k[0] + point.k[1] * d + point.k[2] * d * d), 1.0f, 1e-5f);
  // The spot has brightness 0.2 at its end distance, and none outside its cone.
  const host::gfx::LightObj& spot = renderer->GetOmniLight(0);
  // The light is loaded in camera space, so the world direction has to be rotated in the same way
  // before the two are compared.
  const Vec3f down = renderer->GetWorldToCam().RotateVector(Vec3f(0, -1, 0));
  EXPECT_NEAR(spot.dir[0], down.x, 2e-3f);
  EXPECT_NEAR(spot.dir[1], down.y, 2e-3f);
  EXPECT_NEAR(spot.dir[2], down.z, 2e-3f);
  EXPECT_NEAR(1.0f / (spot.k[0] + spot.k[1] * 4 + spot.k[2] * 16), 0.2f, 1e-5f);
  const float cut = std::cos(0.5f);
  // The cone is a quadratic in the cosine of the angle to the axis. On the axis the cosine is 1,
  // so the sum of the coefficients is the full brightness; at 0.5 radians it reaches 0, and
  // farther out it is negative, which counts as no light.
  EXPECT_NEAR(spot.a[0] + spot.a[1] + spot.a[2], 1.0f, 1e-4f);
  EXPECT_NEAR(spot.a[0] + spot.a[1] * cut + spot.a[2] * cut * cut, 0.0f, 1e-4f);
  EXPECT_LT(spot.a[0] + spot.a[1] * (cut - 0.1f) + spot.a[2] * (cut - 0.1f) * (cut - 0.1f), 0.0f);
  // None clears the mask, asked through the renderer's interface as the
  // flare and surface draws ask.
  di.nbCurrentOmnis = 0;
  static_cast<Renderer_K&>(*renderer).SetOmnis(di);
  EXPECT_EQ(renderer->GetOmniMask(), 0u);
}

TEST_F(GCRenderer_KTest, TheDirectionalLightGivesWayToALightMapUnlessItKeepsIt) {
  Node_K* node = NodeAt("obj", Vec3f(0, 0, 5));
  Bitmap_K map;
  ASSERT_TRUE(map.InitBmap(4, 4, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  LightData_K light;
  light.SetColor(Vec3f(1.5f, 0.5f, 0.25f));
  light.SetAmbiant(Vec3f(0.2f, 0.3f, 0.4f));
  // With a light map and no flag the directional light is black and the ambient 128, which the
  // doubling texture stage turns back into 1, so the map alone shades the node. With 0x800000 the
  // values are those of the row without a map; 0.3 · 255 = 76.5 is cut to 76.
  struct Case {
    bool lightMap;
    uint32_t flags;
    host::gfx::Rgba8 ambient, colour;
  } cases[] = {{false, 0, {51, 76, 102, 255}, {255, 127, 63, 255}},  // brighter than 1: 255
               {true, 0, {128, 128, 128, 255}, {0, 0, 0, 255}},
               {true, 0x800000, {51, 76, 102, 255}, {255, 127, 63, 255}}};
  for (const Case& c : cases) {
    node->SetLightMap(c.lightMap ? &map : nullptr);
    light.lightFlags = c.flags;
    renderer->SetLight(Draw(node, &light), Color(1, 1, 1, 1));
    const host::gfx::Rgba8 a = renderer->GetAmbient(), l = renderer->GetLight0().color;
    EXPECT_EQ((std::vector<int>{a.r, a.g, a.b, l.r, l.g, l.b}),
              (std::vector<int>{c.ambient.r, c.ambient.g, c.ambient.b, c.colour.r, c.colour.g, c.colour.b}))
        << c.lightMap << " " << c.flags;
    // SetLight takes the map from the node and puts it in slot 1, or empties the slot when the
    // node has none.
    EXPECT_EQ(renderer->GetActiveTexture(1), c.lightMap ? &map : nullptr);
  }
  // map is a local, so the node lets go of it here, and the SetLight calls that follow empty slot
  // 1 too.
  node->SetLightMap(nullptr);
  // Translucent below an opacity factor of 1.
  EXPECT_TRUE(renderer->SetLight(Draw(node, &light, 0.5f), Color(1, 1, 1, 1)));
  EXPECT_FALSE(renderer->SetLight(Draw(node, &light, 1.0f), Color(1, 1, 1, 1)));
}

TEST_F(GCRenderer_KTest, AViewportKeepsItsFirstFogAndADrawWithoutFogTurnsItOff) {
  Node_K* node = NodeAt("obj", Vec3f(0, 0, 5));
  LightData_K light;
  HFogData_K first, second;
  first.active = second.active = 1;
  first.color = Vec3f(1.0f, 0.0f, 0.0f);
  second.color = Vec3f(0.0f, 0.0f, 1.0f);
  // Row 3 is the fog's position. The height of 7 does not count: the distance is √(3² + 4²) = 5.
  first.fogMatrix.SetRow(3, 3, 7, 4, 1);   // 5 from the camera on the ground
  second.fogMatrix.SetRow(3, 0, 0, 50, 1);
  // The viewport has to be started first: it forgets an earlier fog and sets the planes 0.05 and
  // 100 that turn up in the fog call.
  renderer->Draw(0, 0.0f);
  DrawInfo_K di = Draw(node, &light);
  di.cameraPos = Vec4f(0, 2, 0, 1);
  di.cameraDir = Vec4f(0, 0.6f, 0.8f, 1);
  di.fog = &first;
  renderer->SetLight(di, Color(1, 1, 1, 1));
  EXPECT_EQ(rec->Calls("SetFog 2"), Log{"SetFog 2 0.05 6.3 0.05 100 255 0 0"});
  di.fog = &second;
  // Nothing is sent because the viewport still holds the first fog and the device already has it.
  EXPECT_TRUE(Sent([&] { renderer->SetFog(di); }).empty());
  EXPECT_EQ(renderer->GetSelectedFog(), &first);
  // Pass flag 0x8 turns it off for that draw; the next draw brings it back.
  di.flags = DrawInfo_K::DI_NO_FOG;
  EXPECT_EQ(Sent([&] { renderer->SetFog(di); }), Log{"SetFog 0 0.5 1 2 3 0 0 0"});
  // Only the active fog is cleared; the selected one stays. That is why the next draw gets the red
  // fog again although di.fog points to the second.
  EXPECT_EQ(renderer->GetActiveFog(), nullptr);
  di.flags = 0;
  EXPECT_EQ(Sent([&] { renderer->SetFog(di); }), Log{"SetFog 2 0.05 6.3 0.05 100 255 0 0"});
  // A new viewport forgets it.
  EXPECT_EQ(rec->Calls("SetFog"), Log{"SetFog 2 0.05 6.3 0.05 100 255 0 0"});
  renderer->Draw(0, 0.0f);
  EXPECT_EQ(renderer->GetSelectedFog(), nullptr);
}

// A record replayed after the state moved on draws as it would have then: its
// fog, its light and ambient, its omni mask.
TEST_F(GCRenderer_KTest, AReplayedRecordBringsBackTheFogAndLightsItWasPushedUnder) {
  // A list without data that just counts its calls. Call is const in the interface, so the counter
  // has to be mutable.
  struct CountingList : BaseDisplayList_K {
    long GetCurSize() const override { return 0; }
    const uint8_t* GetData() const override { return nullptr; }
    void Call() const override { ++calls; }
    mutable int calls = 0;
  } list;
  Node_K* node = NodeAt("obj", Vec3f(0, 0, 5));
  LightData_K light;
  light.SetAmbiant(Vec3f(0.2f, 0.3f, 0.4f));
  HFogData_K fog;
  fog.active = 1;
  fog.color = Vec3f(1.0f, 0.0f, 0.0f);
  fog.fogMatrix.SetRow(3, 3, 7, 4, 1);
  renderer->Draw(0, 0.0f);
  DrawInfo_K di = Draw(node, &light);
  di.cameraPos = Vec4f(0, 2, 0, 1);
  di.cameraDir = Vec4f(0, 0.6f, 0.8f, 1);
  di.fog = &fog;
  renderer->SetLight(di, Color(1, 1, 1, 1));
  // The push stores the fog, lights and omni mask in force at this moment, so it has to come after
  // SetLight. A negative index would mean that there is no record to read.
  const long i = renderer->PushADraw(nullptr, &list, GCRenderer_K::RC_VTX_TEX);
  ASSERT_GE(i, 0);
  // Taken as a copy before the state moves on, so the replay does not depend on what becomes of
  // the renderer's own record.
  ExtPrimitiveInfo_K record = renderer->GetRecord(i);

  renderer->Draw(0, 0.0f);  // a new viewport: no fog, no omnis
  // The same light object is changed, so the replay can give 51, 76, 102 only if the record kept
  // the ambient itself and not just a pointer to the light.
  light.SetAmbiant(Vec3f(0, 0, 0));
  renderer->SetLight(Draw(node, &light), Color(1, 1, 1, 1));
  // The replay proves something only if the fog is really off beforehand, so the test stops here
  // otherwise.
  ASSERT_EQ(renderer->GetActiveFog(), nullptr);
  const Log sent = Sent([&] { EXPECT_EQ(renderer->DrawExtPrimitive(&record), 1); });
  EXPECT_EQ(list.calls, 1);
  // The record refers to the fog by address, so the fog has to outlive the replay.
  EXPECT_EQ(renderer->GetActiveFog(), &fog);
  EXPECT_NE(std::find(sent.begin(), sent.end(), "SetFog 2 0.05 6.3 0.05 100 255 0 0"), sent.end());
  const host::gfx::Rgba8 a = renderer->GetAmbient();
  EXPECT_EQ((std::vector<int>{a.r, a.g, a.b}), (std::vector<int>{51, 76, 102}));
  EXPECT_EQ(renderer->GetOmniMask(), 0u);
}

}  // namespace

}  // namespace gcrenderer_ktest

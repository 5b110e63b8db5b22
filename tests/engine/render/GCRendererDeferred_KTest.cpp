// The deferred draw records of the console renderer: the order the
// transparent pass replays them in, its level actions, the visibility tests
// (on the GL device for the picture) and the scratch pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/ProgramFixture.h"

namespace gcrendererdeferred_ktest {

namespace {

// A display list that notes its name when called.
class TagList : public BaseDisplayList_K {
 public:
  // The list keeps a bare pointer to the shared vector, so the vector must outlive it. Size and
  // data are empty, so a replay shows itself through Call alone.
  TagList(std::string n, std::vector<std::string>* out) : name(std::move(n)), calls(out) {}
  long GetCurSize() const override { return 0; }
  const uint8_t* GetData() const override { return nullptr; }
  void Call() const override { calls->push_back(name); }
  std::string name;
  std::vector<std::string>* calls;
};

// Replaces two level actions with counters that do not call the base versions, so a pass shows how
// often it reached them without drawing anything for them.
class CountingRenderer : public GCRenderer_K {
 public:
  void ResolveShadows(DrawInfo_K&) override { ++shadows; }
  void PostEffects(DrawInfo_K&) override { ++postEffects; }
  int shadows = 0, postEffects = 0;
};

class GCRendererDeferredTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    Open();
  }
  // Kept apart from SetUp so that a derived fixture can choose its device before the renderer is
  // made. The info borrows a viewport of r, so it is good only while r lives.
  void Open() {
    r = std::make_unique<CountingRenderer>();
    gData.MainRdr = r.get();
    ASSERT_TRUE(r->Init(64, 64));
    info.viewport = r->GetViewport(0);
    info.viewportIndex = 0;
    info.flags = DrawInfo_K::DI_SCENE;
  }
  void TearDown() override {
    lists.clear();
    gData.MainRdr = nullptr;
    r.reset();
    HostFixture::TearDown();
  }
  // Past the first frame, whose records are never replayed, and the second,
  // in which the output is still held black (no shadows, no post effects).
  void SecondFrame() {
    r->EndRender(0.0f);
    r->EndRender(0.0f);
  }
  // The fixture owns the lists because the records take plain pointers. Holding them by unique_ptr
  // keeps their addresses fixed when the vector grows.
  TagList* List(const std::string& name) {
    lists.push_back(std::make_unique<TagList>(name, &calls));
    return lists.back().get();
  }
  // Level and depth are renderer state that the next draw takes over, so both calls must come
  // before PushADraw.
  long Push(const std::string& name, unsigned char level, float depth) {
    r->PushDo(level);
    r->PushOrder(depth);
    return r->PushADraw(nullptr, List(name), 0x2000);
  }

  std::unique_ptr<CountingRenderer> r;
  DrawInfo_K info;
  std::vector<std::unique_ptr<TagList>> lists;
  std::vector<std::string> calls;
};

TEST_F(GCRendererDeferredTest, SortEqualsAStableSortOnTheKeys) {
  std::mt19937 rng(3);
  for (long n : {1L, 2L, 300L, 4096L}) {
    std::vector<SortElem_K> e(static_cast<std::size_t>(n));
    std::vector<uint32_t> keys(e.size());
    for (long i = 0; i < n; ++i) {
      // Few levels and depths, so that ties are common.
      keys[i] = (uint32_t(rng() % 20) << 24) | (rng() % 4 == 0 ? 0xFFFFu : uint32_t(rng() % 300));
      e[i].key = keys[i];
      // The input is a chain in push order that ends in 0xFFFF, so no element may have that index;
      // 4096 elements stay well below it.
      e[i].next = static_cast<uint16_t>(i + 1 < n ? i + 1 : 0xFFFF);
    }
    std::vector<long> want(e.size());
    std::iota(want.begin(), want.end(), 0L);
    std::stable_sort(want.begin(), want.end(), [&](long a, long b) { return keys[a] < keys[b]; });
    std::vector<long> got;
    // The sort relinks the chain and returns its head, so following next from there yields the
    // original indices in sorted order.
    for (uint16_t i = GCRenderer_K::SortRendererDatas(e.data()); i != 0xFFFF; i = e[i].next) got.push_back(i);
    EXPECT_EQ(got, want) << n << " elements";
  }
  EXPECT_EQ(GCRenderer_K::SortRendererDatas(nullptr), 0xFFFF);
}

// Depth keys grow toward the eye, so an ascending sort draws far before near: 65535 / (1 + depth)
// gives 809 for 80 and 43690 for 0.5. The level sits above the depth bits, so "far 2" leads
// although its depth is only 10.
TEST_F(GCRendererDeferredTest, LowerLevelsFirstThenFartherFirstThenPushOrder) {
  SecondFrame();
  Push("near 11", 11, 0.5f);
  Push("far 11", 11, 80.0f);
  Push("near 10", 10, 0.1f);
  Push("tie a", 10, 50.0f);
  Push("tie b", 10, 50.0f);
  Push("at the eye", 12, 0.0f);
  Push("far 2", 2, 10.0f);
  r->DrawTransparent(info);
  const std::vector<std::string> want = {"far 2", "tie a", "tie b", "near 10", "far 11", "near 11", "at the eye"};
  EXPECT_EQ(calls, want);
  EXPECT_EQ(r->GetNbRecords(), 0);
}

// The keys fit 65535 / (1 + depth) cut to an integer: 1 gives 32767 and 65534 gives 1. From -1
// down, and for NaN, the key is 65535, the same as at the eye.
TEST_F(GCRendererDeferredTest, DepthKeys) {
  struct Case {
    float depth;
    uint32_t key;
  } cases[] = {
      {0.0f, 65535}, {1.0f, 32767}, {65534.0f, 1}, {1e9f, 0},
      {-0.5f, 131070},  // kept whole; the sort takes its low 16 bits
      {-1.0f, 65535}, {-7.0f, 65535}, {std::nanf(""), 65535},
  };
  for (const Case& c : cases) EXPECT_EQ(GCRenderer_K::DepthKey(c.depth), c.key) << c.depth;
  SecondFrame();
  Push("behind the eye", 10, -0.5f);
  // 131070 is 0x1FFFE, whose low 16 bits are 0xFFFE, or 65534, so this point sorts just before one
  // exactly at the eye.
  EXPECT_EQ(r->GetRecord(0).SortKey(), (10u << 24) | 65534u);
}

TEST_F(GCRendererDeferredTest, LevelsPastTheLastAreReportedAndTakenAsTheLast) {
  SecondFrame();
  Push("too high", 25, 1.0f);
  EXPECT_EQ(r->GetRecord(0).orderLevel, 19);
  EXPECT_EQ(r->GetLevelCount(19), 1u);
  r->DrawTransparent(info);
  EXPECT_EQ(calls, std::vector<std::string>{"too high"});
}

// Both counters run on through the test: the three scene passes bring postEffects to 3, while
// shadows rises once, for the pass with level 9 records, although that pass holds two of them.
TEST_F(GCRendererDeferredTest, LevelActions) {
  SecondFrame();
  r->EnableEffectFlag(Renderer_K::kBloom);
  r->DrawTransparent(info);  // nothing pushed: the post effects still run
  EXPECT_EQ(r->postEffects, 1);
  EXPECT_EQ(r->shadows, 0);

  Push("opaque", 10, 1.0f);
  Push("glass", 12, 1.0f);
  r->DrawTransparent(info);
  EXPECT_EQ(r->shadows, 0);  // no shadow volume in this pass

  Push("shadow a", 9, 1.0f);
  Push("shadow b", 9, 2.0f);
  Push("opaque", 10, 1.0f);
  Push("glass", 12, 1.0f);
  r->DrawTransparent(info);
  EXPECT_EQ(r->shadows, 1);
  EXPECT_EQ(r->postEffects, 3);

  // The overlay viewport draws no shadow volumes and no post effects.
  calls.clear();
  info.viewportIndex = Renderer_K::kOverlayViewport;
  Push("shadow", 9, 1.0f);
  Push("glass", 12, 1.0f);
  r->DrawTransparent(info);
  EXPECT_EQ(calls, std::vector<std::string>{"glass"});
  EXPECT_EQ(r->postEffects, 3);
}

TEST_F(GCRendererDeferredTest, TheFirstFrameReplaysNothingButEmptiesThePass) {
  Push("first frame", 10, 1.0f);
  r->DrawTransparent(info);
  EXPECT_TRUE(calls.empty());
  // The record is dropped though it was not replayed; otherwise it would show up beside the second
  // frame's draw below.
  EXPECT_EQ(r->GetNbRecords(), 0);
  SecondFrame();
  Push("second frame", 10, 1.0f);
  r->DrawTransparent(info);
  EXPECT_EQ(calls, std::vector<std::string>{"second frame"});
}

// A linked draw names the record of its query and is skipped when that query saw nothing. With the
// kNbVizQueries slots taken, the next query returns -1, and a draw linked to -1 is made without a
// test, so a shortage of slots shows a flare too many rather than losing one.
TEST_F(GCRendererDeferredTest, AFailedQuerySkipsItsLinkAndNoSlotLeftDrawsTheLink) {
  SecondFrame();
  info.viewport->HSize = 32.0f;
  // The recording device sees nothing pass its tests.
  long last = -1;
  for (int i = 0; i < GCRenderer_K::kNbVizQueries; ++i) {
    last = r->PushVizQuery(info, Vec3f(0, 0, 5));
    ASSERT_GE(last, 0);
    r->PushDo(15);
    r->PushLinkedDraw(last, nullptr, List("hidden flare"));
  }
  EXPECT_EQ(r->GetRecord(last).renderContext, GCRenderer_K::kVizQueryContext);
  EXPECT_EQ(r->GetRecord(last).displayList->GetCurSize(), 64);
  const long none = r->PushVizQuery(info, Vec3f(0, 0, 5));
  EXPECT_EQ(none, -1);
  r->PushLinkedDraw(none, nullptr, List("unconditional flare"));
  r->DrawTransparent(info);
  EXPECT_EQ(calls, std::vector<std::string>{"unconditional flare"});
}

TEST_F(GCRendererDeferredTest, TheScratchPoolEmptiesAtTheEndOfThePass) {
  SecondFrame();
  const int16_t a = r->AllocBlock(3000);
  ASSERT_GE(a, 0);
  EXPECT_NE(r->GetBlockPtr(a), nullptr);
  r->DrawTransparent(info);
  EXPECT_EQ(r->GetBlockPool().GetBytesInUse(), 0);
  EXPECT_EQ(r->GetBlockPtr(a), nullptr);
  // The high-water mark outlives the emptying. 3000 bytes are about 2.9 KB and are given as 2, so
  // the figure is rounded down.
  EXPECT_EQ(r->GetPoolHighWaterKB(), 2);
  EXPECT_EQ(r->GetPoolSizeKB(), 256);
  // Handles start again from 0 after the pass, so one kept from an earlier pass may come to name
  // another block.
  EXPECT_EQ(r->AllocBlock(1), 0);
}

// On the GL device: a box nearer than the test square hides its left half.
class GCRendererQueryTest : public GCRendererDeferredTest {
 protected:
  // Calls the host fixture's SetUp directly, since the parent's would open the renderer before the
  // GL device was chosen.
  void SetUp() override {
    HostFixture::SetUp();
    UseGlDevice();
    Open();
  }
};

TEST_F(GCRendererQueryTest, ASquareHalfHiddenByABoxGivesHalfVisibility) {
  SecondFrame();
  host::gfx::Device& d = *r->GetDevice();
  ASSERT_EQ(d.GetKind(), host::gfx::Kind::Headless);
  gfxtest::ScreenProjection(d);
  // Depth writes must be on, since the quad hides the test square through the depth it leaves
  // behind.
  d.SetZMode(true, host::gfx::kLequal, true);
  d.SetCullMode(host::gfx::kCullNone);
  gfxtest::ColorQuad(d, 0, 0, 32, 64, host::gfx::Rgba8{200, 0, 0, 255}, -0.5f);
  // The viewport's perspective: pixel x = 32 + 32 a x / d for a point at depth d.
  const float n = 0.05f, f = 100.0f, k = f / (f - n), a = 1.0f;
  const float proj[4][4] = {{a, 0, 0, 0}, {0, a, 0, 0}, {0, 0, 1 - k, -k * n}, {0, 0, -1, 0}};
  d.SetProjection(proj, false);
  // Matches the projection just set. The point (0, 0, 5) lands at pixel x = 32, right on the edge
  // of the box, so half of the square around it is covered.
  info.viewport->HSize = 32.0f * a;
  const long q = r->PushVizQuery(info, Vec3f(0, 0, 5));
  ASSERT_GE(q, 0);
  r->PushDo(15);
  r->PushLinkedDraw(q, nullptr, List("flare"));
  r->DrawTransparent(info);
  EXPECT_EQ(calls, std::vector<std::string>{"flare"});
  // Half of the square passes, and 255 x 0.5 is 127; the tolerance leaves room for the pixels
  // along the edge.
  EXPECT_NEAR(r->GetTevColor(host::gfx::kTevReg1).a, 127, 4);
  // Fully hidden: the flare is not drawn.
  calls.clear();
  gfxtest::ScreenProjection(d);
  d.SetZMode(true, host::gfx::kLequal, true);
  gfxtest::ColorQuad(d, 0, 0, 64, 64, host::gfx::Rgba8{200, 0, 0, 255}, -0.5f);
  d.SetProjection(proj, false);
  const long hidden = r->PushVizQuery(info, Vec3f(0, 0, 5));
  r->PushDo(15);
  r->PushLinkedDraw(hidden, nullptr, List("flare"));
  r->DrawTransparent(info);
  EXPECT_TRUE(calls.empty());
}

}  // namespace

}  // namespace gcrendererdeferred_ktest

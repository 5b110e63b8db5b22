// The demo disc's hill, pond and sky box in the real program on the GL
// device: the hill's and the pond's patches load as the console's surfaces,
// the pond's material as water with its height map, the world's warp as the
// console's; "ScreenShot" shows the hill shaded and the sky behind the level,
// and two shots a second apart differ on the pond.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/program/Console_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/SurfaceGC_K.h"
#include "engine/render/gc/WarpGC_K.h"
#include "engine/render/gc/WaterHeightMap_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/GfxTestUtil.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoHill.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoWater.h"

namespace demowatertest {

namespace fs = std::filesystem;

namespace {

class DemoWaterTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("water", true);
    if (!HasFatalFailure()) RunUntilShown();
  }

  // The pond's rest-plus-water heights, patch after patch.
  std::vector<float> PondHeights() {
    auto* pond = dynamic_cast<SurfaceGC_K*>(NodeOf(DemoWater::kPond)->GetObject());
    std::vector<float> out;
    for (long i = 0; pond && i < pond->GetPatches().GetSize(); ++i)
      if (SurfaceCacheGCEntry_K* e = gData.SurfaceCache->GetEntryPtr(pond->GetCacheSlot(i)))
        for (long k = 0; k < e->GetNbVertices(); ++k) out.push_back(e->GetVerticesPtr()[k].pos[1]);
    return out;
  }

  int keep = 0;
};

}  // namespace

TEST_F(DemoWaterTest, TheHillThePondAndTheSkyLoadAsTheConsolesClasses) {
  EXPECT_EQ(said.find("does not hold together"), std::string::npos) << said;
  Node_K* hill = NodeOf(DemoHill::kHill);
  Node_K* pond = NodeOf(DemoWater::kPond);
  ASSERT_NE(hill, nullptr);
  ASSERT_NE(pond, nullptr);
  ASSERT_NE(dynamic_cast<SurfaceGC_K*>(hill->GetObject()), nullptr);
  auto* water = dynamic_cast<SurfaceGC_K*>(pond->GetObject());
  ASSERT_NE(water, nullptr);
  Material_K* m = water->GetPatches()[0].material;
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetCode(), 7u);
  EXPECT_NE(dynamic_cast<WaterHeightMap_K*>(m->GetUser()), nullptr);
  EXPECT_NE(dynamic_cast<WarpGC_K*>(world->GetWarp().GetPtr()), nullptr) << "the sky box";
}

TEST_F(DemoWaterTest, TheFrameDrawsTheHillAndThePondInFrontOfTheSkyAndTheWaterMoves) {
  // The start's view looks north over the level, away from the hill and the
  // pond in its south-west corner: a frame of the program, then the view
  // from the middle of the level towards that corner.
  const Vec3f eye(0, 12, -20), target(-55, 0, -75);
  _CoreMainLoop();
  const std::vector<uint8_t> a = DrawFrom(eye, target);
  ASSERT_FALSE(a.empty());
  for (const char* name : {DemoHill::kHill, DemoWater::kPond}) {
    auto* s = dynamic_cast<SurfaceGC_K*>(NodeOf(name)->GetObject());
    ASSERT_NE(s, nullptr);
    long drawn = 0;
    for (long i = 0; i < s->GetPatches().GetSize(); ++i) drawn += s->GetCacheSlot(i) != SurfaceCache_K::kNoEntry;
    // The pond lies wholly in view, the hill mostly.
    if (name == DemoWater::kPond) {
      EXPECT_EQ(drawn, s->GetPatches().GetSize()) << name << ": every patch is in view and tessellated";
    } else {
      EXPECT_GE(drawn * 4, s->GetPatches().GetSize() * 3) << name << ": most patches are in view and tessellated";
    }
  }


  // A second later the water stands elsewhere, from the same rest heights.
  const std::vector<float> before = PondHeights();
  ASSERT_EQ(before.size(), 4u * 81u);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  _CoreMainLoop();
  const std::vector<uint8_t> b = DrawFrom(eye, target);
  ASSERT_FALSE(b.empty());
  const std::vector<float> after = PondHeights();
  ASSERT_EQ(after.size(), before.size());
  long moved = 0;
  for (std::size_t k = 0; k < before.size(); ++k) moved += std::fabs(after[k] - before[k]) > 1e-3f;
  EXPECT_GT(moved, static_cast<long>(before.size()) / 2);
  for (float h : after) EXPECT_LE(std::fabs(h - DemoWater::kLevel), 2.0f * DemoWater::kAmplitude) << "no build-up";
}

TEST_F(DemoWaterTest, SeenFromBesideThePondTheHillIsShadedAndThePondMovesBeforeTheSky) {
  const Vec3f eye(-15, 12, -55), target(-55, 0, -80);
  const std::vector<uint8_t> a = DrawFrom(eye, target);
  ASSERT_FALSE(a.empty());
  if (const char* out = getenv("KALVU_WATER_PICTURE")) {
    std::ofstream f(out, std::ios::binary);
    f << "P6\n" << vw << " " << vh << "\n255\n";
    for (long i = 0; i < vw * vh; ++i) f.write(reinterpret_cast<const char*>(&a[4 * i]), 3);
  }
  // The pixels of a surface: those that change when its node is hidden.
  const auto pixelsOf = [&](const char* name) {
    Node_K* n = NodeOf(name);
    n->EnableFlag(Node_K::NF_HIDDEN);
    const std::vector<uint8_t> without = DrawFrom(eye, target);
    n->DisableFlag(Node_K::NF_HIDDEN);
    std::vector<long> out;
    for (long i = 0; i < vw * vh && !without.empty(); ++i)
      if (std::memcmp(&a[4 * i], &without[4 * i], 3) != 0) out.push_back(i);
    return out;
  };
  const std::vector<long> hill = pixelsOf(DemoHill::kHill);
  const std::vector<long> pond = pixelsOf(DemoWater::kPond);
  EXPECT_GT(hill.size(), 2000u) << "the hill is in view";
  EXPECT_GT(pond.size(), 500u) << "the pond is in view";
  // Shaded: the hill's slopes take many shades of grey, and most of its
  // pixels spread over a good part of them (a hill lit by no light is one
  // flat grey but for its rims).
  std::vector<bool> shades(256, false);
  std::vector<int> greys;
  for (long i : hill) {
    greys.push_back((a[4 * i] + a[4 * i + 1] + a[4 * i + 2]) / 3);
    shades[greys.back()] = true;
  }
  EXPECT_GT(std::count(shades.begin(), shades.end(), true), 12);
  std::sort(greys.begin(), greys.end());
  if (!greys.empty()) {
    EXPECT_GE(greys[greys.size() * 9 / 10] - greys[greys.size() / 10], 16) << "from the 10th to the 90th hundredth";
  }
  // The top row is the sky's blue.
  long blue = 0;
  for (long x = 0; x < vw; ++x) blue += a[4 * x + 2] > a[4 * x] + 20;
  EXPECT_GT(blue, vw / 2);
  // A second later the pond's pixels have changed.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  _CoreMainLoop();
  const std::vector<uint8_t> b = DrawFrom(eye, target);
  ASSERT_EQ(b.size(), a.size());
  long moved = 0;
  for (long i : pond) moved += std::memcmp(&a[4 * i], &b[4 * i], 3) != 0;
  EXPECT_GT(moved, static_cast<long>(pond.size()) / 20);
}

}  // namespace demowatertest

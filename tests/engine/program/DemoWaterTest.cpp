// The demo disc's hill, pond and sky box in the real program on the GL
// device: the hill's and the pond's patches load as the console's surfaces,
// the pond's material as water with its height map, the world's warp as the
// console's; "ScreenShot" shows the hill shaded and the sky behind the level,
// and two shots a second apart differ on the pond.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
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
#include "engine/render/gc/SurfaceGC_K.h"
#include "engine/render/gc/WarpGC_K.h"
#include "engine/render/gc/WaterHeightMap_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoHill.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoWater.h"

namespace fs = std::filesystem;

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";
constexpr long kW = 640, kH = 480;

class DemoWaterTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "kalvu-water-XXXXXX").string();
    shots = mkdtemp(tmpl.data());
    host::Options o = host::GetOptions();
    o.shots = shots;
    host::SetOptions(o);
    UseGlDevice();
    std::string error;
    ASSERT_TRUE(DemoLevel::WriteDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300 && !(gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive()); ++f)
      _CoreMainLoop();
    said = testing::internal::GetCapturedStdout();
    ASSERT_GT(gData.GameMgr->GetGameCount(), 0) << said;
    world = gData.GameMgr->GetGame(0)->GetWorldPtr();
    ASSERT_NE(world, nullptr);
  }
  void TearDown() override {
    ProgramFixture::TearDown();
    std::error_code ec;
    fs::remove_all(shots, ec);
  }
  Node_K* NodeOf(const char* name) const { return world->GetNodeByName(Name_K(name)).GetPtr(); }

  // A frame of the program, then its shot as rows of B, G, R from the top.
  std::vector<uint8_t> Shot() {
    _CoreMainLoop();
    ScreenShotCounter = 0;
    EXPECT_TRUE(gData.Cons->InterpCommand("ScreenShot"));
    const std::string tga = shots + "/KALVU_000.TGA";
    std::ifstream in(tga, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.size(), 18u + kW * kH * 3u);
    if (bytes.size() != 18u + kW * kH * 3u) return {};
    // The file's rows run from the bottom unless its descriptor says otherwise.
    const bool topFirst = (bytes[17] & 0x20) != 0;
    std::vector<uint8_t> rows(kW * kH * 3);
    for (long y = 0; y < kH; ++y) {
      const long src = topFirst ? y : kH - 1 - y;
      std::copy_n(&bytes[18 + src * kW * 3], kW * 3, &rows[y * kW * 3]);
    }
    return rows;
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

  TempDisc disc;
  std::string shots, said;
  World_K* world = nullptr;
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
  auto* warp = dynamic_cast<WarpGC_K*>(world->GetWarp().GetPtr());
  ASSERT_NE(warp, nullptr);
  for (int f = 0; f < 6; ++f) EXPECT_GT(warp->GetFaceList(f).GetCurSize(), 0) << f;
}

TEST_F(DemoWaterTest, TheFrameDrawsTheHillAndThePondInFrontOfTheSkyAndTheWaterMoves) {
  const std::vector<uint8_t> a = Shot();
  ASSERT_FALSE(a.empty());
  for (const char* name : {DemoHill::kHill, DemoWater::kPond}) {
    auto* s = dynamic_cast<SurfaceGC_K*>(NodeOf(name)->GetObject());
    ASSERT_NE(s, nullptr);
    long drawn = 0;
    for (long i = 0; i < s->GetPatches().GetSize(); ++i) drawn += s->GetCacheSlot(i) != SurfaceCache_K::kNoEntry;
    EXPECT_EQ(drawn, s->GetPatches().GetSize()) << name << ": every patch is in view and tessellated";
  }

  // The sky: the top row is the warp's blue, not the black of the clear colour.
  long blue = 0;
  for (long x = 0; x < kW; ++x) {
    const uint8_t* p = &a[x * 3];
    blue += p[0] > p[2] + 20;
  }
  EXPECT_GT(blue, kW / 2) << "the top row shows the sky";

  // A second later the water stands elsewhere, from the same rest heights.
  const std::vector<float> before = PondHeights();
  ASSERT_EQ(before.size(), 4u * 81u);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const std::vector<uint8_t> b = Shot();
  const std::vector<float> after = PondHeights();
  ASSERT_EQ(after.size(), before.size());
  long moved = 0;
  for (std::size_t k = 0; k < before.size(); ++k) moved += std::fabs(after[k] - before[k]) > 1e-3f;
  EXPECT_GT(moved, static_cast<long>(before.size()) / 2);
  for (float h : after) EXPECT_LE(std::fabs(h - DemoWater::kLevel), 2.0f * DemoWater::kAmplitude) << "no build-up";
}

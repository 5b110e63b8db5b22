/*
 * Checks the water height field, a 9 by 9 grid of heights and normals kept in two vertex buffers.
 * Step advances the frame count, sets the material's parameters and updates the map, and Field
 * reads the buffer that is then current. The map takes its buffers from gData.MainRdr, so the
 * fixture installs its recording renderer before making the map and releases the map before
 * putting the old one back.
 */
#include "engine/render/gc/WaterHeightMap_K.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"
#include "engine/render/VertexBuffer_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"

namespace waterheightmap_ktest {

namespace {

class WaterHeightMap_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    old = gData.MainRdr;
    gData.MainRdr = &rdr;
    map = std::make_unique<WaterHeightMap_K>();
  }
  void TearDown() override {
    map->Release();
    map.reset();
    gData.MainRdr = old;
    HostFixture::TearDown();
  }
  // The pointer belongs to the buffer current at the call, so fetch it again after a Step.
  const WaterHeightRecord_K* Field() {
    void* p = nullptr;
    EXPECT_TRUE(map->GetVertexBuffer()->Lock(0, 0, &p, 0));
    return static_cast<const WaterHeightRecord_K*>(p);
  }
  // A new frame, then an update with amplitude a, time scale 1.7 and slope
  // scale s.
  void Step(float a, float s) {
    ++gData.FrameCount;
    material.GetParams() = Vec4f(a, 1.7f, 0, 0);
    material.GetParamsA() = Vec4f(0, 0, s, 0);
    map->Update(&material);
  }

  RecordingRenderer rdr;
  Renderer_K* old = nullptr;
  Material_K material;
  std::unique_ptr<WaterHeightMap_K> map;
};

TEST_F(WaterHeightMap_KTest, BeforeAnyUpdateTheFieldIsFlatWithNormalsUp) {
  EXPECT_EQ(rdr.GetNbVertexBuffers(), 2);
  for (long k = 0; k < WaterHeightMap_K::kNbRecords; ++k) {
    EXPECT_EQ(Field()[k].height, 0.0f);
    EXPECT_EQ(Field()[k].normal[1], 1.0f);
  }
}

// The current buffer goes from 0 to 1 with the first update and back to 0 in the next frame. The
// amplitude of 3 set in between has no effect, since the frame count has not moved.
TEST_F(WaterHeightMap_KTest, TwoUpdatesInOneFrameComputeOnceAndSwitchOnce) {
  Step(1.0f, 0.5f);
  EXPECT_EQ(map->GetCurrent(), 1);
  const float h = Field()[10].height;
  material.GetParams().x = 3.0f;
  map->Update(&material);  // the same frame
  EXPECT_EQ(map->GetCurrent(), 1);
  EXPECT_EQ(Field()[10].height, h);
  Step(1.0f, 0.5f);
  EXPECT_EQ(map->GetCurrent(), 0);
}

// Only 8 by 8 records are distinct: row 8 and column 8 equal row 0 and column 0, so copies of the
// field join without a seam.
TEST_F(WaterHeightMap_KTest, TheFieldRepeatsAcrossItsLastRowAndColumn) {
  Step(2.0f, 0.8f);
  const WaterHeightRecord_K* f = Field();
  bool varied = false;
  for (long i = 0; i < 9; ++i) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(f[i * 9 + 8].normal[c], f[i * 9].normal[c]) << "row " << i;
      EXPECT_EQ(f[8 * 9 + i].normal[c], f[i].normal[c]) << "column " << i;
    }
    EXPECT_EQ(f[i * 9 + 8].height, f[i * 9].height) << "row " << i;
    EXPECT_EQ(f[8 * 9 + i].height, f[i].height) << "column " << i;
    varied |= f[i].height != f[i + 1].height;
  }
  EXPECT_TRUE(varied);
  for (long k = 0; k < 81; ++k) {
    const float* n = f[k].normal;
    EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-3f) << k;
  }
}

// With slope scale 0 the heights still move and only the normals stay upright; with amplitude 0
// both stay flat.
TEST_F(WaterHeightMap_KTest, NoAmplitudeOrNoSlopeScaleLeavesTheNormalsUp) {
  struct Case {
    float amplitude, slope;
    bool flat;
  };
  for (const Case c : {Case{0.0f, 0.8f, true}, Case{2.0f, 0.0f, false}}) {
    Step(c.amplitude, c.slope);
    const WaterHeightRecord_K* f = Field();
    bool moved = false;
    for (long k = 0; k < 81; ++k) {
      EXPECT_NEAR(f[k].normal[0], 0.0f, 1e-6f) << k;
      EXPECT_NEAR(f[k].normal[1], 1.0f, 1e-3f) << k;
      EXPECT_NEAR(f[k].normal[2], 0.0f, 1e-6f) << k;
      if (c.flat) {
        EXPECT_EQ(f[k].height, 0.0f) << k;
      }
      moved |= f[k].height != 0.0f;
    }
    EXPECT_EQ(moved, !c.flat);
  }
}

TEST_F(WaterHeightMap_KTest, ReleaseGivesTheBuffersBackOnlyToTheRendererThatMadeThem) {
  map->Release();
  EXPECT_EQ(rdr.GetNbVertexBuffers(), 0);
  RecordingRenderer other;
  // Made while rdr is still current, so rdr counts two buffers again.
  WaterHeightMap_K second;
  gData.MainRdr = &other;
  second.Release();  // made by rdr, which is no longer the program's
  EXPECT_EQ(rdr.GetNbVertexBuffers(), 2);
  // The other renderer dies with this scope, so gData must not go on pointing at it.
  gData.MainRdr = &rdr;
}

}  // namespace

}  // namespace waterheightmap_ktest

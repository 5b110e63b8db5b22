// Path and zone-map queries: zone lookups through the reference grid of a
// 16 x 16 map of stacked zones, positions along a 100-point spline, and the
// nearest-point search over it.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/scene/SplineZone_K.h"
#include "engine/scene/Spline_K.h"
#include "tools/bigfile/SplineZoneRecordWriter.h"

namespace {

// 16 x 16 squares of 8 x 8 over [0, 128)^2, two layers of each, under a
// grid of 32 x 32 cells.
struct ZoneMap {
  ZoneMap() {
    SplineZoneRecord r;
    for (int layer = 0; layer < 2; ++layer)
      for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
          const float x = 8.0f * i, z = 8.0f * j;
          // Zone i = 1, j = 2 covers x 8 to 16 and z 16 to 24, with 10 passed for the first layer
          // and 20 for the second.
          r.AddZone({{x, z}, {x + 8, z}, {x + 8, z + 8}, {x, z + 8}}, 10.0f + 10.0f * layer);
        }
    // Called once all 512 zones are in. A cell is 128 / 32 = 4 units wide, so each 8 x 8 square
    // spans 2 x 2 cells.
    r.ListZones(0, 0, 128, 128, 32, 32);
    bytes = SplineZoneRecordWriter::Write(r);
    void* cursor = bytes.data();
    map.Load(&cursor);
  }
  // Declared before map and so destroyed after it: the buffer map was loaded from outlasts it.
  std::vector<uint8_t> bytes;
  SplineZone_K map;
};

void BM_GetZone(benchmark::State& state) {
  static ZoneMap zones;
  std::mt19937 rng(3);
  // The range reaches 8 units past the map on each side, so about a fifth of the positions, 1 -
  // (128 / 144)^2, lie off it and time the miss as well.
  std::uniform_real_distribution<float> u(-8.0f, 136.0f), h(0.0f, 30.0f);
  std::vector<Vec3f> positions(4096);
  for (Vec3f& p : positions) p = Vec3f(u(rng), h(rng), u(rng));
  size_t k = 0;
  long found = 0;
  for (auto _ : state) {
    long index;
    // The mask wraps k over the 4096 positions, which works because that size is a power of two.
    // They are drawn before the loop, so random numbers cost no measured time.
    found += zones.map.GetZone(positions[k++ & 4095], index);
    benchmark::DoNotOptimize(index);
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetZone);

// Built on the first call and then shared by both spline benchmarks; the fixed seed gives the same
// path in each run.
Spline_K& Path() {
  static Spline_K spline;
  static bool built = false;
  if (!built) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    SplinePointArray_K points;
    // Neighbours are 10 apart in x with at most 5 of jitter, so the path keeps heading along x:
    // point 3 lies between 25 and 35.
    for (int i = 0; i < 100; ++i) points.Add(Vec3f(10.0f * i + u(rng), u(rng), u(rng)));
    spline.BuildSpline(points);
    built = true;
  }
  return spline;
}

void BM_GetValueOnTrack(benchmark::State& state) {
  Spline_K& spline = Path();
  float ratio = 0.0f;
  for (auto _ : state) {
    Vec3f p;
    benchmark::DoNotOptimize(spline.GetValueOnTrack(ratio, p));
    benchmark::DoNotOptimize(p);
    ratio += 0.000731f;
    // Keeps the ratio within 0 to 1; one pass along the track takes about 1,368 steps.
    if (ratio > 1.0f) ratio -= 1.0f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetValueOnTrack);

void BM_NearestPointWholeSpline(benchmark::State& state) {
  Spline_K& spline = Path();
  std::mt19937 rng(9);
  // The path's points stay within 5 of the x axis, so offsets up to 20 ask from close by and from
  // well away.
  std::uniform_real_distribution<float> u(0.0f, 1000.0f), v(-20.0f, 20.0f);
  for (auto _ : state) {
    float best;
    unsigned long segment;
    Vec3f nearest;
    benchmark::DoNotOptimize(spline.GetTrackRatioFromNearestPoint(Vec3f(u(rng), v(rng), v(rng)), best, segment,
                                                                  nearest, 0, -1, 8, 0.0f, 1.0f));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NearestPointWholeSpline);

}  // namespace

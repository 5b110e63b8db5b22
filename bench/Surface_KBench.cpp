// Patch surfaces, on a curved grid of 40 x 25 = 1,000 patches with a voxel
// index of 20 x 4 x 12 voxels:
// - the patch collision cache's fill (FillColCache, whose 16 grid points come
//   by forward differencing) against the same fill with its 16 points by
//   direct Bernstein evaluation, over every patch;
// - the 16 grid points alone, the same two ways;
// - the voxel index's segment query (RayCast) against testing the segment
//   against every patch's bounding sphere, for 1,000 segments.
// Each is a comparison of bench/Compare.h: speedup = reference time / engine
// time, in alternating rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/SeadIndex_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "tools/bigfile/SurfaceRecordWriter.h"

namespace {

constexpr int kNx = 40, kNz = 25;

// The objects a surface needs in gData, made for one benchmark and put back.
struct Scope {
  Scope() : oldCons(gData.Cons), oldCm(gData.ClassMgr), oldCache(gData.ColSurfaceCache) {
    gData.Cons = new Console_K();
    gData.ClassMgr = new ClassManager_K();
    gData.ColSurfaceCache = new ColSurfaceCache_K();
    gData.ClassMgr->RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
    gData.ClassMgr->RegisterClass("Object_K", "ResourceObject_K", nullptr);
    gData.ClassMgr->RegisterClass("Points_K", "Object_K", nullptr);
    gData.ClassMgr->RegisterClass("Surface_K", "Points_K", Surface_K::NewObject);

    PatchGridSpec spec;
    spec.nx = kNx;
    spec.nz = kNz;
    spec.cell = 4;
    spec.height = [](float x, float z) { return 3 * std::sin(x * 0.15f) * std::cos(z * 0.2f) + 0.02f * x * z; };
    SurfaceRecord record = MakePatchGrid(spec);
    BuildSeadIndex(record, 20, 4, 12);
    data = WriteSurfaceRecord(record);
    surface = dynamic_cast<Surface_K*>(
        gData.ClassMgr->GetPtr(gData.ClassMgr->NewResource(Name_K("Surface_K"), Name_K("BENCH_SURF"))));
    void* cursor = data.data();
    gData.ClassMgr->SetLoadLimit(data.data() + data.size());
    surface->Load(&cursor);
    gData.ClassMgr->SetLoadLimit(nullptr);
    width = kNx * spec.cell;
    depth = kNz * spec.cell;
  }
  ~Scope() {
    gData.ClassMgr->CheckHandles();
    delete gData.ClassMgr;
    delete gData.ColSurfaceCache;
    delete gData.Cons;
    gData.Cons = oldCons;
    gData.ClassMgr = oldCm;
    gData.ColSurfaceCache = oldCache;
  }
  Console_K* oldCons;
  ClassManager_K* oldCm;
  ColSurfaceCache_K* oldCache;
  std::vector<uint8_t> data;
  Surface_K* surface = nullptr;
  float width = 0, depth = 0;
};

Vec4f UnitWithLength(const Vec3f& v) {
  const float len = Sqrt(v.GetNorm2());
  if (len <= 1e-6f) return Vec4f(0, 0, 0, 0);
  const Vec3f u = v * (1.0f / len);
  return Vec4f(u.x, u.y, u.z, len);
}

// The slot FillColCache writes, its 16 grid points by the Bernstein sum at
// each point.
void BernsteinFill(const Surface_K& s, const Patch& patch, Vec4f* slot) {
  constexpr int L = 3, n = L + 1;
  QuadCtrlPoint_K net;
  s.GetQuadPatchCtrlPoint(patch, net);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const float u = static_cast<float>(r) / L, v = static_cast<float>(c) / L;
      const float iu = 1 - u, iv = 1 - v;
      const float bu[4] = {iu * iu * iu, 3 * u * iu * iu, 3 * u * u * iu, u * u * u};
      const float bv[4] = {iv * iv * iv, 3 * v * iv * iv, 3 * v * v * iv, v * v * v};
      Vec3f p(0, 0, 0);
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) p += net.P[i][j].Xyz() * (bu[i] * bv[j]);
      slot[r * n + c] = Vec4f(p.x, p.y, p.z, 1);
    }
  const auto G = [&](int r, int c) { return slot[r * n + c].Xyz(); };
  Vec4f* out = slot + n * n;
  for (int r = 0; r < L; ++r)
    for (int c = 0; c < L; ++c) {
      const Vec3f a = G(r, c), b = G(r, c + 1), d = G(r + 1, c), e = G(r + 1, c + 1);
      const Vec3f centre = (a + b + d + e) * 0.25f;
      float reach = 0;
      for (const Vec3f* q : {&a, &b, &d, &e}) reach = std::max(reach, Sqrt((*q - centre).GetNorm2()));
      *out++ = Vec4f(centre.x, centre.y, centre.z, reach);
      *out++ = UnitWithLength((d - a) ^ (e - a));
      *out++ = UnitWithLength((e - a) ^ (b - a));
    }
  for (int c = 0; c < L; ++c) *out++ = UnitWithLength(G(0, c + 1) - G(0, c));
  for (int r = 0; r < L; ++r) {
    *out++ = UnitWithLength(G(r + 1, 0) - G(r, 0));
    for (int c = 0; c < L; ++c) {
      *out++ = UnitWithLength(G(r + 1, c + 1) - G(r, c + 1));
      *out++ = UnitWithLength(G(r + 1, c + 1) - G(r + 1, c));
      *out++ = UnitWithLength(G(r + 1, c) - G(r, c + 1));
    }
  }
}

// The largest difference between the two sides' first components of each
// vector. Forward differences gather rounding of a few float steps, more the
// farther the grid lies from the origin (its heights reach 320 here, where a
// step is 3e-5), and the unit vectors along the cells' edges, about a unit
// long, take it on: the sides must agree within 1e-3.
double Difference(const std::vector<Vec4f>& a, const std::vector<Vec4f>& b, int components) {
  double worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const float x[4] = {a[i].x, a[i].y, a[i].z, a[i].w}, y[4] = {b[i].x, b[i].y, b[i].z, b[i].w};
    for (int c = 0; c < components; ++c)
      worst = std::max(worst, double(std::fabs(x[c] - y[c])));
  }
  return worst;
}

void BM_FillColCacheVsBernstein(benchmark::State& state) {
  Scope scope;
  const Surface_K& s = *scope.surface;
  const auto& patches = s.GetPatches();
  std::vector<Vec4f> slots(static_cast<std::size_t>(patches.GetSize()) * 99);
  std::vector<Vec4f> check(slots.size());
  const auto fillAll = [&](auto fill, std::vector<Vec4f>& out) {
    for (long p = 0; p < patches.GetSize(); ++p) fill(patches[p], out.data() + p * 99);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  };
  Compare(state, {.run = [&] { fillAll([&](const Patch& p, Vec4f* slot) { BernsteinFill(s, p, slot); }, check); }},
          {.run = [&] { fillAll([&](const Patch& p, Vec4f* slot) { s.FillColCache(slot, p); }, slots); }});
  // Both sides wrote the same slots: points, reaches, unit vectors and their
  // lengths.
  const double worst = Difference(slots, check, 4);
  state.counters["max_difference"] = worst;
  if (worst > 1e-3) state.SkipWithError("the two fills wrote other slots");
}
BENCHMARK(BM_FillColCacheVsBernstein)->Iterations(31)->Unit(benchmark::kMillisecond);

// The 16 grid points alone: forward differencing, as FillColCache makes them
// (GetQuickCollisionEdges at 3 x 3), against the Bernstein sum at each point.
void BM_PatchGridVsBernstein(benchmark::State& state) {
  Scope scope;
  const Surface_K& s = *scope.surface;
  const auto& patches = s.GetPatches();
  std::vector<Vec4f> grids(static_cast<std::size_t>(patches.GetSize()) * 16), check(grids.size());
  const auto bernstein = [&] {
    for (long p = 0; p < patches.GetSize(); ++p) {
      QuadCtrlPoint_K net;
      s.GetQuadPatchCtrlPoint(patches[p], net);
      Vec4f* out = check.data() + p * 16;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          const float u = r / 3.0f, v = c / 3.0f, iu = 1 - u, iv = 1 - v;
          const float bu[4] = {iu * iu * iu, 3 * u * iu * iu, 3 * u * u * iu, u * u * u};
          const float bv[4] = {iv * iv * iv, 3 * v * iv * iv, 3 * v * v * iv, v * v * v};
          Vec3f q(0, 0, 0);
          for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) q += net.P[i][j].Xyz() * (bu[i] * bv[j]);
          out[r * 4 + c] = Vec4f(q.x, q.y, q.z, 1);
        }
    }
    benchmark::DoNotOptimize(check.data());
    benchmark::ClobberMemory();
  };
  const auto forward = [&] {
    for (long p = 0; p < patches.GetSize(); ++p)
      s.GetQuickCollisionEdges(static_cast<unsigned short>(p), grids.data() + p * 16, 3, 3);
    benchmark::DoNotOptimize(grids.data());
    benchmark::ClobberMemory();
  };
  Compare(state, {.run = bernstein}, {.run = forward});
  const double worst = Difference(grids, check, 3);
  state.counters["max_difference"] = worst;
  if (worst > 1e-3) state.SkipWithError("the two ways gave other grid points");
}
BENCHMARK(BM_PatchGridVsBernstein)->Iterations(31)->Unit(benchmark::kMillisecond);

void BM_RayCastVsPatchSpheres(benchmark::State& state) {
  Scope scope;
  const Surface_K& s = *scope.surface;
  SeadIndex_K* index = s.GetIndex();
  const auto& patches = s.GetPatches();
  // Queries as movers and cameras ask them: short rays down onto the ground
  // and segments of a few units in any direction, over the whole surface.
  std::mt19937 rng(50);
  std::uniform_real_distribution<float> ux(0, scope.width), uz(0, scope.depth), h(-2, 8), unit(-1, 1), len(1, 12);
  std::vector<Segment_K> segments;
  for (int i = 0; i < 1000; ++i) {
    if (i % 2) {
      segments.emplace_back(Vec3f(ux(rng), 10, uz(rng)), Vec3f(0, -1, 0), len(rng) + 8);
      continue;
    }
    Vec3f d(unit(rng), unit(rng) * 0.5f, unit(rng));
    d.Normalize();
    segments.emplace_back(Vec3f(ux(rng), h(rng), uz(rng)), d, len(rng));
  }
  long engineFound = 0, referenceFound = 0;
  std::vector<int16_t> candidates(static_cast<std::size_t>(patches.GetSize()));
  const auto spheres = [&] {
    referenceFound = 0;
    for (const Segment_K& seg : segments) {
      long n = 0;
      for (long p = 0; p < patches.GetSize(); ++p)
        if (SegmentVsSphere(seg, patches[p].sphere)) candidates[n++] = static_cast<int16_t>(p);
      referenceFound += n;
      benchmark::DoNotOptimize(candidates.data());
    }
  };
  const auto voxels = [&] {
    engineFound = 0;
    for (const Segment_K& seg : segments)
      if (index->RayCast(seg)) {
        engineFound += index->GetNbIndexList();
        benchmark::DoNotOptimize(index->GetIndexList());
      }
  };
  Compare(state, {.run = spheres}, {.run = voxels});
  // Every patch whose sphere and box a segment meets (what a query goes on
  // to test) is among the index's candidates.
  long missed = 0;
  for (const Segment_K& seg : segments) {
    const bool listed = index->RayCast(seg);
    for (long p = 0; p < patches.GetSize(); ++p) {
      if (!SegmentVsSphere(seg, patches[p].sphere) || !SegmentVsBox(seg, patches[p].box)) continue;
      bool found = false;
      for (long i = 0; listed && i < index->GetNbIndexList(); ++i) found = found || index->GetIndexList()[i] == p;
      missed += !found;
    }
  }
  state.counters["missed"] = static_cast<double>(missed);
  state.counters["engine_candidates"] = static_cast<double>(engineFound) / segments.size();
  state.counters["sphere_candidates"] = static_cast<double>(referenceFound) / segments.size();
}
BENCHMARK(BM_RayCastVsPatchSpheres)->Iterations(31)->Unit(benchmark::kMillisecond);

}  // namespace

// Curved-surface drawing's two hot paths. Filling a level-8 patch (81
// vertices) by forward differences, as the surface does, against evaluating
// the Bernstein sum at each vertex. And the surface cache's work for 10,000
// patches over frames (entries taken or refreshed for the patches in view,
// the rest aged out) against a std::unordered_map keyed by patch with the
// same ageing by a walk over the map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/SurfaceCache_K.h"
#include "engine/render/gc/SurfaceGC_K.h"
#include "tools/bigfile/SurfaceRecordWriter.h"

namespace {

// Also scales the tolerance of the position check: 1e-4 * 3 = 0.0003.
constexpr float kPatchSize = 3;  // the grid's cell

// Puts a fresh console and class manager in the globals for one benchmark, loads a small surface
// through them, and gives the old globals back at the end. Whatever uses the surface must be gone
// before the Scope is.
struct Scope {
  Scope() : oldCons(gData.Cons), oldCm(gData.ClassMgr) {
    gData.Cons = new Console_K();
    gData.ClassMgr = new ClassManager_K();
    gData.ClassMgr->RegisterClass("ResourceObject_K", "BaseObject_K", nullptr);
    gData.ClassMgr->RegisterClass("Object_K", "ResourceObject_K", nullptr);
    gData.ClassMgr->RegisterClass("Points_K", "Object_K", nullptr);
    // The one class here with a factory. It makes a SurfaceGC_K under the name Surface_K, which is
    // what lets the cast below succeed.
    gData.ClassMgr->RegisterClass("Surface_K", "Points_K", SurfaceGC_K::NewObject);
    PatchGridSpec spec;
    spec.nx = spec.nz = 4;
    spec.cell = kPatchSize;
    // Heights stay within -2 to 2 and vary in both directions, so the patches are curved and
    // differ from one another.
    spec.height = [](float x, float z) { return 2 * std::sin(x * 0.3f) * std::cos(z * 0.2f); };
    SurfaceRecord r = MakePatchGrid(spec);
    r.normals = {{0, 1, 0}};
    r.colors = {{0.5f, 0.5f, 0.5f}};
    r.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Every corner names entries of these short arrays (the load drops a
    // patch that names one beyond them).
    for (SurfacePatchRecord& p : r.patches)
      for (int k = 0; k < 4; ++k) {
        // Corner k takes texture coordinate k, while all corners share the single normal and
        // colour. The attributes are thus known in advance, and FillDirect can write them without
        // reading the surface.
        p.uv1[k] = p.uv2[k] = static_cast<uint16_t>(k);
        p.normals[k] = p.colors[k] = 0;
      }
    data = WriteSurfaceRecord(r);
    surface = dynamic_cast<SurfaceGC_K*>(
        gData.ClassMgr->GetPtr(gData.ClassMgr->NewResource(Name_K("Surface_K"), Name_K("BENCH_SURF"))));
    void* cursor = data.data();
    // The limit is the end of this buffer and holds for this load only; it is cleared straight
    // after.
    gData.ClassMgr->SetLoadLimit(data.data() + data.size());
    surface->Load(&cursor);
    gData.ClassMgr->SetLoadLimit(nullptr);
  }
  ~Scope() {
    // Handles are checked while the manager still exists, and the manager is deleted while its
    // console is still in place. The old globals return last.
    gData.ClassMgr->CheckHandles();
    delete gData.ClassMgr;
    delete gData.Cons;
    gData.Cons = oldCons;
    gData.ClassMgr = oldCm;
  }
  Console_K* oldCons;
  ClassManager_K* oldCm;
  // Members go after the destructor's body, so these bytes are still there while the class manager
  // is being deleted.
  std::vector<uint8_t> data;
  SurfaceGC_K* surface = nullptr;
};

// The reference tessellation: the Bernstein sum at each vertex, with the
// same bilinear attributes.
void FillDirect(const QuadCtrlPoint_K& net, SurfaceGCVertex_K* out, long n) {
  const float h = 1.0f / static_cast<float>(n);
  for (long r = 0; r <= n; ++r) {
    const float v = r * h, iv = 1 - v;
    // The cubic Bernstein weights, which add up to 1. At v = 0.5 they are 0.125, 0.375, 0.375 and
    // 0.125; at v = 0 only the first control row counts.
    const float bv[4] = {iv * iv * iv, 3 * v * iv * iv, 3 * v * v * iv, v * v * v};
    for (long k = 0; k <= n; ++k) {
      const float u = k * h, iu = 1 - u;
      const float bu[4] = {iu * iu * iu, 3 * u * iu * iu, 3 * u * u * iu, u * u * u};
      Vec3f p(0, 0, 0);
      // The net's first index goes with v and the second with u. The vertex rows below follow v
      // too, so swapping them would transpose the patch against the surface's own fill.
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) p = p + net.P[i][j].Xyz() * (bv[i] * bu[j]);
      // Row by row, n + 1 vertices to a row: at n = 8, r = 2, k = 3 is vertex 21 and the last is
      // 80, so out must hold 81.
      SurfaceGCVertex_K& x = out[r * (n + 1) + k];
      x.pos[0] = p.x, x.pos[1] = p.y, x.pos[2] = p.z, x.rest = p.y;
      // Scope's constant attributes in vertex form: colour 0.5 as 127, and the upward normal as 63
      // in y.
      x.color[0] = x.color[1] = x.color[2] = 127, x.color[3] = 255;
      x.normal[0] = 0, x.normal[1] = 63, x.normal[2] = 0;
      // Texture coordinates are scaled by 1024; at n = 8 a step is exactly 128, so the cast loses
      // nothing.
      x.uv0[0] = x.uv1[0] = static_cast<int16_t>(1024 * u);
      x.uv0[1] = x.uv1[1] = static_cast<int16_t>(1024 * v);
    }
  }
}

void BM_PatchFillVsBernstein(benchmark::State& state) {
  Scope scope;
  // Declared after scope, so it is destroyed while the surface that owns its entry still exists.
  SurfaceCache_K cache;
  unsigned short slot = SurfaceCache_K::kNoEntry;
  SurfaceCacheGCEntry_K* entry = nullptr;
  // One level-8 entry is taken here, outside the timing, and every fill overwrites it. The engine
  // side therefore measures tessellation and not cache work.
  cache.GetEntry(scope.surface, slot, 0, 8, &entry);
  const auto& patches = scope.surface->GetPatches();
  if (patches.GetSize() == 0 || !entry) {
    state.SkipWithError("the surface has no patch to fill");
    return;
  }
  std::vector<QuadCtrlPoint_K> nets(patches.GetSize());
  // The control nets are fetched beforehand, so the reference side is timed on evaluation alone,
  // whereas FillCache starts from the patch itself.
  for (long i = 0; i < patches.GetSize(); ++i) scope.surface->GetQuadPatchCtrlPoint(patches[i], nets[i]);
  std::vector<SurfaceGCVertex_K> direct(81);
  constexpr int kFills = 200;
  Compare(state,
          {.run =
               [&] {
                 for (int f = 0; f < kFills; ++f) {
                   FillDirect(nets[f % nets.size()], direct.data(), 8);
                   benchmark::DoNotOptimize(direct.data());
                 }
               },
           .units = kFills},
          {.run =
               [&] {
                 for (int f = 0; f < kFills; ++f) {
                   // Both sides go through the patches in the same order, so they do the same mix
                   // of work.
                   scope.surface->FillCache(entry, patches[f % patches.GetSize()]);
                   benchmark::DoNotOptimize(entry->GetVerticesPtr());
                 }
               },
           .units = kFills});
  // Every patch's vertices alike on both sides: positions within 1e-4 of the
  // patch's size (forward differences gather a little rounding), the 8-bit
  // colours and normals and the 16-bit texture coordinates within a unit.
  double worst = 0;
  // Counts vertices, not fields: a vertex with both its colour and its normal off adds one.
  long attributes = 0;
  for (long i = 0; i < patches.GetSize(); ++i) {
    // Both buffers hold just one patch at a time, so each patch is filled again on both sides
    // before it is compared.
    scope.surface->FillCache(entry, patches[i]);
    FillDirect(nets[i], direct.data(), 8);
    const SurfaceGCVertex_K* v = entry->GetVerticesPtr();
    for (long k = 0; k < 81; ++k) {
      const SurfaceGCVertex_K &a = v[k], &b = direct[k];
      for (int c = 0; c < 3; ++c) worst = std::max(worst, double(std::fabs(a.pos[c] - b.pos[c])));
      worst = std::max(worst, double(std::fabs(a.rest - b.rest)));
      const auto near = [](int x, int y) { return std::abs(x - y) <= 1; };
      bool same = true;
      for (int c = 0; c < 4; ++c) same = same && near(a.color[c], b.color[c]);
      for (int c = 0; c < 3; ++c) same = same && near(a.normal[c], b.normal[c]);
      for (int c = 0; c < 2; ++c) same = same && near(a.uv0[c], b.uv0[c]) && near(a.uv1[c], b.uv1[c]);
      attributes += same ? 0 : 1;
    }
  }
  // Only now, since v points into this entry's vertices.
  cache.FreeEntry(slot);
  state.counters["max_difference"] = worst;
  state.counters["attribute_mismatches"] = static_cast<double>(attributes);
  if (worst > 1e-4 * kPatchSize || attributes > 0) state.SkipWithError("the two tessellations differ");
}
BENCHMARK(BM_PatchFillVsBernstein)->Iterations(31)->Unit(benchmark::kMicrosecond);

// Must fit an unsigned short, the type in which patch numbers go to the cache and come back to
// ClearCacheSlot.
constexpr long kPatches = 10000;
constexpr int kFrames = 8;

// Owners of 10,000 patch slots.
struct Slots : SurfaceCacheOwner_K {
  std::vector<unsigned short> slots = std::vector<unsigned short>(kPatches, SurfaceCache_K::kNoEntry);
  // p is the patch number given to GetEntry. Resetting its slot makes the patch ask for a new
  // entry when next drawn, and keeps the final count of held entries right.
  void ClearCacheSlot(unsigned short p) override { slots[p] = SurfaceCache_K::kNoEntry; }
};

// Which patches a frame draws: a window of 6,000 that slides by 500.
bool Drawn(int frame, long p) {
  // In frame 3 the window starts at 1500: patch 7499 is at offset 5999 and drawn, patch 1400 at
  // 9900 and not. Adding kPatches keeps the left side of % from going negative.
  const long first = (frame * 500L) % kPatches;
  return ((p - first + kPatches) % kPatches) < 6000;
}

struct MapEntry {
  // Set to 0 when drawn and raised at the end of each frame. A patch last drawn in frame f has age
  // 1 after f, 2 after f + 1, and is erased at the end of f + 2.
  uint8_t age = 0;
  std::vector<SurfaceGCVertex_K> grid;
};

void BM_SurfaceCacheVsUnorderedMap(benchmark::State& state) {
  // Outlives the cache declared next, which calls back into its owner. Cache and map both keep
  // their contents from run to run, so only the first run starts empty.
  Slots owner;
  SurfaceCache_K cache;
  std::unordered_map<long, MapEntry> map;
  long engineEntries = 0, mapEntries = 0;
  Compare(state,
          {.run =
               [&] {
                 for (int f = 0; f < kFrames; ++f) {
                   for (long p = 0; p < kPatches; ++p) {
                     if (!Drawn(f, p)) continue;
                     auto [it, added] = map.try_emplace(p);
                     it->second.age = 0;
                     // 16 is (3 + 1)^2, the vertices of the level 3 asked of the engine's cache.
                     // Only a new entry allocates; a refreshed one keeps its grid.
                     if (added) it->second.grid.resize(16);
                     benchmark::DoNotOptimize(it->second.grid.data());
                   }
                   for (auto it = map.begin(); it != map.end();) {
                     if (it->second.age == 2) {
                       // erase returns the next entry, so the iterator moves on here or by ++it,
                       // never both.
                       it = map.erase(it);
                     } else {
                       ++it->second.age;
                       ++it;
                     }
                   }
                 }
                 mapEntries = static_cast<long>(map.size());
               },
           .units = kFrames},
          {.run =
               [&] {
                 for (int f = 0; f < kFrames; ++f) {
                   for (long p = 0; p < kPatches; ++p) {
                     if (!Drawn(f, p)) continue;
                     SurfaceCacheGCEntry_K* e = nullptr;
                     cache.GetEntry(&owner, owner.slots[p], static_cast<unsigned short>(p), 3, &e);
                     benchmark::DoNotOptimize(e);
                   }
                   // Once a frame and after the draws, as in the map's walk; at another point the
                   // two would drop patches at different times.
                   cache.Age();
                 }
                 engineEntries = 0;
                 for (unsigned short s : owner.slots) engineEntries += s != SurfaceCache_K::kNoEntry;
               },
           .units = kFrames});
  // Compares how many entries each side holds after its last run. For the map that is 6,500: the
  // 6,000 of the last frame and the 500 that left the window just before it.
  if (engineEntries != mapEntries) state.SkipWithError("the two caches hold other entries");
}
BENCHMARK(BM_SurfaceCacheVsUnorderedMap)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace

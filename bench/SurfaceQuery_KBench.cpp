// Collision queries against a patch surface of 20 x 20 curved patches on a
// scene node: segment queries and static sphere queries of the surface with
// its voxel index (20 x 2 x 20 voxels) against the same surface without one,
// which tries every patch in turn (its bounding sphere and box, then its
// tessellation). Both sides answer the same queries and must find the same
// contacts. Two ways of asking:
// - scattered:0  queries as movers ask them, walkers crossing the surface in
//                small steps, so that the patches near one query are those
//                near the next;
// - scattered:1  every query somewhere else on the surface, so that most
//                patches a query reaches have to be tessellated anew.
// The patch collision cache is the program's, shared by both sides, which ask
// it for the same patches in the same order. Each is a comparison of
// bench/Compare.h (speedup = surface without index / surface with it);
// engine_queries_per_s and reference_queries_per_s give the rates.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "bench/UsePool.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/ColSurfaceCache_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/SeadIndex_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/geometry/SurfaceDatas_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/Material_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "tools/bigfile/SurfaceRecordWriter.h"

namespace {

constexpr int kPatches = 20;
constexpr float kCell = 4.0f;
constexpr int kQueries = 1024;
constexpr uint32_t kMaterialFlags = 0x5;
const uint64_t kFaces = ColMask(0, ~0u);

float Height(float x, float z) { return 3 * std::sin(x * 0.15f) * std::cos(z * 0.2f) + 0.02f * x * z; }

// A material animation whose material gives the surfaces' collision flags,
// and the two surfaces on nodes at the origin.
struct QuerySurfaces {
  QuerySurfaces() {
    MathInitTables();
    if (!gData.Cons) gData.Cons = new Console_K();
    if (!gData.ClassMgr) gData.ClassMgr = new ClassManager_K();
    if (!gData.ColSurfaceCache) gData.ColSurfaceCache = new ColSurfaceCache_K();
    ClassManager_K& cm = *gData.ClassMgr;
    cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    cm.RegisterClass("Points_K", "Object_K", nullptr);
    cm.RegisterClass("PointsData_K", "ObjectData_K", nullptr);
    cm.RegisterClass("Surface_K", "Points_K", Surface_K::NewObject);
    cm.RegisterClass("SurfaceDatas_K", "PointsData_K", SurfaceDatas_K::NewObject);
    cm.RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
    cm.RegisterClass("MaterialAnim_K", "Material_K", MaterialAnim_K::NewObject);
    pool = new Mat4x4Buffer_K(64);
    const UsePool use(pool);

    auto* anim = static_cast<MaterialAnim_K*>(
        cm.GetPtr(cm.NewResource(Name_K("MaterialAnim_K"), Name_K("QueryBenchMaterialAnim"))));
    const BaseObject_KHdl mh = cm.NewObject("Material_K");
    *static_cast<Material_K*>(cm.GetPtr(mh))->GetCollisionFlag() = kMaterialFlags;
    anim->SetMaterial(Material_KHdl(mh));

    PatchGridSpec spec;
    spec.nx = spec.nz = kPatches;
    spec.cell = kCell;
    spec.facesUp = true;
    spec.height = Height;
    spec.material = [](int, int) { return Name_K("QueryBenchMaterialAnim").id; };
    SurfaceRecord record = MakePatchGrid(spec);
    plain = Place(record, "QUERY_PLAIN");
    BuildSeadIndex(record, kPatches, 2, kPatches);
    indexed = Place(record, "QUERY_INDEXED");
    side = kPatches * kCell;
  }

  struct Placed {
    Surface_K* surface = nullptr;
    ObjectDatas_K* datas = nullptr;
    Node_K* node = nullptr;
  };

  Placed Place(const SurfaceRecord& record, const char* name) {
    ClassManager_K& cm = *gData.ClassMgr;
    Placed p;
    p.surface = static_cast<Surface_K*>(cm.GetPtr(cm.NewResource(Name_K("Surface_K"), Name_K(name))));
    const std::vector<uint8_t> data = WriteSurfaceRecord(record);
    void* cursor = const_cast<uint8_t*>(data.data());
    cm.SetLoadLimit(data.data() + data.size());
    p.surface->Load(&cursor);
    cm.SetLoadLimit(nullptr);
    p.surface->EndLoad();
    p.surface->AfterEndLoad();
    const ObjectHeaderRecord header = SurfaceHeader(record, Name_K(name).id);
    p.surface->SetBSphere(Sphere_K(Vec3f(header.sphere[0], header.sphere[1], header.sphere[2]), header.sphere[3]));
    const BaseObject_KHdl dh = cm.NewObject(Name_K("SurfaceDatas_K"), Name_K(name));
    p.datas = static_cast<ObjectDatas_K*>(cm.GetPtr(dh));
    p.node = Node_KHdl(cm.NewObject(Name_K("Node_K"), Name_K(name))).GetPtr();
    p.node->SetObject(p.surface);
    p.node->SetObjectDatas(dh);
    p.node->Changed();
    p.node->Update(nullptr, nullptr);
    return p;
  }

  Mat4x4Buffer_K* pool = nullptr;
  Placed plain, indexed;
  float side = 0;
};

// One set of surfaces for the process: they stay in the class manager.
QuerySurfaces& Surfaces() {
  static std::unique_ptr<QuerySurfaces> s;
  if (!s) s = std::make_unique<QuerySurfaces>();
  return *s;
}

// Where the queries are asked: kQueries points on the ground with a heading,
// scattered over the surface or along walkers' paths (16 walkers of 64 steps
// of half a unit, turning a little at each).
struct Spot {
  Vec3f ground;
  Vec3f heading;
};

std::vector<Spot> Spots(float side, bool scattered) {
  std::mt19937 rng(51);
  std::uniform_real_distribution<float> at(2, side - 2), turn(-0.3f, 0.3f), angle(0, 6.2831853f);
  std::vector<Spot> spots;
  const auto ground = [](float x, float z) { return Vec3f(x, Height(x, z), z); };
  if (scattered) {
    for (int i = 0; i < kQueries; ++i) {
      const float a = angle(rng);
      spots.push_back({ground(at(rng), at(rng)), Vec3f(std::cos(a), 0, std::sin(a))});
    }
    return spots;
  }
  for (int w = 0; w < 16; ++w) {
    float x = at(rng), z = at(rng), a = angle(rng);
    for (int s = 0; s < kQueries / 16; ++s) {
      a += turn(rng);
      x += 0.5f * std::cos(a);
      z += 0.5f * std::sin(a);
      // Turned back at the surface's border.
      if (x < 2 || x > side - 2 || z < 2 || z > side - 2) {
        a += 3.1415927f;
        x = std::fmin(std::fmax(x, 2.0f), side - 2);
        z = std::fmin(std::fmax(z, 2.0f), side - 2);
      }
      spots.push_back({ground(x, z), Vec3f(std::cos(a), 0, std::sin(a))});
    }
  }
  return spots;
}

// What a side found: contacts, and their summed distances.
struct Found {
  long hits = 0;
  double sum = 0;
  bool operator==(const Found& o) const { return hits == o.hits && std::fabs(sum - o.sum) <= 1e-3 * (1 + o.sum); }
};

// The two sides' rates, from their times for one run of `queries` queries.
void Rates(benchmark::State& state, std::size_t queries) {
  const double q = static_cast<double>(queries);
  state.counters["engine_queries_per_s"] = 1e3 * q / state.counters["engine_ms"];
  state.counters["reference_queries_per_s"] = 1e3 * q / state.counters["reference_ms"];
}

// Per spot, two segments: a ground probe from 3 above, 6 long, and a step
// ahead from a unit above the ground, 2 long and slanting down.
void BM_SurfaceSegmentsVsEveryPatch(benchmark::State& state) {
  QuerySurfaces& s = Surfaces();
  const UsePool use(s.pool);
  const std::vector<Spot> spots = Spots(s.side, state.range(0) != 0);
  std::vector<Segment_K> segments;
  for (const Spot& p : spots) {
    segments.emplace_back(p.ground + Vec3f(0, 3, 0), Vec3f(0, -1, 0), 6.0f);
    Vec3f d = p.heading + Vec3f(0, -0.4f, 0);
    d.Normalize();
    segments.emplace_back(p.ground + Vec3f(0, 1, 0), d, 2.0f);
  }
  const auto run = [&](QuerySurfaces::Placed& p, Found& found) {
    found = {};
    for (const Segment_K& seg : segments) {
      ColLineResult_K result;
      if (p.surface->GetCollisionLines(p.node, p.datas, seg, result, kFaces, 0)) {
        ++found.hits;
        found.sum += result.distance;
      }
    }
  };
  Found engine, reference;
  Compare(state, {.run = [&] { run(s.plain, reference); }}, {.run = [&] { run(s.indexed, engine); }});
  Rates(state, segments.size());
  state.counters["hit_share"] = static_cast<double>(engine.hits) / static_cast<double>(segments.size());
  if (!(engine == reference) || engine.hits == 0)
    state.SkipWithError("the indexed surface found other segment hits than every patch tried");
}
BENCHMARK(BM_SurfaceSegmentsVsEveryPatch)
    ->ArgName("scattered")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond);

// Per spot, a sphere of radius 1 whose centre lies 0.8 above the ground.
void BM_SurfaceSpheresVsEveryPatch(benchmark::State& state) {
  QuerySurfaces& s = Surfaces();
  const UsePool use(s.pool);
  const std::vector<Spot> spots = Spots(s.side, state.range(0) != 0);
  // One array for every query, emptied before each: constructing its 256
  // entries would cost more than most queries.
  auto contacts = std::make_unique<ColSphereResultArray_K>();
  const auto run = [&](QuerySurfaces::Placed& p, Found& found) {
    found = {};
    for (const Spot& spot : spots) {
      contacts->Empty();
      p.surface->GetCollisionSphere(p.node, p.datas, Sphere_K(spot.ground + Vec3f(0, 0.8f, 0), 1.0f), *contacts,
                                    kFaces, 0);
      found.hits += contacts->GetSize();
      for (long k = 0; k < contacts->GetSize(); ++k) found.sum += (*contacts)[k].distance;
    }
  };
  Found engine, reference;
  Compare(state, {.run = [&] { run(s.plain, reference); }}, {.run = [&] { run(s.indexed, engine); }});
  Rates(state, spots.size());
  state.counters["contacts_per_query"] = static_cast<double>(engine.hits) / kQueries;
  if (!(engine == reference) || engine.hits == 0)
    state.SkipWithError("the indexed surface found other sphere contacts than every patch tried");
}
BENCHMARK(BM_SurfaceSpheresVsEveryPatch)
    ->ArgName("scattered")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(31)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Level-of-detail collision speed: segment and sphere queries against each
// of 10,000 LOD boxes (written and loaded as a level holds them), the way a
// world query tests the candidates its grid lists.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/UsePool.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/LodData_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "tools/bigfile/LodRecordWriter.h"

namespace {

constexpr int kLods = 10000;

// 100 x 100 LOD boxes on a ground grid, 4 units apart, each on its own node.
struct LodField {
  LodField() {
    MathInitTables();
    if (!gData.Cons) gData.Cons = new Console_K();
    if (!gData.ClassMgr) gData.ClassMgr = new ClassManager_K();
    ClassManager_K& cm = *gData.ClassMgr;
    cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    cm.RegisterClass("Lod_K", "Object_K", Lod_K::NewObject);
    cm.RegisterClass("LodData_K", "ObjectData_K", LodData_K::NewObject);
    // A pool of its own for the field's nodes, so that the nodes other
    // benchmarks left in the shared pool take no room from them.
    Mat4x4Buffer_K* shared = gData.MatrixBuffer;
    pool = new Mat4x4Buffer_K(kLods + 1000);
    gData.MatrixBuffer = pool;
    const float centre[3] = {0, 1, 0}, half[3] = {1, 1, 1};
    const LodResource res = WriteLodBox(Name_K("lodbox").id, 0, centre, half, 1);
    for (int i = 0; i < kLods; ++i) {
      auto* lod = static_cast<Lod_K*>(cm.GetPtr(cm.NewObject(Name_K("Lod_K"), Name_K("lodbox"))));
      void* cursor = const_cast<uint8_t*>(res.links.data());
      cm.SetLoadLimit(res.links.data() + res.links.size());
      lod->LoadLinks(&cursor);
      cursor = const_cast<uint8_t*>(res.data.data());
      cm.SetLoadLimit(res.data.data() + res.data.size());
      lod->Load(&cursor);
      cm.SetLoadLimit(nullptr);
      auto* datas = static_cast<LodData_K*>(cm.GetPtr(cm.NewObject(Name_K("LodData_K"), Name_K("d"))));
      Node_K* n = Node_KHdl(cm.NewObject(Name_K("Node_K"), Name_K("n"))).GetPtr();
      n->SetObject(lod);
      n->SetObjectDatas(datas->GetHandle());
      n->SetTranslation(Vec3f(4.0f * (i % 100), 0, 4.0f * (i / 100)));
      n->Changed();
      n->Update(nullptr, nullptr);
      nodes.push_back(n);
      lods.push_back(lod);
      data.push_back(datas);
    }
    if (shared) gData.MatrixBuffer = shared;
  }
  Mat4x4Buffer_K* pool = nullptr;
  std::vector<Node_K*> nodes;
  std::vector<Lod_K*> lods;
  std::vector<LodData_K*> data;
};

LodField& Field() {
  static LodField field;
  return field;
}


// One query: a downward segment at a random ground point, tested against
// every LOD; about one point in four lies over a box.
void BM_LodSegmentQuery(benchmark::State& state) {
  LodField& f = Field();
  const UsePool use(f.pool);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-2.0f, 398.0f);
  long hits = 0;
  for (auto _ : state) {
    const Segment_K seg(Vec3f(u(rng), 10, u(rng)), Vec3f(0, -1, 0), 20);
    ColLineResult_K result;
    for (int i = 0; i < kLods; ++i)
      f.lods[i]->GetCollisionLines(f.nodes[i], f.data[i], seg, result, ColMask(0x700, ~0u), 0);
    hits += result.found;
    benchmark::DoNotOptimize(result);
  }
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["lod tests/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLods, benchmark::Counter::kIsRate);
  state.counters["hit share"] = state.iterations() ? static_cast<double>(hits) / state.iterations() : 0.0;
}
BENCHMARK(BM_LodSegmentQuery);

// One query: a sphere of radius 1 at a random point near the ground against every LOD.
void BM_LodSphereQuery(benchmark::State& state) {
  LodField& f = Field();
  const UsePool use(f.pool);
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(-2.0f, 398.0f);
  long contacts = 0;
  for (auto _ : state) {
    ColSphereResultArray_K results;
    const Sphere_K s(Vec3f(u(rng), 1, u(rng)), 1.0f);
    for (int i = 0; i < kLods; ++i)
      f.lods[i]->GetCollisionSphere(f.nodes[i], f.data[i], s, results, ColMask(0x700, ~0u), 0);
    contacts += results.GetSize();
    benchmark::DoNotOptimize(results);
  }
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["lod tests/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLods, benchmark::Counter::kIsRate);
  state.counters["contacts/query"] = state.iterations() ? static_cast<double>(contacts) / state.iterations() : 0.0;
}
BENCHMARK(BM_LodSphereQuery);

}  // namespace

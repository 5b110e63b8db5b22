// Whole-world collision queries: segment probes and sphere queries over a
// world of 5,000 LOD boxes (written and loaded as a level holds them, and
// referenced in the world's collision grid), each against the same question
// asked of every object in turn. The counters give the queries per second;
// the ratio of the two rates is what the grid saves.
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
#include "engine/scene/World_K.h"
#include "tools/bigfile/LodRecordWriter.h"

namespace {

constexpr int kObjects = 5000;
constexpr int kColumns = 50;  // 50 x 100 boxes, 4 units apart
constexpr float kSpacing = 4.0f;
const uint64_t kBoxes = ColMask(COLHI_LOD_BOXES, ~0u);

struct QueryWorld {
  QueryWorld() {
    MathInitTables();
    if (!gData.Cons) gData.Cons = new Console_K();
    if (!gData.ClassMgr) gData.ClassMgr = new ClassManager_K();
    ClassManager_K& cm = *gData.ClassMgr;
    cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    cm.RegisterClass("Lod_K", "Object_K", Lod_K::NewObject);
    cm.RegisterClass("LodData_K", "ObjectData_K", LodData_K::NewObject);
    cm.RegisterClass("World_K", "ResourceObject_K", World_K::NewObject);
    // A pool of its own for the field's nodes, so that the nodes other
    // benchmarks left in the shared pool take no room from them.
    Mat4x4Buffer_K* shared = gData.MatrixBuffer;
    pool = new Mat4x4Buffer_K(kObjects + 1000);
    gData.MatrixBuffer = pool;
    world = World_KHdl(cm.NewObject(Name_K("World_K"), Name_K("querybench"))).GetPtr();
    const float sideX = kColumns * kSpacing, sideZ = (kObjects / kColumns) * kSpacing;
    world->CollisionGrid().Init(Vec2f(-8, -8), Vec2f(sideX + 8, sideZ + 8), 32, 64);

    const float centre[3] = {0, 1, 0}, half[3] = {1, 1, 1};
    const LodResource res = WriteLodBox(Name_K("querybox").id, 0, centre, half, 1);
    for (int i = 0; i < kObjects; ++i) {
      auto* lod = static_cast<Lod_K*>(cm.GetPtr(cm.NewObject(Name_K("Lod_K"), Name_K("querybox"))));
      void* cursor = const_cast<uint8_t*>(res.links.data());
      cm.SetLoadLimit(res.links.data() + res.links.size());
      lod->LoadLinks(&cursor);
      cursor = const_cast<uint8_t*>(res.data.data());
      cm.SetLoadLimit(res.data.data() + res.data.size());
      lod->Load(&cursor);
      cm.SetLoadLimit(nullptr);
      auto* datas = static_cast<LodData_K*>(cm.GetPtr(cm.NewObject(Name_K("LodData_K"), Name_K("qd"))));
      Node_K* n = Node_KHdl(cm.NewObject(Name_K("Node_K"), Name_K("qn"))).GetPtr();
      n->SetObject(lod);
      n->SetObjectDatas(datas->GetHandle());
      n->SetTranslation(Vec3f(kSpacing * (i % kColumns), 0, kSpacing * (i / kColumns)));
      n->Changed();
      n->Update(nullptr, nullptr);
      world->CollisionGrid().Ref(n->GetCollisionRef(), n, n->GetCollisionRect());
      nodes.push_back(n);
      lods.push_back(lod);
      data.push_back(datas);
    }
    if (shared) gData.MatrixBuffer = shared;
  }
  World_K* world = nullptr;
  Mat4x4Buffer_K* pool = nullptr;
  std::vector<Node_K*> nodes;
  std::vector<Lod_K*> lods;
  std::vector<LodData_K*> data;
};

QueryWorld& World() {
  static QueryWorld w;
  return w;
}


// A random point over the field; about one in four lies over a box.
struct Points {
  std::mt19937 rng{11};
  std::uniform_real_distribution<float> x{-2.0f, kColumns * kSpacing - 2.0f};
  std::uniform_real_distribution<float> z{-2.0f, (kObjects / kColumns) * kSpacing - 2.0f};
  Vec3f Next(float y) { return Vec3f(x(rng), y, z(rng)); }
};

void Finish(benchmark::State& state, long hits) {
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// A downward probe of 20 units from 10 above the ground.
void BM_WorldSegmentQuery(benchmark::State& state) {
  QueryWorld& w = World();
  const UsePool use(w.pool);
  Points p;
  long hits = 0;
  for (auto _ : state) {
    const Segment_K seg(p.Next(10), Vec3f(0, -1, 0), 20);
    ColLineResult_K result;
    hits += w.world->GetCollisionLines(seg, result, kBoxes, 0);
  }
  Finish(state, hits);
}
BENCHMARK(BM_WorldSegmentQuery);

void BM_BruteSegmentQuery(benchmark::State& state) {
  QueryWorld& w = World();
  const UsePool use(w.pool);
  Points p;
  long hits = 0;
  for (auto _ : state) {
    const Segment_K seg(p.Next(10), Vec3f(0, -1, 0), 20);
    ColLineResult_K result;
    for (int i = 0; i < kObjects; ++i) w.lods[i]->GetCollisionLines(w.nodes[i], w.data[i], seg, result, kBoxes, 0);
    hits += result.found;
  }
  Finish(state, hits);
}
BENCHMARK(BM_BruteSegmentQuery);

// A sphere of radius 0.6 a unit above the ground.
void BM_WorldSphereQuery(benchmark::State& state) {
  QueryWorld& w = World();
  const UsePool use(w.pool);
  Points p;
  long hits = 0;
  for (auto _ : state) {
    ColSphereResultArray_K contacts;
    hits += w.world->GetCollisionSphere(Sphere_K(p.Next(1.0f), 0.6f), contacts, kBoxes, 0);
  }
  Finish(state, hits);
}
BENCHMARK(BM_WorldSphereQuery);

void BM_BruteSphereQuery(benchmark::State& state) {
  QueryWorld& w = World();
  const UsePool use(w.pool);
  Points p;
  long hits = 0;
  for (auto _ : state) {
    ColSphereResultArray_K contacts;
    const Sphere_K s(p.Next(1.0f), 0.6f);
    for (int i = 0; i < kObjects; ++i) w.lods[i]->GetCollisionSphere(w.nodes[i], w.data[i], s, contacts, kBoxes, 0);
    hits += contacts.GetSize() > 0;
  }
  Finish(state, hits);
}
BENCHMARK(BM_BruteSphereQuery);

}  // namespace

// Whole-world collision queries: downward segment probes and sphere queries
// over worlds of 5,000 and 50,000 LOD boxes (written and loaded as a level
// holds them, and referenced in the world's collision grid, whose cells keep
// about the same size however large the world), each against brute force:
// the same question asked of every object of the world in turn, with the
// same checks of the node's flags that the world makes of the grid's
// candidates. Both sides answer the same queries and must find the same hits;
// the world, far faster, answers them over again within a run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "bench/Heap.h"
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

constexpr float kSpacing = 4.0f;  // between the boxes' centres
constexpr float kCell = 6.5f;     // about the side of a grid cell
constexpr int kQueries = 256;  // in a set
constexpr int kSets = 16;     // the world answers every set in a run, brute force one
const uint64_t kBoxes = ColMask(COLHI_LOD_BOXES, ~0u);

// Boxes on a field of columns x rows, as near square as the count allows (50
// x 100 for 5,000, 200 x 250 for 50,000).
struct QueryWorld {
  explicit QueryWorld(int count) : objects(count), columns(count >= 50000 ? 200 : 50) {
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
    pool = new Mat4x4Buffer_K(count + 1000);
    const UsePool use(pool);
    world = World_KHdl(cm.NewObject(Name_K("World_K"), Name_K("querybench"))).GetPtr();
    const float sideX = columns * kSpacing + 16, sideZ = (count / columns) * kSpacing + 16;
    world->CollisionGrid().Init(Vec2f(-8, -8), Vec2f(sideX - 8, sideZ - 8), static_cast<long>(std::ceil(sideX / kCell)),
                                static_cast<long>(std::ceil(sideZ / kCell)));

    const float centre[3] = {0, 1, 0}, half[3] = {1, 1, 1};
    const LodResource res = WriteLodBox(Name_K("querybox").id, 0, centre, half, 1);
    for (int i = 0; i < count; ++i) {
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
      n->SetTranslation(Vec3f(kSpacing * (i % columns), 0, kSpacing * (i / columns)));
      n->Changed();
      n->Update(nullptr, nullptr);
      world->CollisionGrid().Ref(n->GetCollisionRef(), n, n->GetCollisionRect());
      nodes.push_back(n);
      lods.push_back(lod);
      data.push_back(datas);
    }
    // Random points over the field; about one in four lies over a box.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-2.0f, columns * kSpacing - 2.0f);
    std::uniform_real_distribution<float> z(-2.0f, (count / columns) * kSpacing - 2.0f);
    points.resize(kSets);
    for (std::vector<Vec3f>& set : points)
      for (int i = 0; i < kQueries; ++i) set.emplace_back(x(rng), 0.0f, z(rng));
  }

  // Whether the world would ask the node: the checks it makes of a candidate.
  bool Asked(const Node_K* n) const {
    return (n->GetFlag() & Node_K::NF_COLLIDABLE) && !(n->GetFlag() & world->GetQueryExcludedFlags());
  }

  int objects, columns;
  World_K* world = nullptr;
  Mat4x4Buffer_K* pool = nullptr;
  std::vector<Node_K*> nodes;
  std::vector<Lod_K*> lods;
  std::vector<LodData_K*> data;
  std::vector<std::vector<Vec3f>> points;  // kSets sets of kQueries
};

// One world of each size for the process: the nodes stay in the class manager.
QueryWorld& World(int count) {
  // 50,000 boxes with their nodes and data outgrow the console-sized heap.
  static const bool heap = (UseHeapOfAtLeast(256u << 20), true);
  benchmark::DoNotOptimize(heap);
  static std::map<int, std::unique_ptr<QueryWorld>> worlds;
  std::unique_ptr<QueryWorld>& w = worlds[count];
  if (!w) w = std::make_unique<QueryWorld>(count);
  return *w;
}

// What a side found over one set of queries: hits, and their summed distances.
struct Found {
  long hits = 0;
  double sum = 0;
  bool operator==(const Found& o) const { return hits == o.hits && std::fabs(sum - o.sum) <= 1e-3 * (1 + o.sum); }
};

// Runs the comparison: ask(set, brute) answers one set of queries, by brute
// force or through the world. Fails the benchmark unless every set that brute
// force answered found what the world found; the share of hits per query.
template <class Ask>
double CompareSets(benchmark::State& state, Ask ask, const char* mismatch) {
  std::vector<Found> world(kSets), brute(kSets);
  std::vector<bool> bruteAsked(kSets, false);
  int next = 0;
  Compare(state,
          {.run =
               [&] {
                 const int set = next++ % kSets;
                 brute[set] = ask(set, true);
                 bruteAsked[set] = true;
               }},
          {.run =
               [&] {
                 for (int set = 0; set < kSets; ++set) world[set] = ask(set, false);
               },
           .units = kSets});
  long hits = 0;
  for (int set = 0; set < kSets; ++set) {
    hits += world[set].hits;
    if (bruteAsked[set] && !(world[set] == brute[set])) state.SkipWithError(mismatch);
  }
  return static_cast<double>(hits) / (kSets * kQueries);
}

// A downward probe of 20 units from 10 above the ground.
Segment_K Probe(const Vec3f& p) { return Segment_K(Vec3f(p.x, 10, p.z), Vec3f(0, -1, 0), 20); }

void BM_WorldSegmentVsBrute(benchmark::State& state) {
  QueryWorld& w = World(static_cast<int>(state.range(0)));
  const UsePool use(w.pool);
  state.counters["hit_share"] = CompareSets(
      state,
      [&](int set, bool brute) {
        Found found;
        for (const Vec3f& p : w.points[set]) {
          ColLineResult_K result;
          const Segment_K seg = Probe(p);
          if (brute) {
            for (int i = 0; i < w.objects; ++i)
              if (w.Asked(w.nodes[i])) w.lods[i]->GetCollisionLines(w.nodes[i], w.data[i], seg, result, kBoxes, 0);
          } else {
            w.world->GetCollisionLines(seg, result, kBoxes, 0);
          }
          if (result.found) {
            ++found.hits;
            found.sum += result.distance;
          }
        }
        return found;
      },
      "the world's probes found other hits than brute force");
}
BENCHMARK(BM_WorldSegmentVsBrute)
    ->ArgName("objects")
    ->Arg(5000)
    ->Arg(50000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

// A sphere of radius 0.6 a unit above the ground.
void BM_WorldSphereVsBrute(benchmark::State& state) {
  QueryWorld& w = World(static_cast<int>(state.range(0)));
  const UsePool use(w.pool);
  // One list for every query, emptied before each: making one clears its 256
  // entries, which costs more than most of the world's queries.
  auto list = std::make_unique<ColSphereResultArray_K>();
  ColSphereResultArray_K& contacts = *list;
  state.counters["contacts_per_query"] = CompareSets(
      state,
      [&](int set, bool brute) {
        Found found;
        for (const Vec3f& p : w.points[set]) {
          contacts.Empty();
          const Sphere_K s(Vec3f(p.x, 1.0f, p.z), 0.6f);
          if (brute) {
            for (int i = 0; i < w.objects; ++i)
              if (w.Asked(w.nodes[i])) w.lods[i]->GetCollisionSphere(w.nodes[i], w.data[i], s, contacts, kBoxes, 0);
          } else {
            w.world->GetCollisionSphere(s, contacts, kBoxes, 0);
          }
          found.hits += contacts.GetSize();
          for (long k = 0; k < contacts.GetSize(); ++k) found.sum += contacts[k].distance;
        }
        return found;
      },
      "the world's sphere queries found other contacts than brute force");
}
BENCHMARK(BM_WorldSphereVsBrute)
    ->ArgName("objects")
    ->Arg(5000)
    ->Arg(50000)
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace

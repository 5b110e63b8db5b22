// Ground grid speed: referencing 10,000 moving nodes per frame in a 64 x 64
// grid, and gathering a query zone around a point.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"

namespace {

// Times two uses of one grid scene: referencing each node again after a small move, and filling a
// fixed array of records from a square zone. The scene is built on first use, before the timed
// loop, and then shared, so a gather run meets the node positions that any earlier move run left
// behind. Nodes and velocities are parallel arrays, matched by index.
constexpr int kGridNodes = 10000;
constexpr float kSide = 1024.0f;  // 64 cells of 16 units

struct GridScene {
  GridScene() {
    MathInitTables();
    // Globals that are already set are reused; Node_K is registered only along with a class
    // manager made here.
    if (!gData.Cons) gData.Cons = new Console_K();
    if (!gData.ClassMgr) {
      gData.ClassMgr = new ClassManager_K();
      gData.ClassMgr->RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    }
    if (!gData.MatrixBuffer) gData.MatrixBuffer = new Mat4x4Buffer_K();
    grid.Init(Vec2f(0, 0), Vec2f(kSide, kSide), 64, 64);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(0.0f, kSide), rad(0.5f, 6.0f);
    for (int i = 0; i < kGridNodes; ++i) {
      Node_K* n = Node_KHdl(gData.ClassMgr->NewObject(Name_K("Node_K"), Name_K("g"))).GetPtr();
      n->GetWorldSphere() = Sphere_K(Vec3f(pos(rng), 0, pos(rng)), rad(rng));
      grid.Ref(n->GetCollisionRef(), n, n->GetCollisionRect());
      // These are raw pointers, so the nodes must stay alive as long as the scene is used.
      nodes.push_back(n);
      // Dividing by the side and taking off 0.5 gives a step between -0.5 and 0.5 on each axis.
      velocity.push_back(Vec2f(pos(rng) / kSide - 0.5f, pos(rng) / kSide - 0.5f));
    }
  }
  SeadHandle_K grid;
  std::vector<Node_K*> nodes;
  std::vector<Vec2f> velocity;
};

GridScene& Scene() {
  static GridScene s;
  return s;
}

// Every node moves by up to half a unit a frame and bounces off the edges;
// about one in twenty changes cells.
void BM_GridRefMovingNodes(benchmark::State& state) {
  GridScene& s = Scene();
  for (auto _ : state) {
    for (size_t i = 0; i < s.nodes.size(); ++i) {
      Node_K* n = s.nodes[i];
      Vec3f& c = n->GetWorldSphere().center;
      Vec2f& v = s.velocity[i];
      c.x += v.x;
      c.z += v.y;
      // The sign flips after the step, so a node can be referenced just outside the grid for a
      // frame: 0.2 with a step of -0.3 goes to -0.1, then returns to 0.2.
      if (c.x < 0 || c.x > kSide) v.x = -v.x;
      if (c.z < 0 || c.z > kSide) v.y = -v.y;
      s.grid.Ref(n->GetCollisionRef(), n, n->GetCollisionRect());
    }
  }
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kGridNodes, benchmark::Counter::kIsRate);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GridRefMovingNodes);

// The usual zone of 1,024 records around a point, 64 units each way.
void BM_GridGatherZone(benchmark::State& state) {
  GridScene& s = Scene();
  std::mt19937 rng(9);
  // Keeping 64 units from the edges holds the whole 128 x 128 zone inside the grid. With evenly
  // spread nodes it covers about 10,000 / 64 = 156 centres, well under the 1,024 records.
  std::uniform_real_distribution<float> pos(64.0f, kSide - 64.0f);
  SeadZoneData_K storage[1024];
  long listed = 0;
  for (auto _ : state) {
    const Vec2f p(pos(rng), pos(rng));
    SeadZone_K zone(storage, 1024, Node_K::NF_COLLIDABLE, 0x40000);
    zone.ValidZone(s.grid, Vec2f(p.x - 64, p.y - 64), Vec2f(p.x + 64, p.y + 64));
    listed += zone.GetCount();
    benchmark::DoNotOptimize(storage[0]);
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(listed), benchmark::Counter::kIsRate);
  state.counters["nodes/zone"] = static_cast<double>(listed) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GridGatherZone);

}  // namespace

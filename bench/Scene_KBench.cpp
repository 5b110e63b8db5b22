// Scene graph speed: the per-frame update of a 10,000-node tree of which 1%
// changed, against updating all of it; and the engine's matrix products
// against GLM's on the same matrices, in alternating rounds.
#include <benchmark/benchmark.h>

#define GLM_FORCE_CTOR_INIT
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Trigo_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"

namespace {

constexpr int kNodes = 10000;

// A random tree: each node hangs under a node made before it.
struct SceneTree {
  SceneTree() {
    MathInitTables();
    gData.Cons = new Console_K();
    gData.ClassMgr = new ClassManager_K();
    gData.ClassMgr->RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    gData.MatrixBuffer = new Mat4x4Buffer_K();
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < kNodes; ++i) {
      Node_K* n = Node_KHdl(gData.ClassMgr->NewObject(Name_K("Node_K"), Name_K("n"))).GetPtr();
      n->SetTranslation(Vec3f(u(rng), u(rng), u(rng)));
      Quat q;
      q = Vec3f(u(rng), u(rng), u(rng));
      n->SetRotation(q);
      if (!nodes.empty())
        nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(rng)]->AddSon(n->GetNodeHdl(), false, false);
      nodes.push_back(n);
    }
    nodes[0]->InitNode(false);
  }
  std::vector<Node_K*> nodes;
};

SceneTree& Tree() {
  static SceneTree tree;
  return tree;
}

void BM_UpdateTreeOnePercentChanged(benchmark::State& state) {
  SceneTree& t = Tree();
  std::mt19937 rng(11);
  std::uniform_int_distribution<size_t> pick(1, t.nodes.size() - 1);
  float x = 0.0f;
  for (auto _ : state) {
    for (int i = 0; i < kNodes / 100; ++i) {
      Node_K* n = t.nodes[pick(rng)];
      n->SetTranslation(Vec3f(x, 0.0f, 0.0f));
      n->Changed();
    }
    x += 0.001f;
    t.nodes[0]->Update(nullptr, nullptr);
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateTreeOnePercentChanged);

void BM_UpdateTreeAllChanged(benchmark::State& state) {
  SceneTree& t = Tree();
  for (auto _ : state) {
    t.nodes[0]->Changed();
    t.nodes[0]->Update(nullptr, nullptr);
  }
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kNodes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdateTreeAllChanged);

constexpr int kMats = 1024;

struct Matrices {
  Matrices() : a(kMats), b(kMats), out(kMats), ga(kMats), gb(kMats), gout(kMats) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int i = 0; i < kMats; ++i) {
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          a[i][r][c] = u(rng);
          b[i][r][c] = u(rng);
          ga[i][r][c] = a[i][r][c];
          gb[i][r][c] = b[i][r][c];
        }
      // Affine, as world matrices are.
      for (int r = 0; r < 3; ++r) a[i][r][3] = b[i][r][3] = ga[i][r][3] = gb[i][r][3] = 0.0f;
      a[i][3][3] = b[i][3][3] = ga[i][3][3] = gb[i][3][3] = 1.0f;
    }
  }
  std::vector<Mat4x4> a, b, out;
  std::vector<glm::mat4> ga, gb, gout;
};

Matrices& Mats() {
  static Matrices m;
  return m;
}

// 512 passes over the 1,024 products per run, so that a run is long beside the clock's cost.
constexpr int kPasses = 512;

void RunMul(Matrices& m) {
  for (int p = 0; p < kPasses; ++p) {
    for (int i = 0; i < kMats; ++i) Mat4x4_Mul(m.out[i], m.a[i], m.b[i]);
    benchmark::DoNotOptimize(m.out.data());
  }
}
void RunConcat(Matrices& m) {
  for (int p = 0; p < kPasses; ++p) {
    for (int i = 0; i < kMats; ++i) m.out[i] = m.a[i] * m.b[i];
    benchmark::DoNotOptimize(m.out.data());
  }
}
// GLM's matrices hold the engine's rows as their columns: a * b is gb * ga.
void RunGlmMul(Matrices& m) {
  for (int p = 0; p < kPasses; ++p) {
    for (int i = 0; i < kMats; ++i) m.gout[i] = m.gb[i] * m.ga[i];
    benchmark::DoNotOptimize(m.gout.data());
  }
}
// The engine's operator* concatenates: a * b applies a, then b (the product
// b a, taking the matrices as affine), which is ga * gb in GLM.
void RunGlmConcat(Matrices& m) {
  for (int p = 0; p < kPasses; ++p) {
    for (int i = 0; i < kMats; ++i) m.gout[i] = m.ga[i] * m.gb[i];
    benchmark::DoNotOptimize(m.gout.data());
  }
}

// Whether the engine's products equal GLM's.
bool SameProducts(const Matrices& m) {
  for (int i = 0; i < kMats; ++i)
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        if (std::fabs(m.out[i][r][c] - m.gout[i][r][c]) > 1e-4f) return false;
  return true;
}

template <void (*Run)(Matrices&), void (*Glm)(Matrices&)>
void BM_ProductsVsGlm(benchmark::State& state) {
  Matrices& m = Mats();
  Compare(state, {.run = [&] { Glm(m); }}, {.run = [&] { Run(m); }});
  state.counters["products_per_run"] = static_cast<double>(kMats) * kPasses;
  if (!SameProducts(m)) state.SkipWithError("the engine's products differ from GLM's");
}
BENCHMARK(BM_ProductsVsGlm<RunMul, RunGlmMul>)
    ->Name("BM_Mat4x4MulVsGlm")
    ->Iterations(31)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProductsVsGlm<RunConcat, RunGlmConcat>)
    ->Name("BM_Mat4x4OperatorVsGlm")
    ->Iterations(31)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

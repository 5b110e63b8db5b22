// Scene graph speed: the per-frame update of a 10,000-node tree of which 1%
// changed, against updating all of it; and the engine's matrix products
// against GLM's in the same run.
#include <benchmark/benchmark.h>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <chrono>
#include <random>
#include <vector>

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
      if (!nodes.empty()) nodes[std::uniform_int_distribution<size_t>(0, nodes.size() - 1)(rng)]->AddSon(n->GetNodeHdl(), false, false);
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

void RunMul(Matrices& m) {
  for (int i = 0; i < kMats; ++i) Mat4x4_Mul(m.out[i], m.a[i], m.b[i]);
  benchmark::DoNotOptimize(m.out.data());
}
void RunConcat(Matrices& m) {
  for (int i = 0; i < kMats; ++i) m.out[i] = m.a[i] * m.b[i];
  benchmark::DoNotOptimize(m.out.data());
}
void RunGlm(Matrices& m) {
  for (int i = 0; i < kMats; ++i) m.gout[i] = m.gb[i] * m.ga[i];
  benchmark::DoNotOptimize(m.gout.data());
}

template <void (*Run)(Matrices&)>
void BM_Products(benchmark::State& state) {
  Matrices& m = Mats();
  for (auto _ : state) Run(m);
  state.counters["products/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kMats, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Products<RunMul>)->Name("BM_Mat4x4_Mul");
BENCHMARK(BM_Products<RunConcat>)->Name("BM_Mat4x4_operator*");
BENCHMARK(BM_Products<RunGlm>)->Name("BM_glm_mat4_operator*");

// Both kinds timed in the same loop: the engine's time over GLM's.
void BM_Mat4x4RatioVsGlm(benchmark::State& state) {
  Matrices& m = Mats();
  using Clock = std::chrono::steady_clock;
  double mul = 0, concat = 0, glmTime = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    RunMul(m);
    auto t1 = Clock::now();
    RunConcat(m);
    auto t2 = Clock::now();
    RunGlm(m);
    auto t3 = Clock::now();
    mul += std::chrono::duration<double>(t1 - t0).count();
    concat += std::chrono::duration<double>(t2 - t1).count();
    glmTime += std::chrono::duration<double>(t3 - t2).count();
  }
  state.counters["Mul/glm"] = mul / glmTime;
  state.counters["operator*/glm"] = concat / glmTime;
}
BENCHMARK(BM_Mat4x4RatioVsGlm);

}  // namespace

// Bone composition speed: the skeleton walk over 30 blocks of 60 bones
// against a plain recursive GLM composition of the same hierarchies (world
// matrix and world rotation of every bone below each root), the two sides
// timed in alternating rounds of one benchmark.
#include <benchmark/benchmark.h>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "bench/UsePool.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/BoneNode_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"

namespace {

constexpr int kBlocks = 30;
constexpr int kBones = 60;
// Walks of all the blocks in one timed round.
constexpr int kPasses = 20;

// One hierarchy in GLM's terms: local transforms, sons and the results.
struct GlmSkeleton {
  std::vector<glm::vec3> t, s;
  std::vector<glm::quat> q;
  std::vector<std::vector<int>> sons;
  std::vector<glm::mat4> world;
  std::vector<glm::quat> rot;

  void Compose(int i) {
    for (int son : sons[i]) {
      const glm::mat4 local =
          glm::translate(glm::mat4(1.0f), t[son]) * glm::mat4_cast(q[son]) * glm::scale(glm::mat4(1.0f), s[son]);
      world[son] = world[i] * local;
      rot[son] = rot[i] * q[son];
      Compose(son);
    }
  }
};

struct Skeletons {
  Skeletons() : pool(kBlocks * kBones * 2 + 64), use(&pool) {
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), sc(0.8f, 1.25f);
    for (int k = 0; k < kBlocks; ++k) {
      BoneNode_K* b = BoneNode_K::NewBlock(kBones);
      GlmSkeleton g;
      g.sons.resize(kBones);
      for (int i = 0; i < kBones; ++i) {
        glm::quat q = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)));
        const glm::vec3 t(u(rng), u(rng), u(rng)), s(sc(rng), sc(rng), sc(rng));
        b[i].SetTranslation(Vec3f(t.x, t.y, t.z));
        b[i].SetRotation(Quat(q.x, q.y, q.z, q.w));
        b[i].SetScale(Vec3f(s.x, s.y, s.z));
        g.t.push_back(t);
        g.q.push_back(q);
        g.s.push_back(s);
      }
      // Each bone under one made before it; sons kept in the same order on
      // both sides.
      std::vector<int> parent(kBones, -1);
      for (int i = 1; i < kBones; ++i) parent[i] = std::uniform_int_distribution<int>(0, i - 1)(rng);
      for (int i = kBones - 1; i >= 1; --i) b[parent[i]].AddSon(&b[i], false);
      for (int i = 1; i < kBones; ++i) g.sons[parent[i]].push_back(i);
      b[0].InitNode();
      g.world.assign(kBones, glm::mat4(1.0f));
      g.rot.assign(kBones, glm::quat(1, 0, 0, 0));
      const Mat4x4& w = *b[0].GetWorldMatrixPtr();
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) g.world[0][r][c] = w[r][c];
      g.rot[0] = g.q[0];
      blocks.push_back(b);
      glm.push_back(std::move(g));
    }
  }
  ~Skeletons() {
    for (BoneNode_K* b : blocks) BoneNode_K::DeleteBlock(b);
  }
  Mat4x4Buffer_K pool;
  UsePool use;
  std::vector<BoneNode_K*> blocks;
  std::vector<GlmSkeleton> glm;
};

void BM_BoneWalkVsGlm(benchmark::State& state) {
  Skeletons sk;
  using Clock = std::chrono::steady_clock;
  std::vector<double> speedups;
  double engineTime = 0, glmTime = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int p = 0; p < kPasses; ++p)
      for (BoneNode_K* b : sk.blocks) BoneNode_K::UpdateSkeleton(b);
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    for (int p = 0; p < kPasses; ++p)
      for (GlmSkeleton& g : sk.glm) g.Compose(0);
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    const double e = std::chrono::duration<double>(t1 - t0).count();
    const double r = std::chrono::duration<double>(t2 - t1).count();
    engineTime += e;
    glmTime += r;
    speedups.push_back(r / e);
  }
  benchmark::DoNotOptimize(sk.glm[0].world.data());
  std::sort(speedups.begin(), speedups.end());
  const double n = static_cast<double>(state.iterations()) * kPasses * kBlocks * (kBones - 1);
  state.counters["speedup"] = speedups[speedups.size() / 2];
  state.counters["speedup_min"] = speedups.front();
  state.counters["speedup_max"] = speedups.back();
  state.counters["engine_ns_per_bone"] = engineTime * 1e9 / n;
  state.counters["glm_ns_per_bone"] = glmTime * 1e9 / n;
}
BENCHMARK(BM_BoneWalkVsGlm)->Unit(benchmark::kMillisecond);

}  // namespace

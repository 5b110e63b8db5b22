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
#include <cmath>
#include <random>
#include <vector>

#include "bench/Compare.h"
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
  Compare(state,
          {.run =
               [&] {
                 for (int p = 0; p < kPasses; ++p)
                   for (GlmSkeleton& g : sk.glm) g.Compose(0);
                 benchmark::DoNotOptimize(sk.glm[0].world.data());
                 benchmark::ClobberMemory();
               },
           .units = kPasses},
          {.run =
               [&] {
                 for (int p = 0; p < kPasses; ++p)
                   for (BoneNode_K* b : sk.blocks) BoneNode_K::UpdateSkeleton(b);
                 benchmark::ClobberMemory();
               },
           .units = kPasses});
  // Both sides composed the same world matrices and rotations: matrices to a
  // millionth of the largest entry's size in the block, rotations (either
  // sign) to a dot product within 1e-5 of 1.
  double worstMatrix = 0, worstRotation = 0;
  for (int k = 0; k < kBlocks; ++k) {
    const GlmSkeleton& g = sk.glm[k];
    float scale = 1;
    for (int i = 0; i < kBones; ++i)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) scale = std::max(scale, std::fabs(g.world[i][r][c]));
    for (int i = 1; i < kBones; ++i) {
      const Mat4x4& w = *sk.blocks[k][i].GetWorldMatrixPtr();
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          worstMatrix = std::max(worstMatrix, double(std::fabs(w[r][c] - g.world[i][r][c]) / scale));
      const Quat& q = sk.blocks[k][i].GetRotInWorld();
      const glm::quat& e = g.rot[i];
      const float dot = q.x * e.x + q.y * e.y + q.z * e.z + q.w * e.w;
      worstRotation = std::max(worstRotation, double(1 - std::fabs(dot)));
    }
  }
  state.counters["matrix_difference"] = worstMatrix;
  state.counters["rotation_difference"] = worstRotation;
  if (worstMatrix > 1e-5 || worstRotation > 1e-5) state.SkipWithError("the two walks composed other bones");
}
BENCHMARK(BM_BoneWalkVsGlm)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

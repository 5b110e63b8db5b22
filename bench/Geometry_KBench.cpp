// Collision primitive speed: segment against triangle and moving sphere
// against oriented box, over a fixed set of random cases (about half of them
// hit), in tests per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "engine/core/BoundingVolume_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/MovingSphere_K.h"

namespace {

// Must stay a power of two: the loops wrap their index with a mask of kCases - 1.
constexpr int kCases = 4096;

struct Cases {
  Cases() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    auto vec = [&](float r) { return Vec3f(u(rng) * r, u(rng) * r, u(rng) * r); };
    // Draws again until the point lies in the unit ball, so directions are even, and is longer
    // than 0.1, so the division is sound.
    auto unit = [&]() {
      for (;;) {
        const Vec3f v = vec(1.0f);
        const float n = v.GetNorm2();
        if (n > 0.01f && n <= 1.0f) return v / std::sqrt(n);
      }
    };
    for (int i = 0; i < kCases; ++i) {
      const Vec3f a = vec(3), b = vec(3), c = vec(3);
      tris.push_back({Vec4f(a), Vec4f(b), Vec4f(c)});
      // The triangles are one-sided: start on their front.
      Vec3f o = vec(6);
      const Vec3f n = (b - a) ^ (c - a);
      // Mirrors a start behind the plane to its front. The normal isn't unit length, hence the
      // division by its square: with n = (0,0,2), a at the origin and o.z = -3, the factor is 2 *
      // (-6 / 4) = -3 and o.z becomes 3.
      if (n * o - n * a < 0.0f) o = o - n * (2.0f * ((n * o - n * a) / n.GetNorm2()));
      const Vec3f aim = (a + b + c) / 3.0f + vec(1.5f);
      segs.emplace_back(o, aim + (aim - o) * 0.5f);

      const Vec3f axis = unit();
      const float angle = u(rng) * 3.14159f;
      const float s = std::sin(angle / 2);
      Quat q(axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2));
      Mat3x3 m;
      q.GetMatrix(m);
      Box_K box;
      const Vec3f centre = vec(3);
      const Vec3f half(1 + u(rng) * 0.5f, 1 + u(rng) * 0.5f, 1 + u(rng) * 0.5f);
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) box.m[r][k] = m[r][k];
      // The fourth column takes the centre, the fourth row the half extents and their diagonal's
      // length.
      box.m[0][3] = centre.x;
      box.m[1][3] = centre.y;
      box.m[2][3] = centre.z;
      box.m[3][0] = half.x;
      box.m[3][1] = half.y;
      box.m[3][2] = half.z;
      box.m[3][3] = half.GetNorm();
      boxes.push_back(box);
      // Six units out clears the box: its half diagonal is at most about 2.6 and the sphere's
      // radius is 0.5.
      const Vec3f start = centre + unit() * 6.0f;
      const Vec3f toward = centre + vec(2.0f) - start;
      const float len = toward.GetNorm();
      caps.emplace_back(start, toward / len, len, 0.5f);
    }
  }
  struct Tri {
    Vec4f a, b, c;
  };
  std::vector<Tri> tris;
  std::vector<Segment_K> segs;
  std::vector<Box_K> boxes;
  std::vector<Capsule_K> caps;
};

// Built on the first call, which each benchmark makes before its timed loop, and shared by both.
const Cases& Data() {
  static const Cases cases;
  return cases;
}

void BM_SegmentVsTri(benchmark::State& state) {
  const Cases& d = Data();
  long hits = 0;
  size_t i = 0;
  for (auto _ : state) {
    CollisionReport_K r;
    hits += SegmentVsTri(d.segs[i], d.tris[i].a, d.tris[i].b, d.tris[i].c, r);
    // Keeps the compiler from dropping the report's distance as unused.
    benchmark::DoNotOptimize(r.distance);
    i = (i + 1) & (kCases - 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_ratio"] = benchmark::Counter(double(hits) / double(state.iterations()));
}
BENCHMARK(BM_SegmentVsTri);

void BM_MovingSphereVsBox(benchmark::State& state) {
  const Cases& d = Data();
  long hits = 0;
  size_t i = 0;
  for (auto _ : state) {
    CollisionReport_K r;
    // Capsule and box share an index because each path was aimed near its own box.
    hits += MovingSphereVsBox(d.caps[i], d.boxes[i], r);
    benchmark::DoNotOptimize(r.distance);
    i = (i + 1) & (kCases - 1);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["hit_ratio"] = benchmark::Counter(double(hits) / double(state.iterations()));
}
BENCHMARK(BM_MovingSphereVsBox);

}  // namespace

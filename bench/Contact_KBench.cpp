// Box contact generation against ODE's colliders (dCollide) on the same
// random pairs, about half of them touching: box against box, and box
// against one triangle. Each iteration runs one round of every pair through
// each, alternating which goes first; "speedup" is ODE's time over the
// engine's, and the pair rates are pairs per second.
#include <benchmark/benchmark.h>
#include <ode/ode.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/BoundingVolume_K.h"
#include "engine/geometry/FastBoxContact_K.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPairs = 4096;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Random {
  std::mt19937 rng{2024};
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }
  Vec3f Vec(float r) { return {Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)}; }
  Vec3f Unit() {
    for (;;) {
      const Vec3f v = Vec(1);
      const float n = v.GetNorm2();
      if (n > 0.01f && n <= 1) return v / std::sqrt(n);
    }
  }
  Vec3f Half() { return {Uniform(0.3f, 2), Uniform(0.3f, 2), Uniform(0.3f, 2)}; }
  Box_K Box(const Vec3f& centre, const Vec3f& half) {
    const Vec3f axis = Unit();
    const float a = Uniform(0, 3.14159f);
    Mat3x3 m;
    Quat(axis.x * std::sin(a), axis.y * std::sin(a), axis.z * std::sin(a), std::cos(a)).GetMatrix(m);
    Box_K b;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) b.m[r][c] = m[r][c];
    b.m[0][3] = centre.x;
    b.m[1][3] = centre.y;
    b.m[2][3] = centre.z;
    b.m[3][0] = half.x;
    b.m[3][1] = half.y;
    b.m[3][2] = half.z;
    b.m[3][3] = half.GetNorm();
    return b;
  }
};

dGeomID OdeBox(const Box_K& b) {
  const Vec3f h = b.GetHalf(), c = b.GetCenter();
  dGeomID g = dCreateBox(nullptr, 2 * h.x, 2 * h.y, 2 * h.z);
  dGeomSetPosition(g, c.x, c.y, c.z);
  dMatrix3 R;
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) R[r * 4 + k] = b.m[k][r];
    R[r * 4 + 3] = 0;
  }
  dGeomSetRotation(g, R);
  return g;
}

struct OdeScope {
  OdeScope() { dInitODE2(0); }
  ~OdeScope() { dCloseODE(); }
};

struct BoxPairs {
  BoxPairs() {
    Random rnd;
    for (int i = 0; i < kPairs; ++i) {
      const Box_K a = rnd.Box(rnd.Vec(1), rnd.Half());
      const Vec3f hb = rnd.Half();
      const float reach = (a.GetRadius() + hb.GetNorm()) * rnd.Uniform(0.2f, 0.9f);
      const Box_K b = rnd.Box(a.GetCenter() + rnd.Unit() * reach, hb);
      first[i] = a;
      second[i] = b;
      odeFirst.push_back(OdeBox(a));
      odeSecond.push_back(OdeBox(b));
    }
  }
  ~BoxPairs() {
    for (dGeomID g : odeFirst) dGeomDestroy(g);
    for (dGeomID g : odeSecond) dGeomDestroy(g);
  }
  std::vector<FastBox_K> first = std::vector<FastBox_K>(kPairs), second = std::vector<FastBox_K>(kPairs);
  std::vector<dGeomID> odeFirst, odeSecond;
};

struct TrianglePairs {
  TrianglePairs() {
    Random rnd;
    for (int i = 0; i < kPairs; ++i) {
      const Vec3f p[3] = {rnd.Vec(3), rnd.Vec(3), rnd.Vec(3)};
      const Box_K box = rnd.Box((p[0] + p[1] + p[2]) / 3.0f + rnd.Vec(2.5f), rnd.Half());
      boxes[i] = box;
      tris[i].Set(Vec4f(p[0]), Vec4f(p[1]), Vec4f(p[2]));
      odeBoxes.push_back(OdeBox(box));
      for (int k = 0; k < 3; ++k) {
        verts[i * 12 + k * 4 + 0] = p[k].x;
        verts[i * 12 + k * 4 + 1] = p[k].y;
        verts[i * 12 + k * 4 + 2] = p[k].z;
        verts[i * 12 + k * 4 + 3] = 0;
      }
      dTriMeshDataID data = dGeomTriMeshDataCreate();
      dGeomTriMeshDataBuildDouble(data, &verts[i * 12], 4 * sizeof(double), 3, index, 3, 3 * sizeof(dTriIndex));
      meshData.push_back(data);
      meshes.push_back(dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr));
    }
  }
  ~TrianglePairs() {
    for (dGeomID g : odeBoxes) dGeomDestroy(g);
    for (dGeomID g : meshes) dGeomDestroy(g);
    for (dTriMeshDataID d : meshData) dGeomTriMeshDataDestroy(d);
  }
  std::vector<FastBox_K> boxes = std::vector<FastBox_K>(kPairs);
  std::vector<CollisionFastTriangle_K> tris = std::vector<CollisionFastTriangle_K>(kPairs);
  std::vector<double> verts = std::vector<double>(kPairs * 12);
  dTriIndex index[3] = {0, 1, 2};
  std::vector<dGeomID> odeBoxes, meshes;
  std::vector<dTriMeshDataID> meshData;
};

// Runs the two rounds per iteration in alternating order and reports the
// rates and the speedup.
template <class Engine, class Reference>
void Alternate(benchmark::State& state, Engine engineRound, Reference referenceRound) {
  double engine = 0, reference = 0;
  long contacts = 0, odeContacts = 0;
  bool engineFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      const auto t0 = Clock::now();
      if (engineFirst == (k == 0)) {
        contacts += engineRound();
        engine += Seconds(t0, Clock::now());
      } else {
        odeContacts += referenceRound();
        reference += Seconds(t0, Clock::now());
      }
    }
    engineFirst = !engineFirst;
  }
  const double pairs = static_cast<double>(state.iterations()) * kPairs;
  state.counters["engine_pairs_per_s"] = pairs / engine;
  state.counters["ode_pairs_per_s"] = pairs / reference;
  state.counters["contacts_per_pair"] = contacts / pairs;
  state.counters["ode_contacts_per_pair"] = odeContacts / pairs;
  state.counters["speedup"] = reference / engine;
}

void BM_BoxVsBoxAgainstOde(benchmark::State& state) {
  OdeScope ode;
  const auto pairs = std::make_unique<BoxPairs>();
  Vec4f pos[FASTBOX_MAX_CONTACTS];
  float dep[FASTBOX_MAX_CONTACTS];
  dContactGeom cg[8];
  Alternate(
      state,
      [&] {
        long n = 0;
        for (int i = 0; i < kPairs; ++i) {
          FastBoxVsCol col{{0, 0, 0, 0}, &pairs->first[i], &pairs->second[i], pos, dep, false};
          n += FastBoxVsFastBox(&col);
        }
        benchmark::DoNotOptimize(dep[0]);
        return n;
      },
      [&] {
        long n = 0;
        for (int i = 0; i < kPairs; ++i) n += dCollide(pairs->odeFirst[i], pairs->odeSecond[i], 8, cg, sizeof cg[0]);
        benchmark::DoNotOptimize(cg[0].depth);
        return n;
      });
}

void BM_BoxVsTriangleAgainstOde(benchmark::State& state) {
  OdeScope ode;
  const auto pairs = std::make_unique<TrianglePairs>();
  Vec4f pos[FASTBOX_MAX_CONTACTS];
  float dep[FASTBOX_MAX_CONTACTS];
  dContactGeom cg[8];
  Alternate(
      state,
      [&] {
        long n = 0;
        for (int i = 0; i < kPairs; ++i) {
          FastBoxVsTriCol col{{0, 0, 0, 0}, &pairs->boxes[i], &pairs->tris[i], pos, dep, false};
          n += FastBoxVsTriangle(&col);
        }
        benchmark::DoNotOptimize(dep[0]);
        return n;
      },
      [&] {
        long n = 0;
        for (int i = 0; i < kPairs; ++i) n += dCollide(pairs->odeBoxes[i], pairs->meshes[i], 8, cg, sizeof cg[0]);
        benchmark::DoNotOptimize(cg[0].depth);
        return n;
      });
}

BENCHMARK(BM_BoxVsBoxAgainstOde)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BoxVsTriangleAgainstOde)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

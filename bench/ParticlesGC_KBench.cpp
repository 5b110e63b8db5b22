// Particle list writing: the display lists of 20 emitters of 256 live
// particles each, written as the console draws them (eight clusters tested
// against the view, every particle into camera space, four turned and scaled
// corners with their colour bytes and texture coordinates, big-endian, then
// the header and the padding), against a memcpy of the same bytes. Reported
// per frame of all 20 lists.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/program/Globals.h"
#include "engine/render/ParticlesData_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/gc/ParticlesGCData_K.h"

namespace {

constexpr int kEmitters = 20;
constexpr int kPool = 256;
constexpr long kClusterSize = kPool / 8 + 1;

struct Lists {
  Lists() : saved(gData.ParticlesMgr) {
    gData.ParticlesMgr = &pool;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    elements.resize(kEmitters);
    const long size = ParticlesGCData_K::ListBufferSize(kPool);
    out.assign(static_cast<std::size_t>(kEmitters * size), 0);
    ref.assign(out.size(), 0);
    for (int i = 0; i < kEmitters; ++i) {
      ParticlesDataEle_K& ele = elements[static_cast<std::size_t>(i)];
      ele.PoolSize = kPool;
      ele.dataHdl = pool.RequestEntry(kPool);
      ParticlesManager_K::Entry* e = pool.UpdateObjectEntry(ele.dataHdl);
      if (!e) return;
      const Vec3f centre(4.0f * (i % 5) - 8.0f, 2.0f * (i / 5) - 3.0f, 20.0f);
      for (int k = 0; k < kPool; ++k) {
        const short r = e->AddEle();
        if (r < 0) return;
        _ParticleElement_K& p = e->GetArrayPtr()[r].data;
        p.displayPos = centre + Vec3f(u(rng), u(rng), u(rng));
        p.velocity = Vec4f(u(rng), u(rng), u(rng), 0);
        p.angle = 3.0f * u(rng);
        p.width = p.height = 0.2f;
        p.color = Vec4f(0.5f + 0.4f * u(rng), 0.7f, 0.9f, 0.5f + 0.5f * u(rng));
        if (k % kClusterSize == 0) {
          ParticlesSphere_K& s = ele.GetSphList()[k / kClusterSize];
          s.first = r;
          s.center = centre;
          s.radius = 2.0f;
        }
        ele.GetSphList()[k / kClusterSize].count++;
      }
    }
    C.SetIdentity();
    Mat4x4 rotation;
    rotation.SetIdentity();
    frustum.BuildFrustrum(rotation, Vec3f(0, 0, 0), 0.8f, 0.6f, 0.1f, 1000.0f);
    ok = true;
  }
  ~Lists() {
    for (ParticlesDataEle_K& e : elements) e.Release();
    gData.ParticlesMgr = saved;
  }
  long Write() {
    const long size = ParticlesGCData_K::ListBufferSize(kPool);
    const float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    long total = 0;
    for (int i = 0; i < kEmitters; ++i) {
      uint8_t* list = &out[static_cast<std::size_t>(i * size)];
      float order = 0.0f;
      const long n = ParticlesGCData_K::WriteParticles(list, kPool, elements[static_cast<std::size_t>(i)], C,
                                                       Vec3f(1, 0, 0), Vec3f(0, 1, 0), false, c, &frustum, &order);
      total += ParticlesGCData_K::CloseList(list, n);
    }
    return total;
  }

  ParticlesManager_K pool;
  ParticlesManager_K* saved;
  std::vector<ParticlesDataEle_K> elements;
  std::vector<uint8_t> out, ref;
  Mat4x4 C;
  Frustrum_K frustum;
  bool ok = false;
};

void BM_ParticleListsVsMemcpy(benchmark::State& state) {
  Lists lists;
  if (!lists.ok) {
    state.SkipWithError("the particles could not be placed");
    return;
  }
  const long written = lists.Write();
  const std::vector<uint8_t> source = lists.out;
  const long size = ParticlesGCData_K::ListBufferSize(kPool), used = ParticlesGCData_K::ListSize(kPool);
  Compare(state,
          {.run =
               [&] {
                 for (int i = 0; i < kEmitters; ++i)
                   std::memcpy(&lists.ref[static_cast<std::size_t>(i * size)],
                               &source[static_cast<std::size_t>(i * size)], static_cast<std::size_t>(used));
               }},
          {.run = [&] { benchmark::DoNotOptimize(lists.Write()); }});
  if (lists.out != lists.ref) state.SkipWithError("the lists differ from the copied bytes");
  state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_ParticleListsVsMemcpy)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace

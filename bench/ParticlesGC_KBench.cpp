// Particle list writing: the display lists of 20 emitters of 256 live
// particles each, written as the console draws them (eight clusters tested
// against the view, every particle into camera space, four turned and scaled
// corners with their colour bytes and texture coordinates, big-endian, then
// the header and the padding), against a plain loop doing the same work over
// a std::vector of the same particles (camera space, the rotation's table sine
// and cosine, four big-endian 24-byte corners each, header and padding), which
// must write the same bytes. A memcpy of the bytes is shown beside it as the
// floor no writer goes below. Reported per frame of all 20 lists.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/Trigo_K.h"
#include "engine/program/Globals.h"
#include "engine/render/ParticlesData_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/gc/ParticlesGCData_K.h"

namespace {

constexpr int kEmitters = 20;
constexpr int kPool = 256;
// 256 / 8 + 1 = 33 particles to a cluster: seven clusters of 33 take 231, and the eighth holds the
// remaining 25.
constexpr long kClusterSize = kPool / 8 + 1;

// A particle as the plain loop keeps it.
struct PlainParticle {
  float x, y, z, width, height, angle, r, g, b, a;
};

// Gives a word whose bytes in memory are big-endian on either kind of host: 1.0f has the bits
// 0x3F800000 and is stored as 3F 80 00 00.
uint32_t BigWord(float f) {
  const uint32_t u = std::bit_cast<uint32_t>(f);
  return std::endian::native == std::endian::little ? __builtin_bswap32(u) : u;
}

// Scales to 0..255, clamps and drops the fraction: 0.5 gives 127.5 and so 127, 1.2 gives 255, and
// a negative value or a NaN gives 0. Rounding instead would change bytes that are compared with
// the engine's list.
uint8_t Byte(float v) {
  const float b = 255.0f * v;
  return static_cast<uint8_t>(b > 0.0f ? (b < 255.0f ? b : 255.0f) : 0.0f);
}

// One emitter's list by the plain loop: camera transform m (rows), corners
// turned from the axes X and Y; its size.
long PlainList(uint8_t* out, const std::vector<PlainParticle>& particles, const float (&m)[4][4], const float (&X)[3],
               const float (&Y)[3]) {
  const uint32_t uv[4][2] = {{0, 0}, {BigWord(1), 0}, {BigWord(1), BigWord(1)}, {0, BigWord(1)}};
  // Leaves room for the three-byte header, which can be written only after the loop, when the
  // number of particles kept is known.
  uint8_t* p = out + 3;
  long n = 0;
  for (const PlainParticle& q : particles) {
    // The position is a row vector multiplied by m, so the translation sits in the fourth row,
    // m[3].
    const float vx = q.x * m[0][0] + q.y * m[1][0] + q.z * m[2][0] + m[3][0];
    const float vy = q.x * m[0][1] + q.y * m[1][1] + q.z * m[2][1] + m[3][1];
    const float vz = q.x * m[0][2] + q.y * m[1][2] + q.z * m[2][2] + m[3][2];
    // A particle level with the camera or behind it is left out, so n may end below the number of
    // particles given. The depth is tested before its sign is turned for the list.
    if (vz <= 0.0f) continue;
    const float c[3] = {vx, vy, -vz};
    const uint8_t rgba[4] = {Byte(q.r), Byte(q.g), Byte(q.b), Byte(q.a)};
    const float sn = O_Sin(q.angle), co = O_Cos(q.angle);
    // A and B are half the width and half the height along the turned axes. With angle 0 and a
    // size of 0.2, A is (0.1, 0, 0) and B is (0, 0.1, 0), and the corners run (-0.1, 0.1), (0.1,
    // 0.1), (0.1, -0.1), (-0.1, -0.1) about the centre, in step with the rows of uv.
    const float hw = 0.5f * q.width, hh = 0.5f * q.height;
    float A[3], B[3];
    for (int k = 0; k < 3; ++k) {
      A[k] = (X[k] * co - Y[k] * sn) * hw;
      B[k] = (X[k] * sn + Y[k] * co) * hh;
    }
    float corners[4][3];
    for (int k = 0; k < 3; ++k) {
      corners[0][k] = c[k] - A[k] + B[k];
      corners[1][k] = c[k] + A[k] + B[k];
      corners[2][k] = c[k] + A[k] - B[k];
      corners[3][k] = c[k] - A[k] - B[k];
    }
    for (int v = 0; v < 4; ++v) {
      // A corner is 24 bytes: 12 of position, 4 of colour, 8 of texture coordinates. w[3] is not
      // copied out; the colour bytes take that place.
      uint32_t w[6];
      for (int k = 0; k < 3; ++k) w[k] = BigWord(corners[v][k]);
      w[3] = 0;
      w[4] = uv[v][0], w[5] = uv[v][1];
      std::memcpy(p, w, 12);
      std::memcpy(p + 12, rgba, 4);
      std::memcpy(p + 16, w + 4, 8);
      p += 24;
    }
    ++n;
  }
  out[0] = 0x84;
  // The vertex count, high byte first: 256 particles make 1,024 corners, written as 04 00.
  out[1] = static_cast<uint8_t>((4 * n) >> 8);
  out[2] = static_cast<uint8_t>(4 * n);
  // Rounds 3 + 96n up to a multiple of 32. For 256 particles 24,579 bytes become 24,608; as 96 is
  // itself a multiple of 32, the padding is 29 bytes whatever n is, and an empty list takes 32. It
  // is zeroed because the whole buffers are compared.
  const long used = 3 + 96 * n, size = (96 * n + 34) & ~31L;
  std::memset(out + used, 0, static_cast<std::size_t>(size - used));
  return size;
}

// Sets up the same particles twice, in the engine's pool and as plain copies, with one output
// buffer for each writer. The constructor returns early when the pool can't take them, leaving ok
// false, and the benchmarks check that before they write.
struct Lists {
  Lists() : saved(gData.ParticlesMgr) {
    gData.ParticlesMgr = &pool;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    elements.resize(kEmitters);
    const long size = ParticlesGCData_K::ListBufferSize(kPool);
    // Both buffers start as zeros, so the bytes past the end of each list, which the plain writer
    // leaves alone, can't upset the comparison of the whole vectors.
    out.assign(static_cast<std::size_t>(kEmitters * size), 0);
    ref.assign(out.size(), 0);
    for (int i = 0; i < kEmitters; ++i) {
      ParticlesDataEle_K& ele = elements[static_cast<std::size_t>(i)];
      ele.PoolSize = kPool;
      ele.dataHdl = pool.RequestEntry(kPool);
      ParticlesManager_K::Entry* e = pool.UpdateObjectEntry(ele.dataHdl);
      if (!e) return;
      // A grid five wide and four high at depth 20: emitter 7 sits at (0, -1, 20). Particles stray
      // at most 1 from it on each axis, so with the identity camera none fails the plain loop's
      // depth test.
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
        // Particles 0, 33, 66 and so on to 231 open a new cluster and become its first record. The
        // radius of 2 covers the farthest offset, about 1.73 at a corner of the cube, with room
        // for the particle's own size.
        if (k % kClusterSize == 0) {
          ParticlesSphere_K& s = ele.GetSphList()[k / kClusterSize];
          s.first = r;
          s.center = centre;
          s.radius = 2.0f;
        }
        ele.GetSphList()[k / kClusterSize].count++;
      }
    }
    // The plain loop's copies, in the order the lists walk them.
    plain.resize(kEmitters);
    for (int i = 0; i < kEmitters; ++i) {
      const ParticlesDataEle_K& ele = elements[static_cast<std::size_t>(i)];
      const ParticlesManager_K::Item* items = pool.GetItems();
      const ParticlesSphere_K* spheres = ele.GetSphList();
      // Follows the links from each cluster's first record for as many as it counts, stopping at a
      // cluster that has none. The order matters, since the lists are compared byte for byte.
      for (long k = 0; k < ParticlesDataEle_K::kNbSpheres && spheres[k].first >= 0; ++k) {
        long r = spheres[k].first;
        for (long n = 0; n < spheres[k].count && r >= 0; ++n, r = items[r].next) {
          const _ParticleElement_K& pt = items[r].data;
          plain[static_cast<std::size_t>(i)].push_back({pt.displayPos.x, pt.displayPos.y, pt.displayPos.z, pt.width,
                                                        pt.height, pt.angle, pt.color.x, pt.color.y, pt.color.z,
                                                        pt.color.w});
        }
      }
    }
    C.SetIdentity();
    Mat4x4 rotation;
    rotation.SetIdentity();
    frustum.BuildFrustrum(rotation, Vec3f(0, 0, 0), 0.8f, 0.6f, 0.1f, 1000.0f);
    ok = true;
  }
  ~Lists() {
    // The entries are released while the global still points to this pool; the earlier manager is
    // put back afterwards.
    for (ParticlesDataEle_K& e : elements) e.Release();
    gData.ParticlesMgr = saved;
  }
  // Writes the 20 lists at fixed strides, the largest size a list can need, and returns the sum of
  // their closed sizes, which is less than the buffer's length wherever a list falls short of its
  // stride.
  long Write() {
    const long size = ParticlesGCData_K::ListBufferSize(kPool);
    // The plain loop uses the particles' colours as they are, so the colour passed here is all
    // ones.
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
  std::vector<std::vector<PlainParticle>> plain;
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
  // One list writing supplies the bytes to copy. They are taken into a separate vector because the
  // timed runs go on writing to lists.out.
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
  // The particles don't change between runs, so the last writing must still equal the copy made
  // from the first.
  if (lists.out != lists.ref) state.SkipWithError("the lists differ from the copied bytes");
  state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_ParticleListsVsMemcpy)->Iterations(31)->Unit(benchmark::kMicrosecond);

void BM_ParticleListsVsPlainLoop(benchmark::State& state) {
  Lists lists;
  if (!lists.ok) {
    state.SkipWithError("the particles could not be placed");
    return;
  }
  // Copied ahead of the timing, and the axes are those Write passes, so both writers turn the
  // corners alike.
  float m[4][4];
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = lists.C[r][c];
  const float X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  const long size = ParticlesGCData_K::ListBufferSize(kPool);
  long plainBytes = 0, written = 0;
  Compare(state,
          {.run =
               [&] {
                 // Started afresh in every run, so that it holds the bytes of one run, as written
                 // does. With 256 particles in each list that is 20 * 24,608 = 492,160.
                 plainBytes = 0;
                 for (int i = 0; i < kEmitters; ++i)
                   plainBytes += PlainList(&lists.ref[static_cast<std::size_t>(i * size)],
                                           lists.plain[static_cast<std::size_t>(i)], m, X, Y);
                 benchmark::DoNotOptimize(lists.ref.data());
               }},
          {.run = [&] { written = lists.Write(); }});
  if (written != plainBytes || lists.out != lists.ref) state.SkipWithError("the lists differ from the plain loop's");
  state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_ParticleListsVsPlainLoop)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace

// Keyframer evaluation speed as an animation player pays it: 10,000 rotation
// tracks and 10,000 compressed vector tracks of 64 keys each, held as
// animations hold them (100 animations of 100 bones, each animation's keys of
// one quantity in one shared keyframer, each track a range of it), evaluated
// every frame as time advances by 1/60 s, the engine continuing from the
// hints it returned. The reference evaluates the same keys decoded to floats
// and laid out the same way, with a binary search (std::upper_bound) and then
// glm::slerp or GLM's Hermite curve. The two sides are compared through
// Compare() (alternating rounds; speedup = reference time / engine time).
#include <benchmark/benchmark.h>

#define GLM_FORCE_CTOR_INIT
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/spline.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "engine/animation/KeyframerRot_K.h"
#include "engine/animation/KeyframerVec3fComp_K.h"

namespace {

constexpr int kAnims = 100;
constexpr int kBones = 100;  // tracks of each quantity per animation
constexpr int kKeys = 64;
constexpr float kStep = 1.0f / 60.0f;
// Frames of all the tracks in one timed round of each side.
constexpr int kFramesPerRound = 6;

struct RefRotKey {
  float time;
  glm::quat q;
};
struct RefVecKey {
  float time;
  glm::vec3 p, in, out;
};

template <class Key>
const Key* Find(const Key* first, const Key* last, float t) {
  return std::upper_bound(first, last, t, [](float v, const Key& k) { return v < k.time; });
}

glm::quat Eval(const RefRotKey* keys, float t) {
  const RefRotKey* it = Find(keys, keys + kKeys, t);
  if (it == keys + kKeys) return keys[kKeys - 1].q;
  if (it == keys) return keys[0].q;
  const RefRotKey& a = it[-1];
  return glm::slerp(a.q, it->q, (t - a.time) / (it->time - a.time));
}

glm::vec3 Eval(const RefVecKey* keys, float t) {
  const RefVecKey* it = Find(keys, keys + kKeys, t);
  if (it == keys + kKeys) return keys[kKeys - 1].p;
  if (it == keys) return keys[0].p;
  const RefVecKey& a = it[-1];
  return glm::hermite(a.p, a.out, it->p, it->in, (t - a.time) / (it->time - a.time));
}

glm::vec3 G(const Vec3f& v) { return glm::vec3(v.x, v.y, v.z); }

struct Anim {
  KeyframerRot_K rot;
  KeyframerVec3fComp_K vec;
  std::vector<RefRotKey> refRot;
  std::vector<RefVecKey> refVec;
  long rotHint[kBones];
  long vecHint[kBones];
};

struct Anims {
  Anims() : anims(kAnims) {
    std::mt19937 rng(37);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f), gap(1.0f / 30.0f, 1.0f / 8.0f);
    for (Anim& a : anims) {
      for (int b = 0; b < kBones; ++b) {
        a.rotHint[b] = a.vecHint[b] = 1;
        float t = 0.0f;
        glm::quat q = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)));
        for (int i = 0; i < kKeys; ++i) {
          // A rotation that turns a little from key to key.
          q = glm::normalize(q * glm::quat(1.0f, 0.3f * u(rng), 0.3f * u(rng), 0.3f * u(rng)));
          KeyRot_K r;
          r.time = t;
          r.Set(Quat(q.x, q.y, q.z, q.w));
          a.rot.AddKey(r);
          const Quat d = r.Get();
          a.refRot.push_back({t, glm::quat(d.w, d.x, d.y, d.z)});

          KeyVec3fComp_K v;
          v.time = t;
          v.Set(Vec3f(3 * u(rng), 3 * u(rng), 3 * u(rng)), Vec3f(u(rng), u(rng), u(rng)),
                Vec3f(u(rng), u(rng), u(rng)));
          a.vec.AddKey(v);
          a.refVec.push_back({t, G(KeyDecomp(v.value)), G(KeyDecomp(v.inTan)), G(KeyDecomp(v.outTan))});
          t += gap(rng);
        }
        length = std::max(length, t);
      }
    }
  }
  std::vector<Anim> anims;
  float length = 0.0f;
};

// Each side plays six frames of every track from where its last run
// stopped, the last frame's values kept for the check that both sides agree.
// At the end of the timeline it loops, and the engine's player starts its
// hints over.
struct EngineSide {
  Anims& all;
  float t = 0.0f;
  std::vector<Quat> q = std::vector<Quat>(kAnims * kBones);
  std::vector<Vec3f> v = std::vector<Vec3f>(kAnims * kBones);
  void Run() {
    for (int f = 0; f < kFramesPerRound; ++f, t += kStep) {
      if (t > all.length) {
        t = 0.0f;
        for (Anim& a : all.anims) {
          std::fill(a.rotHint, a.rotHint + kBones, 1);
          std::fill(a.vecHint, a.vecHint + kBones, 1);
        }
      }
      int i = 0;
      for (Anim& a : all.anims)
        for (int b = 0; b < kBones; ++b, ++i) {
          a.rotHint[b] = a.rot.GetCctValue(b * kKeys, kKeys, t, q[i], a.rotHint[b]);
          a.vecHint[b] = a.vec.GetCctValue(b * kKeys, kKeys, t, v[i], a.vecHint[b]);
        }
    }
    benchmark::DoNotOptimize(q.data());
    benchmark::DoNotOptimize(v.data());
  }
};

struct ReferenceSide {
  const Anims& all;
  float t = 0.0f;
  std::vector<glm::quat> q = std::vector<glm::quat>(kAnims * kBones);
  std::vector<glm::vec3> v = std::vector<glm::vec3>(kAnims * kBones);
  void Run() {
    for (int f = 0; f < kFramesPerRound; ++f, t += kStep) {
      if (t > all.length) t = 0.0f;
      int i = 0;
      for (const Anim& a : all.anims)
        for (int b = 0; b < kBones; ++b, ++i) {
          q[i] = Eval(a.refRot.data() + b * kKeys, t);
          v[i] = Eval(a.refVec.data() + b * kKeys, t);
        }
    }
    benchmark::DoNotOptimize(q.data());
    benchmark::DoNotOptimize(v.data());
  }
};

void BM_KeyframersVsPlainSearch(benchmark::State& state) {
  Anims all;
  EngineSide engine{all};
  ReferenceSide reference{all};
  const Comparison c = Compare(state, {.run = [&] { reference.Run(); }}, {.run = [&] { engine.Run(); }});
  // Both played the same frames; their last values agree within the table
  // trigonometry's error (a quaternion and its negative are one rotation).
  if (engine.t != reference.t) state.SkipWithError("the two sides played different frames");
  float rotOff = 0.0f, vecOff = 0.0f;
  for (size_t i = 0; i < engine.q.size(); ++i) {
    const Quat& e = engine.q[i];
    const glm::quat& r = reference.q[i];
    const float sign = e.x * r.x + e.y * r.y + e.z * r.z + e.w * r.w < 0.0f ? -1.0f : 1.0f;
    rotOff = std::max({rotOff, std::fabs(e.x - sign * r.x), std::fabs(e.y - sign * r.y), std::fabs(e.z - sign * r.z),
                       std::fabs(e.w - sign * r.w)});
    const Vec3f& ev = engine.v[i];
    const glm::vec3& rv = reference.v[i];
    vecOff = std::max({vecOff, std::fabs(ev.x - rv.x), std::fabs(ev.y - rv.y), std::fabs(ev.z - rv.z)});
  }
  state.counters["rot_deviation"] = rotOff;
  state.counters["vec_deviation"] = vecOff;
  if (rotOff > 2e-3f || vecOff > 1e-4f) state.SkipWithError("the two sides disagree");
  const double evaluations = static_cast<double>(kFramesPerRound) * kAnims * kBones * 2;
  state.counters["engine_ns_per_track"] = c.engineSeconds * 1e9 / evaluations;
  state.counters["reference_ns_per_track"] = c.referenceSeconds * 1e9 / evaluations;
}
BENCHMARK(BM_KeyframersVsPlainSearch)->Iterations(151)->Unit(benchmark::kMillisecond);

}  // namespace

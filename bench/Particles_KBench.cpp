// Particle simulation speed: 20 effects of one emitter with 256 records each,
// kept full (60 births a second less than the deaths of a 1 s life would
// allow), stepped at 1/60 s through their players, against the same
// integration over a plain std::vector of structs per emitter: the same
// emission (sector shape, speed, life), the same ageing, motion, fall,
// rotation and wobble, the colour and sizes the drawing reads, dead particles
// swapped out, and the eight cluster boxes. Reported per 60 frames of all 20
// effects.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/Compare.h"
#include "bench/UsePool.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/ParticlesData_K.h"
#include "engine/render/ParticlesManager_K.h"
#include "engine/render/Particles_K.h"
#include "engine/render/SuperSpray_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/Node_K.h"
#include "tools/bigfile/ParticlesRecordWriter.h"

namespace {

constexpr int kEffects = 20;
constexpr int kPool = 256;
// 300 births a second are 5 a frame. Over a life of 1 s that would keep 300 alive, more than the
// 256 the pool holds, so the pool stays the limit.
constexpr int kRate = 300;
constexpr float kLife = 1.0f;
constexpr float kSpeed = 4.0f;
constexpr float kGravity = 9.8f;
constexpr float kStep = 1.0f / 60.0f;
constexpr int kFrames = 60;

// The reference's particle. The speed gained by falling is kept in fall, apart from vel, and
// display is pos with the wobble added, so the wobble never feeds back into the motion.
struct PlainParticle {
  float pos[3], vel[3], axis[3];
  float gravity, fall, angle, rotSpeed, age, life, invLife, amp, freq;
  float display[3];
  float base[3], color[4], width, height;
};

// acc carries the fraction of a birth over to the next frame. origin matches the translation of
// the engine's node for the same effect.
struct PlainEmitter {
  std::vector<PlainParticle> live;
  float acc = 0.0f;
  float origin[3] = {0, 0, 0};
  float centre[8][3] = {};
  float radius[8] = {};
};

struct Scene {
  // Sets up the managers, loads the effects and gives each one a player and a plain emitter, then
  // runs both sides until they are full. A failed step returns early with ok still false; the
  // managers exist by then, so the destructor can run in either case.
  Scene() : pool(kEffects * 4 + 64), use(&pool) {
    gData.Cons = new Console_K();
    gData.Cons->Init();
    gData.ClassMgr = new ClassManager_K();
    gData.ManipulatorMgr = new ManipulatorManager_K();
    gData.AnimationMgr = new AnimationManager_K();
    gData.ParticlesMgr = new ParticlesManager_K();
    ClassManager_K& cm = *gData.ClassMgr;
    cm.RegisterClass("Node_K", "Object_K", Node_K::NewObject);
    cm.RegisterClass("Particles_K", "Object_K", Particles_K::NewObject);
    cm.RegisterClass("ParticlesData_K", "ObjectData_K", ParticlesData_K::NewObject);
    cm.RegisterClass("SuperSpray_K", "PlayParticles_K", SuperSpray_K::NewObject);

    // Frame repeats these values as constants of its own: 0.4 and pi for the spread, 2.0 for the
    // rotation, 0.05 and 0.5 for the wobble. A change here needs the same change there, or the two
    // sides simulate different effects.
    ParticlesEmitterRecord e;
    e.maxQuantity = kPool;
    e.emitRate = kRate;
    e.speed = kSpeed;
    e.shape[1] = 0.4f;
    e.shape[3] = 3.14159265f;
    e.life = kLife;
    e.gravity = kGravity;
    e.rotSpeed = 2.0f;
    e.wobbleAmp = 0.05f;
    e.wobblePeriod = 0.5f;
    e.flag = 0x1;
    ParticlesRecord r;
    r.emitters.push_back(e);
    const std::vector<uint8_t> bytes = WriteParticlesRecord(r);
    ParticlesDataRecord d;
    d.poolSizes = {kPool};
    const std::vector<uint8_t> dataBytes = WriteParticlesDataRecord(d);
    for (int i = 0; i < kEffects; ++i) {
      const std::string name = "FX" + std::to_string(i);
      auto* object = dynamic_cast<Particles_K*>(cm.GetPtr(cm.NewResource(Name_K("Particles_K"), Name_K(name.c_str()))));
      auto* tmpl = dynamic_cast<ParticlesData_K*>(
          cm.GetPtr(cm.NewResource(Name_K("ParticlesData_K"), Name_K((name + "_DATA").c_str()))));
      if (!object || !tmpl) return;
      // The cursor and the load limit must belong to the same buffer, so both are set again before
      // the second record. The limit is cleared once the two are read.
      void* cursor = const_cast<uint8_t*>(bytes.data());
      cm.SetLoadLimit(bytes.data() + bytes.size());
      object->Load(&cursor);
      cursor = const_cast<uint8_t*>(dataBytes.data());
      cm.SetLoadLimit(dataBytes.data() + dataBytes.size());
      tmpl->Load(&cursor);
      cm.SetLoadLimit(nullptr);
      Node_K* node = Node_KHdl(cm.NewObject(Name_K("Node_K"), Name_K((name + "_NODE").c_str()))).GetPtr();
      if (!node) return;
      // The object and its data are attached and the node initialised before the player is given
      // the node and reset.
      node->SetTranslation(Vec3f(3.0f * i, 0, 0));
      node->SetObject(object);
      node->SetObjectDatas(tmpl->GetHandle());
      node->InitNode(false);
      auto* player = dynamic_cast<SuperSpray_K*>(cm.GetPtr(cm.NewObject("SuperSpray_K")));
      if (!player) return;
      player->SetNode(node->GetNodeHdl());
      player->Reset();
      players.push_back(player);
      PlainEmitter p;
      p.origin[0] = 3.0f * i;
      // Frame stops emitting at kPool, so with this room reserved the vector never has to grow
      // inside the timed loop. The emitter is moved into the list because a copy need not keep the
      // reserved room.
      p.live.reserve(kPool);
      plain.push_back(std::move(p));
    }
    // Seeds the engine's generator. The reference draws from its own rng, so the two sides'
    // particles differ one by one and only their numbers can be set side by side.
    InitRandom(5);
    // Into the steady state: every pool full.
    for (int f = 0; f < 120; ++f) {
      for (SuperSpray_K* p : players) p->Update(kStep);
      for (PlainEmitter& p : plain) Frame(p);
    }
    ok = true;
  }
  // Deletes the managers in the reverse of the order they were made and clears each global. The
  // players are plain pointers, so the list is emptied without deleting them.
  ~Scene() {
    players.clear();
    gData.ClassMgr->CheckHandles();
    delete gData.ParticlesMgr;
    gData.ParticlesMgr = nullptr;
    delete gData.AnimationMgr;
    gData.AnimationMgr = nullptr;
    delete gData.ManipulatorMgr;
    gData.ManipulatorMgr = nullptr;
    delete gData.ClassMgr;
    gData.ClassMgr = nullptr;
    delete gData.Cons;
    gData.Cons = nullptr;
  }

  // The reference's frame of one emitter.
  void Frame(PlainEmitter& e) {
    e.acc += kStep * kRate;
    // Takes the whole births out of acc and keeps the fraction. Births that find the emitter full
    // are dropped, not saved up, as n has already been subtracted.
    if (e.acc > 1.0f) {
      const int n = static_cast<int>(e.acc);
      e.acc -= static_cast<float>(n);
      for (int i = 0; i < n && e.live.size() < static_cast<std::size_t>(kPool); ++i) {
        PlainParticle p{};
        // theta leans at most 0.4 from straight up and phi goes all the way round. d has length 1
        // by construction, so vel has the length kSpeed.
        const float theta = 0.4f * u(rng), phi = 3.14159265f * u(rng);
        const float st = std::sin(theta);
        const float d[3] = {-std::cos(phi) * st, std::cos(theta), -std::sin(phi) * st};
        for (int k = 0; k < 3; ++k) {
          p.pos[k] = e.origin[k];
          p.vel[k] = d[k] * kSpeed;
        }
        p.gravity = kGravity;
        p.rotSpeed = 2.0f;
        p.life = kLife;
        p.invLife = 1.0f / kLife;
        p.amp = 0.05f;
        p.freq = 2.0f * 3.14159265f / 0.5f;
        // 255 / 65025 is 1 / 255; the factor of 255 in the life colour below brings it back to 1.
        for (float& c : p.base) c = 255.0f / 65025.0f;
        // A horizontal direction at right angles to d, since d[0] * d[2] - d[2] * d[0] is 0. The
        // 1e-12 keeps the division finite for a particle going straight up, whose axis then stays
        // zero and which doesn't wobble.
        const float a[3] = {d[2], 0, -d[0]};
        const float la = 1.0f / std::sqrt(a[0] * a[0] + a[2] * a[2] + 1e-12f);
        p.axis[0] = a[0] * la;
        p.axis[1] = 0;
        p.axis[2] = a[2] * la;
        e.live.push_back(p);
      }
    }
    const std::size_t c = kPool / 8 + 1;
    // The bounds start inside out, so the first particle sets both.
    float lo[3] = {65536, 65536, 65536}, hi[3] = {-65536, -65536, -65536};
    std::size_t cluster = 0, count = 0;
    for (std::size_t i = 0; i < e.live.size();) {
      PlainParticle& p = e.live[i];
      // The last particle takes the dead one's place, and the loop goes on without moving i, so
      // the newcomer is tested and stepped as well. Age is tested before it advances: a particle
      // that outlives its life in this frame is still moved and goes in the next.
      if (p.age > p.life) {
        p = e.live.back();
        e.live.pop_back();
        continue;
      }
      // The life colour and sizes the drawing reads.
      for (int k = 0; k < 3; ++k) p.color[k] = p.base[k] * 255.0f;
      p.color[3] = 1.0f;
      p.width = p.height = 1.0f;
      p.age += kStep;
      for (int k = 0; k < 3; ++k) p.pos[k] += p.vel[k] * kStep;
      // fall grows before it is used, so the first frame already drops the particle: 9.8 / 60 is
      // about 0.163, and over one step about 0.0027.
      p.fall += p.gravity * kStep;
      p.pos[1] -= p.fall * kStep;
      p.angle += p.rotSpeed * kStep;
      // A sine of the age with a period of 0.5 s: at age 0.125 the offset reaches its full 0.05
      // along the axis.
      const float w = p.amp * std::sin(p.age * p.freq);
      for (int k = 0; k < 3; ++k) {
        p.display[k] = p.pos[k] + p.axis[k] * w;
        lo[k] = std::min(lo[k], p.display[k]);
        hi[k] = std::max(hi[k], p.display[k]);
      }
      // A full cluster of 33 gives its box's centre and half its diagonal as the radius: sides of
      // 2, 2 and 1 give sqrt(9) / 2 = 1.5. The bounds are then turned inside out again, so the
      // next cluster doesn't inherit them.
      if (++count == c && cluster < 7) {
        float r2 = 0;
        for (int k = 0; k < 3; ++k) {
          e.centre[cluster][k] = (lo[k] + hi[k]) * 0.5f;
          r2 += (hi[k] - lo[k]) * (hi[k] - lo[k]);
          lo[k] = 65536, hi[k] = -65536;
        }
        e.radius[cluster++] = std::sqrt(r2) * 0.5f;
        count = 0;
      }
      ++i;
    }
    benchmark::DoNotOptimize(e.centre);
  }

  // Declared before use, which holds its address, so it is also destroyed after it.
  Mat4x4Buffer_K pool;
  UsePool use;
  std::vector<SuperSpray_K*> players;
  std::vector<PlainEmitter> plain;
  std::minstd_rand rng{9};
  std::uniform_real_distribution<float> u{-1.0f, 1.0f};
  bool ok = false;
};

void BM_ParticlesVsPlainVector(benchmark::State& state) {
  auto scene = std::make_unique<Scene>();
  if (!scene->ok) {
    state.SkipWithError("the effects could not be built");
    return;
  }
  // Both sides start from the filled state and carry on from run to run. One run is 60 frames of
  // 20 effects, about 307,200 particle steps when all are full.
  Compare(state,
          {.run =
               [&] {
                 for (int f = 0; f < kFrames; ++f)
                   for (PlainEmitter& e : scene->plain) scene->Frame(e);
               }},
          {.run = [&] {
            for (int f = 0; f < kFrames; ++f)
              for (SuperSpray_K* p : scene->players) p->Update(kStep);
          }});
  long alive = 0, plainAlive = 0;
  // The live numbers are reported, not checked: they show whether the two sides carried a like
  // load.
  for (SuperSpray_K* p : scene->players) alive += p->GetState(0).NbAlive;
  for (const PlainEmitter& e : scene->plain) plainAlive += static_cast<long>(e.live.size());
  state.counters["particles"] = static_cast<double>(alive);
  state.counters["plain_particles"] = static_cast<double>(plainAlive);
}
BENCHMARK(BM_ParticlesVsPlainVector)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

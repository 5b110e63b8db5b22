// The sound manager's update of 32 tracks against 7 listeners (the demo
// level's nodes, each viewport looking through the demo camera; no time
// passes, so nothing is mixed) against the same arithmetic in a plain loop
// over arrays: per track and listener the source into camera space, its
// distance, the near-far gain and the panned direction, the loudest gain and
// the mean direction; then per track the mixer's level, pan and span.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/core/ClassManager_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/World_K.h"
#include "tools/demodisc/DemoSounds.h"

namespace {

struct Plain {
  std::vector<Vec3f> sources;
  std::vector<Mat4x4> views;
  int input[32], pan[32], span[32];
};

int ToMixer(float x) {
  const int v = static_cast<int>(64.0f * x + 64.0f);
  return v < 0 ? 0 : (v > 127 ? 127 : v);
}

void PlainPlacing(Plain& p) {
  const float nearD = 1.0f, farD = 24.0f;
  const float n = static_cast<float>(p.views.size());
  for (std::size_t t = 0; t < p.sources.size(); ++t) {
    float attenuation = 0, pan = 0;
    Vec3f dir(0, 0, 0);
    for (const Mat4x4& m : p.views) {
      const Vec3f rel = m.TransformPoint(p.sources[t]);
      const float len2 = rel.x * rel.x + rel.y * rel.y + rel.z * rel.z;
      const float distance = len2 == 0.0f ? 0.0f : len2 * RSqrt(len2);
      const float d = distance - nearD;
      const float g = d <= 0 ? 1.0f : (d >= farD - nearD ? 0.0f : std::fmin(1 - d / (farD - nearD), std::fmax(0.05f * farD, nearD) / distance));
      attenuation = std::fmax(attenuation, g);
      if (len2 > 1e-12f) {
        const Vec3f u = rel * (0.9f / std::sqrt(len2));
        dir = dir + u;
        pan += u.x;
      }
    }
    benchmark::DoNotOptimize(pan);
    dir = dir * (1.0f / n);
    p.input[t] = attenuation > 1.0f ? 0 : (attenuation <= 0.0f ? -900 : static_cast<int>(150.0f * std::log(attenuation)));
    float x = dir.x, z = dir.z;
    const float h2 = x * x + z * z;
    if (h2 > 1e-6f) {
      x /= std::sqrt(h2);
      z /= std::sqrt(h2);
    } else {
      x = 0;
      z = 1;
    }
    p.pan[t] = ToMixer(x);
    p.span[t] = 127;
  }
  benchmark::DoNotOptimize(p.input);
}

void BM_SoundUpdateVsPlainLoop(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  SoundManager_K* sm = gData.SoundMgr;
  Renderer_K* r = gData.MainRdr;
  World_K* world = gData.GameMgr->GetGame(0)->GetWorldPtr();
  Sound_KHdl hum(gData.ClassMgr->GetObjectByName(Name_K(DemoSounds::kHum)));
  Node_K* cam = r ? Node_KHdl(r->GetViewport(0)->GetCamera()).GetPtr() : nullptr;
  if (!sm || !world || !hum.GetPtr() || !cam) {
    state.SkipWithError("the demo has no sound manager, world, hum or camera");
    demo_program::Stop();
    return;
  }
  // Seven listeners through the one camera; 32 tracks on the level's nodes.
  const long oldCount = r->GetNbViewport();
  for (long v = 1; v < SoundManager_K::kNbListeners; ++v) r->GetViewport(v)->SetCamera(cam->GetNodeHdl());
  r->nbViewports = SoundManager_K::kNbListeners;
  sm->Clean();
  Plain plain;
  {
    NodeArray_K nodes;  // on the engine heap, which the program's end lays out anew
    world->GetRoot().GetPtr()->GetAllNodes(nodes);
    for (long i = 0; i < nodes.GetSize() && plain.sources.size() < SoundManager_K::kNbTracks; ++i) {
      Node_K* n = nodes[i].GetPtr();
      if (!n || n->GetWorldId() != cam->GetWorldId()) continue;
      // Kept playing out of range, so that every track is placed every time.
      if (sm->PlaySound(hum, 0x43, n->GetNodeHdl(), nullptr) < 0) continue;
      plain.sources.push_back(n->GetWorldTranslation());
    }
  }
  for (long v = 0; v < SoundManager_K::kNbListeners; ++v) plain.views.push_back(r->GetViewport(v)->GetMatrixInv());
  long tracks = 0;
  Compare(state, {.run = [&] { PlainPlacing(plain); }, .units = 1},
          {.run = [&] { sm->Update(0.0f); }});
  for (long t = 0; t < SoundManager_K::kNbTracks; ++t) tracks += sm->GetTrack(t).active;
  state.counters["tracks"] = static_cast<double>(tracks);
  sm->Clean();
  r->nbViewports = static_cast<int8_t>(oldCount);
  demo_program::Stop();
}
BENCHMARK(BM_SoundUpdateVsPlainLoop)->Iterations(51)->Unit(benchmark::kMicrosecond);

}  // namespace

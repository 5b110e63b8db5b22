// The render-state words: 10,000 draws of a triangle, in runs that repeat
// one of four materials, one of two render contexts and the default draw
// state, sent through the cached words against the same draws with every
// group reprogrammed before each (the words forgotten). The device is the
// recording one, on which every graphics call costs what writing its command
// costs; the draws themselves cost the same on both sides. Goal: the words
// at least 3 times faster.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/Compare.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "host/gfx/RecordingBackend.h"

namespace {

constexpr int kDraws = 10000;

void Draws(GCRenderer_K& r, Material_K* const* materials, bool forget) {
  host::gfx::Device& d = *r.GetDevice();
  for (int i = 0; i < kDraws; ++i) {
    if (forget) r.ForgetStates();
    r.SetActiveMaterial(materials[(i / 50) % 4]);
    r.SetRenderContext((i / 100) % 2 ? GCRenderer_K::RC_VTX_TEX : GCRenderer_K::RC_LIT);
    r.DrawState(GCRenderer_K::DS_DEFAULT);
    d.Begin(host::gfx::kTriangles, 7, 3);
    d.Position3f(0, 0, -1), d.Position3f(1, 0, -1), d.Position3f(0, 1, -1);
    d.End();
  }
}

void BM_StateWordsVsReprogramming(benchmark::State& state) {
  const host::gfx::Kind recording = host::gfx::Kind::Recording;
  host::gfx::SetProgramKind(&recording);
  auto renderer = std::make_unique<GCRenderer_K>();
  Renderer_K* old = gData.MainRdr;
  gData.MainRdr = renderer.get();
  if (!renderer->Init(640, 480)) {
    state.SkipWithError("the renderer does not start");
    return;
  }
  host::gfx::RecordingBackend* rec = renderer->GetDevice()->Recording();
  Material_K materials[4];
  Material_K* m[4];
  for (int i = 0; i < 4; ++i) {
    materials[i].SetDiffuse(Vec3f(0.2f * static_cast<float>(i), 0.5f, 0.5f));
    materials[i].SetRenderFlags(i % 2 ? 0x20 : 0x40);
    m[i] = &materials[i];
  }
  host::gfx::Device& d = *renderer->GetDevice();
  d.ClearVtxDesc();
  d.SetVtxDesc(host::gfx::kPos, host::gfx::kDirect);
  const auto fresh = [&] {
    rec->log.clear();
    rec->draws.clear();
    renderer->BeginRender();
  };
  Compare(state, {.run = [&] { Draws(*renderer, m, true); }, .prepare = fresh},
          {.run = [&] { Draws(*renderer, m, false); }, .prepare = fresh});
  rec->log.clear();
  rec->draws.clear();
  gData.MainRdr = old;
  renderer.reset();
  host::gfx::SetProgramKind(nullptr);
}

}  // namespace

BENCHMARK(BM_StateWordsVsReprogramming)->Iterations(9)->Unit(benchmark::kMillisecond);

// The render-state words: 10,000 draws of a triangle, in runs that repeat
// one of four materials, one of two render contexts and the default draw
// state, sent through the cached words against the same draws with every
// group reprogrammed before each (the words forgotten). Timed on the GL
// device (EGL, headless), whose calls cost what the driver's state changes
// cost; the draws themselves cost the same on both sides. The two ways must
// draw alike: each runs once more on the recording device, and every draw's
// pixel state, combiner, matrices and textures must match. The draw itself
// (about 2 us on Mesa, as much as a whole cached draw) is most of both
// sides' time, which holds the figure near 1.15 however cheap the words are.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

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

// A renderer of the given device kind, the main one while it lives, with
// the four materials the draws cycle through.
struct Bench {
  explicit Bench(host::gfx::Kind kind) : kind_(kind) {
    host::gfx::SetProgramKind(&kind_);
    renderer = std::make_unique<GCRenderer_K>();
    old = gData.MainRdr;
    gData.MainRdr = renderer.get();
    ok = renderer->Init(640, 480);
    for (int i = 0; i < 4; ++i) {
      materials[i].SetDiffuse(Vec3f(0.2f * static_cast<float>(i), 0.5f, 0.5f));
      materials[i].SetRenderFlags(i % 2 ? 0x20 : 0x40);
      m[i] = &materials[i];
    }
    if (!ok) return;
    host::gfx::Device& d = *renderer->GetDevice();
    d.ClearVtxDesc();
    d.SetVtxDesc(host::gfx::kPos, host::gfx::kDirect);
  }
  ~Bench() {
    gData.MainRdr = old;
    renderer.reset();
    host::gfx::SetProgramKind(nullptr);
  }
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

  host::gfx::Kind kind_;
  std::unique_ptr<GCRenderer_K> renderer;
  Renderer_K* old = nullptr;
  Material_K materials[4];
  Material_K* m[4];
  bool ok = false;
};

using Draw = host::gfx::RecordingBackend::DrawRecord;

bool SameDraw(const Draw& a, const Draw& b) {
  return a.prim == b.prim && a.vertices.size() == b.vertices.size() && a.hasColor == b.hasColor &&
         a.hasTex == b.hasTex && a.hasNormal == b.hasNormal && a.hasTex1 == b.hasTex1 && a.texture == b.texture &&
         !std::memcmp(a.textures, b.textures, sizeof a.textures) && a.state == b.state && a.combiner == b.combiner &&
         !std::memcmp(a.projection, b.projection, sizeof a.projection) &&
         !std::memcmp(a.posMtx, b.posMtx, sizeof a.posMtx) && !std::memcmp(a.nrmMtx, b.nrmMtx, sizeof a.nrmMtx);
}

// The draws of each way on the recording device; whether they match.
bool SameDraws() {
  Bench b(host::gfx::Kind::Recording);
  if (!b.ok) return false;
  host::gfx::RecordingBackend* rec = b.renderer->GetDevice()->Recording();
  std::vector<Draw> ways[2];
  for (int forget = 0; forget < 2; ++forget) {
    rec->log.clear();
    rec->draws.clear();
    b.renderer->BeginRender();
    Draws(*b.renderer, b.m, forget == 1);
    ways[forget] = std::move(rec->draws);
    rec->draws.clear();
  }
  rec->log.clear();
  if (ways[0].size() != kDraws || ways[1].size() != kDraws) return false;
  for (int i = 0; i < kDraws; ++i)
    if (!SameDraw(ways[0][i], ways[1][i])) return false;
  return true;
}

void BM_StateWordsVsReprogramming(benchmark::State& state) {
  if (!SameDraws()) {
    state.SkipWithError("the cached words drew otherwise than the reprogrammed groups");
    return;
  }
  Bench b(host::gfx::Kind::Headless);
  if (!b.ok) {
    state.SkipWithError("the renderer does not start on the GL device");
    return;
  }
  host::gfx::Device& d = *b.renderer->GetDevice();
  // A frame begun afresh for each run, the last one's commands finished, so
  // that neither side pays for the other's queue.
  const auto fresh = [&] {
    d.DrawDone();
    b.renderer->BeginRender();
  };
  Compare(state, {.run = [&] { Draws(*b.renderer, b.m, true); }, .prepare = fresh},
          {.run = [&] { Draws(*b.renderer, b.m, false); }, .prepare = fresh});
  d.DrawDone();
}

}  // namespace

BENCHMARK(BM_StateWordsVsReprogramming)->Iterations(9)->Unit(benchmark::kMillisecond);

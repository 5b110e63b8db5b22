// The ground decoration's frame: a manager of 384 copies (128 of the demo's
// tuft for each of the three ground types) updated on the demo game, its
// camera over the turf terrace, where a few copies stand; the ground probes
// are cached after the first frame. The reference makes, from a plain loop,
// the same distance and frustum tests: one per placed copy and one per
// jittered grid point of the area around the camera.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Camera_K.h"
#include "game/core/ProGroundMgr_G.h"

namespace {

constexpr float kDt = 1.0f / 60;

bool InView(const FrustrumPlane_K& f, const Vec3f& d) {
  for (int p = FrustrumPlane_K::LEFT; p <= FrustrumPlane_K::BOTTOM; ++p)
    if (d * f.GetNormal(p) < -1.0f) return false;
  return true;
}

}  // namespace

static void BM_GroundDecorationVsPlainLoop(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  {
    Game_K* game = gData.GameMgr->GetGame(0);
    // Past the cut-scene: the game camera stands over the terrace.
    for (int f = 0; f < 600 && game->IsRtcActive(-1); ++f) demo_program::Frame();
    for (int f = 0; f < 60 && !game->IsRtcActive(-1); ++f) demo_program::Frame();
    for (int f = 0; f < 600 && game->IsRtcActive(-1); ++f) demo_program::Frame();
    auto* ground = dynamic_cast<ProGroundMgr_G*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("ProGroundMgr_G")));
    Viewport_K* vp = gData.MainRdr ? gData.MainRdr->GetViewport(game->GetFirstVp()) : nullptr;
    Node_K* cameraNode = vp ? Node_KHdl(vp->GetCamera()).GetPtr() : nullptr;
    Camera_K* camera = vp ? vp->GetCameraObject() : nullptr;
    if (!ground || !cameraNode || !camera) {
      state.SkipWithError("no ground manager or camera");
    } else {
      game->DeclareObjectGame(ObjectGame_KHdl(ground->GetHandle()));
      for (uint32_t type : {0x8000000u, 0xC000000u})
        for (int i = 0; i < 128; ++i) ground->AddLinkedObjectStack(Name_K("PROCEDURAL_1"), static_cast<long>(type));
      ground->Update(kDt);
      const long copies = ground->GetNbCopies();
      long placed = 0;
      for (long i = 0; i < copies; ++i) placed += ground->GetCopy(i).placed;
      state.counters["copies"] = static_cast<double>(copies);
      state.counters["placed"] = static_cast<double>(placed);
      if (copies != 384 || placed == 0) state.SkipWithError("the copies were not made or none was placed");
      const Vec3f eye = cameraNode->GetWorldTranslation();
      const FrustrumPlane_K& frustum = camera->GetFrustrum();
      float sink = 0.0f;
      Compare(state,
              {.run =
                   [&] {
                     for (long i = 0; i < copies; ++i) {
                       if (!ground->GetCopy(i).placed) continue;
                       const Vec3f d = ground->GetCopy(i).position - eye;
                       const float d2 = d.GetNorm2();
                       if (d2 <= ProGroundMgr_G::kReach2 && InView(frustum, d))
                         sink += ProGroundMgr_G::FadeAlpha(std::sqrt(d2));
                     }
                     const float x0 = std::floor((eye.x - 4.5f) * (2.0f / 3)) * 1.5f;
                     const float z0 = std::floor((eye.z - 4.5f) * (2.0f / 3)) * 1.5f;
                     for (int ix = 0; ix < 7; ++ix)
                       for (int iz = 0; iz < 7; ++iz) {
                         const float x = x0 + 1.5f * static_cast<float>(ix), z = z0 + 1.5f * static_cast<float>(iz);
                         const uint32_t h = ProGroundMgr_G::GridHash(x, z);
                         const Vec3f at(x + 1.5f * (static_cast<float>(h & 15) * 0.0633f - 0.475f), eye.y - 2.0f,
                                        z + 1.5f * (static_cast<float>((h >> 4) & 15) * 0.0633f - 0.475f));
                         const Vec3f d = at - eye;
                         if (d.GetNorm2() <= ProGroundMgr_G::kReach2 && InView(frustum, d)) sink += 1.0f;
                       }
                   }},
              {.run = [&] { ground->Update(kDt); }});
      benchmark::DoNotOptimize(sink);
    }
  }
  demo_program::Stop();
}
BENCHMARK(BM_GroundDecorationVsPlainLoop)->Iterations(15)->Unit(benchmark::kMillisecond);

// The creature mover's preparation of the collision pass with its run force:
// 200 copies of the demo's creature, half far from the camera and held 1.0
// above the slab (they probe the ground below each frame), half resting on
// it (the engine's contact stands for the probe, and after a second of rest
// they skip their collision but for one frame every half second), run
// UpdateMovingObjectParams and ComputeRunForce each frame. The reference is
// what a creature would do with no thinning, from a plain loop over the same
// movers: its three ground probes down from its top, each with its own
// collision off, and the two FastSmooth steps of its speed measure. The
// heights above the ground both sides find are compared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/World_K.h"
#include "game/core/FastSmooth_G.h"
#include "game/creatures/CreatureGameServices_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/PCommand_K.h"
#include "tools/demodisc/DemoCreatures.h"

namespace {

constexpr int kMovers = 200;
constexpr int kFrames = 200;
constexpr float kDt = 1.0f / 60;
constexpr float kProbeLength = 50.0f;
constexpr uint64_t kOnGround = MoverHigh(0x800);
constexpr uint64_t kGroundRayMask = MoverHigh(0x87E3) | MoverLow(2);
constexpr uint32_t kNodeInView = 0x02000000;

struct Crowd {
  World_K* world = nullptr;
  std::vector<CreaturesMove_G*> movers;
  std::vector<Vec3f> homes;
  // The reference's own speed measure, one per mover.
  std::vector<Vec3f> smoothSpeed;
  std::vector<float> smoothHoriz;
  std::vector<float> referenceHeight;

  static bool Far(int i) { return i % 2 == 0; }

  bool Make() {
    Game_K* game = gData.GameMgr->GetGame(0);
    world = game ? game->GetWorldPtr() : nullptr;
    Node_K* source = world ? world->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr() : nullptr;
    Node_K* root = world ? world->GetRoot().GetPtr() : nullptr;
    if (!source || !root) return false;
    if (gData.ClassMgr->GetClassIndex(Name_K("CreaturesMove_G")) < 0)
      gData.ClassMgr->RegisterClass("CreaturesMove_G", "LodMove_K", CreaturesMove_G::NewObject);
    for (int i = 0; i < kMovers; ++i) {
      Node_KHdl h;
      source->Clone(h, true);
      Node_K* n = h.GetPtr();
      if (!n) return false;
      root->AddSon(h, false, true);
      const Vec3f home(-40.0f + 2.0f * static_cast<float>(i % 20), Far(i) ? 1.0f : 0.0f,
                       10.0f + 2.0f * static_cast<float>(i / 20));
      n->SetFromWorldTrans(home);
      n->Changed();
      n->Update();
      Agent_K* agent = Agent_KHdl(gData.ScriptMgr->NewAgent("Agent_K")).GetPtr();
      auto* m =
          dynamic_cast<CreaturesMove_G*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("CreaturesMove_G")));
      if (!agent || !m) return false;
      agent->UseNode(h);
      m->SetNodeObject(h, 0);
      movers.push_back(m);
      homes.push_back(home);
    }
    smoothSpeed.assign(kMovers, VEC3F_NULL);
    smoothHoriz.assign(kMovers, 0.0f);
    referenceHeight.assign(kMovers, 0.0f);
    return true;
  }

  // Both sides start from the same movers: the far ones in the air, moving,
  // out of view; the resting ones standing still on the slab.
  void Reset() {
    for (int i = 0; i < kMovers; ++i) {
      CreaturesMove_G* m = movers[i];
      m->Reset();
      m->UpdateFastPtrs();
      m->SetMyPos(homes[i], false, false, false);
      m->framePos = homes[i];
      m->currentState = WAIT;
      m->nodePtr->DisableFlag(kNodeInView);
      if (Far(i)) {
        m->DisableFlag(kOnGround);
        m->SetSpeed(Vec3f(0.5f, 0, 0));
      } else {
        m->EnableFlag(kOnGround);
        m->SetSpeed(VEC3F_NULL);
      }
      m->groundProbeHit = 1;
      m->horizSpeed = 0.0f;
      m->restTime = 0.0f;
      smoothSpeed[i] = VEC3F_NULL;
      smoothHoriz[i] = 0.0f;
    }
  }
};

// The creature's height above the ground from its three probes, the speed
// measure's two smoothing steps, from a plain loop.
void PlainFrame(Crowd& c, int i, float dt) {
  CreaturesMove_G* m = c.movers[i];
  const float height = CreatureGameServices_G::Get().GetPersoHeight(*m->agentPtr);
  const Vec3f top = m->framePos + Vec3f(0.0f, height, 0.0f);
  const Vec3f starts[3] = {top, top + Vec3f(0.05f, 0.0f, 0.0f), top + Vec3f(0.0f, 0.0f, 0.05f)};
  float found = -1.0f;
  for (const Vec3f& s : starts) {
    ColLineResult_K hit;
    m->CollisionOff();
    const bool got = c.world->GetCollisionLines(Segment_K(s, VEC3F_DOWN, kProbeLength), hit, kGroundRayMask, 0);
    m->CollisionOn();
    if (got && found < 0.0f) found = hit.distance;
  }
  c.referenceHeight[i] = found >= 0.0f ? found - height : 0.0f;
  const Vec3f speed = m->GetSpeed();
  c.smoothSpeed[i] = FastSmooth(c.smoothSpeed[i], speed, 1.2f, dt);
  c.smoothHoriz[i] = FastSmooth(c.smoothHoriz[i], speed.GetNorm(), 1.2f, dt);
}

void EngineFrame(CreaturesMove_G* m, float dt) {
  m->framePos = m->nodePtr->GetWorldTranslation();
  m->UpdateMovingObjectParams(dt);
  PCommand_K command;
  m->ComputeRunForce(dt, command);
}

}  // namespace

static void BM_CreatureGroundProbeVsPlainProbes(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  {
    Crowd crowd;
    if (!crowd.Make()) {
      state.SkipWithError("the creatures could not be made");
    } else {
      auto prepare = [&] { crowd.Reset(); };
      Compare(state,
              {.run =
                   [&] {
                     for (int f = 0; f < kFrames; ++f)
                       for (int i = 0; i < kMovers; ++i) PlainFrame(crowd, i, kDt);
                   },
               .prepare = prepare},
              {.run =
                   [&] {
                     for (int f = 0; f < kFrames; ++f)
                       for (CreaturesMove_G* m : crowd.movers) EngineFrame(m, kDt);
                   },
               .prepare = prepare});
      // Both sides find the same heights above the ground.
      crowd.Reset();
      for (int i = 0; i < kMovers; ++i) {
        EngineFrame(crowd.movers[i], kDt);
        PlainFrame(crowd, i, kDt);
        if (std::fabs(crowd.movers[i]->heightAboveGround - crowd.referenceHeight[i]) > 1e-4f) {
          state.SkipWithError("the two sides found different heights above the ground");
          break;
        }
      }
    }
  }
  demo_program::Stop();
}
BENCHMARK(BM_CreatureGroundProbeVsPlainProbes)->Iterations(15)->Unit(benchmark::kMillisecond);

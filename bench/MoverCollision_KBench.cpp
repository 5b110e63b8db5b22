// The collision services of 100 movers, one frame of them, on the demo level
// as kalvu plays it: each mover's own collision left out, the ground snap,
// the trigger volumes and the shadow probe, then its collision given back,
// in the order the mover loop runs them with one zone for all. The reference
// issues the same world queries in a plain loop (the same segments, spheres,
// masks and zone), without the movers' bookkeeping. Both sides must meet the
// same volumes and grounds.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/ObjectMove_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/World_K.h"
#include "tools/demodisc/DemoLevel.h"

namespace {

constexpr int kSide = 10;  // movers on a 10 x 10 field, 10 units apart
constexpr int kFrames = 400;

// The masks of the three services, as the movers pass them.
const uint64_t kSnapWanted = MoverHigh(0xE0) | MoverLow(0x2);
const uint64_t kSnapExcluded = MoverHigh(0x2) | MoverLow(0x8);
const uint64_t kVolumeWanted = MoverHigh(0x4);
const uint64_t kShadowWanted = MoverHigh(0x360) | MoverLow(0x2);
const uint64_t kShadowExcluded = MoverHigh(0x2) | MoverLow(0x8);
const Vec3f kDown(0, -1, 0);

struct Field {
  World_K* world = nullptr;
  std::vector<ObjectMove_K*> movers;
  std::vector<Node_K*> nodes;
  // The reference's own shadow drops, as the movers keep theirs.
  std::vector<float> drops;
  long engineVolumes = 0, engineGrounds = 0;
  long referenceVolumes = 0, referenceGrounds = 0;

  bool Make() {
    Game_K* game = gData.GameMgr->GetGame(0);
    world = game ? game->GetWorldPtr() : nullptr;
    Node_K* source = gData.SystemDatas->GetObjectByName(Name_K(DemoLevel::kPlayer), 0).GetPtr();
    Node_K* root = world ? world->GetRoot().GetPtr() : nullptr;
    if (!source || !root) return false;
    for (int i = 0; i < kSide * kSide; ++i) {
      Node_KHdl h;
      source->Clone(h, true);
      Node_K* n = h.GetPtr();
      if (!n) return false;
      root->AddSon(h, false, true);
      // Two of the field's points fall in the level's triggers.
      n->SetFromWorldTrans(Vec3f(-50.0f + 10 * (i % kSide), 0, -50.0f + 10 * (i / kSide)));
      n->Changed();
      n->Update();
      Agent_K* agent = Agent_KHdl(gData.ScriptMgr->NewAgent("Agent_K")).GetPtr();
      auto* mover = dynamic_cast<ObjectMove_K*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("ObjectMove_K")));
      if (!agent || !mover) return false;
      agent->UseNode(h);
      mover->SetNodeObject(h, 0);
      mover->EnableFlag(MoverLow(0x2000 | 0x1000000));
      movers.push_back(mover);
      nodes.push_back(n);
      drops.push_back(-1.0f);
    }
    return true;
  }

  void EngineFrame(SeadZone_K& zone, SeadZoneData_K* entries) {
    for (ObjectMove_K* m : movers) {
      const Vec3f pos = m->GetPos(0);
      Vec3f newPos = pos, aim = pos, dir(0, 0, 1);
      m->DisableCollision(world, 0.02f, 0);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      m->UpdateCollision(zone, pos, newPos, aim, dir, 0.02f, 0);
      m->UpdateShadow(zone, 0.02f, 0);
      m->RestoreCollision(zone, 0);
      engineVolumes += m->GetVolumeMemory(0).GetSize();
      engineGrounds += m->GetShadowHeight() >= 0 ? 1 : 0;
    }
  }

  void ReferenceFrame(SeadZone_K& zone, SeadZoneData_K* entries) {
    ColLineResult_K line;
    ColLineResult_K volumes[ObjectMove_K::kMaxVolumes];
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      Node_K* n = nodes[i];
      const Vec3f at = n->GetWorldTranslation();
      const bool collidable = n->GetFlag() & Node_K::NF_COLLIDABLE;
      n->DisableFlag(Node_K::NF_COLLIDABLE);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      // The body's spheres: ground and volume spheres half a unit above the node.
      const Vec3f centre(at.x, at.y + 0.5f, at.z);
      world->GetCollisionLines(zone, Segment_K(Vec3f(centre.x, centre.y + 0.5f, centre.z), kDown, 5.0f), line,
                               kSnapWanted, kSnapExcluded);
      referenceVolumes +=
          world->GetCollisions(zone, Sphere_K(centre, 0.5f), kDown, 1.0f, volumes, ObjectMove_K::kMaxVolumes,
                               kVolumeWanted, 0);
      float L = drops[i] + 0.1f;
      L = L < 0 ? 2.0f : (L >= 10 ? 9.999999f : L);
      float budget = 10 - L;
      Vec3f start(centre.x, centre.y + 0.1f, centre.z);
      const float top = start.y;
      bool found = false;
      while (budget > 0 && !found) {
        found = world->GetCollisionLines(zone, Segment_K(start, kDown, L), line, kShadowWanted, kShadowExcluded);
        budget -= L;
        start.y -= L;
        L = 1.0f;
      }
      if (found && line.node) {
        drops[i] = top - line.point.y;
        ++referenceGrounds;
      }
      line.Reset();
      if (collidable) n->EnableFlag(Node_K::NF_COLLIDABLE);
    }
  }
};

}  // namespace

static void BM_MoverCollisionVsPlainQueries(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  {
    Field field;
    if (!field.Make()) {
      state.SkipWithError("the field of movers could not be made");
    } else {
      SeadZoneData_K entries[World_K::kQueryZoneSize];
      SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      zone.SetWorld(field.world);
      Compare(state, {.run = [&] {
                        for (int f = 0; f < kFrames; ++f) field.ReferenceFrame(zone, entries);
                      }},
              {.run = [&] {
                 for (int f = 0; f < kFrames; ++f) field.EngineFrame(zone, entries);
               }});
      zone.Flush();
      if (field.engineVolumes != field.referenceVolumes || field.engineGrounds != field.referenceGrounds)
        state.SkipWithError("the movers and the plain queries met different volumes or grounds");
      state.counters["volumes_per_frame"] =
          static_cast<double>(field.engineVolumes) / (kFrames * (state.iterations() + 1));
    }
  }
  demo_program::Stop();
}
BENCHMARK(BM_MoverCollisionVsPlainQueries)->Iterations(15)->Unit(benchmark::kMillisecond);

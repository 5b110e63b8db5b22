// The walking collision step of 100 level-of-detail movers, one frame of
// them, on the demo level as kalvu plays it: each mover's own collision left
// out, its step forward along the ground (0.1 ahead and a little down, as
// gravity gives), then its collision given back. The reference issues the
// same world queries in a plain loop (the ground ray, the push-out's sphere,
// the final snap's ray, with the same masks and zone), without the movers'
// bookkeeping. Both sides must find the same grounds.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Compare.h"
#include "bench/DemoField.h"
#include "engine/agents/LodMove_K.h"
#include "engine/render/SystemDatas_K.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovers.h"

namespace {

constexpr int kSide = 10;  // movers on a 10 x 10 field, 10 units apart
constexpr int kFrames = 400;
constexpr float kDt = 0.02f;
const Vec3f kStep(0, -0.002f, 0.1f);
const Vec3f kDown(0, -1, 0);

// The masks of the step of a mover that collides with levels of detail
// (low 0x400) and their extra family (low 0x1000), as the step passes them.
const uint64_t kGroundWanted = 0x000007E000000002ull;
const uint64_t kGroundExcluded = 0x0000000200000008ull;
const uint64_t kSphereWanted = 0x000087E200000002ull;
const uint64_t kSphereExcluded = 0x0000000000000008ull;

struct Field {
  World_K* world = nullptr;
  std::vector<LodMove_K*> movers;
  std::vector<Node_K*> nodes;
  long engineGrounds = 0, referenceGrounds = 0;

  bool Make() {
    world = demo_field::GameWorld();
    const std::vector<Node_KHdl> copies =
        demo_field::Copies(world, gData.SystemDatas->GetObjectByName(Name_K(DemoLevel::kPlayer), 0).GetPtr(),
                           kSide * kSide, [](int i) { return Vec3f(-50.0f + 10 * (i % kSide), 0, -50.0f + 10 * (i / kSide)); });
    if (copies.empty()) return false;
    for (const Node_KHdl& h : copies) {
      // No agent: the hits tell no one. No volumes: the step alone.
      auto* mover = demo_field::NewMover<LodMove_K>("LodMove_K", h, false);
      if (!mover) return false;
      mover->DisableFlag(MoverLow(0x2000));
      movers.push_back(mover);
      nodes.push_back(h.GetPtr());
    }
    return true;
  }

  // The movers stay where they are: every frame proposes the same step.
  void EngineFrame(SeadZone_K& zone, SeadZoneData_K* entries) {
    for (LodMove_K* m : movers) {
      const Vec3f pos = m->GetPos(0);
      Vec3f newPos = pos + kStep, aim = pos, dir(0, 0, 1);
      m->DisableCollision(world, kDt, 0);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      m->UpdateCollision(zone, pos, newPos, aim, dir, kDt, 0);
      m->RestoreCollision(zone, 0);
      engineGrounds += newPos.y > pos.y - 0.001f && newPos.y < pos.y + 0.001f ? 1 : 0;
    }
  }

  void ReferenceFrame(SeadZone_K& zone, SeadZoneData_K* entries) {
    ColLineResult_K line;
    ColSphereResultArray_K contacts;
    const Vec3f o(0, DemoMovers::kBodyHeight, 0);
    const float height = DemoMovers::kBodyHeight;
    for (Node_K* n : nodes) {
      const Vec3f at = n->GetWorldTranslation();
      const bool collidable = n->GetFlag() & Node_K::NF_COLLIDABLE;
      n->DisableFlag(Node_K::NF_COLLIDABLE);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      line.Reset();
      Vec3f next = at + kStep;
      if (world->GetCollisionLines(zone, Segment_K(at + o, kDown, height - kStep.y), line, kGroundWanted,
                                   kGroundExcluded))
        next = Vec3f(at.x + kStep.x, line.point.y, at.z + kStep.z);
      world->GetCollisionSphere(zone, Sphere_K(next + o, DemoMovers::kBodyRadius), contacts, kSphereWanted,
                                kSphereExcluded);
      if (world->GetCollisionLines(zone, Segment_K(next + o, kDown, height + 0.0001f), line, kGroundWanted,
                                   kGroundExcluded))
        ++referenceGrounds;
      if (collidable) n->EnableFlag(Node_K::NF_COLLIDABLE);
    }
  }
};

}  // namespace

static void BM_LodWalkVsPlainQueries(benchmark::State& state) {
  demo_field::Run<Field>(state, "the field of movers could not be made",
                         [&](Field& field, SeadZone_K& zone, SeadZoneData_K* entries) {
                           Compare(state, {.run = [&] {
                                             for (int f = 0; f < kFrames; ++f) field.ReferenceFrame(zone, entries);
                                           }},
                                   {.run = [&] {
                                      for (int f = 0; f < kFrames; ++f) field.EngineFrame(zone, entries);
                                    }});
                           if (field.engineGrounds != field.referenceGrounds)
                             state.SkipWithError("the movers and the plain queries found different grounds");
                           state.counters["grounds_per_frame"] =
                               static_cast<double>(field.engineGrounds) / (kFrames * (state.iterations() + 1));
                         });
}
BENCHMARK(BM_LodWalkVsPlainQueries)->Iterations(15)->Unit(benchmark::kMillisecond);

// The collision services of 100 movers, one frame of them, on the demo level
// as kalvu plays it: each mover moved on along its path, its own collision
// left out, the ground snap where it goes next, the trigger volumes and the
// shadow probe where it stands, then its collision given back, in the order
// the mover loop runs them with one zone for all. Each walks a circle of
// radius 3 within its square, 0.3 a frame, so that its shadow probe stands
// too far from the last snap's hit to take it again and asks the world, as
// the reference does every frame. The reference moves the same nodes along
// the same paths and issues the same world queries in a plain loop (the same
// segments, spheres, masks and zone), without the movers' bookkeeping. Both
// sides must meet the same volumes and grounds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoField.h"
#include "engine/agents/ObjectMove_K.h"
#include "engine/render/SystemDatas_K.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovers.h"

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
constexpr float kPathRadius = 3.0f;
constexpr float kPathStep = 0.1f;  // radians a frame: 0.3 along the circle

// Where mover i stands in frame f of its path.
Vec3f PathPoint(int i, long f) {
  const float a = kPathStep * static_cast<float>(f % 63);  // 63 steps: about a whole turn
  return {-50.0f + 10 * (i % kSide) + kPathRadius * std::cos(a), 0, -50.0f + 10 * (i / kSide) + kPathRadius * std::sin(a)};
}

// Puts a node where its path has it.
void Place(Node_K* n, const Vec3f& at) {
  n->SetFromWorldTrans(at);
  n->Changed();
  n->Update();
}

struct Field {
  World_K* world = nullptr;
  std::vector<ObjectMove_K*> movers;
  std::vector<Node_K*> nodes;
  // The reference's own shadow drops, as the movers keep theirs.
  std::vector<float> drops;
  long engineVolumes = 0, engineGrounds = 0;
  long referenceVolumes = 0, referenceGrounds = 0;
  // The frames each side has run: both walk the same paths.
  long engineFrames = 0, referenceFrames = 0;

  bool Make() {
    world = demo_field::GameWorld();
    // The paths of two of the field's squares cross the level's triggers.
    const std::vector<Node_KHdl> copies =
        demo_field::Copies(world, gData.SystemDatas->GetObjectByName(Name_K(DemoLevel::kPlayer), 0).GetPtr(),
                           kSide * kSide, [](int i) { return PathPoint(i, 0); });
    if (copies.empty()) return false;
    for (const Node_KHdl& h : copies) {
      auto* mover = demo_field::NewMover<ObjectMove_K>("ObjectMove_K", h, true);
      if (!mover) return false;
      mover->EnableFlag(MoverLow(0x2000 | 0x1000000));
      movers.push_back(mover);
      nodes.push_back(h.GetPtr());
      drops.push_back(-1.0f);
    }
    return true;
  }

  void EngineFrame(SeadZone_K& zone, SeadZoneData_K* entries) {
    const long f = engineFrames++;
    for (std::size_t i = 0; i < movers.size(); ++i) {
      ObjectMove_K* m = movers[i];
      Place(nodes[i], PathPoint(static_cast<int>(i), f));
      const Vec3f pos = m->GetPos(0);
      Vec3f newPos = PathPoint(static_cast<int>(i), f + 1), aim = newPos, dir(0, 0, 1);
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
    const long f = referenceFrames++;
    ColLineResult_K line;
    ColLineResult_K volumes[ObjectMove_K::kMaxVolumes];
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      Node_K* n = nodes[i];
      Place(n, PathPoint(static_cast<int>(i), f));
      const Vec3f at = n->GetWorldTranslation(), next = PathPoint(static_cast<int>(i), f + 1);
      const bool collidable = n->GetFlag() & Node_K::NF_COLLIDABLE;
      n->DisableFlag(Node_K::NF_COLLIDABLE);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      // The body's spheres: ground and volume spheres above the node; the
      // snap where it goes next.
      const Vec3f centre(at.x, at.y + DemoMovers::kBodyHeight, at.z);
      const float r = DemoMovers::kBodyRadius;
      world->GetCollisionLines(zone, Segment_K(Vec3f(next.x, next.y + DemoMovers::kBodyHeight + r, next.z), kDown, 5.0f),
                               line, kSnapWanted, kSnapExcluded);
      referenceVolumes +=
          world->GetCollisions(zone, Sphere_K(centre, r), kDown, 1.0f, volumes, ObjectMove_K::kMaxVolumes,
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
  demo_field::Run<Field>(
      state, "the field of movers could not be made", [&](Field& field, SeadZone_K& zone, SeadZoneData_K* entries) {
        Compare(state, {.run = [&] {
                          for (int f = 0; f < kFrames; ++f) field.ReferenceFrame(zone, entries);
                        }},
                {.run = [&] {
                   for (int f = 0; f < kFrames; ++f) field.EngineFrame(zone, entries);
                 }});
        if (field.engineVolumes != field.referenceVolumes || field.engineGrounds != field.referenceGrounds)
          state.SkipWithError("the movers and the plain queries met different volumes or grounds");
        state.counters["volumes_per_frame"] =
            static_cast<double>(field.engineVolumes) / (kFrames * (state.iterations() + 1));
        state.counters["grounds_per_frame"] =
            static_cast<double>(field.engineGrounds) / (kFrames * (state.iterations() + 1));
      });
}
BENCHMARK(BM_MoverCollisionVsPlainQueries)->Iterations(15)->Unit(benchmark::kMillisecond);

// The mover pass of 100 walking creatures on the demo level, one frame of
// them as the engine's object update takes each mover: its new position,
// its collision left out, the zone gathered, the ground, wall and cling
// tests, the zone update, the node's matrices, the shadow step and its
// collision given back. The reference runs the very same pass over 100
// level-of-detail movers with the engine's own hooks; the creatures add
// their bookkeeping (the ground and walls they record, the bounded turn, the
// tilt, the walk blend), not queries. Both sides must end on the ground.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoField.h"
#include "engine/agents/LodMove_K.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tools/demodisc/DemoCreatures.h"

namespace {

constexpr int kSide = 10;  // movers on a 10 x 10 field, 8 units apart
constexpr int kFrames = 100;
constexpr float kDt = 0.02f;
// A walk north at 1 unit a second; the level-of-detail movers east of the
// player's node, the creatures west of the boxes.
const Vec3f kSpeed(0, 0, 1);

Vec3f Spot(int i, float x0) { return Vec3f(x0 + 4.0f * (i % kSide), 0, -60.0f + 8.0f * (i / kSide)); }

struct Field {
  World_K* world = nullptr;
  std::vector<ObjectMove_K*> creatures, plain;

  bool MakeSide(std::vector<ObjectMove_K*>& out, const char* cls, float x0) {
    Node_K* source = world ? world->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr() : nullptr;
    const std::vector<Node_KHdl> copies =
        demo_field::Copies(world, source, kSide * kSide, [&](int i) { return Spot(i, x0); });
    if (copies.empty()) return false;
    for (const Node_KHdl& h : copies) {
      auto* m = demo_field::NewMover<ObjectMove_K>(cls, h, true);
      if (!m) return false;
      out.push_back(m);
    }
    return true;
  }
  bool Make() {
    world = demo_field::GameWorld();
    if (gData.ClassMgr->GetClassIndex(Name_K("CreaturesMove_G")) < 0)
      gData.ClassMgr->RegisterClass("CreaturesMove_G", "LodMove_K", CreaturesMove_G::NewObject);
    return MakeSide(creatures, "CreaturesMove_G", -90.0f) && MakeSide(plain, "LodMove_K", 12.0f);
  }
  static void Place(std::vector<ObjectMove_K*>& movers, float x0) {
    for (size_t i = 0; i < movers.size(); ++i)
      if (Node_K* n = movers[i]->GetNode(0).GetPtr()) {
        n->SetFromWorldTransRot(Spot(static_cast<int>(i), x0), QUAT_NULL);
        n->Update();
      }
  }
  // One frame of the engine's pass over the movers.
  void Frame(std::vector<ObjectMove_K*>& movers, SeadZone_K& zone, SeadZoneData_K* entries) {
    for (ObjectMove_K* m : movers) {
      m->SetSpeed(kSpeed);
      const Vec3f pos = m->GetPos(0);
      Vec3f newPos, dir;
      m->ComputeNewPos(pos, newPos, dir, kDt, 0);
      Vec3f aim = newPos + dir;
      m->DisableCollision(world, kDt, 0);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      const Vec2f lo(std::min(pos.x, newPos.x) - 1.0f, std::min(pos.z, newPos.z) - 1.0f);
      const Vec2f hi(std::max(pos.x, newPos.x) + 1.0f, std::max(pos.z, newPos.z) + 1.0f);
      world->GetCollisionZone(zone, lo, hi, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      m->BeforeUpdateCollision(zone, pos);
      m->UpdateCollision(zone, pos, newPos, aim, dir, kDt, 0);
      m->Update(zone, pos, newPos, aim, kDt, 0);
      if (Node_K* n = m->GetNode(0).GetPtr()) n->Update();
      m->UpdateShadow(zone, kDt, 0);
      m->RestoreCollision(zone, 0);
    }
  }
  // The movers that walked the whole way north and stand on the slab.
  static long Walked(const std::vector<ObjectMove_K*>& movers, float x0) {
    long n = 0;
    for (size_t i = 0; i < movers.size(); ++i) {
      const Vec3f p = movers[i]->GetPos(0), from = Spot(static_cast<int>(i), x0);
      const bool ok = std::fabs(p.y) < 0.01f && std::fabs(p.z - from.z - kFrames * kDt * kSpeed.z) < 0.1f;
      n += ok ? 1 : 0;
    }
    return n;
  }
};

}  // namespace

static void BM_CreatureCollisionPassVsLodMovers(benchmark::State& state) {
  demo_field::Run<Field>(state, "the field of movers could not be made",
                         [&](Field& field, SeadZone_K& zone, SeadZoneData_K* entries) {
                           Compare(state,
                                   {.run =
                                        [&] {
                                          for (int f = 0; f < kFrames; ++f) field.Frame(field.plain, zone, entries);
                                        },
                                    .prepare = [&] { Field::Place(field.plain, 12.0f); }},
                                   {.run =
                                        [&] {
                                          for (int f = 0; f < kFrames; ++f)
                                            field.Frame(field.creatures, zone, entries);
                                        },
                                    .prepare = [&] { Field::Place(field.creatures, -90.0f); }});
                           // Both walked 2 units north along the slab.
                           const long walked = Field::Walked(field.plain, 12.0f);
                           if (walked == 0 || Field::Walked(field.creatures, -90.0f) != walked)
                             state.SkipWithError("the creatures and the level-of-detail movers did not walk alike");
                           state.counters["walked"] = static_cast<double>(walked);
                         });
}
BENCHMARK(BM_CreatureCollisionPassVsLodMovers)->Iterations(15)->Unit(benchmark::kMillisecond);

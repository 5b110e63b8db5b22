// 100 thrown crates (copies of the demo's first crate) a frame on the demo
// level as kalvu plays it, each stepped
// as the mover loop steps it (its speed, its own collision left out, the
// swept sphere with its support probe and end-of-step services, the move
// step with the rotation blend, its collision given back), in free flight
// above the level so that each step casts its sphere once; the field keeps
// clear of the hill in the south-west corner (x and z up to -50), whose
// collision edge stands as a wall without top at any height. The reference
// casts the same spheres along the same paths with the world's moving-sphere
// query in a plain loop, each crate's own node left out of its cast as the
// mover leaves it out of its step. Both sides must meet nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Compare.h"
#include "bench/DemoField.h"
#include "engine/agents/ObjectThrow_K.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovers.h"

namespace {

constexpr int kSide = 10;  // crates on a 10 x 10 field, 10 units apart
constexpr float kFieldCorner = -45.0f;
constexpr int kFrames = 200;
constexpr float kDt = 1.0f / 60;
constexpr float kHeight = 60.0f;
const Vec3f kSpeed(3, 0, 2);

// The sweep's masks for a mover with the level-of-detail collision bit.
const uint64_t kWanted = MoverHigh(0xE2 | 0x700) | MoverLow(0x2);
const uint64_t kExcluded = MoverLow(0x8);

struct Field {
  World_K* world = nullptr;
  std::vector<ObjectThrow_K*> crates;
  std::vector<Vec3f> starts;
  long engineFlying = 0, referenceHits = 0;

  bool Make() {
    world = demo_field::GameWorld();
    const auto at = [](int i) { return Vec3f(kFieldCorner + 10 * (i % kSide), kHeight, kFieldCorner + 10 * (i / kSide)); };
    const std::vector<Node_KHdl> copies = demo_field::Copies(
        world, world ? world->GetNodeByName(Name_K(DemoMovers::kCrates[0])).GetPtr() : nullptr, kSide * kSide, at);
    if (copies.empty()) return false;
    for (std::size_t i = 0; i < copies.size(); ++i) {
      auto* crate = demo_field::NewMover<ObjectThrow_K>("ObjectThrow_K", copies[i], true);
      if (!crate) return false;
      crates.push_back(crate);
      starts.push_back(at(static_cast<int>(i)));
    }
    return true;
  }

  // Back at the start, thrown again.
  void Throw() {
    for (std::size_t i = 0; i < crates.size(); ++i) {
      crates[i]->ResetPosAndRot(starts[i], QUAT_NULL);
      ObjectMoveData_K d;
      d.speed = kSpeed;
      d.gravity = 0.0f;
      d.bounceFactor = 0.5f;
      crates[i]->UnLinkThrow(&d);
    }
  }

  void EngineFrame(SeadZone_K& zone, SeadZoneData_K* entries) {
    for (ObjectThrow_K* m : crates) {
      m->Update(kDt);
      const Vec3f pos = m->GetPos(0);
      Vec3f newPos, dir;
      m->ComputeNewPos(pos, newPos, dir, kDt, 0);
      Vec3f aim = newPos + dir;
      m->DisableCollision(world, kDt, 0);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      m->UpdateCollision(zone, pos, newPos, aim, dir, kDt, 0);
      m->Update(zone, pos, newPos, aim, kDt, 0);
      if (Node_K* n = m->GetNode(0).GetPtr()) n->Update();
      m->RestoreCollision(zone, 0);
    }
  }

  void ReferenceFrame(SeadZone_K& zone, SeadZoneData_K* entries, int frame) {
    const float length = kSpeed.GetNorm() * kDt;
    const Vec3f dir = kSpeed / kSpeed.GetNorm();
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const Vec3f& s = starts[i];
      Node_K* own = crates[i]->GetNode(0).GetPtr();
      own->DisableFlag(Node_K::NF_COLLIDABLE);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      // The crate's ground sphere, round its node.
      const Vec3f at = s + kSpeed * (kDt * static_cast<float>(frame));
      ColLineResult_K hit;
      if (world->GetCollisionMovingSphere(zone, Capsule_K(at, dir, length, DemoMovers::kCrateHalf), hit,
                                          kWanted, kExcluded))
        ++referenceHits;
      own->EnableFlag(Node_K::NF_COLLIDABLE);
    }
  }
};

}  // namespace

static void BM_ThrownCratesVsMovingSphereCasts(benchmark::State& state) {
  demo_field::Run<Field>(
      state, "the field of crates could not be made", [&](Field& field, SeadZone_K& zone, SeadZoneData_K* entries) {
        Compare(state, {.run = [&] {
                          for (int f = 0; f < kFrames; ++f) field.ReferenceFrame(zone, entries, f);
                        }},
                {.run = [&] {
                   // Thrown anew each run: 100 resets beside 20,000 steps.
                   field.Throw();
                   for (int f = 0; f < kFrames; ++f) field.EngineFrame(zone, entries);
                 }});
        for (ObjectThrow_K* m : field.crates) field.engineFlying += m->HasFlag(MoverHigh(0x40)) ? 1 : 0;
        if (field.engineFlying != static_cast<long>(field.crates.size()))
          state.SkipWithError("a crate met something");
        else if (field.referenceHits != 0)
          state.SkipWithError("a plain cast met something");
      });
}
BENCHMARK(BM_ThrownCratesVsMovingSphereCasts)->Iterations(15)->Unit(benchmark::kMillisecond);

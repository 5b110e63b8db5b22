// Ten bouncing multi-piece movers of 64 pieces each, against 640 thrown-object
// movers on the same flights, on the demo level as kalvu plays it. Each
// piece's node is a copy of the demo's first crate; every piece (and every
// crate) flies free above the level, each step sweeping its sphere once
// with its support probe and end-of-step services, as the game's mover loop
// steps it: the pieces through the loop's own per-piece step, the crates one
// mover at a time. Both sides must meet nothing.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Compare.h"
#include "bench/DemoField.h"
#include "engine/agents/ObjectThrow_K.h"
#include "engine/agents/ObjectsBounce_K.h"
#include "engine/agents/ObjectsGame_K.h"
#include "tools/demodisc/DemoMovers.h"

namespace {

constexpr int kMovers = 10;
constexpr int kPieces = 64;
constexpr int kFrames = 100;
constexpr float kDt = 1.0f / 60;
constexpr float kHeight = 60.0f;
const Vec3f kSpeed(3, 0, 2);
// The pieces collide, probe their support and cast their shadow as the
// crates do: world and level-of-detail surfaces, the mover's shadow, push,
// surface-kind and ground-light bits.
constexpr uint64_t kPieceFlags = MoverLow(0x400 | 0x800 | 0x1000 | 0x3C000);

struct Flights {
  World_K* world = nullptr;
  ObjectsGame_K* registry = nullptr;
  std::vector<ObjectsBounce_K*> movers;
  std::vector<ObjectThrow_K*> crates;
  std::vector<Vec3f> starts;
  std::vector<Node_KHdl> pieceNodes, crateNodes;

  // The crates fly a layer above the pieces, so that neither meets the other.
  static constexpr float kCrateLayer = 10.0f;
  // North of the water's sky box.
  static Vec3f At(int i) { return {-80.0f + 5 * (i % 32), kHeight, -30.0f + 5 * (i / 32)}; }

  bool Make() {
    world = demo_field::GameWorld();
    Game_K* game = gData.GameMgr->GetGame(0);
    registry = game ? game->GetObjectsGame().GetPtr() : nullptr;
    Node_K* source = world ? world->GetNodeByName(Name_K(DemoMovers::kCrates[0])).GetPtr() : nullptr;
    pieceNodes = demo_field::Copies(world, source, kMovers * kPieces, At);
    crateNodes = demo_field::Copies(world, source, kMovers * kPieces, [](int i) { return At(i) + Vec3f(0, kCrateLayer, 0); });
    if (!registry || pieceNodes.empty() || crateNodes.empty()) return false;
    for (int i = 0; i < kMovers * kPieces; ++i) starts.push_back(At(i));
    for (int m = 0; m < kMovers; ++m) {
      auto* mover =
          dynamic_cast<ObjectsBounce_K*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("ObjectsBounce_K")));
      if (!mover) return false;
      mover->SetNodeObjectNb(kPieces);
      movers.push_back(mover);
    }
    for (const Node_KHdl& h : crateNodes) {
      auto* crate = demo_field::NewMover<ObjectThrow_K>("ObjectThrow_K", h, true);
      if (!crate) return false;
      crates.push_back(crate);
    }
    return true;
  }

  // Every piece and every crate back at its start, flying anew.
  void Launch() {
    for (int m = 0; m < kMovers; ++m) {
      ObjectsBounce_K* mover = movers[static_cast<std::size_t>(m)];
      mover->SetNodeObjectNb(0);
      mover->SetNodeObjectNb(kPieces);
      for (int k = 0; k < kPieces; ++k) {
        const std::size_t i = static_cast<std::size_t>(m * kPieces + k);
        Node_K* n = pieceNodes[i].GetPtr();
        n->SetFromWorldTrans(starts[i]);
        n->Update();
        ObjectMove p;
        p.pieceNode = pieceNodes[i];
        p.speed = kSpeed;
        p.flags = kPieceFlags;
        p.groundFactor = 0.5f;
        p.wallFactor = 0.5f;
        p.slowSpeed = 1.0f;
        mover->AddObjectMove(p);
      }
    }
    for (std::size_t i = 0; i < crates.size(); ++i) {
      crates[i]->ResetPosAndRot(starts[i] + Vec3f(0, kCrateLayer, 0), QUAT_NULL);
      ObjectMoveData_K d;
      d.speed = kSpeed;
      d.gravity = 0.0f;
      d.bounceFactor = 0.5f;
      crates[i]->UnLinkThrow(&d);
    }
  }

  void PiecesFrame(SeadZone_K& zone, SeadZoneData_K* entries) {
    for (ObjectsBounce_K* m : movers) {
      m->Update(kDt);
      registry->MovePieces(*m, world, zone, entries, kDt);
    }
  }

  void CratesFrame(SeadZone_K& zone, SeadZoneData_K* entries) {
    for (ObjectThrow_K* m : crates) {
      m->Update(kDt);
      const Vec3f pos = m->GetPos(0);
      Vec3f newPos, dir;
      m->ComputeNewPos(pos, newPos, dir, kDt, 0);
      Vec3f aim = newPos + dir;
      m->DisableCollision(world, kDt, 0);
      zone.Flush();
      zone.Init(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      if (m->HasFlag(MoverLow(0x7FFC00))) {
        const Vec2f lo(std::min(pos.x, newPos.x) - 1.0f, std::min(pos.z, newPos.z) - 1.0f);
        const Vec2f hi(std::max(pos.x, newPos.x) + 1.0f, std::max(pos.z, newPos.z) + 1.0f);
        world->GetCollisionZone(zone, lo, hi, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      }
      m->BeforeUpdateCollision(zone, pos);
      m->UpdateCollision(zone, pos, newPos, aim, dir, kDt, 0);
      m->Update(zone, pos, newPos, aim, kDt, 0);
      if (Node_K* n = m->GetNode(0).GetPtr()) n->Update();
      m->UpdateShadow(zone, kDt, 0);
      m->RestoreCollision(zone, 0);
    }
  }

  // Where the two sides' fliers ended: the same places.
  bool SameFlights() {
    for (int m = 0; m < kMovers; ++m)
      for (int k = 0; k < kPieces; ++k) {
        ObjectsBounce_K* mover = movers[static_cast<std::size_t>(m)];
        if (!mover->IsPieceInUse(k)) return false;
        const Vec3f a = mover->GetPos(k);
        const Vec3f b = crates[static_cast<std::size_t>(m * kPieces + k)]->GetPos(0) - Vec3f(0, kCrateLayer, 0);
        if ((a - b).GetNorm() > 1e-3f) return false;
      }
    return true;
  }
};

}  // namespace

static void BM_BouncingPiecesVsThrownMovers(benchmark::State& state) {
  demo_field::Run<Flights>(state, "the fliers could not be made",
                           [&](Flights& f, SeadZone_K& zone, SeadZoneData_K* entries) {
                             Compare(state, {.run = [&] {
                                               f.Launch();
                                               for (int i = 0; i < kFrames; ++i) f.CratesFrame(zone, entries);
                                             }},
                                     {.run = [&] {
                                        f.Launch();
                                        for (int i = 0; i < kFrames; ++i) f.PiecesFrame(zone, entries);
                                      }});
                             zone.Flush();
                             // One more flight of each, side by side, for the check.
                             f.Launch();
                             for (int i = 0; i < kFrames; ++i) {
                               f.CratesFrame(zone, entries);
                               f.PiecesFrame(zone, entries);
                             }
                             long flying = 0;
                             for (ObjectThrow_K* m : f.crates) flying += m->HasFlag(MoverHigh(0x40)) ? 1 : 0;
                             if (flying != static_cast<long>(f.crates.size()))
                               state.SkipWithError("a crate met something");
                             else if (!f.SameFlights())
                               state.SkipWithError("a piece met something or flew elsewhere");
                           });
}
BENCHMARK(BM_BouncingPiecesVsThrownMovers)->Iterations(15)->Unit(benchmark::kMillisecond);

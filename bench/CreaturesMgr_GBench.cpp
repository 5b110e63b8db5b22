// The creature ranking: 1,024 creatures scattered within 40 units of the demo
// player, ranked by the game's creature manager (distance, the frustum test
// of the player's camera, the sort and the ranks written back through the
// game's services). The reference computes the same keys with the same
// SphereVsFrustrum calls on the same camera into entries of the same shape,
// sorts them with std::sort and writes the ranks from a plain loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/agents/CameraAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/CameraEngine_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "game/core/CreaturesMgr_G.h"
#include "game/core/WorldServices_G.h"

namespace {

constexpr int kCreatures = 1024;

// Creatures made of free nodes; the movers are the addresses of their rank
// slots, which the manager only hands back.
class Crowd : public WorldServices_G {
 public:
  long GetCreatureCount() const override { return static_cast<long>(creatures.size()); }
  RankedCreature_G GetCreature(long i) const override { return creatures[i]; }
  // The table comes in rank order, so entry 0 gets rank 1. Each mover pointer is really the
  // address of an int32_t in a ranks vector; it is only cast back and written through, never used
  // as a mover.
  void SetDistances(const CreatureDist_G* table, long n) const override {
    for (long i = 0; i < n; ++i) *reinterpret_cast<int32_t*>(table[i].mover) = static_cast<int32_t>(i + 1);
  }
  bool GetFirstPlayer(Node_K*& node, long& id, Game_K*& g) const override {
    node = player;
    id = 0;
    g = game;
    return node != nullptr;
  }
  std::vector<RankedCreature_G> creatures;
  std::vector<int32_t> ranks;
  Node_K* player = nullptr;
  Game_K* game = nullptr;
};

// Gives null when game camera 0 has no agent, or when its manipulator is not a CameraEngine_K, so
// the caller has one pointer to test.
Camera_K* CameraOf(Game_K* game) {
  CameraAgent_K* agent = game->GetCamera(0).GetPtr();
  auto* engine = agent ? dynamic_cast<CameraEngine_K*>(Manipulator_KHdl(agent->GetCameraManipulator(-1)).GetPtr())
                       : nullptr;
  return engine ? engine->GetCamera() : nullptr;
}

}  // namespace

static void BM_CreatureRankingVsSort(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  {
    Game_K* game = gData.GameMgr->GetGame(0);
    CreaturesMgr_G* mgr = nullptr;
    // The !mgr test ends the search at the first match; without it the next failed cast would put
    // null back into mgr.
    for (long i = 0; i < game->GetObjectGameCount() && !mgr; ++i)
      mgr = dynamic_cast<CreaturesMgr_G*>(game->GetObjectGame(i).GetPtr());
    Camera_K* camera = CameraOf(game);
    Crowd crowd;
    crowd.game = game;
    crowd.player = game->GetPlayer(0).GetPtr() ? game->GetPlayer(0).GetPtr()->GetNode().GetPtr() : nullptr;
    if (!mgr || !camera || !crowd.player) {
      state.SkipWithError("the demo has no creature manager, camera or player");
    } else {
      const Vec3f from = crowd.player->GetWorldTranslation();
      // The fixed seed gives the same scatter on every run.
      std::mt19937 rng(81);
      std::uniform_real_distribution<float> around(-40.0f, 40.0f);
      // The ranks get their full size before the loop below takes addresses into them. Growing the
      // vector later could move its storage and leave the movers dangling.
      crowd.ranks.assign(kCreatures, 0);
      std::vector<Node_K*> nodes;
      for (int i = 0; i < kCreatures; ++i) {
        Node_K* n = Node_KHdl(gData.ClassMgr->NewObject("Node_K")).GetPtr();
        n->SetTranslation(from + Vec3f(around(rng), 0.0f, around(rng)));
        n->Changed();
        n->Update();
        nodes.push_back(n);
        crowd.creatures.push_back({reinterpret_cast<CreaturesMove_G*>(&crowd.ranks[i]), n, false, false});
      }
      // From here on the manager reads its creatures from the crowd and writes their ranks into
      // it. The crowd is a local, so it has to be uninstalled before this block ends.
      WorldServices_G::Install(&crowd);
      std::vector<int32_t> reference(kCreatures, 0);
      std::vector<CreatureDist_G> table;
      // Reserved once, so that refilling the table in the timed runs never allocates.
      table.reserve(kCreatures);
      Compare(state, {.run =
                          [&] {
                            const Mat4x4& view = camera->GetInverseViewMatrix(
                                gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0);
                            table.clear();
                            for (int i = 0; i < kCreatures; ++i) {
                              const Vec3f p = nodes[i]->GetWorldTranslation();
                              float key = std::sqrt((p - from).GetNorm2());
                              unsigned long crossed = 0;
                              // The sphere has a radius of 1 and its centre is moved by the
                              // inverse view matrix first. A creature that fails the test ranks as
                              // if 25 units farther away: one at 10 units gets key 35 and comes
                              // after a visible one at 30.
                              if (!SphereVsFrustrum(camera->GetFrustrum(), Sphere_K(view.TransformPoint(p), 1.0f),
                                                    crossed))
                                key += 25.0f;
                              table.push_back({key, reinterpret_cast<CreaturesMove_G*>(&reference[i])});
                            }
                            std::sort(table.begin(), table.end(),
                                      [](const CreatureDist_G& a, const CreatureDist_G& b) { return a.key < b.key; });
                            // The ranks go through the pointers into reference, so they end up in
                            // creature order and not in table order. That makes the vector
                            // directly comparable with crowd.ranks.
                            for (int r = 0; r < kCreatures; ++r) *reinterpret_cast<int32_t*>(table[r].mover) = r + 1;
                          }},
              {.run = [&] { mgr->SortCreatureDist(0.0f); }});
      WorldServices_G::Install(nullptr);
      if (crowd.ranks != reference) state.SkipWithError("the ranks differ from the reference's");
    }
  }
  // The inner block has closed by now, so the crowd and the tables are gone before the program
  // stops.
  demo_program::Stop();
}
BENCHMARK(BM_CreatureRankingVsSort)->Iterations(15)->Unit(benchmark::kMillisecond);

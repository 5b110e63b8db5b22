// The item pool's frame: 500 agents of one class handed out and taken back
// every frame, the pool's update with its flush of stale agents ending the
// frame, on the demo game. The reference makes the same 500 agents from the
// same system object and deletes them again each frame, through the class
// manager, as the game would without the pool.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Node_K.h"
#include "game/core/ItemMgr_G.h"

namespace {

constexpr int kAgents = 500;
constexpr float kDt = 1.0f / 60;
// A system object of the demo disc whose name is an agent class.
constexpr const char* kItemClass = "IT_SOUND";

}  // namespace

static void BM_ItemPoolVsCreateDelete(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  {
    Game_K* game = gData.GameMgr->GetGame(0);
    ClassManager_K* cm = gData.ClassMgr;
    auto* items = dynamic_cast<ItemMgr_G*>(cm->GetPtr(cm->NewObject("ItemMgr_G")));
    if (!items) {
      state.SkipWithError("no item manager");
    } else {
      game->DeclareObjectGame(ObjectGame_KHdl(items->GetHandle()));
      const Name_K cls(kItemClass);
      std::vector<Agent_KHdl> held(kAgents);
      long pooledOut = 0, madeOut = 0;
      Compare(state,
              {.run =
                   [&] {
                     for (int k = 0; k < kAgents; ++k) {
                       Agent_KHdl a = game->CreateAgentForSystemObject(cls, cls, Node_KHdl(), 0x4000000, 0);
                       held[k] = a;
                     }
                     madeOut = 0;
                     for (int k = 0; k < kAgents; ++k) {
                       Agent_K* a = held[k].GetPtr();
                       if (!a) continue;
                       ++madeOut;
                       const BaseObject_KHdl node = a->GetNode();
                       game->DeleteAgentOfSystemObject(held[k]);
                       cm->DeleteHandle(held[k]);
                       cm->DeleteHandle(node);
                     }
                   }},
              {.run = [&] {
                for (int k = 0; k < kAgents; ++k) held[k] = items->UseItem(cls);
                pooledOut = 0;
                for (int k = 0; k < kAgents; ++k) {
                  if (held[k].GetPtr()) ++pooledOut;
                  items->LetItem(held[k], cls);
                }
                items->Update(kDt);
              }});
      const BoolGameItemGlobal* pool = items->GetPool(cls);
      state.counters["agents"] = static_cast<double>(pooledOut);
      state.counters["pooled"] = pool ? static_cast<double>(pool->entries.GetSize()) : 0.0;
      if (pooledOut != kAgents || madeOut != kAgents || !pool || pool->entries.GetSize() != kAgents)
        state.SkipWithError("the two sides did not hand out the same 500 agents");
      items->FlushAllItems();
    }
  }
  demo_program::Stop();
}
BENCHMARK(BM_ItemPoolVsCreateDelete)->Iterations(15)->Unit(benchmark::kMillisecond);

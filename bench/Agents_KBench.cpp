// The agent runtime's frame: 10,000 agents each receiving one message and
// running one behaviour step per frame through the script manager's update.
// Reported as agents per second of update time.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"

namespace {

// Scope puts a console, a class manager and a script manager into gData and registers
// BenchAgent_K, so the benchmark can create its agents by class name. Each iteration then sends
// every agent a kTick message and updates the script manager, and the behaviour step adds the
// message's parameter to total.
constexpr int kTick = 11;

class BenchAgent_K : public Agent_K {
  ABC_AGENT_CLASS(Agent_K)

 public:
  static void InitClass() {
    BenchAgent_K temp;
    temp.DeclareBehavior(Behavior_K(&BenchAgent_K::Tick));
  }
  long Tick(behavior_state_type code, ABC_Behavior* rec) {
    return BehaviorFrame(Behavior_K(&BenchAgent_K::Tick), code, rec, {{1, true}}, nullptr, 0, [&](long c) -> long {
      switch (c) {
        case BS_CAN_START: return 1;
        // Never finished, so the one behaviour can go on taking messages frame after frame.
        case BS_IS_FINISHED: return 0;
        case BS_STEP_WAIT: return Message(kTick) ? 1 : 0;
        case BS_STEP_DO: total += GetMsgParam(); return kBehaviorUnhandled;
        default: return kBehaviorUnhandled;
      }
    });
  }
  float total = 0.0f;
};
ABC_CategoryList BenchAgent_K::categories;

struct Scope {
  Scope() {
    gData.Cons = new Console_K();
    gData.ClassMgr = new ClassManager_K();
    gData.ScriptMgr = new ABC_ScriptManager();
    gData.ScriptMgr->Init();
    BenchAgent_K::InitClass();
    gData.ClassMgr->RegisterClass("BenchAgent_K", "Agent_K", NewObjectOf<BenchAgent_K>);
  }
  ~Scope() {
    // Runs while all three managers still exist, so whatever it destroys can still reach them
    // through gData.
    gData.ClassMgr->CheckHandles();
    delete gData.ScriptMgr;
    gData.ScriptMgr = nullptr;
    delete gData.ClassMgr;
    gData.ClassMgr = nullptr;
    delete gData.Cons;
    gData.Cons = nullptr;
  }
};

void BM_AgentsMessageAndStep(benchmark::State& state) {
  Scope scope;
  const long n = state.range(0);
  std::vector<ABC_Agent*> agents;
  for (long i = 0; i < n; ++i) agents.push_back(gData.ScriptMgr->NewAgent("BenchAgent_K").GetPtr());
  ABC_ScriptManager* sm = gData.ScriptMgr;
  for (auto _ : state) {
    // The sends are timed along with the update.
    for (ABC_Agent* a : agents) sm->Send(kTick, a, 1.0f);
    sm->Update(1.0f / 60.0f);
  }
  // One iteration counts as n items: with the registered 10000, 100 iterations make 1,000,000.
  state.SetItemsProcessed(state.iterations() * n);
  // Needs at least one agent; the cast holds because all were created as BenchAgent_K.
  benchmark::DoNotOptimize(static_cast<BenchAgent_K*>(agents[0])->total);
}
BENCHMARK(BM_AgentsMessageAndStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

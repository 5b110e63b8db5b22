// The creature state machine's frame: 200 movers whose two states hand over
// to each other every frame (the state running asks for the other one; the
// machine makes its leaving call and the other's first frame), through
// ManageStates and the shared state table. The reference runs the same two
// functions on the same movers from a plain loop that picks them with a
// switch and does the same bookkeeping by hand.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/Compare.h"
#include "game/creatures/CreaturesMove_G.h"

namespace {

constexpr int kMovers = 200;
constexpr int kFrames = 500;
constexpr float kDt = 1.0f / 60;

long gCalls = 0;

// State functions are whole functions of their own files, never folded into
// their caller: neither side may inline them.
[[gnu::noinline]] int32_t PingWait(CreaturesMove_G* m, float, PCommand_K&) {
  ++gCalls;
  if (!m->isLeaving && !m->isFirstFrame) m->SetCurrentState(WALK);
  return 0;
}

[[gnu::noinline]] int32_t PingWalk(CreaturesMove_G* m, float, PCommand_K&) {
  ++gCalls;
  if (!m->isLeaving && !m->isFirstFrame) m->SetCurrentState(WAIT);
  return 0;
}

void CallBySwitch(MOVE_STATES s, CreaturesMove_G* m, float dt, PCommand_K& command) {
  switch (s) {
    case WAIT: PingWait(m, dt, command); break;
    case WALK: PingWalk(m, dt, command); break;
    default: break;
  }
}

// One frame of one mover, as a hand-written machine of the two states.
void PlainFrame(CreaturesMove_G* m, float dt, PCommand_K& command) {
  const MOVE_STATES ran = m->currentState;
  m->isLeaving = 0;
  m->isFirstFrame = 0;
  CallBySwitch(ran, m, dt, command);
  if (m->currentState != ran) {
    m->isLeaving = 1;
    CallBySwitch(ran, m, dt, command);
    m->isLeaving = 0;
    m->isFirstFrame = 1;
    m->timeInState = 0.0f;
    m->previousState = ran;
    m->lastRunState = m->currentState;
    CallBySwitch(m->currentState, m, dt, command);
  }
  m->timeInState += dt;
}

void BM_CreatureStatesVsSwitch(benchmark::State& state) {
  const StateFunc_G oldWait = CreaturesMove_G::BindStateFunc(WAIT, PingWait);
  const StateFunc_G oldWalk = CreaturesMove_G::BindStateFunc(WALK, PingWalk);
  std::vector<std::unique_ptr<CreaturesMove_G>> movers;
  for (int i = 0; i < kMovers; ++i) {
    movers.push_back(std::make_unique<CreaturesMove_G>());
    movers.back()->InitStateFuncs();
  }
  PCommand_K command;
  // Every mover settled in WAIT, nothing pending.
  auto settle = [&] {
    for (auto& m : movers) {
      m->ForceCurrentState(WAIT);
      m->lastRunState = WAIT;
    }
  };
  long engineCalls = 0;
  long referenceCalls = 0;
  Compare(
      state,
      {.run =
           [&] {
             gCalls = 0;
             for (int f = 0; f < kFrames; ++f)
               for (auto& m : movers) PlainFrame(m.get(), kDt, command);
             referenceCalls = gCalls;
           },
       .prepare = settle},
      {.run =
           [&] {
             gCalls = 0;
             for (int f = 0; f < kFrames; ++f)
               for (auto& m : movers) m->ManageStates(kDt, command);
             engineCalls = gCalls;
           },
       .prepare = settle});
  CreaturesMove_G::BindStateFunc(WAIT, oldWait);
  CreaturesMove_G::BindStateFunc(WALK, oldWalk);
  // Both sides made three calls per mover and frame.
  if (engineCalls != referenceCalls || engineCalls != 3L * kMovers * kFrames) state.SkipWithError("the sides differ");
}
BENCHMARK(BM_CreatureStatesVsSwitch)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

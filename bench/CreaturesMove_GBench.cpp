// The creature mover's frame: 200 copies of the demo's creature, each with
// an engine agent and the game's creature mover, updated once a frame as
// the manipulator manager updates them (the later steps and the states stand
// in, doing the least). The reference does, from a plain loop over the same
// movers, the same pointer refresh, state and timer upkeep and command
// derivation by hand, with the two calls each mover makes to the code of
// other subjects: the program of commands and the current state's function.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/Compare.h"
#include "bench/DemoProgram.h"
#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/World_K.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tools/demodisc/DemoCreatures.h"

namespace {

constexpr int kMovers = 200;
constexpr int kFrames = 200;
constexpr float kDt = 1.0f / 60;

struct Crowd {
  std::vector<CreaturesMove_G*> movers;

  bool Make() {
    Game_K* game = gData.GameMgr->GetGame(0);
    World_K* world = game ? game->GetWorldPtr() : nullptr;
    Node_K* source = world ? world->GetNodeByName(Name_K(DemoCreatures::kCreature)).GetPtr() : nullptr;
    Node_K* root = world ? world->GetRoot().GetPtr() : nullptr;
    if (!source || !root) return false;
    if (gData.ClassMgr->GetClassIndex(Name_K("CreaturesMove_G")) < 0)
      gData.ClassMgr->RegisterClass("CreaturesMove_G", "LodMove_K", CreaturesMove_G::NewObject);
    for (int i = 0; i < kMovers; ++i) {
      Node_KHdl h;
      source->Clone(h, true);
      Node_K* n = h.GetPtr();
      if (!n) return false;
      root->AddSon(h, false, true);
      n->SetFromWorldTrans(Vec3f(-90.0f + 0.9f * static_cast<float>(i), 0, -60));
      n->Changed();
      n->Update();
      Agent_K* agent = Agent_KHdl(gData.ScriptMgr->NewAgent("Agent_K")).GetPtr();
      auto* m =
          dynamic_cast<CreaturesMove_G*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject("CreaturesMove_G")));
      if (!agent || !m) return false;
      agent->UseNode(h);
      m->SetNodeObject(h, 0);
      movers.push_back(m);
    }
    return true;
  }
  void Reset() {
    for (CreaturesMove_G* m : movers) m->Reset();
  }
};

// One frame of one mover, by hand.
void PlainFrame(CreaturesMove_G* m, float dt) {
  m->UpdateFastPtrs();
  if (!m->agentPtr || !m->nodePtr) return;
  m->framePos = m->nodePtr->GetWorldTranslation();
  for (float& t : m->timeSinceState)
    if (t >= 0.0f) t += dt;
  m->timeSinceState[m->currentState] = 0.0f;
  m->commandMoveDir = VEC3F_NULL;
  m->watchTimer += dt;
  m->perceptionTimer -= dt;
  m->noticeCooldown -= dt;
  m->actionTimer -= dt;
  PCommand_K command;
  m->GetMachineCommand(dt, command);
  command.Derive(m->lastCommand, dt);
  m->lastCommand = command;
  m->stateFuncs[m->currentState](m, dt, command);
  m->timeInState += dt;
  m->eventFlags &= 0xFFFFFF5F00059E21ull;
}

}  // namespace

static void BM_CreatureMoversVsPlainLoop(benchmark::State& state) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
    demo_program::Stop();
    return;
  }
  {
    Crowd crowd;
    if (!crowd.Make()) {
      state.SkipWithError("the creatures could not be made");
    } else {
      // Settled by a first frame (INIT hands over to the starting state in
      // it); both sides then run the same state every frame.
      std::vector<MOVE_STATES> settled;
      auto settle = [&] {
        crowd.Reset();
        settled.clear();
        for (CreaturesMove_G* m : crowd.movers) {
          m->Update(kDt);
          settled.push_back(m->currentState);
        }
      };
      Compare(state,
              {.run =
                   [&] {
                     for (int f = 0; f < kFrames; ++f)
                       for (CreaturesMove_G* m : crowd.movers) PlainFrame(m, kDt);
                   },
               .prepare = settle},
              {.run =
                   [&] {
                     for (int f = 0; f < kFrames; ++f)
                       for (CreaturesMove_G* m : crowd.movers) m->Update(kDt);
                   },
               .prepare = settle});
      for (size_t i = 0; i < crowd.movers.size(); ++i)
        if (crowd.movers[i]->currentState != settled[i]) state.SkipWithError("a creature changed state");
    }
  }
  demo_program::Stop();
}
BENCHMARK(BM_CreatureMoversVsPlainLoop)->Iterations(15)->Unit(benchmark::kMillisecond);

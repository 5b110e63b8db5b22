#pragma once
// What the benchmarks of movers on the demo level share: the program started
// on the demo disc until its game shows, a field of copies of one of the
// level's nodes under the world's root, movers made on them, and a query zone
// on the world for the frames; the program stopped after.
//
//   struct Field {
//     World_K* world = nullptr;
//     bool Make() { ... demo_field::Copies(...), demo_field::NewMover<...>(...) ... }
//   };
//   demo_field::Run<Field>(state, "the field could not be made",
//                          [&](Field& f, SeadZone_K& zone, SeadZoneData_K* entries) { Compare(...); });
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "bench/DemoProgram.h"
#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/SeadHandle_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/World_K.h"

namespace demo_field {

// The shown game's world, or null.
inline World_K* GameWorld() {
  Game_K* game = gData.GameMgr ? gData.GameMgr->GetGame(0) : nullptr;
  return game ? game->GetWorldPtr() : nullptr;
}

// count copies of source under the world's root, copy i at at(i); empty when
// one could not be made.
inline std::vector<Node_KHdl> Copies(World_K* world, Node_K* source, int count,
                                     const std::function<Vec3f(int)>& at) {
  Node_K* root = world ? world->GetRoot().GetPtr() : nullptr;
  std::vector<Node_KHdl> copies;
  if (!source || !root) return copies;
  for (int i = 0; i < count; ++i) {
    Node_KHdl h;
    source->Clone(h, true);
    Node_K* n = h.GetPtr();
    if (!n) return {};
    root->AddSon(h, false, true);
    n->SetFromWorldTrans(at(i));
    n->Changed();
    n->Update();
    copies.push_back(h);
  }
  return copies;
}

// A mover of the class on the node, with an agent using the node when asked
// (a mover whose hits someone hears); null when either could not be made.
template <class Mover>
Mover* NewMover(const char* className, Node_KHdl node, bool withAgent) {
  if (withAgent) {
    Agent_K* agent = Agent_KHdl(gData.ScriptMgr->NewAgent("Agent_K")).GetPtr();
    if (!agent) return nullptr;
    agent->UseNode(node);
  }
  auto* mover = dynamic_cast<Mover*>(gData.ClassMgr->GetPtr(gData.ClassMgr->NewObject(className)));
  if (mover) mover->SetNodeObject(node, 0);
  return mover;
}

// Starts the program, makes the field (Field::Make(), after which its world
// serves the queries) and runs body(field, zone, entries) with a query zone
// on that world; stops the program. Fails the benchmark when the game never
// shows or the field is not made.
template <class Field, class Body>
void Run(benchmark::State& state, const char* unmade, Body body) {
  demo_program::Quiet quiet;
  demo_program::Start(KALVU_DEMO_DISC, true);
  if (demo_program::FramesUntilGameShown(300) < 0) {
    state.SkipWithError("the demo game was never shown");
  } else {
    Field field;
    if (!field.Make()) {
      state.SkipWithError(unmade);
    } else {
      SeadZoneData_K entries[World_K::kQueryZoneSize];
      SeadZone_K zone(entries, World_K::kQueryZoneSize, Node_K::NF_COLLIDABLE, Node_K::NF_HIDDEN);
      zone.SetWorld(field.world);
      body(field, zone, entries);
      zone.Flush();
    }
  }
  demo_program::Stop();
}

}  // namespace demo_field

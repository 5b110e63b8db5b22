#pragma once
// Test support for states that time themselves by their animations: a
// creature mover on an animated agent whose animation list holds clips of
// the given numbers and durations (a skeleton of one bone, the clips doing
// nothing), its state slot's time set by the test (the player is never
// updated). The mover stands on a node of no world: it places itself, but
// its world queries find nothing.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/agents/AnimatedAgent_K.h"
#include "game/creatures/CreaturesMove_G.h"
#include "tests/support/AnimScope.h"
#include "tests/support/ToyAgents.h"

class AnimatedCreature {
 public:
  // A clip may carry a hit window: the hit-open message at `open` and the
  // hit-close one at `close` (both on the root's track).
  struct HitWindow {
    uint32_t clip;
    float open, close;
  };
  // A clip may also carry a message of any number at a time of its own.
  struct Mark {
    uint32_t clip;
    float time;
    int32_t id;
  };
  // The skeleton has `bones` bones, numbered from the root, each the son of
  // the one before.
  explicit AnimatedCreature(std::initializer_list<std::pair<uint32_t, float>> clips,
                            std::initializer_list<HitWindow> windows = {}, long bones = 1,
                            std::initializer_list<Mark> marks = {});
  // Stands the state slot at time t of the clip it plays.
  void At(float t);
  bool Ready() const { return m && agent && player; }

  AnimScope anims;
  AgentScope agents;
  AnimatedAgent_K* agent = nullptr;
  PlayAnim_K* player = nullptr;
  CreaturesMove_G* m = nullptr;

 private:
  std::vector<std::string> names_;
};

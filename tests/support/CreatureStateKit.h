#pragma once
// Test support for the creature state machine: a recorder that puts its own
// function in every slot of the movers' shared state table for its lifetime
// (the old ones come back after it), logging each call and running what a
// test scripts for the state; and a double of the objects' services that
// records the carried objects a creature lets go of.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/creatures/CreatureObjectServices_G.h"
#include "game/creatures/CreaturesMove_G.h"

class StateRecorder {
 public:
  // One call of a state function, as the function saw the mover.
  struct Call {
    MOVE_STATES state;
    bool leaving;
    bool firstFrame;
    MOVE_STATES previous;
    MOVE_STATES current;
    float timeInState;
  };
  using Action = std::function<void(CreaturesMove_G&, const Call&)>;

  StateRecorder();
  ~StateRecorder();
  StateRecorder(const StateRecorder&) = delete;
  StateRecorder& operator=(const StateRecorder&) = delete;

  // The calls so far as words: "WAIT" a normal frame, "WAIT:first<INIT" a
  // first frame with the state left before it, "WAIT:leave" a leaving call.
  std::string Words() const;
  void Clear() { calls.clear(); }

  // Run on every call of a state's function (leaving calls included).
  std::array<Action, MOVE_STATES_COUNT> actions;
  std::vector<Call> calls;

  static int32_t Record(MOVE_STATES state, CreaturesMove_G* mover);

 private:
  std::array<StateFunc_G, MOVE_STATES_COUNT> saved_{};
  static StateRecorder* active_;
};

// Installs itself as the objects' services for its lifetime.
class RecordingObjectServices : public CreatureObjectServices_G {
 public:
  struct Drop {
    ObjectThrow_K* carried;
    bool strongThrow;
    bool hide;
    float force;
  };
  RecordingObjectServices() { Install(this); }
  ~RecordingObjectServices() override { Install(nullptr); }
  RecordingObjectServices(const RecordingObjectServices&) = delete;
  RecordingObjectServices& operator=(const RecordingObjectServices&) = delete;
  void StopCarryObject(ObjectThrow_K& carried, bool strongThrow, bool hide, float force) const override {
    drops.push_back({&carried, strongThrow, hide, force});
  }
  mutable std::vector<Drop> drops;
};

#pragma once
// The mover of every character. Each frame it turns the character's pad
// command into behaviour through the creature state machine: the function of
// the current state runs, and a state that asks for another one is left (its
// function called once more with isLeaving set) and the new one entered in the
// same frame, in at most nine passes. Missions, volumes, cut-scene scripts
// and enemies change a creature's state from outside through SetCurrentState,
// SetExtCurrentState and ForceCurrentState.
#include <cstdint>

#include "engine/agents/LodMove_K.h"
#include "game/creatures/MoveStates.h"
#include "game/creatures/PCommand_K.h"

class ObjPointJump_G;
class ObjRopes_G;

// One complete table of state functions. Every mover uses the same one, so
// the table is a single static record that never moves; the count says how
// many movers hold it.
struct StateFuncSharedTab {
  StateFunc_G funcs[MOVE_STATES_COUNT];
  int32_t refCount;
};

class CreaturesMove_G : public LodMove_K {
 public:
  // The most passes the state machine makes in one frame.
  static constexpr int kMaxStatePasses = 9;

  static BaseObject_K* NewObject();
  CreaturesMove_G();
  ~CreaturesMove_G() override;
  CreaturesMove_G(const CreaturesMove_G&) = delete;
  CreaturesMove_G& operator=(const CreaturesMove_G&) = delete;
  void Init() override;
  void Reset() override;

  // Attaches the shared state table (once, from Init).
  void InitStateFuncs();
  // Runs the state machine for one frame with the frame's derived command.
  void ManageStates(float dt, PCommand_K& command);
  // Takes effect at the state machine's next pass; the current state again
  // changes nothing.
  void SetCurrentState(MOVE_STATES state) { currentState = state; }
  // The form used from outside the creature: refused while the current
  // state is locked.
  void SetExtCurrentState(MOVE_STATES state);
  // Enters the state even when it is current (restarting it without its
  // leaving code), after dropping a carried object and letting go of the
  // rope and jump point the creature was bound to.
  void ForceCurrentState(MOVE_STATES state);
  // Back to INIT, entered from INVALIDSTATE at the next pass.
  void ResetStates();
  // How states change state: a state that goes to itself restarts (first
  // frame again, its own leaving code skipped).
  void GoToState(MOVE_STATES state);

  // Puts a function in the shared table, for the states of the layers above
  // (bound at start-up); returns the one it replaces.
  static StateFunc_G BindStateFunc(MOVE_STATES state, StateFunc_G func);
  static const StateFuncSharedTab& GetStateFuncTab() { return StateFuncTab; }

  // The state machine.
  const StateFunc_G* stateFuncs = nullptr;
  MOVE_STATES currentState = INIT;
  // The state left at the last transition.
  MOVE_STATES previousState = INVALIDSTATE;
  // The state whose function last ran as current: a difference from
  // currentState is a transition still to be made.
  MOVE_STATES lastRunState = INVALIDSTATE;
  uint8_t isFirstFrame = 0;
  uint8_t isLeaving = 0;
  // Seconds in the current state, excluding the frame being run.
  float timeInState = 0.0f;
  // Per state, seconds since it was last current; -1 never since the reset.
  float timeSinceState[MOVE_STATES_COUNT];

  // What the creature is bound to; Init, Reset and ForceCurrentState let go.
  ObjRopes_G* currentRope = nullptr;
  // What the creature's weight does to the rope it is bound to.
  float ropeFactor = 1.0f;
  // Seconds before a rope or beam may be caught again.
  float ropeGrabDelay = -1.0f;
  ObjPointJump_G* currentPointJump = nullptr;
  float pointJumpGrabDelay = -1.0f;

 protected:
  // The defaults of the state machine's fields.
  void InitVariables();
  void ResetSupports();

 private:
  void ReleaseStateFuncs();

  static StateFuncSharedTab StateFuncTab;
};

/*
 * Swaps the function of every creature state for one that logs the call, so a test can read which
 * states ran and in what order. The constructor installs the recorders and keeps the old
 * functions, calls then reach Record through the static active_, and the destructor puts the old
 * ones back. Both the table and active_ are shared, so two recorders must not live at once.
 */
#include "tests/support/CreatureStateKit.h"

#include <utility>

StateRecorder* StateRecorder::active_ = nullptr;

namespace {

// The signature carries no state number, so each state gets its own instance with the number
// compiled in.
template <int S>
int32_t RecordState(CreaturesMove_G* mover, float, PCommand_K&) {
  return StateRecorder::Record(static_cast<MOVE_STATES>(S), mover);
}

template <int... S>
std::array<StateFunc_G, MOVE_STATES_COUNT> MakeRecorders(std::integer_sequence<int, S...>) {
  return {&RecordState<S>...};
}

const char* NameOf(MOVE_STATES s) { return IsValidState(s) ? g_StateInfos[s].name : "?"; }

}  // namespace

StateRecorder::StateRecorder() {
  const auto recorders = MakeRecorders(std::make_integer_sequence<int, MOVE_STATES_COUNT>());
  for (int i = 0; i < MOVE_STATES_COUNT; ++i) {
    saved_[i] = CreaturesMove_G::BindStateFunc(static_cast<MOVE_STATES>(i), recorders[i]);
  }
  active_ = this;
}

StateRecorder::~StateRecorder() {
  for (int i = 0; i < MOVE_STATES_COUNT; ++i) CreaturesMove_G::BindStateFunc(static_cast<MOVE_STATES>(i), saved_[i]);
  active_ = nullptr;
}

int32_t StateRecorder::Record(MOVE_STATES state, CreaturesMove_G* mover) {
  if (!active_ || !mover) return 0;
  const Call call{state,           mover->isLeaving != 0, mover->isFirstFrame != 0, mover->previousState,
                  mover->currentState, mover->timeInState};
  active_->calls.push_back(call);
  if (active_->actions[state]) active_->actions[state](*mover, call);
  return 0;
}

std::string StateRecorder::Words() const {
  std::string out;
  for (const Call& c : calls) {
    if (!out.empty()) out += ' ';
    out += NameOf(c.state);
    if (c.leaving) {
      out += ":leave";
    } else if (c.firstFrame) {
      out += ":first<";
      out += NameOf(c.previous);
    }
  }
  return out;
}

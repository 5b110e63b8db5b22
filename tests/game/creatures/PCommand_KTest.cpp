/*
 * Feeds hand-written button frames through Derive and checks the edges, timers and lock it works
 * out from the previous command and the frame time. Each result becomes the next frame's previous
 * command, so the steps of a sequence must run in order. A second test follows a held button with
 * an empty command.
 */
#include "game/creatures/PCommand_K.h"

#include <gtest/gtest.h>

#include <vector>

namespace pcommand_ktest {

namespace {

constexpr float kDt = 0.1f;

// One frame of one button: what the source gives, and what the derivation
// must make of it.
struct Step {
  bool held;
  bool locked;
  bool pressed;
  bool released;
  // A lock lasts until the button is up: when the source drops it in the second frame, a still
  // held button stays locked until its release.
  bool lockedAfter;
  float heldTime;
  // Counts from the last reported press, so a locked press does not reset it: that sequence reads
  // 0.1, 0.2, 0.3, then 0 at the next free press.
  float timeSincePress;
  float timeSinceRelease;
};

struct Sequence {
  const char* what;
  std::vector<Step> steps;
};

TEST(PCommand_K, EdgesTimersAndLocksFollowFromThePreviousFrame) {
  const Sequence sequences[] = {
      {"held, held, released, idle",
       {{true, false, true, false, false, kDt, 0, kDt},
        {true, false, false, false, false, 2 * kDt, kDt, 2 * kDt},
        {false, false, false, true, false, 0, 2 * kDt, 0},
        {false, false, false, false, false, 0, 3 * kDt, kDt}}},
      {"a press under a lock is never reported, even once the lock ends",
       {{true, true, false, false, true, kDt, kDt, kDt},
        {true, false, false, false, true, 2 * kDt, 2 * kDt, 2 * kDt},
        {false, false, false, true, false, 0, 3 * kDt, 0},
        {true, false, true, false, false, kDt, 0, kDt}}},
      {"a lock on a released button is dropped",
       {{false, true, false, false, false, 0, kDt, kDt}, {true, false, true, false, false, kDt, 0, 2 * kDt}}},
      {"a fresh mover's buttons were released long ago, never just now",
       {{false, false, false, false, false, 0, kDt, kDt}, {false, false, false, false, false, 0, 2 * kDt, 2 * kDt}}},
  };
  for (const Sequence& s : sequences) {
    SCOPED_TRACE(s.what);
    for (int slot : {int(PCommand_K::FIGHT), int(PCommand_K::CONTEXT_USE), int(PCommand_K::MINIGAME_7)}) {
      // A fresh previous command for each slot keeps timers and locks from leaking between runs.
      PCommand_K last;
      for (size_t i = 0; i < s.steps.size(); ++i) {
        SCOPED_TRACE(i);
        const Step& st = s.steps[i];
        PCommand_K now;
        now.buttons[slot].held = st.held;
        now.buttons[slot].locked = st.locked;
        // Needs held and locked set first: it reads both and may clear locked, as on a released
        // button.
        now.Derive(last, kDt);
        const PCommand_K::Button& b = now.buttons[slot];
        EXPECT_EQ(b.pressed != 0, st.pressed);
        EXPECT_EQ(b.released != 0, st.released);
        EXPECT_EQ(b.locked != 0, st.lockedAfter);
        EXPECT_FLOAT_EQ(b.heldTime, st.heldTime);
        EXPECT_FLOAT_EQ(b.timeSincePress, st.timeSincePress);
        EXPECT_FLOAT_EQ(b.timeSinceRelease, st.timeSinceRelease);
        // The other slots stay idle.
        const int other = slot == PCommand_K::FIGHT ? PCommand_K::JUMP : PCommand_K::FIGHT;
        EXPECT_EQ(now.buttons[other].pressed + now.buttons[other].released + now.buttons[other].held, 0);
        last = now;
      }
    }
  }
}

TEST(PCommand_K, AHeldButtonDroppedByAnEmptiedCommandIsReleased) {
  PCommand_K last;
  PCommand_K now;
  now.buttons[PCommand_K::JUMP].held = 1;
  now.stick = Vec3f(0.5f, 0, 1);
  now.Derive(last, kDt);
  last = now;
  // A locked state starts: the source hands over the empty command.
  PCommand_K empty;
  // The release comes from comparing held with the previous frame, so a command with nothing set
  // still yields it.
  empty.Derive(last, kDt);
  EXPECT_EQ(empty.buttons[PCommand_K::JUMP].released, 1);
  EXPECT_EQ(empty.buttons[PCommand_K::JUMP].heldTime, 0.0f);
  EXPECT_EQ(empty.stick.z, 0.0f);
}

}  // namespace

}  // namespace pcommand_ktest

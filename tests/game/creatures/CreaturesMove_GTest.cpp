/*
 * Drives a creature mover's state machine one ManageStates call at a time and checks which state
 * calls run, in what order and with what times. A StateRecorder logs the calls and can attach an
 * action to a state, so a test can ask for a change from inside a running, entering or leaving
 * call. The fixture initialises the mover, Settle brings it into a chosen state with a clean log,
 * and Frame runs one more frame and returns its calls as words. Further tests cover refused
 * outside changes, what a forced change lets go of, the function table that movers share, and a
 * mover without Init.
 */
#include "game/creatures/CreaturesMove_G.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/agents/ObjectThrow_K.h"
#include "engine/core/ClassManager_K.h"
#include "tests/support/CreatureStateKit.h"
#include "tests/support/ObjectSystemScope.h"

namespace creaturesmove_gtest {

namespace {

using Call = StateRecorder::Call;

constexpr float kDt = 0.02f;

// True for the ordinary call of a state, neither the entering nor the leaving one. Scripts use it
// so that their request is made once a frame and not again by the calls that the request itself
// brings about.
bool Normal(const Call& c) { return !c.leaving && !c.firstFrame; }

class CreaturesMoveStates : public ::testing::Test {
 protected:
  void SetUp() override { mover.Init(); }

  // Runs frames until the mover stands in `s` with nothing pending, then
  // forgets the calls that took it there.
  void Settle(MOVE_STATES s) {
    // This frame finishes a change still pending from before, or the entry into INIT after a
    // reset. The next one leaves that state and enters `s`, and only then is the log cleared.
    mover.ManageStates(kDt, command);
    mover.SetCurrentState(s);
    mover.ManageStates(kDt, command);
    recorder.Clear();
  }
  std::string Frame(float dt = kDt) {
    recorder.Clear();
    mover.ManageStates(dt, command);
    return recorder.Words();
  }

  // Members are built in this order and destroyed in reverse, so the object system is there before
  // the mover and goes after it. Keep it first.
  ObjectSystemScope scope;
  StateRecorder recorder;
  CreaturesMove_G mover;
  PCommand_K command;
};

// Time is added after a frame's calls. The entering call sees 0, the next sees the 0.5 of the
// first frame, the third sees 0.5 + 0.25 = 0.75, and the mover ends at 0.875. The steps are binary
// fractions, so the sums are exact and can be compared with EXPECT_EQ.
TEST_F(CreaturesMoveStates, TheFirstFrameAfterInitLeavesInvalidAndEntersInitThenCountsTheEarlierFramesTime) {
  mover.ManageStates(0.5f, command);
  ASSERT_EQ(recorder.calls.size(), 2u);
  const Call& leave = recorder.calls[0];
  EXPECT_EQ(leave.state, INVALIDSTATE);
  EXPECT_TRUE(leave.leaving);
  EXPECT_FALSE(leave.firstFrame);
  EXPECT_EQ(leave.current, INIT);
  const Call& enter = recorder.calls[1];
  EXPECT_EQ(enter.state, INIT);
  EXPECT_FALSE(enter.leaving);
  EXPECT_TRUE(enter.firstFrame);
  EXPECT_EQ(enter.previous, INVALIDSTATE);
  EXPECT_EQ(enter.timeInState, 0.0f);

  mover.ManageStates(0.25f, command);
  mover.ManageStates(0.125f, command);
  // Nothing clears the log here: two calls from the first frame plus one from each of the two
  // later frames.
  ASSERT_EQ(recorder.calls.size(), 4u);
  EXPECT_TRUE(Normal(recorder.calls[2]));
  EXPECT_EQ(recorder.calls[2].timeInState, 0.5f);
  EXPECT_EQ(recorder.calls[3].timeInState, 0.75f);
  EXPECT_EQ(mover.timeInState, 0.875f);
}

// What one frame of a creature settled in WAIT runs, and the frame after it,
// when its states do what `script` sets up (or the outside does it before
// the frame).
struct PassCase {
  // Shown with a failure. In the expected words a bare name is an ordinary call, `:leave` a
  // leaving call, and `:first<X` an entering call whose previous state is X.
  const char* what;
  // Runs once, after the settling and before the first frame. Actions it stores in the recorder
  // stay for the second frame too, while changes it makes directly on the mover happen only once.
  std::function<void(CreaturesMove_G&, StateRecorder&)> script;
  const char* frame1;
  const char* frame2;
};

TEST_F(CreaturesMoveStates, PassSequences) {
  const PassCase cases[] = {
      {"a chain of immediate changes completes in the frame",
       [](CreaturesMove_G&, StateRecorder& r) {
         // WAIT's ordinary call asks for WALK, and WALK's entering call asks for RUN at once. Both
         // changes finish in the same frame, so the second frame runs RUN alone.
         r.actions[WAIT] = [](CreaturesMove_G& m, const Call& c) {
           if (Normal(c)) m.SetCurrentState(WALK);
         };
         r.actions[WALK] = [](CreaturesMove_G& m, const Call& c) {
           if (c.firstFrame) m.SetCurrentState(RUN);
         };
       },
       "WAIT WAIT:leave WALK:first<WAIT WALK:leave RUN:first<WALK", "RUN"},
      {"a plain set of the current state changes nothing",
       [](CreaturesMove_G&, StateRecorder& r) {
         r.actions[WAIT] = [](CreaturesMove_G& m, const Call&) { m.SetCurrentState(WAIT); };
       },
       "WAIT", "WAIT"},
      {"going to itself restarts the state without its own leaving code",
       [](CreaturesMove_G&, StateRecorder& r) {
         // The restart enters WAIT with INVALIDSTATE as the state before it, so WAIT gets no
         // leaving call. The guard keeps the entering call from asking for yet another restart in
         // the same frame.
         r.actions[WAIT] = [](CreaturesMove_G& m, const Call& c) {
           if (Normal(c)) m.GoToState(WAIT);
         };
       },
       "WAIT INVALIDSTATE:leave WAIT:first<INVALIDSTATE", "WAIT INVALIDSTATE:leave WAIT:first<INVALIDSTATE"},
      {"a state chosen by the leaving call is the one entered",
       [](CreaturesMove_G&, StateRecorder& r) {
         // The target is read again after the leaving call. WALK is asked for first, the leaving
         // call replaces it with RUN, and WALK never runs.
         r.actions[WAIT] = [](CreaturesMove_G& m, const Call& c) {
           if (Normal(c)) m.SetCurrentState(WALK);
           if (c.leaving) m.SetCurrentState(RUN);
         };
       },
       "WAIT WAIT:leave RUN:first<WAIT", "RUN"},
      {"an id outside the table becomes INVALIDSTATE before anything runs for it",
       [](CreaturesMove_G& m, StateRecorder&) { m.SetCurrentState(static_cast<MOVE_STATES>(200)); },
       "WAIT:leave INVALIDSTATE:first<WAIT", "INVALIDSTATE"},
      {"the last of several sets is the one entered",
       [](CreaturesMove_G& m, StateRecorder&) {
         m.SetCurrentState(WALK);
         m.SetCurrentState(RUN);
       },
       "WAIT:leave RUN:first<WAIT", "RUN"},
      {"a set taken back before the pass changes nothing",
       [](CreaturesMove_G& m, StateRecorder&) {
         // A change counts as pending only while the current state differs from the one that last
         // ran, so setting WAIT again cancels it.
         m.SetCurrentState(WALK);
         m.SetCurrentState(WAIT);
       },
       "WAIT", "WAIT"},
      {"forcing the current state restarts it without its leaving code",
       [](CreaturesMove_G& m, StateRecorder&) { m.ForceCurrentState(WAIT); },
       "INVALIDSTATE:leave WAIT:first<INVALIDSTATE", "WAIT"},
      {"forcing another state leaves the current one",
       [](CreaturesMove_G& m, StateRecorder&) { m.ForceCurrentState(RUN); }, "WAIT:leave RUN:first<WAIT", "RUN"},
      {"forcing while a change is pending leaves the state that ran, not the one that never did",
       [](CreaturesMove_G& m, StateRecorder&) {
         // WALK is current here but has never run. The leaving call must go to WAIT, because only
         // WAIT has something to clean up.
         m.SetCurrentState(WALK);
         m.ForceCurrentState(RUN);
       },
       "WAIT:leave RUN:first<WAIT", "RUN"},
      {"forcing the pending state enters it from the state that ran",
       [](CreaturesMove_G& m, StateRecorder&) {
         m.SetCurrentState(WALK);
         m.ForceCurrentState(WALK);
       },
       "WAIT:leave WALK:first<WAIT", "WALK"},
      {"forcing, while a change is pending, the state that ran restarts it",
       [](CreaturesMove_G& m, StateRecorder&) {
         // The force is judged against WAIT, which ran last, and not against the pending WALK. It
         // is therefore a restart and passes through INVALIDSTATE.
         m.SetCurrentState(WALK);
         m.ForceCurrentState(WAIT);
       },
       "INVALIDSTATE:leave WAIT:first<INVALIDSTATE", "WAIT"},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The actions of the case before must be gone before Settle runs its frames, or they would
    // steer the mover away from WAIT.
    mover.Reset();
    recorder.actions = {};
    Settle(WAIT);
    c.script(mover, recorder);
    EXPECT_EQ(Frame(), c.frame1);
    EXPECT_EQ(Frame(), c.frame2);
  }
}

// Each pass makes one call that is not a leaving one, and each such call asks for the other state.
// Passes 1, 3, 5, 7 and 9 run WAIT, so the ninth leaves WALK requested but not entered.
TEST_F(CreaturesMoveStates, NinePassesAFrameLeaveTheNinthChangePendingForTheNextFrame) {
  Settle(WAIT);
  // Every call that is not a leaving one asks for the other state.
  recorder.actions[WAIT] = [](CreaturesMove_G& m, const Call& c) {
    if (!c.leaving) m.SetCurrentState(WALK);
  };
  recorder.actions[WALK] = [](CreaturesMove_G& m, const Call& c) {
    if (!c.leaving) m.SetCurrentState(WAIT);
  };
  mover.ManageStates(kDt, command);
  int runs = 0;
  for (const Call& c : recorder.calls) runs += c.leaving ? 0 : 1;
  EXPECT_EQ(runs, CreaturesMove_G::kMaxStatePasses);
  ASSERT_FALSE(recorder.calls.empty());
  const Call ninth = recorder.calls.back();
  EXPECT_EQ(ninth.state, WAIT);
  EXPECT_TRUE(ninth.firstFrame);
  // The two fields differ exactly while a change is pending: currentState is what was asked for,
  // lastRunState what really ran.
  EXPECT_EQ(mover.currentState, WALK);
  EXPECT_EQ(mover.lastRunState, WAIT);

  recorder.Clear();
  mover.ManageStates(kDt, command);
  ASSERT_GE(recorder.calls.size(), 2u);
  // Only the first 26 characters, the length of this text, are compared, because the two states go
  // on swapping for the rest of the frame.
  EXPECT_EQ(recorder.Words().substr(0, 26), "WAIT:leave WALK:first<WAIT");
  // The entry held over from the last frame still starts at time 0.
  EXPECT_EQ(recorder.calls[1].timeInState, 0.0f);
}

TEST_F(CreaturesMoveStates, LockedStatesRefuseOnlyTheOutsidesChanges) {
  struct Row {
    MOVE_STATES state;
    bool refuses;
  };
  const Row rows[] = {{TELEPORTFALL, true}, {SEENBYHUMAN, true}, {DROWN, true},   {CHECKPOINT, true},
                      {DEATHBLUR, true},    {DEATHEND, true},    {WAIT, false},   {IMPACT, false},
                      {CAUGHTBYHUMAN, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(g_StateInfos[r.state].name);
    Settle(r.state);
    mover.SetExtCurrentState(WALK);
    EXPECT_EQ(mover.currentState, r.refuses ? r.state : WALK);
    // Takes back the WALK that an unlocked state accepted, so the next set starts from the row's
    // state in either case. That set uses the plain call, which locked states do not refuse.
    mover.SetCurrentState(r.state);
    mover.SetCurrentState(RUN);
    EXPECT_EQ(mover.currentState, RUN);
  }
}

TEST_F(CreaturesMoveStates, ForcingAStateDropsTheCarriedObjectAndLetsGoOfRopeAndJumpPoint) {
  scope.cm().RegisterClass("ObjectThrow_K", "ObjectMove_K", ObjectThrow_K::NewObject);
  const BaseObject_KHdl carried = scope.cm().NewObject("ObjectThrow_K");
  ObjectSystemScope::Roots().push_back(carried);
  auto* object = dynamic_cast<ObjectThrow_K*>(scope.cm().GetPtr(carried));
  ASSERT_NE(object, nullptr);
  RecordingObjectServices objects;
  Settle(WAIT);

  // Nothing carried: nothing to drop.
  mover.ForceCurrentState(WALK);
  EXPECT_TRUE(objects.drops.empty());

  int rope = 0;
  int point = 0;
  // Only the clearing of these pointers is checked, so the address of a local int will do. The
  // numbers set beside them all differ from the values expected after the force.
  mover.currentRope = reinterpret_cast<CreatureRope_G*>(&rope);
  mover.ropeFactor = 0.3f;
  mover.ropeGrabDelay = 2.0f;
  mover.currentPointJump = reinterpret_cast<ObjPointJump_G*>(&point);
  mover.pointJumpGrabDelay = 1.5f;
  mover.SetCarrying(ObjectThrow_KHdl(object->GetHandle()));
  mover.ForceCurrentState(RUN);
  ASSERT_EQ(objects.drops.size(), 1u);
  EXPECT_EQ(objects.drops[0].carried, object);
  EXPECT_TRUE(objects.drops[0].strongThrow);
  EXPECT_FALSE(objects.drops[0].hide);
  EXPECT_EQ(objects.drops[0].force, -1.0f);
  EXPECT_EQ(mover.currentRope, nullptr);
  EXPECT_EQ(mover.ropeFactor, 1.0f);
  EXPECT_EQ(mover.ropeGrabDelay, -1.0f);
  EXPECT_EQ(mover.currentPointJump, nullptr);
  EXPECT_EQ(mover.pointJumpGrabDelay, -1.0f);
  mover.SetCarrying(ObjectThrow_KHdl());
}

TEST_F(CreaturesMoveStates, EveryMoverRunsTheOneSharedTableWhichOutlivesAnyOfThem) {
  // Already counts the reference held by the fixture's mover, which SetUp initialised.
  const int32_t before = CreaturesMove_G::GetStateFuncTab().refCount;
  {
    CreaturesMove_G other;
    other.Init();
    EXPECT_EQ(other.stateFuncs, mover.stateFuncs);
    EXPECT_EQ(other.stateFuncs, CreaturesMove_G::GetStateFuncTab().funcs);
    EXPECT_EQ(CreaturesMove_G::GetStateFuncTab().refCount, before + 1);
    // Attaching again takes no second reference.
    other.InitStateFuncs();
    EXPECT_EQ(CreaturesMove_G::GetStateFuncTab().refCount, before + 1);
  }
  EXPECT_EQ(CreaturesMove_G::GetStateFuncTab().refCount, before);
  // The first mover can still run its states through the table after the other one is gone. It has
  // run no frame yet, so it enters INIT.
  EXPECT_EQ(Frame(), "INVALIDSTATE:leave INIT:first<INVALIDSTATE");
}

// Uses its own objects because the fixture's SetUp would call Init. The forced WALK between the
// two frames shows that a requested state does not run either.
TEST(CreaturesMove_G, AMoverNotYetInitialisedRunsNothing) {
  ObjectSystemScope scope;
  StateRecorder recorder;
  CreaturesMove_G mover;
  PCommand_K command;
  mover.ManageStates(kDt, command);
  mover.ForceCurrentState(WALK);
  mover.ManageStates(kDt, command);
  EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace

}  // namespace creaturesmove_gtest

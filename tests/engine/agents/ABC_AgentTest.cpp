/*
 * Drives a toy agent through script updates and checks how its behaviours start, step, end,
 * restart and keep their locals. A test sets the toy's fields or action hooks, wakes it with
 * Activate, runs one pass with Frame, and compares the toy's log, whose entries name the behaviour
 * and the event, as in "A:start". The toy has to be woken before each pass that should run it. The
 * log grows from pass to pass, so tests clear it before a pass they want to see alone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ToyAgents.h"

namespace abc_agenttest {

namespace {

class ABC_AgentTest : public ::testing::Test {
 protected:
  // Declared before the agent scope, so it is built first and destroyed last: the agents go while
  // the object system still stands.
  ObjectSystemScope objects;
  AgentScope agents;
  // A toy with only behaviour A active and a clean log.
  ToyAgent_K* OnlyA() {
    ToyAgent_K* t = agents.NewToy();
    // A new toy comes with its category 0 behaviours active, so they are switched off before A is
    // chosen.
    t->DeactivateAllBehaviors();
    t->_ActivateBehavior(ToyAgent_K::RefA(), -1);
    t->log.clear();
    return t;
  }
  void Frame() { agents.sm().Update(0.02f); }
};

bool Logged(const ToyAgent_K* t, const std::string& e) {
  return std::find(t->log.begin(), t->log.end(), e) != t->log.end();
}

TEST_F(ABC_AgentTest, BehaviourStartsStepsAndFinishesThroughItsCodes) {
  ToyAgent_K* t = OnlyA();
  t->Activate();
  Frame();
  // The first pass asks whether A can start, starts it, and goes straight on to its step: the wait
  // is checked and the action done in the same pass.
  EXPECT_EQ(t->log, (std::vector<std::string>{"A:can", "A:start", "A:wait", "A:do"}));
  t->log.clear();
  // No kPing is sent, so the step finds its wait unmet and idles instead of running its action.
  t->a.waitMsg = kPing;
  t->Activate();
  Frame();
  EXPECT_EQ(t->log, (std::vector<std::string>{"A:wait", "A:idle"})) << "started once; the step waits for its message";
  t->log.clear();
  // The end comes before the step is looked at: this pass logs neither a wait nor an idle.
  t->a.finished = true;
  t->Activate();
  Frame();
  EXPECT_EQ(t->log, (std::vector<std::string>{"A:end"}));
  ABC_Behavior* rec = t->GetBehavior(ToyAgent_K::RefA());
  EXPECT_TRUE(rec->IsActive());
  EXPECT_FALSE(rec->IsStarted()) << "an ended behaviour is asked to start again";
}

TEST_F(ABC_AgentTest, BehaviourThatCannotStartIsAskedAgainEachPass) {
  ToyAgent_K* t = OnlyA();
  // A refusal leaves the record active but unstarted, so each of the two passes logs one "A:can"
  // and nothing else.
  t->a.canStart = 0;
  for (int i = 0; i < 2; ++i) {
    t->Activate();
    Frame();
  }
  EXPECT_EQ(t->log, (std::vector<std::string>{"A:can", "A:can"}));
  EXPECT_TRUE(t->GetBehavior(ToyAgent_K::RefA())->IsActive());
}

TEST_F(ABC_AgentTest, StepMinusOneEndsTheBehaviourAtItsNextExecution) {
  ToyAgent_K* t = OnlyA();
  t->Activate();
  Frame();
  // Written straight into the record, with the toy's finished flag untouched: the step value alone
  // must bring the end.
  t->GetBehavior(ToyAgent_K::RefA())->step = -1;
  t->log.clear();
  t->Activate();
  Frame();
  EXPECT_EQ(t->log, (std::vector<std::string>{"A:end"}));
}

TEST_F(ABC_AgentTest, BehaviourActivatedDuringAPassRunsInThatPass) {
  ToyAgent_K* t = OnlyA();
  // C's record lies before or after A's depending on creation; both must run.
  for (bool cFirst : {true, false}) {
    // Each round begins with A alone active, since the round before left C active too.
    t->DeactivateAllBehaviors();
    t->_ActivateBehavior(ToyAgent_K::RefA(), -1);
    t->a.action = [t] { t->_ActivateBehavior(ToyAgent_K::RefC(), -1); };
    t->c.action = nullptr;
    // The second round reaches C through category 3 instead of by its reference; the expectations
    // stay the same.
    if (!cFirst) t->a.action = [t] { t->ActivateCategory(3); };
    t->log.clear();
    t->Activate();
    Frame();
    EXPECT_TRUE(Logged(t, "C:do")) << cFirst;
    EXPECT_EQ(std::count(t->log.begin(), t->log.end(), "A:do"), 1) << "a behaviour runs once in a pass";
  }
}

TEST_F(ABC_AgentTest, DeactivatedDuringAPassDoesNotRun) {
  ToyAgent_K* t = agents.NewToy();
  t->DeactivateAllBehaviors();
  t->_ActivateBehavior(ToyAgent_K::RefA(), -1);
  t->_ActivateBehavior(ToyAgent_K::RefB(), -1);
  // Each behaviour stops the other, so the test need not know which runs first. The comparison
  // below fails both when the two ran and when neither did.
  t->a.action = [t] { t->_DeactivateBehavior(ToyAgent_K::RefB()); };
  t->b.action = [t] { t->_DeactivateBehavior(ToyAgent_K::RefA()); };
  t->Activate();
  Frame();
  EXPECT_NE(Logged(t, "A:do"), Logged(t, "B:do")) << "whichever runs first stops the other";
}

TEST_F(ABC_AgentTest, QueriesAnswerFromTheRecords) {
  ToyAgent_K* t = OnlyA();
  const BehaviorRef a = ToyAgent_K::RefA();
  EXPECT_EQ(t->A(BS_GET_STEP, nullptr), kNoStep);
  EXPECT_EQ(t->A(BS_IS_ACTIVE, nullptr), 1);
  EXPECT_EQ(t->A(BS_IS_STARTED, nullptr), 0);
  EXPECT_EQ(t->C(BS_IS_ACTIVE, nullptr), 0);
  // The count of records in use is taken while A already has one; neither way of activating it
  // again may take another from the reserve.
  const long before = agents.sm().BehaviorReserve().GetNbUsed();
  t->A(BS_ACTIVATE, nullptr);
  t->_ActivateBehavior(a, -1);
  EXPECT_EQ(agents.sm().BehaviorReserve().GetNbUsed(), before) << "activating twice makes one record";
  t->Activate();
  Frame();
  EXPECT_EQ(t->A(BS_IS_STARTED, nullptr), 1);
  EXPECT_EQ(t->A(BS_GET_STEP, t->GetBehavior(a)), 0);
  // A restart only has to undo the start here; the record is switched off separately by the
  // deactivation that follows.
  t->A(BS_RESTART, nullptr);
  EXPECT_EQ(t->A(BS_IS_STARTED, nullptr), 0);
  t->A(BS_DEACTIVATE, nullptr);
  EXPECT_EQ(t->A(BS_IS_ACTIVE, nullptr), 0);
}

TEST_F(ABC_AgentTest, CategoriesActivatePublicMembersOnly) {
  ToyAgent_K* t = agents.NewToy();
  // GetBehavior gives null for a behaviour that has no record yet, so the pointer is tested before
  // it is asked.
  auto active = [t](BehaviorRef b) { return t->GetBehavior(b) && t->GetBehavior(b)->IsActive(); };
  // Every behaviour is public in category 0, which Init activates.
  for (BehaviorRef b : {ToyAgent_K::RefA(), ToyAgent_K::RefB(), ToyAgent_K::RefC()}) EXPECT_TRUE(active(b));
  t->DeactivateAllBehaviors();
  t->ActivateCategory(1);
  EXPECT_TRUE(active(ToyAgent_K::RefA()));
  EXPECT_FALSE(active(ToyAgent_K::RefB())) << "B is only a private member of 1";
  // B is made active through category 2 so that deactivating category 1 has a private member to
  // switch off.
  t->ActivateCategory(2);
  EXPECT_TRUE(active(ToyAgent_K::RefB()));
  t->DeactivateCategory(1);
  EXPECT_FALSE(active(ToyAgent_K::RefA()));
  EXPECT_FALSE(active(ToyAgent_K::RefB())) << "deactivation reaches private members";
  // A category number the toy does not have changes nothing, and an unknown category name below
  // gives -1.
  t->ActivateCategory(99);
  EXPECT_FALSE(active(ToyAgent_K::RefA()));
  EXPECT_EQ(t->GetCategory("cat"), -1);
}

TEST_F(ABC_AgentTest, ResetKeepsTheBehavioursOfKeptCategories) {
  ToyAgent_K* t = agents.NewToy();
  t->Activate();
  Frame();
  // B has to be started before the reset, or its started state afterwards would prove nothing.
  ASSERT_TRUE(t->GetBehavior(ToyAgent_K::RefB())->IsStarted());
  // A step that a fresh start would not give: still finding 3 after the reset shows that the
  // record was kept, not made anew.
  t->GetBehavior(ToyAgent_K::RefB())->step = 3;
  t->GetKeptCategories().Add(1);  // B is a private member of 1
  t->Reset();
  const ABC_Behavior* b = t->GetBehavior(ToyAgent_K::RefB());
  EXPECT_TRUE(b->IsStarted());
  EXPECT_EQ(b->step, 3);
  const ABC_Behavior* c = t->GetBehavior(ToyAgent_K::RefC());
  EXPECT_TRUE(c->IsActive()) << "category 0 is activated again";
  EXPECT_FALSE(c->IsStarted());
  t->log.clear();
  t->Activate();
  Frame();
  EXPECT_TRUE(Logged(t, "C:start"));
  EXPECT_FALSE(Logged(t, "B:start"));
}

TEST_F(ABC_AgentTest, LocalVariablesLiveInTheRecordAcrossPasses) {
  ToyAgent_K* t = agents.NewToy();
  for (int i = 0; i < 3; ++i) {
    t->Activate();
    Frame();
  }
  // Locals that began afresh in each pass would give 1, 1, 1.
  EXPECT_EQ(t->counts, (std::vector<long>{1, 2, 3}));
}

// A behaviour with locals that creates another behaviour's record while it
// runs: its locals are saved into its record first, and the running pointer
// and size are back when the creation returns, so its counter goes on.
TEST_F(ABC_AgentTest, CreatingARecordMidBehaviourKeepsTheRunningLocals) {
  ToyAgent_K* t = agents.NewToy();
  t->DeactivateAllBehaviors();
  // Deactivating leaves the records in place; they are released as well, so that activating C
  // below really has to create one.
  t->ReleaseBehaviors();
  t->_ActivateBehavior(ToyAgent_K::RefCount(), -1);
  // This pass runs without the hook and takes the counter to 1, so the hook first runs in the
  // second pass, when the counter stands at 2.
  t->Activate();
  Frame();
  bool created = false;
  t->countAction = [t, &created] {
    // The hook runs in the third pass too, when C's record exists and the check that it does not
    // would fail.
    if (created) return;
    created = true;
    // The agent class keeps the running behaviour's state in statics shared by all agents; they
    // are noted here and compared once the new record is made.
    void* const data = ABC_Agent::behaviorLocalData;
    const long size = ABC_Agent::behaviorLocalVariablesSize;
    ABC_Behavior* const running = ABC_Agent::currentBehavior;
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(t->GetBehavior(ToyAgent_K::RefC()), nullptr);
    t->_ActivateBehavior(ToyAgent_K::RefC(), -1);  // C's record is made now, C has no locals
    EXPECT_NE(t->GetBehavior(ToyAgent_K::RefC()), nullptr);
    EXPECT_EQ(ABC_Agent::behaviorLocalData, data);
    EXPECT_EQ(ABC_Agent::behaviorLocalVariablesSize, size);
    ASSERT_NE(running, nullptr);
    long saved = 0;
    running->LoadLocalVariables(&saved);
    EXPECT_EQ(saved, 2) << "the running counter is saved before the new record is made";
  };
  t->Activate();
  Frame();
  // A failed ASSERT leaves only the hook, not the test, and a hook that never ran would check
  // nothing; this shows that it was reached.
  EXPECT_TRUE(created);
  t->Activate();
  Frame();
  EXPECT_EQ(t->counts, (std::vector<long>{1, 2, 3}));
}

}  // namespace

}  // namespace abc_agenttest

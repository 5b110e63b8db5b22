/*
 * Drives the manager that updates manipulators group by group, using probes that log their tag and
 * can run an action in the middle of a frame. Make puts a probe into a group, Frame runs one
 * update and returns the log, and List reads the linked lists back, so a test compares who ran
 * with who is linked where. Changes to the running group wait in a buffer until the update ends,
 * while those to other groups act at once. Activation, regrouping, deletion, pausing and
 * collection are tried under that rule.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "tests/support/CoreScope.h"
#include "tests/support/LiveObjects.h"

namespace manipulatormanager_ktest {

namespace {

std::vector<std::string> gLog;

// Logs its tag at every update and runs the test's action at each update.
class Probe_K : public Manipulator_K {
 public:
  // Those still active when the scope ends are marked to the last.
  Probe_K() { LiveObjects<Probe_K>().insert(this); }
  // Keeps the live set free of destroyed probes, which TearDown would otherwise write to.
  ~Probe_K() override { LiveObjects<Probe_K>().erase(this); }
  void Update(float) override {
    gLog.push_back(tag);
    // Has to stay last: the action may delete this probe, after which no member can be read.
    if (action) action();
  }
  void ActionOnActivate() override { ++activations; }
  std::string tag;
  std::function<void()> action;
  int activations = 0;
};

using Tags = std::vector<std::string>;

class ManipulatorManager_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
  }
  // gtest calls this before the fixture's members are destroyed, so the probes still held by the
  // core scope are there to be emptied.
  void TearDown() override {
    ExceptionLog_K::SetEcho(true);
    // An action that captured more than fits in place holds memory of its own.
    for (Probe_K* p : LiveObjects<Probe_K>()) p->action = nullptr;
    LiveObjects<Probe_K>().clear();
  }

  Probe_K* Make(const std::string& tag, int group, bool active = true) {
    auto* p = static_cast<Probe_K*>(NewObjectOf<Probe_K>());
    p->tag = tag;
    s.cm().CreateNewHandle(p, Name_K(tag.c_str()), -1, 0);
    // Set while the probe is inactive, so the group changes without a list move; Activate then
    // appends it to that group's list. The order of Make calls is thus the order within a group.
    p->SetGroup(static_cast<ActivableGroup_K>(group));
    if (active) p->Activate();
    return p;
  }
  Tags Frame(float dt = 0.1f) {
    gLog.clear();
    s.mm().Update(dt);
    return gLog;
  }
  // The tags of a list from head to tail, checked against the back links.
  Tags List(int i) {
    Tags tags;
    const ManipulatorList_K& l = s.mm().GetList(i);
    const Manipulator_K* prev = nullptr;
    // The limit of 100 ends the walk if the links form a ring. A broken link is pushed as a tag,
    // so it shows up in the failed comparison.
    for (const Manipulator_K* m = l.head; m && tags.size() < 100; m = m->GetNext()) {
      if (m->GetPrev() != prev) tags.push_back("<broken back link>");
      tags.push_back(static_cast<const Probe_K*>(m)->tag);
      prev = m;
    }
    if (prev != l.tail) tags.push_back("<broken tail>");
    return tags;
  }
  Tags Inactive() { return List(ManipulatorManager_K::kInactive); }
  void Delete(Manipulator_K* p) { s.cm().DeleteHandle(p->GetHandle()); }

  CoreScope s;
};

TEST_F(ManipulatorManager_KTest, GroupsRunInOrderAndEachInListOrder) {
  Make("g12", 12);
  Make("g0a", 0);
  Make("g27", 27);
  Make("g5", 5);
  Make("g0b", 0);
  Make("off", 3, false);
  EXPECT_EQ(Frame(), (Tags{"g0a", "g0b", "g5", "g12", "g27"}));
  EXPECT_EQ(Inactive(), (Tags{"off"}));
  EXPECT_EQ(List(0), (Tags{"g0a", "g0b"}));
}

TEST_F(ManipulatorManager_KTest, HeartbeatCountsTheTimeOfEveryUpdate) {
  Probe_K* p = Make("p", 4);
  Frame(0.25f);
  Frame(0.5f);
  EXPECT_FLOAT_EQ(p->GetTime(), 0.75f);
}

TEST_F(ManipulatorManager_KTest, ActivationDuringItsOwnGroupWaitsForTheNextFrame) {
  Probe_K* late = Make("late", 5, false);
  Probe_K* other = Make("other", 9, false);
  Make("trigger", 5)->action = [&] {
    late->Activate();
    other->Activate();  // another group: at once
  };
  // late has group 5, the one being run, so it waits in the buffer; other has group 9, still to
  // come, and runs in this same frame.
  EXPECT_EQ(Frame(), (Tags{"trigger", "other"}));
  EXPECT_EQ(late->activations, 1);
  EXPECT_EQ(List(5), (Tags{"trigger", "late"}));
  EXPECT_EQ(Frame(), (Tags{"trigger", "late", "other"}));
}

TEST_F(ManipulatorManager_KTest, DeactivatingAnotherGroupTakesItOutAtOnce) {
  // Group 12 comes after group 5, so unlinking the camera at once keeps it from running in this
  // frame.
  Probe_K* camera = Make("camera", 12);
  Make("mover", 5)->action = [&] { camera->Deactivate(); };
  EXPECT_EQ(Frame(), (Tags{"mover"}));
  EXPECT_EQ(Inactive(), (Tags{"camera"}));
}

TEST_F(ManipulatorManager_KTest, ChangesInTheRunningGroupLeaveOneBufferEntry) {
  Probe_K* target = Make("target", 7, false);
  Make("driver", 7)->action = [&] {
    target->Activate();
    target->Deactivate();
    target->SetGroup(static_cast<ActivableGroup_K>(8));
    // Three changes to one probe share an entry, and the end of the update applies the outcome:
    // inactive, group 8.
    EXPECT_EQ(s.mm().GetBufferSize(), 1);
  };
  Frame();
  EXPECT_EQ(s.mm().GetBufferSize(), 0);
  EXPECT_EQ(Inactive(), (Tags{"target"}));
  EXPECT_EQ(target->GetGroup(), 8);
  EXPECT_EQ(List(7), (Tags{"driver"}));
}

TEST_F(ManipulatorManager_KTest, DeferredRegroupingMovesTheManipulatorAfterTheFrame) {
  Probe_K* self = Make("self", 3);
  self->action = [&] {
    self->SetGroup(static_cast<ActivableGroup_K>(20));
    self->action = nullptr;
  };
  // Group 20 is still to come when self asks for it, yet self runs once, as the move is made after
  // the groups have run.
  EXPECT_EQ(Frame(), (Tags{"self"}));
  EXPECT_EQ(List(20), (Tags{"self"}));
  EXPECT_EQ(Frame(), (Tags{"self"}));
  // An inactive manipulator changes group without joining a list.
  Probe_K* idle = Make("idle", 4, false);
  idle->SetGroup(static_cast<ActivableGroup_K>(9));
  EXPECT_EQ(idle->GetGroup(), 9);
  EXPECT_EQ(Inactive(), (Tags{"idle"}));
}

TEST_F(ManipulatorManager_KTest, WhilePausedOnlyThePauseGroupsRunInTheirOrder) {
  const int groups[] = {26, 27, 24, 22, 20, 10, 3, 2, 1, 0, 5};
  for (int g : groups) Make("g" + std::to_string(g), g);
  Probe_K* g10 = nullptr;
  for (const Manipulator_K* m = s.mm().GetList(10).head; m; m = m->GetNext()) g10 = (Probe_K*)m;
  s.mm().paused = true;
  // The pause order isn't numeric: 27 comes before 26. Groups 5 and 10 are left out, and the time
  // of g10 stands still meanwhile.
  EXPECT_EQ(Frame(), (Tags{"g0", "g1", "g2", "g3", "g20", "g22", "g24", "g27", "g26"}));
  EXPECT_FLOAT_EQ(g10->GetTime(), 0.0f);
  s.mm().paused = false;
  EXPECT_EQ(Frame().size(), 11u);
}

TEST_F(ManipulatorManager_KTest, PausingFromAGroupEndsTheOrdinaryGroupsForTheFrame) {
  Make("g4", 4);
  Make("pauser", 5)->action = [&] { s.mm().paused = true; };
  Make("g5b", 5);
  Make("g6", 6);
  Make("g27", 27);
  // The flag takes effect between groups: group 5 finishes with g5b, then groups 6 and 27 are
  // skipped. The next frame starts paused and runs just g27.
  EXPECT_EQ(Frame(), (Tags{"g4", "pauser", "g5b"}));
  EXPECT_EQ(Frame(), (Tags{"g27"}));
}

TEST_F(ManipulatorManager_KTest, InitOfAnActiveOrGroupedManipulatorIsReportedAndStillAdds) {
  Probe_K* p = Make("p", 6);
  // Init expects an inactive manipulator without a group. The failed check is logged but doesn't
  // stop it: p leaves list 6 and ends up inactive.
  p->Init();
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "!bActive && Group==ag_no_group");
  EXPECT_EQ(Inactive(), (Tags{"p"}));
  EXPECT_EQ(List(6), Tags{});
}

TEST_F(ManipulatorManager_KTest, DrawingKindsStartInTheirGroupsWithoutReport) {
  struct Draw_K : ManipulatorDraw_K {
    void Update(float) override {}
  };
  auto* d = static_cast<Draw_K*>(NewObjectOf<Draw_K>());
  s.cm().CreateNewHandle(d, Name_K(), -1, 0);
  auto* sd = static_cast<ManipulatorSceneDraw_K*>(NewObjectOf<ManipulatorSceneDraw_K>());
  s.cm().CreateNewHandle(sd, Name_K(), -1, 0);
  // Both come out of creation with a group already set, and still without the report that Init
  // makes in the test above.
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  EXPECT_EQ(d->GetGroup(), 23);
  EXPECT_EQ(d->GetViewportIndex(), 6);
  EXPECT_EQ(sd->GetGroup(), 19);
  d->Activate();
  EXPECT_EQ(s.mm().GetList(23).head, d);
}

TEST_F(ManipulatorManager_KTest, DestroyingWhileAChangeIsPendingLeavesTheListsWhole) {
  Probe_K* doomed = Make("doomed", 7, false);
  Probe_K* regrouped = Make("regrouped", 7);
  Make("a", 7, false);
  Make("driver", 7)->action = [&] {
    if (!doomed) return;
    doomed->Activate();  // deferred: still in the inactive list, active flag set
    regrouped->SetGroup(static_cast<ActivableGroup_K>(9));
    // Both probes have a change waiting here. Deleting them must drop it, or the end of the update
    // would link destroyed objects.
    Delete(doomed);
    Delete(regrouped);
    doomed = nullptr;
  };
  Frame();
  EXPECT_EQ(s.mm().GetBufferSize(), 0);
  EXPECT_EQ(Inactive(), (Tags{"a"}));
  EXPECT_EQ(List(7), (Tags{"driver"}));
  EXPECT_EQ(List(9), Tags{});
}

TEST_F(ManipulatorManager_KTest, DestroyingDuringTheUpdateIsSafe) {
  // Self-destruction, destruction of the next one, and of the one after a
  // self-destructed manipulator, within one walk.
  Make("first", 8);
  Probe_K* self = Make("self", 8);
  Make("survivor", 8);
  Probe_K* killer = Make("killer", 8);
  Probe_K* last = Make("last", 8);
  Make("tail", 8);
  self->action = [&] { Delete(self); };
  killer->action = [&] {
    Delete(last);
    Delete(killer);
  };
  // killer removes last and then itself, so the walk must go on at tail; a next pointer saved
  // before killer ran would lead into last.
  EXPECT_EQ(Frame(), (Tags{"first", "self", "survivor", "killer", "tail"}));
  EXPECT_EQ(List(8), (Tags{"first", "survivor", "tail"}));

  Probe_K* next = nullptr;
  // next is captured by reference and still null here; it is set below, after head, so that it
  // stands right behind head in the list.
  Make("head", 11)->action = [&] {
    if (next) Delete(next);
    next = nullptr;
  };
  next = Make("next", 11);
  Make("end", 11);
  EXPECT_EQ(Frame(), (Tags{"first", "survivor", "tail", "head", "end"}));
  EXPECT_EQ(List(11), (Tags{"head", "end"}));
}

TEST_F(ManipulatorManager_KTest, HandleChecksRunOnlyDuringGroupTwoOrAfterTheGroups) {
  s.console().flag = 0;
  BaseObject_KHdl garbage = s.cm().CreateNewHandle(TestLinked_K::NewObject(), Name_K(), -1, 0);
  bool goneDuringGroup5 = true;
  Probe_K* keeper = Make("keeper", 5);
  CoreScope::Roots() = {keeper->GetHandle()};
  keeper->action = [&] {
    // During group 5 the request is remembered and not carried out, so garbage still resolves on
    // the next line.
    gCore->ClassMgr->CheckHandles();
    goneDuringGroup5 = gCore->ClassMgr->GetPtr(garbage) == nullptr;
  };
  Frame();
  EXPECT_FALSE(goneDuringGroup5);
  EXPECT_EQ(s.cm().GetPtr(garbage), nullptr);  // the remembered request ran at the end
  EXPECT_NE(s.cm().GetPtr(keeper->GetHandle()), nullptr);

  // Takes keeper's action out of the second frame; its entry in the roots keeps it alive through
  // the collection.
  keeper->Deactivate();
  garbage = s.cm().CreateNewHandle(TestLinked_K::NewObject(), Name_K(), -1, 0);
  bool goneDuringGroup2 = false;
  Probe_K* collector = Make("collector", 2);
  CoreScope::Roots() = {keeper->GetHandle(), collector->GetHandle()};
  collector->action = [&] {
    gCore->ClassMgr->CheckHandles();
    goneDuringGroup2 = gCore->ClassMgr->GetPtr(garbage) == nullptr;
  };
  Frame();
  EXPECT_TRUE(goneDuringGroup2);
}

// The manager marks what runs: a collection started by a manipulator never
// frees it (or one whose change waits) under the walk, while inactive ones,
// which belong to their owners, go when nothing else holds them.
TEST_F(ManipulatorManager_KTest, ACollectionKeepsRunningAndPendingManipulatorsAndFreesInactiveOnes) {
  s.console().flag = 0;
  // With no roots, the manager's own marks are what can keep a probe alive.
  CoreScope::Roots() = {};
  Probe_K* collector = Make("collector", 2);
  Probe_K* leaving = Make("leaving", 2);
  Probe_K* idle = Make("idle", 4, false);
  // Taken now, because the collection destroys idle and the pointer can't be read afterwards.
  const BaseObject_KHdl idleHdl = idle->GetHandle();
  collector->action = [&] {
    leaving->Deactivate();  // waits in the buffer until the end of the update
    gCore->ClassMgr->CheckHandles();
  };
  // leaving is still linked behind collector but already inactive, so the walk passes it by.
  EXPECT_EQ(Frame(), (Tags{"collector"}));
  EXPECT_EQ(s.cm().GetPtr(collector->GetHandle()), collector);
  EXPECT_EQ(s.cm().GetPtr(leaving->GetHandle()), leaving);
  EXPECT_EQ(s.cm().GetPtr(idleHdl), nullptr);
  EXPECT_EQ(Inactive(), (Tags{"leaving"}));
}

}  // namespace

}  // namespace manipulatormanager_ktest

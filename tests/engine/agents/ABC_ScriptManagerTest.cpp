/*
 * Checks the script manager: which classes it makes agents of, which agents an update runs, how
 * pausing and zero steps affect time and messages, how enum headers fill the name tables, and how
 * reserves and class lists are given back. Most tests build a manager through AgentScope, wake toy
 * agents and count their passes after Update; the last one goes through the program's real
 * start-up instead. Several tests point global data at local objects or change a path, and put the
 * old value back before they end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingSoundManager.h"
#include "tests/support/TempDisc.h"
#include "tests/support/ToyAgents.h"

namespace abc_scriptmanagertest {

namespace {

class ABC_ScriptManagerTest : public ::testing::Test {
 protected:
  // The object system is built before the agents and destroyed after them, as members go in
  // reverse order.
  ObjectSystemScope objects;
  AgentScope agents;
  ABC_ScriptManager& sm() { return agents.sm(); }
};

TEST_F(ABC_ScriptManagerTest, NewAgentMakesOnlyAgents) {
  objects.cm().RegisterClass("Thing_K", "BaseObject_K", TestLinked_K::NewObject);
  objects.cm().RegisterClass("ABC_Agent", "BaseObject_K", NewObjectOf<ABC_Agent>);
  // A class registered under an agent class that builds something else.
  objects.cm().RegisterClass("Fake_K", "Agent_K", TestLinked_K::NewObject);
  // Thing_K is registered but is no agent, and Nothing_K is not registered at all. Fake_K passes a
  // check on the class tree, as it is declared under Agent_K, so the object it builds has to be
  // checked too.
  const struct {
    const char* cls;
    bool made;
  } cases[] = {{"Thing_K", false}, {"Nothing_K", false}, {"Fake_K", false},
               {"ABC_Agent", true}, {"Agent_K", true},   {"ToyAgent_K", true}};
  for (const auto& c : cases) EXPECT_EQ(sm().NewAgent(c.cls).IsValid(), c.made) << c.cls;
  EXPECT_TRUE(objects.ConsoleSaid("not an agent class"));
  EXPECT_EQ(TestLinked_K::live, 0) << "the non-agent built for Fake_K is not kept";

  const ABC_AgentHdl named = sm().NewAgent(Name_K("ToyAgent_K"), "Bob");
  // The given name goes to the object's record, while GetName on the agent still answers with its
  // class.
  EXPECT_EQ(objects.cm().GetRecName(named), Name_K("Bob"));
  EXPECT_EQ(named.GetPtr()->GetName(), Name_K("ToyAgent_K"));
  EXPECT_EQ(named.GetPtr()->GetState(), ABC_Agent::NOT_RUNNING);
}

TEST_F(ABC_ScriptManagerTest, AnAgentRunsOnceForEachWaking) {
  ToyAgent_K* t = agents.NewToy();
  sm().Update(0.02f);
  EXPECT_EQ(t->passes(), 0) << "a new agent waits to be woken";
  t->Receive(kPing, BaseObject_KHdl(), 0.0f);
  // One message wakes the toy for one pass; the second update finds it asleep again.
  sm().Update(0.02f);
  sm().Update(0.02f);
  EXPECT_EQ(t->passes(), 1);
  // Waking itself in each pass makes it run every frame.
  t->a.action = [t] { t->Activate(); };
  t->Activate();
  // Each pass wakes the toy for the next update, so these three add three passes to the one
  // before.
  for (int i = 0; i < 3; ++i) sm().Update(0.02f);
  EXPECT_EQ(t->passes(), 4);
  // One, two and three updates make six frames, and six steps of 0.02 make 0.12 of script time.
  EXPECT_EQ(sm().frameCount, 6u);
  EXPECT_FLOAT_EQ(sm().scriptTime, 0.12f);
}

TEST_F(ABC_ScriptManagerTest, AnimationMessagesSwapOncePerRunningFrameBeforeTheAgentsRun) {
  // Global data points at a local manager during the test, so the old pointer has to be back
  // before this one goes out of scope.
  AnimationManager_K* saved = gData.AnimationMgr;
  AnimationManager_K anim;
  gData.AnimationMgr = &anim;
  // Appends to the list being filled. The agent reads through the indexed GetRegMessage, which
  // gives the messages swapped in last.
  auto raise = [&anim](int id) {
    int32_t* nb = anim.GetRegMessageNb();
    anim.GetRegMessage()[*nb].message.id = id;
    ++*nb;
  };
  std::vector<int> seen;
  ToyAgent_K* t = agents.NewToy();
  t->a.action = [&seen, &anim, t] {
    seen.push_back(anim.GetRegMessage(0).message.id);
    t->Activate();
  };
  t->Activate();
  raise(11);
  sm().Update(0.02f);
  raise(12);
  sm().paused = true;
  sm().Update(0.02f);
  sm().paused = false;
  raise(13);
  sm().Update(0.0f);
  sm().Update(0.02f);
  // The first update swaps 11 in. The paused one neither swaps nor runs the toy, and the zero step
  // runs it without a swap, so it sees 11 again. The last update swaps in 12 and 13 together, and
  // the toy reads the first of them.
  EXPECT_EQ(seen, (std::vector<int>{11, 11, 12})) << "paused and zero-step frames keep their messages";
  EXPECT_EQ(anim.GetPrevRegMessageNb(), 2);
  EXPECT_EQ(anim.GetRegMessage(1).message.id, 13);
  gData.AnimationMgr = saved;
}

TEST_F(ABC_ScriptManagerTest, AnAgentSettingItselfActiveRunsOncePerUpdate) {
  ToyAgent_K* t = agents.NewToy();
  // The toy puts itself back among the active agents while they are being walked; it must wait for
  // the next update instead of running again in this one.
  t->a.action = [t] { t->SetState(ABC_Agent::ACTIVE); };
  t->Activate();
  sm().Update(0.02f);
  EXPECT_EQ(t->passes(), 1);
  sm().Update(0.02f);
  EXPECT_EQ(t->passes(), 2);
}

TEST_F(ABC_ScriptManagerTest, AnAgentPutToSleepByTheOneBeforeItIsSkippedAndTheWalkGoesOn) {
  ToyAgent_K* first = agents.NewToy();
  ToyAgent_K* second = agents.NewToy();
  ToyAgent_K* third = agents.NewToy();
  ToyAgent_K* asleep = agents.NewToy();
  // One pass takes this toy from not running to asleep, so that there is a sleeping agent the walk
  // could stray to. Clearing its log sets its pass count back to 0.
  asleep->Activate();
  sm().Update(0.02f);
  asleep->log.clear();
  // The next agent in line is moved to another list while the walk stands on the first. A walk
  // that simply followed it would leave the active list and miss the third.
  first->a.action = [second] { second->Deactivate(); };
  for (ToyAgent_K* t : {first, second, third}) t->Activate();
  sm().Update(0.02f);
  EXPECT_EQ(first->passes(), 1);
  EXPECT_EQ(second->passes(), 0);
  EXPECT_EQ(third->passes(), 1);
  EXPECT_EQ(asleep->passes(), 0) << "the walk stays in the active list";
}

TEST_F(ABC_ScriptManagerTest, WhilePausedOnlyThePauseGroupRuns) {
  ToyAgent_K* normal = agents.NewToy();
  ToyAgent_K* paused = agents.NewToy("PausedToy_K");
  sm().paused = true;
  // Both are woken under the pause. The normal toy's waking is not lost: it stays WOKEN and runs
  // in the first update after the pause ends.
  normal->Activate();
  paused->Activate();
  sm().Update(0.02f);
  EXPECT_EQ(paused->passes(), 1);
  EXPECT_EQ(normal->passes(), 0);
  EXPECT_EQ(normal->GetState(), ABC_Agent::WOKEN);
  EXPECT_EQ(sm().scriptTime, 0.0f);
  EXPECT_EQ(sm().frameCount, 1u);
  sm().paused = false;
  sm().Update(0.0f);
  EXPECT_EQ(normal->passes(), 1) << "an update of 0 runs the woken agents";
  EXPECT_EQ(sm().scriptTime, 0.0f);
}

// Script time sums the steps of unpaused updates and the last time step is
// the step of the last unpaused one, 0 included; a paused update changes
// neither, but counts as a frame.
TEST_F(ABC_ScriptManagerTest, ScriptTimeAndTheLastStepFollowTheUnpausedUpdates) {
  struct Step {
    float dt;
    bool paused;
    float scriptTime, lastDt;
  };
  // The unpaused steps 0.02, 0 and 0.03 sum to 0.05; the paused 0.05 is left out. An unpaused step
  // of 0 sets the last step to 0, while the paused 0 in the last row leaves it at 0.03.
  const Step steps[] = {
      {0.02f, false, 0.02f, 0.02f}, {0.05f, true, 0.02f, 0.02f}, {0.0f, false, 0.02f, 0.0f},
      {0.03f, false, 0.05f, 0.03f}, {0.0f, true, 0.05f, 0.03f},
  };
  uint32_t frames = sm().frameCount;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.dt << (s.paused ? " paused" : ""));
    sm().paused = s.paused;
    sm().Update(s.dt);
    EXPECT_FLOAT_EQ(sm().scriptTime, s.scriptTime);
    EXPECT_FLOAT_EQ(sm().lastDt, s.lastDt);
    // The expected count goes up for every row, paused or not.
    EXPECT_EQ(sm().frameCount, ++frames);
  }
  sm().paused = false;
}

// An update of 0 runs the woken agents and delivers the timed messages that
// are due, those of no delay left; the agents these wake run in it too.
TEST_F(ABC_ScriptManagerTest, AnUpdateOfZeroRunsWokenAgentsAndDeliversDueMessages) {
  ToyAgent_K* woken = agents.NewToy();
  ToyAgent_K* waiting = agents.NewToy();
  woken->Activate();
  // Nothing else wakes this toy, so its one pass shows that due messages are delivered before the
  // agents are walked.
  sm().SendTimed(kPing, waiting, 0.0f);
  sm().SendTimed(kPong, waiting, 0.5f);
  sm().Update(0.0f);
  EXPECT_EQ(woken->passes(), 1);
  long pending = 0;
  for (const ABC_Message* m = sm().GetTimedMessages(); m; m = m->next) {
    ++pending;
    EXPECT_EQ(m->id, kPong);
  }
  EXPECT_EQ(pending, 1) << "the due message went, the other waits";
  EXPECT_EQ(waiting->passes(), 1) << "woken by the message before the walk, so run in this update";
  EXPECT_EQ(sm().scriptTime, 0.0f);
}

// The enum reader numbers the words in the order they first appear, past
// comments of both kinds and trailing commas, up to "}". A word holding "="
// is skipped, so "MSG_G=9," enters nothing while "MSG_D = 40," enters the
// value's word too: values are never read as values.
TEST_F(ABC_ScriptManagerTest, AnEnumHeaderNumbersItsNamesInOrder) {
  TempDisc disc;
  // A copy, because the path itself is overwritten next; "DB:>" in the names read below then leads
  // to the DATA folder, with ">" between folders.
  const String_K<256> savedDB(gData.DBPath);
  gData.DBPath.StrCpy("DATA");
  disc.Write("DATA/ENUMS/MSG.H",
             "// header\n#pragma once\nenum MSG {\n"
             "  MSG_A,\n"
             "  MSG_B , // a comment, MSG_NOT\n"
             "  /* MSG_NOR\n MSG_THIS */MSG_C,\n"
             "  /* alone */ MSG_D = 40,\n"
             "  MSG_G=9,\n"
             "  msg_a,\n"  // the same id: names compare without regard to case
             "  MSG_E\r\n"
             "  //MSG_NEITHER\r\n"
             "  MSG_F\n"
             "};\nenum OTHER { MSG_AFTER };\n");
  HashTableBase_K<Name_KHash_K> table;
  table.Resize(16);
  ABC_ScriptManager::ReadEnumFromFile("DB:>ENUMS>MSG.H", table);
  // The second msg_a finds MSG_A's entry and uses up no number, so MSG_E follows "40" with 5.
  // MSG_AFTER stands past the closing brace and is not read.
  const struct {
    const char* name;
    long value;  // -1: not entered
  } rows[] = {{"MSG_A", 0},    {"MSG_B", 1},    {"MSG_C", 2},       {"MSG_D", 3},          {"40", 4},
              {"MSG_E", 5},    {"MSG_F", 6},    {"MSG_G", -1},      {"MSG_G=9", -1},       {"MSG_NOT", -1},
              {"MSG_NOR", -1}, {"MSG_THIS", -1}, {"MSG_NEITHER", -1}, {"MSG_AFTER", -1},   {"", -1}};
  for (const auto& r : rows) {
    const Name_KHash_K* e = table.Find(Name_K(r.name));
    EXPECT_EQ(e ? e->value : -1, r.value) << r.name;
  }
  // The seven are MSG_A to MSG_D, "40", MSG_E and MSG_F.
  EXPECT_EQ(table.GetNbEntries(), 7);
  // A header that cannot be read changes nothing.
  ABC_ScriptManager::ReadEnumFromFile("DB:>ENUMS>NONE.H", table);
  EXPECT_EQ(table.GetNbEntries(), 7);
  gData.DBPath.StrCpy(savedDB.Get());
}

TEST_F(ABC_ScriptManagerTest, TheEngineEnumHeadersFillTheirTablesFromTheDiscsEngineIncludes) {
  TempDisc disc;
  // Three small headers, one for each table; numbering starts at 0 in each, so MSG_ONE and
  // ANIM_RUN both get 1.
  disc.Write("Engine/Includes/ABC_Message_Engine.h", "enum ABC_MESSAGE {\n  MSG_ZERO,\n  MSG_ONE\n};\n");
  disc.Write("Engine/Includes/Anim_Symbol_Engine.h", "enum ANIM_SYMBOL { ANIM_WALK, ANIM_RUN };\n");
  disc.Write("Engine/Includes/Sound_Symbol_Engine.h", "enum SOUND_SYMBOL { SND_STEP };\n");
  AnimationManager_K animations;
  AnimationManager_K* const savedAnimations = gData.AnimationMgr;
  gData.AnimationMgr = &animations;
  RecordingSoundManager sounds;
  agents.sm().ReadEnumFromFiles();
  // Only the reading needs the global pointer; the checks below look into the local managers
  // directly.
  gData.AnimationMgr = savedAnimations;
  const struct {
    HashTableBase_K<Name_KHash_K>* table;
    const char* name;
    long value;
  } rows[] = {{&agents.sm().GetMessageNames(), "MSG_ZERO", 0},
              {&agents.sm().GetMessageNames(), "MSG_ONE", 1},
              {&animations.GetNameTable(), "ANIM_RUN", 1},
              {&sounds.GetNameTable(), "SND_STEP", 0}};
  for (const auto& r : rows) {
    const Name_KHash_K* e = r.table->Find(Name_K(r.name));
    EXPECT_EQ(e ? e->value : -1, r.value) << r.name;
  }
}

TEST_F(ABC_ScriptManagerTest, EmptyBanksGoAtTheEndOfTheNextUpdate) {
  ToyAgent_K* t = agents.NewToy();
  // The toy is not run in between, so all 600 messages are held at once and the reserve has to
  // grow, in whole banks, to 768.
  for (int i = 0; i < 600; ++i) t->Receive(kPing, BaseObject_KHdl(), 0.0f);
  const auto& reserve = sm().MessageReserve();
  EXPECT_EQ(reserve.GetCapacity(), 768);
  sm().Update(0.02f);
  // One update uses up the messages and then frees the emptied banks. The high-water mark is a
  // record of the past and stays at 600.
  EXPECT_EQ(reserve.GetNbUsed(), 0);
  EXPECT_EQ(reserve.GetCapacity(), 0);
  EXPECT_EQ(reserve.GetMaxUsed(), 600);
}

TEST_F(ABC_ScriptManagerTest, ARecordOfNoBankIsReportedAndLeftAlone) {
  // Lives on the stack and so belongs to no bank of the reserve. Releasing it must add one report
  // and leave its fields as they were.
  ABC_Message stray;
  stray.id = 5;
  const long reports = ExceptionLog_K::Count();
  sm().ReleaseMessage(&stray);
  EXPECT_EQ(ExceptionLog_K::Count(), reports + 1);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "BnkLinkArrayEle_K Ele not Found");
  EXPECT_EQ(stray.id, 5);
}

TEST_F(ABC_ScriptManagerTest, TheStreamAgentIsMarkedAsARoot) {
  const ABC_AgentHdl h = sm().SetStreamAgent(Name_K("StreamAgent_K"));
  // An ordinary agent for comparison: merely existing must not get it marked.
  const ABC_AgentHdl other = sm().NewAgent("Agent_K");
  ASSERT_TRUE(h.IsValid());
  EXPECT_EQ(sm().GetStreamAgent(), h);
  // Old marks are cleared first, so that a mark found below can only come from MarkHandles.
  objects.cm().ClearMark();
  sm().MarkHandles();
  EXPECT_TRUE(objects.cm().IsMarked(h));
  EXPECT_FALSE(objects.cm().IsMarked(other));
}

TEST_F(ABC_ScriptManagerTest, ANewManagerDeclaresTheClassesAfresh) {
  // The class lists lived in the reserves of the manager before.
  for (int round = 0; round < 2; ++round) {
    // Each round has a manager of its own, gone when the round ends. A class that still held its
    // list from round 0 would lead round 1 into records that no longer exist.
    AgentScope again;
    ToyAgent_K* t = again.NewToy();
    ASSERT_NE(t, nullptr);
    t->Activate();
    again.sm().Update(0.02f);
    EXPECT_EQ(t->passes(), 1) << round;
  }
}

TEST_F(ABC_ScriptManagerTest, ShutGivesBackTheEngineClassesHoldersAndInitDeclaresThemAgain) {
  // The list heads are statics of the classes and outlive the manager, so Shut has to empty them
  // itself.
  ASSERT_NE(StreamAgent_K::categories.head, nullptr);
  sm().Shut();
  EXPECT_EQ(StreamAgent_K::categories.head, nullptr);
  EXPECT_EQ(Agent_K::categories.head, nullptr);
  EXPECT_NE(ToyAgent_K::categories.head, nullptr) << "a class outside the engine's table keeps its list";
  sm().Init();
  auto* agent = dynamic_cast<StreamAgent_K*>(sm().NewAgent("StreamAgent_K").GetPtr());
  ASSERT_NE(agent, nullptr);
  // This finds the behaviour only if Init has declared the class's categories again; the record is
  // tested for null below before it is asked.
  agent->ActivateCategory(StreamAgent_K::kCategory);
  const ABC_Behavior* b = agent->GetBehavior(Behavior_K(&StreamAgent_K::StreamEnd));
  EXPECT_TRUE(b && b->IsActive());
}

// Uses the program's own start-up, so the agent classes are those it registers and not ones a test
// scope added.
class ScriptManagerProgramTest : public ProgramFixture {};

TEST_F(ScriptManagerProgramTest, StartUpRegistersTheEngineAgentsAndPauseHoldsTheNormalGroup) {
  Start();
  ABC_ScriptManager* sm = gData.ScriptMgr;
  ASSERT_NE(sm, nullptr);
  for (const char* cls : {"Agent_K", "StreamAgent_K", "ParticlesAgent_K"})
    EXPECT_TRUE(sm->NewAgent(cls).IsValid()) << cls;
  EXPECT_TRUE(gData.ClassMgr->IsObjectInherit(Name_K("ParticlesAgent_K"), Name_K("ABC_Agent")));
  // The result tells whether the program was paused before the call: false the first time, though
  // the pause takes hold, and true the second.
  EXPECT_FALSE(ProgramPause());
  EXPECT_TRUE(sm->paused);
  EXPECT_TRUE(ProgramPause()) << "already paused";
}

}  // namespace

}  // namespace abc_scriptmanagertest

/*
 * Checks how the stream agent opens a big file and reacts to the messages of its reader, with a
 * fake reader that records calls and sends messages on demand. Opening creates the reader and
 * wakes the StreamEnd behaviour; Tell leaves a message for the agent, and Frame runs the pass in
 * which it is handled. The end and abort messages put the behaviour back to sleep, while an error
 * leads to a resume or, after too many, to an abort. The tests follow this through Listening and
 * the fake's counters.
 */
#include <gtest/gtest.h>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ToyAgents.h"

namespace streamagent_ktest {

namespace {

// A derived stream agent that replaces the end behaviour with its own,
// which counts its actions and then does what the engine's does.
class CountingStreamAgent_K : public StreamAgent_K {
  ABC_AGENT_CLASS(StreamAgent_K)

 public:
  static BaseObject_K* NewObject() { return NewObjectOf<CountingStreamAgent_K>(); }
  long StreamEnd(behavior_state_type code, ABC_Behavior* rec) override {
    // Counts action steps alone; the other codes the behaviour is called with go to the base
    // uncounted, so one handled message gives one.
    if (code == BS_STEP_DO) ++ends;
    return StreamAgent_K::StreamEnd(code, rec);
  }
  long ends = 0;
};
// A static member needs one definition outside the class. The derived agent has its own list,
// apart from that of its base.
ABC_CategoryList CountingStreamAgent_K::categories;

class StreamAgent_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // DBPath is global, so it is saved here and put back in TearDown; the fixed value makes the
    // expected file paths predictable.
    savedDB_.StrCpy(gData.DBPath);
    gData.DBPath.StrCpy("DATA");
    AgentScope::RegisterFakeStreamFile();
    agent = dynamic_cast<StreamAgent_K*>(agents.sm().SetStreamAgent(Name_K("StreamAgent_K")).GetPtr());
    ASSERT_NE(agent, nullptr);
  }
  void TearDown() override { gData.DBPath.StrCpy(savedDB_); }
  // Looked up anew on each call, because a second open replaces the reader.
  FakeStreamFile_K* Reader() { return dynamic_cast<FakeStreamFile_K*>(agent->GetReader()); }
  bool Listening() {
    const ABC_Behavior* b = agent->GetBehavior(Behavior_K(&StreamAgent_K::StreamEnd));
    return b && b->IsActive();
  }
  void Frame() { agents.sm().Update(0.02f); }

  // The object system is built before the agents and destroyed after them, as the agents are
  // objects in it.
  ObjectSystemScope objects;
  AgentScope agents;
  StreamAgent_K* agent = nullptr;
  String_K<256> savedDB_;
};

TEST_F(StreamAgent_KTest, OpenStartsAReaderAndTheEndMessageFinishesEvenWhilePaused) {
  EXPECT_FALSE(Listening());
  ASSERT_TRUE(agent->OpenBigFile("DB:>WORLD>LEVEL1.DRV"));
  FakeStreamFile_K* reader = Reader();
  ASSERT_NE(reader, nullptr);
  // The leading "DB:" becomes DBPath and each ">" a backslash, while the resource keeps the name
  // it was asked for.
  EXPECT_EQ(reader->path, "DATA\\WORLD\\LEVEL1.DRV");
  EXPECT_EQ(reader->agent, agent->GetHandle());
  EXPECT_EQ(objects.cm().GetRecName(agent->GetStreamFile()), Name_K("DB:>WORLD>LEVEL1.DRV"));
  EXPECT_TRUE(Listening());
  // Set before the messages are sent, so the pass that handles them runs in a paused manager.
  agents.sm().paused = true;
  reader->Tell(MSG_STREAM_END);
  // The end is told twice before a pass, to show that a repeat in the same queue does no harm.
  reader->Tell(MSG_STREAM_END);
  Frame();
  EXPECT_FALSE(Listening());
  // Late messages find the category asleep and change nothing.
  reader->Tell(MSG_STREAM_RESUMED);
  reader->Tell(MSG_STREAM_ERROR);
  reader->Tell(MSG_STREAM_END);
  Frame();
  Frame();
  EXPECT_EQ(reader->resumes, 0);
  EXPECT_FALSE(Listening());
}

TEST_F(StreamAgent_KTest, AReadErrorResumesTheReaderUntilItKeepsFailing) {
  ASSERT_TRUE(agent->OpenBigFile("DB:>A.DRV"));
  FakeStreamFile_K* reader = Reader();
  // Up to kMaxResumes errors in a row, each one is answered by one resume and the agent goes on
  // listening.
  for (long round = 1; round <= StreamAgent_K::kMaxResumes; ++round) {
    reader->error = 5;
    reader->Tell(MSG_STREAM_ERROR);
    Frame();
    EXPECT_EQ(reader->resumes, round);
    EXPECT_TRUE(Listening());
  }
  EXPECT_TRUE(objects.ConsoleSaid("read error 5"));
  // A resume that gets past the failed step starts the count again.
  reader->Tell(MSG_STREAM_RESUMED);
  Frame();
  // Runs one round more than the limit. The first kMaxResumes errors are resumed again and the
  // extra one aborts, so the total is twice the limit and not one more.
  for (long round = 0; round <= StreamAgent_K::kMaxResumes; ++round) {
    reader->Tell(MSG_STREAM_ERROR);
    Frame();
  }
  EXPECT_EQ(reader->resumes, 2 * StreamAgent_K::kMaxResumes);
  EXPECT_TRUE(reader->aborted);
  EXPECT_FALSE(Listening());
  EXPECT_TRUE(objects.ConsoleSaid("loading given up"));
}

TEST_F(StreamAgent_KTest, AbortStopsTheReaderAndOnlyTheAbortMessageEndsListening) {
  ASSERT_TRUE(agent->OpenBigFile("DB:>A.DRV"));
  agent->Abort();
  EXPECT_TRUE(Reader()->aborted);
  // Abort only asks the reader to stop; the agent has to stay awake to hear MSG_STREAM_ABORTED.
  EXPECT_TRUE(Listening());
  Reader()->Tell(MSG_STREAM_ABORTED);
  Frame();
  EXPECT_FALSE(Listening());
  EXPECT_TRUE(objects.ConsoleSaid("was given up"));
}

TEST_F(StreamAgent_KTest, ASecondOpenLeavesOnlyTheSecondReaderReachable) {
  ASSERT_TRUE(agent->OpenBigFile("DB:>A.DRV"));
  const BaseObject_KHdl first = agent->GetStreamFile();
  ASSERT_TRUE(agent->OpenBigFile("DB:>B.DRV"));
  EXPECT_EQ(Reader()->path, "DATA\\B.DRV");
  // Old marks are cleared first, so what is marked afterwards was reached from the script manager
  // in this one walk.
  objects.cm().ClearMark();
  agents.sm().MarkHandles();
  EXPECT_TRUE(objects.cm().IsMarked(agent->GetStreamFile()));
  EXPECT_FALSE(objects.cm().IsMarked(first));
}

TEST_F(StreamAgent_KTest, WithoutAReaderClassOpeningFailsWithAConsoleError) {
  ObjectSystemScope bare;  // a class manager that knows no "StreamFile_K"
  AgentScope scope;
  auto* lonely = dynamic_cast<StreamAgent_K*>(scope.sm().SetStreamAgent(Name_K("StreamAgent_K")).GetPtr());
  ASSERT_NE(lonely, nullptr);
  EXPECT_FALSE(lonely->OpenBigFile("DB:>A.DRV"));
  EXPECT_TRUE(bare.ConsoleSaid("no StreamFile_K reader"));
  // A null path is refused as well, and neither failure may leave the behaviour awake.
  EXPECT_FALSE(lonely->OpenBigFile(nullptr));
  const ABC_Behavior* b = lonely->GetBehavior(Behavior_K(&StreamAgent_K::StreamEnd));
  EXPECT_FALSE(b && b->IsActive());
}

TEST_F(StreamAgent_KTest, ADerivedAgentsOwnBehaviourRunsInPlaceOfTheEnginesOne) {
  objects.cm().RegisterClass("CountingStreamAgent_K", "StreamAgent_K", CountingStreamAgent_K::NewObject);
  auto* counting =
      dynamic_cast<CountingStreamAgent_K*>(agents.sm().SetStreamAgent(Name_K("CountingStreamAgent_K")).GetPtr());
  ASSERT_NE(counting, nullptr);
  ASSERT_TRUE(counting->OpenBigFile("DB:>B.DRV"));
  auto* reader = dynamic_cast<FakeStreamFile_K*>(counting->GetReader());
  ASSERT_NE(reader, nullptr);
  reader->Tell(MSG_STREAM_END);
  Frame();
  EXPECT_EQ(counting->ends, 1);
  // Asked for by the base class's member, which finds the behaviour under its replacement too; it
  // must exist and be asleep after the end.
  const ABC_Behavior* b = counting->GetBehavior(Behavior_K(&StreamAgent_K::StreamEnd));
  EXPECT_TRUE(b && !b->IsActive()) << "the engine's end still runs under the replacement";
}

}  // namespace

}  // namespace streamagent_ktest

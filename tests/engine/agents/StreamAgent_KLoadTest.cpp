/*
 * Runs the console command "OpenBF" from end to end with a script manager in place. The command
 * makes the stream agent open a reader, the test steps the stream manager, the reader and the
 * agents in turn until the reader is idle, and then checks the loaded text and that the agent has
 * stopped listening. The file written to the test disc has two blocks, with a link from the second
 * back to the first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/agents/StreamAgent_K.h"
#include "engine/core/StreamFile_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/Txt_K.h"
#include "engine/program/Globals.h"
#include "tests/support/LoadingFixture.h"
#include "tests/support/ToyAgents.h"
#include "tools/bigfile/BigFileWriter.h"

namespace streamagent_kloadtest {

namespace {

// "OpenBF" with a script manager in place: the file is read by the reader of
// its stream agent, stepped here frame by frame.
class StreamAgent_KLoadTest : public LoadingFixture {
 protected:
  void SetUp() override {
    LoadingFixture::SetUp();
    scope->cm().RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject);
    scope->cm().RegisterClass("StreamFile_K", "Manipulator_K", StreamFile_K::NewObject);
    scope->cm().bigFileRead = true;
  }
  void Frame(StreamFile_K* r, float dt = 1.0f) {
    // The reading step is called directly, so the load advances by a known amount per frame and
    // does not depend on thread timing.
    sm->Thread();
    sm->Update(dt);
    r->Update(dt);
  }
  bool Wait() { return gData.Cons->Flag & 0x20; }
};

std::string Text(const std::string& path) {
  auto* t = static_cast<Txt_K*>(gData.ClassMgr->GetPtr(gData.ClassMgr->GetResourceObject(path.c_str())));
  return t && t->GetText() ? std::string(t->GetText(), t->GetTextSize()) : std::string("<none>");
}

std::vector<uint8_t> ThreeTexts() {
  BigFileWriter w;
  w.AddRecord("Txt_K", "DB:>T>ONE", {}, BigFileWriter::TextData("first"));
  w.AddRecord("Txt_K", "DB:>T>TWO", {}, BigFileWriter::TextData(std::string(3000, 'b')), true);
  w.NewBlock();
  // Refers to ONE, which lies in the block before.
  w.AddRecord("Txt_K", "DB:>T>THREE", {"DB:>T>ONE"}, BigFileWriter::TextData("third"));
  return w.Build();
}

}  // namespace

TEST_F(StreamAgent_KLoadTest, OpenBFGoesThroughTheStreamAgentWhichHearsTheEnd) {
  AgentScope agents;
  disc->Write("TEST.DRV", ThreeTexts());
  ASSERT_TRUE(gData.Cons->InterpCommand("OpenBF TEST"));
  auto* agent = dynamic_cast<StreamAgent_K*>(agents.sm().GetStreamAgent().GetPtr());
  ASSERT_NE(agent, nullptr);
  auto* r = dynamic_cast<StreamFile_K*>(agent->GetReader());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(scope->cm().GetBigFileReader(), agent->GetStreamFile());
  const ABC_Behavior* end = agent->GetBehavior(Behavior_K(&StreamAgent_K::StreamEnd));
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->IsActive());
  // The limit of 100 frames makes a load that stalls fail the checks below instead of hanging the
  // test.
  for (int n = 0; n < 100 && r->GetStep() != StreamFile_K::IDLE; ++n) {
    Frame(r);
    agents.sm().Update(0.02f);
  }
  // One more pass lets the agent take a message the reader sent in its last step.
  agents.sm().Update(0.02f);
  EXPECT_EQ(Text("DB:>T>THREE"), "third");
  EXPECT_EQ(r->GetLastMessage(), StreamFile_K::kMsgLoaded);
  // The agent took message 86 and stopped listening.
  EXPECT_FALSE(end->IsActive());
  EXPECT_FALSE(Wait());
}

}  // namespace streamagent_kloadtest

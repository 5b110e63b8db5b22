// The demo disc's cut-scene "INTRO" played in-process with the game layer:
// the game's cut-scene agent runs its script (the commands in queue order),
// holds the console while it plays and gives it back at its end, a skip
// ends it at once with the walker placed at its target, and its walker
// takes up its own program again once it ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/creatures/CreaturesMove_G.h"
#include "game/creatures/Creatures_G.h"
#include "game/menus/GameLayer_G.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoRtc.h"

namespace demortcscripttest {

namespace {

class DemoRtcScriptTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    gData.FixedFrames = 1.0f;
    StartDemo();
    for (int f = 0; f < 400 && !(Agent() && Agent()->IsScriptPlaying()); ++f) _CoreMainLoop();
    if (!Agent() || !Agent()->IsScriptPlaying()) EndCapture();
    ASSERT_NE(Agent(), nullptr) << said;
    ASSERT_TRUE(Agent()->IsScriptPlaying());
    world = GameOf()->GetWorldPtr();
    ASSERT_NE(world, nullptr);
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }
  static Game_K* GameOf() { return gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr; }
  static RtcScriptAgent_G* Agent() {
    Game_K* g = GameOf();
    return g ? dynamic_cast<RtcScriptAgent_G*>(g->GetRtcAgent(0).GetPtr()) : nullptr;
  }
  static bool Held(unsigned long bits) { return gData.Cons->IsFlagEnable(bits) != 0; }
  // Frames until the agent has ended (at most the given count).
  static int FramesUntilEnded(int most) {
    int f = 0;
    for (; f < most && !Agent()->IsEnded(); ++f) _CoreMainLoop();
    return f;
  }

 private:
  GameLayer_K saved_;
};

}  // namespace

TEST_F(DemoRtcScriptTest, TheIntrosScriptRunsInQueueOrderHoldingTheConsoleUntilItsEnd) {
  RtcScriptAgent_G* agent = Agent();
  EXPECT_TRUE(Held(RtcScriptAgent_G::kConsoleHoldAll)) << "the console holds its lines";
  EXPECT_TRUE(RtcScriptAgent_G::IsPlayingRtc());
  for (int f = 0; f < 60; ++f) _CoreMainLoop();
  // A second in, the creature is still on its way: the script waits for it.
  EXPECT_EQ(agent->GetQueued(agent->GetCurrentCommand()).kind, RTC_CMD_WAIT_GOTO);
  EXPECT_FALSE(agent->IsEnded());
  const int frames = FramesUntilEnded(600);
  EXPECT_TRUE(agent->IsEnded());
  // Its 6 s and the second pass of its loop (1 s).
  EXPECT_NEAR((frames + 60) / 60.0f, DemoRtc::kDuration + 1.0f, 0.1f) << "played to its timeline's end";
  EXPECT_FALSE(RtcScriptAgent_G::IsPlayingRtc());
  EXPECT_FALSE(Held(RtcScriptAgent_G::kConsoleHoldAll | RtcScriptAgent_G::kConsoleHoldScript));
  // The pushed "ShutRtc DEMO 1" runs on the next frames: the slot is shut
  // (and its agent let go by the handle check after it).
  for (int f = 0; f < 5; ++f) _CoreMainLoop();
  EXPECT_TRUE(!Agent() || !(Agent()->classFlags & RtcAgent_K::RAF_SET_UP));
  EndCapture();
  size_t at = 0;
  for (const char* command : {"0 FadeFromBlack", "1 AddStrip", "2 Goto", "3 PlayDialog", "4 WaitGoto",
                              "5 RemoveStrip", "6 Skip", "7 End"}) {
    at = said.find(std::string("RtcScript: ") + command, at);
    ASSERT_NE(at, std::string::npos) << command << " in order:\n" << said;
  }
}

TEST_F(DemoRtcScriptTest, ASkipEndsTheIntroAtOnceAndPlacesTheWalkerAtItsTarget) {
  EndCapture();
  RtcScriptAgent_G* agent = Agent();
  for (int f = 0; f < 80; ++f) _CoreMainLoop();
  ASSERT_TRUE(agent->HasSkipMessageFromNow()) << "its skip marker lies ahead";
  // What the skip button sends.
  gData.ScriptMgr->Send(RtcScriptAgent_G::MSG_SKIP, agent);
  _CoreMainLoop();
  // Ended in the frame, and shut by the console line it pushed.
  EXPECT_FALSE(RtcScriptAgent_G::IsPlayingRtc());
  EXPECT_TRUE(!Agent() || Agent()->IsEnded());
  EXPECT_FALSE(Held(RtcScriptAgent_G::kConsoleHoldAll));
  const Node_K* walker = world->GetNodeByName(Name_K(DemoRtc::kWalker)).GetPtr();
  ASSERT_NE(walker, nullptr);
  // The goal stands under the level's root.
  const Vec3f w = walker->GetWorldTranslation();
  const float* t = DemoRtc::kWalkTargetAt;
  EXPECT_LT(std::hypot(w.x - t[0], w.z - t[2]), 0.5f) << "placed at its goal";
  auto* creature = dynamic_cast<Creatures_G*>(walker->GetAgent().GetPtr());
  ASSERT_TRUE(creature && creature->MoveCache);
  EXPECT_EQ(creature->MoveCache->CurrentCommandKind(), PCOM_GOSQUARE) << "and back on its own program";
}

// The walk INTRO starts ends when CREATURE01 reaches its goal: it takes up
// its own patrol again, with no load to reset it.
TEST_F(DemoRtcScriptTest, AfterTheIntroTheWalkerPatrolsItsSquareAgain) {
  EndCapture();
  const Node_K* node = world->GetNodeByName(Name_K(DemoRtc::kWalker)).GetPtr();
  ASSERT_NE(node, nullptr);
  auto* creature = dynamic_cast<Creatures_G*>(node->GetAgent().GetPtr());
  ASSERT_NE(creature, nullptr);
  CreaturesMove_G* m = creature->MoveCache;
  ASSERT_NE(m, nullptr);
  for (int f = 0; f < 60; ++f) _CoreMainLoop();
  EXPECT_EQ(m->CurrentCommandKind(), PCOM_GOTOABSPOS) << "walking for the cut-scene";
  // It arrives before the timeline's end: the wait for it ends there.
  bool backBeforeTheEnd = false;
  for (int f = 0; f < 600 && !Agent()->IsEnded(); ++f) {
    _CoreMainLoop();
    backBeforeTheEnd = backBeforeTheEnd || (!Agent()->IsEnded() && m->CurrentCommandKind() == PCOM_GOSQUARE);
  }
  ASSERT_TRUE(Agent()->IsEnded());
  EXPECT_TRUE(backBeforeTheEnd);
  const Vec3f from = node->GetWorldTranslation();
  for (int f = 0; f < 120; ++f) _CoreMainLoop();
  ASSERT_EQ(m->commandStack.GetSize(), 1);
  EXPECT_EQ(m->commandStack[0].type, PCOM_GOSQUARE) << "its \"SQUARE\" line's program";
  const Vec3f moved = node->GetWorldTranslation() - from;
  EXPECT_GT(std::hypot(moved.x, moved.z), 0.5f) << "and it walks it";
}

}  // namespace demortcscripttest

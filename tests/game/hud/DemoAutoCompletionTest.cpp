// The play-through tester on the demo disc, started as the console line
// "SetAutoCompletion DEMO ONLY" would be once the start-up is over: from a
// fresh story, with the demo level forced open, it chooses the open collect
// mission, brings the player to its volume (the disc's "MISSION_COLLECT1"),
// starts it there and wins it, which opens the second, and does the same
// with that one, printing each win; with no mission left it fades to black
// and the level agent goes back to the menu level.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/hud/GlobalInGameDatas_G.h"
#include "game/menus/GameLayer_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoMissions.h"

namespace demoautocompletiontest {

namespace {

ScriptManager_G* Sm() { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); }

// The demo with the game layer, whose start-up places the tester's display.
class DemoAutoCompletion : public GlDemoFixture {
 protected:
  void SetUp() override {
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    GlDemoFixture::SetUp();
    StartDemo();
    gData.FixedFrames = 1.0f;
    RunUntilShown();
    if (HasFatalFailure()) return;
    // As the program runs its --exec lines: once the start-up script is over
    // (its last lines, after the cut-scene, win the first mission) and the
    // console's queue is empty.
    const auto over = [] {
      return Collect(0)->IsWon(true) && !RtcScriptAgent_G::IsPlayingRtc() && gData.Cons->NbPushedCommand() == 0 &&
             !gData.Cons->IsFlagEnable(CONSOLE_PAUSED);
    };
    for (int f = 0; f < 900 && !over(); ++f) _CoreMainLoop();
    ASSERT_TRUE(over());
  }
  void TearDown() override {
    EndTesterCapture();
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }
  void StartTesterCapture() {
    testing::internal::CaptureStdout();
    capturing_ = true;
  }
  void EndTesterCapture() {
    if (capturing_) testerSaid = testing::internal::GetCapturedStdout();
    capturing_ = false;
  }
  static MissionDef_G* Collect(long n) { return Sm()->GetLevelData("DEMO")->GetMission(MISSION_COLLECT, n); }
  static Node_K* PlayerNode() {
    const Game_K* g = gData.GameMgr->GetGameCount() > 0 ? gData.GameMgr->GetGame(0) : nullptr;
    const Agent_K* player = g ? g->GetPlayer(0).GetPtr() : nullptr;
    return player ? player->GetNode().GetPtr() : nullptr;
  }

  std::string testerSaid;

 private:
  GameLayer_K saved_;
  bool capturing_ = false;
};

}  // namespace

TEST_F(DemoAutoCompletion, TheTesterWinsBothCollectMissionsFromTheirVolumesThenGoesBackToTheMenu) {
  // The disc's volumes took their missions from their nodes' names.
  ASSERT_EQ(MissionVolumeAgent_G::GetAgentCount(), 2);
  for (long n = 0; n < 2; ++n) {
    const MissionVolumeAgent_G* v = MissionVolumeAgent_G::GetVolumeForMissionDef(Collect(n));
    ASSERT_NE(v, nullptr) << n;
    EXPECT_EQ(v->GetNode().GetPtr()->GetName(), Name_K(DemoMissions::kVolumes[n]));
  }
  EXPECT_TRUE(Collect(0)->IsWon(true)) << "the start-up's own win";

  StartTesterCapture();
  ASSERT_TRUE(gData.Cons->InterpCommand("SetAutoCompletion DEMO ONLY"));
  EXPECT_FALSE(Collect(0)->IsWon(true)) << "a fresh story";
  EXPECT_FALSE(Collect(1)->IsOpened(true));
  // Each win placed the player at the mission's volume first.
  bool placed[2] = {false, false};
  for (int f = 0; f < 1500 && !Collect(1)->IsWon(true); ++f) {
    _CoreMainLoop();
    for (int n = 0; n < 2; ++n) {
      const Node_K* player = PlayerNode();
      const float* at = DemoMissions::kVolumeAt[n];
      if (player && !Collect(n)->IsWon(true) && std::hypot(player->GetWorldTranslation().x - at[0],
                                                           player->GetWorldTranslation().z - at[2]) < 0.5f)
        placed[n] = true;
    }
  }
  EXPECT_TRUE(Collect(0)->IsWon(true));
  EXPECT_TRUE(Collect(1)->IsWon(true)) << "opened by the first win, then won";
  EXPECT_TRUE(placed[0] && placed[1]);
  // The run is over: one fade to black, and the level agent plays the menu.
  const auto inMenu = [] { return ResolveHandle_K(Sm()->GetCurrentLevelData()) == Sm()->GetLevelData("MENU02"); };
  for (int f = 0; f < 400 && !inMenu(); ++f) _CoreMainLoop();
  EXPECT_TRUE(inMenu());
  EndTesterCapture();
  const std::string& said = testerSaid;
  const std::size_t first = said.find("AutoCompletion: mission DEMO COLLECT_1 won");
  const std::size_t second = said.find("AutoCompletion: mission DEMO COLLECT_2 won");
  const std::size_t over = said.find("AutoCompletion: no mission is left to win");
  ASSERT_NE(first, std::string::npos) << said;
  ASSERT_NE(second, std::string::npos) << said;
  EXPECT_LT(first, second);
  EXPECT_LT(second, over);
  EXPECT_EQ(said.find("AutoCompletion: no mission is left to win", over + 1), std::string::npos)
      << "the end is faded to once";
  EXPECT_EQ(said.find("Mission non d"), std::string::npos) << said;
}

}  // namespace demoautocompletiontest

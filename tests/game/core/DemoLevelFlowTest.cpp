// The demo disc with the level flow: the start shows the front end MENU02,
// then plays the demo level, which starts through its logic agent, pauses
// and resumes; from its pause it goes back to the front end, which launches
// it again through a fade, all over the disc's real loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/geometry/CollisionReport_K.h"
#include "engine/geometry/Segment_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/scene/World_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "game/core/GameLogicAgent_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/MenuLogicAgent_G.h"
#include "game/hud/BaseInGameDatas_G.h"
#include "game/menus/MenuManager_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

namespace demolevelflowtest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoLevelFlowTest : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    gData.FixedFrames = 1.0f;
    // The shared display, which the disc's script does not make yet: the
    // cut-scene's fades do not reach it, so nothing would fade the demo in.
    ASSERT_TRUE(gData.Cons->InterpCommand("CreatGlobalInGameDatas"));
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    Until([] { return Logic() && Logic()->IsGameActive() && gData.Cons->NbPushedCommand() == 0; });
    said = testing::internal::GetCapturedStdout();
    ASSERT_NE(Logic(), nullptr) << said;
  }
  void TearDown() override {
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
    GameLayerFixture::TearDown();
  }
  template <class Cond>
  static bool Until(Cond cond, int frames = 400) {
    for (int f = 0; f < frames && !cond(); ++f) _CoreMainLoop();
    return cond();
  }
  static GameLogicAgent_G* Logic() { return dynamic_cast<GameLogicAgent_G*>(Sm()->GetGameLogicAgent()); }
  static HudLink_G* Hud() { return Sm()->GetHud(); }
  static unsigned long Mute() { return gData.SoundMgr->GetMuteState(); }
  static MenuManager_G* Menu(LogicAgent_G* logic) { return dynamic_cast<MenuManager_G*>(logic->GetMenuManager()); }
  // The console's waiting lines in running order, left waiting.
  static std::vector<std::string> Queued() {
    std::vector<std::string> lines;
    char line[CommandQueue_K::kLineSize];
    while (gData.Cons->PopCommand(line)) lines.push_back(line);
    for (const std::string& l : lines) gData.Cons->PushCommand(l.c_str(), false);
    return lines;
  }

  TempDisc disc;
  std::string said;
};

TEST_F(DemoLevelFlowTest, TheDemoLevelRunsItsStartThroughItsLogicAgentAndPausesAndResumes) {
  GameLogicAgent_G* logic = Logic();
  EXPECT_EQ(said.find("not available yet"), std::string::npos) << said;
  EXPECT_FALSE(logic->IsFirstActivationPending());
  EXPECT_STREQ(dynamic_cast<LevelAgent_G*>(Sm()->GetLevelAgent().GetPtr())->nextCharacter, "PLAYER01");
  EXPECT_EQ(Mute(), 0u);

  logic->PauseGame(0, MENU_PAUSE, nullptr);
  EXPECT_EQ(Mute(), 11u);
  EXPECT_EQ(Menu(logic)->GetActiveMenu(), MENU_PAUSE);
  EXPECT_EQ(Menu(logic)->GetMenuViewport(), 6);
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  EXPECT_TRUE(Sm()->paused);
  logic->StopPauseGame();
  EXPECT_EQ(Mute(), 0u);
  EXPECT_TRUE(Until([] { return !Sm()->paused; }, 2));
}

TEST_F(DemoLevelFlowTest, TheStartShowsTheFrontEndThenPlaysTheLevel) {
  const std::size_t menu = said.find("PlayLevel MENU02: level 0, world MENU02");
  const std::size_t menuShown = said.find("ActivateGame: game MENU02 shown");
  const std::size_t level = said.find("PlayLevel DEMO: level 1, world DEMO");
  const std::size_t player = said.find("BigFile DATAS\\PLAYER01.DRV loaded");
  const std::size_t levelShown = said.find("ActivateGame: game DEMO shown");
  ASSERT_NE(levelShown, std::string::npos) << said;
  EXPECT_LT(menu, menuShown) << said;
  EXPECT_LT(menuShown, level) << said;
  EXPECT_LT(level, player) << said;
  EXPECT_LT(player, levelShown) << said;
  // The front end's game went.
  EXPECT_EQ(gData.GameMgr->GetGameCount(), 1);
}

TEST_F(DemoLevelFlowTest, TheLevelGoesBackToTheMenuAndTheMenuLaunchesItAgainOverRealLoads) {
  // Past the start-up's cut-scene, so that nothing holds the console.
  EndDemoCutScene();
  ASSERT_TRUE(Until([] { return gData.Cons->NbPushedCommand() == 0 && !RtcScriptAgent_G::IsPlayingRtc(); }, 200));
  for (int f = 0; f < 30; ++f) _CoreMainLoop();
  GameLogicAgent_G* logic = Logic();
  ASSERT_NE(logic, nullptr);
  auto* fader = dynamic_cast<BaseInGameDatas_G*>(Hud());
  ASSERT_NE(fader, nullptr);

  // The pause menu's way back: paused and muted, then a fade to black whose
  // end tells the logic agent to leave.
  logic->PauseGame(0, MENU_PAUSE, nullptr);
  EXPECT_EQ(Mute(), 11u);
  logic->StopPauseGameBhv(BS_ACTIVATE, nullptr);
  Hud()->StartFadeToBlack(0.3f, Agent_KHdl(logic->GetHandle()), LogicAgent_G::MSG_TO_MENU, 0, false, false, false);
  ASSERT_TRUE(Until([] { return gData.Cons->NbPushedCommand() > 0; }, 40));
  EXPECT_EQ(Mute(), 0u) << "the pause ended first";
  EXPECT_EQ(fader->GetFadeLevel(), 1.0f);
  // The menu level's lines, then the fader's release.
  const std::vector<std::string> toMenu = Queued();
  ASSERT_FALSE(toMenu.empty());
  EXPECT_NE(std::find(toMenu.begin(), toMenu.end(), "OpenBF WORLD\\MENU02 StreamGameAgent_G"), toMenu.end());
  EXPECT_NE(std::find(toMenu.begin(), toMenu.end(), "SetGameLogicAgent MENU02 MenuLogicAgent_G"), toMenu.end());
  EXPECT_EQ(toMenu.back(), "UnPauseFade");

  // The front end loads and shows; its menu starts at once (not the first
  // start since power-on) and stays black behind it.
  MenuLogicAgent_G* front = nullptr;
  ASSERT_TRUE(Until([&] {
    front = gData.GameMgr->GetGameCount() == 1 ? dynamic_cast<MenuLogicAgent_G*>(Sm()->GetLogicAgent(
                                                     Game_KHdl(gData.GameMgr->GetGame(0)->GetHandle())))
                                               : nullptr;
    return front && front->IsGameActive() && gData.Cons->NbPushedCommand() == 0;
  }));
  EXPECT_EQ(consoleBoot, 0);
  EXPECT_EQ(mainMenuActivation, MENU_MAIN);
  // Its world's floor holds a player up at height 0.
  World_K* menuWorld = gData.GameMgr->GetGame(0)->GetWorldPtr();
  ASSERT_NE(menuWorld, nullptr);
  ColLineResult_K hit;
  ASSERT_TRUE(menuWorld->GetCollisionLines(Segment_K(Vec3f(2, 5, 3), VEC3F_DOWN, 10.0f), hit, ~0ull, 0));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  // This is the first menu start since power-on: it opens what the value
  // held then (no menu); the next starts open the main menu.
  EXPECT_EQ(Menu(front)->GetActiveMenu(), MENU_NONE);
  EXPECT_EQ(Sm()->GetGameLogicAgent(), nullptr);
  EXPECT_EQ(Hud()->GetFadeState(), HudLink_G::FADE_BLACK);
  EXPECT_EQ(Hud()->GetFadePreDelay(), 0.0f) << "released by the pushed UnPauseFade";

  // The launch: black at once, the level's line pushed behind a held fade,
  // the sounds muted while the level loads.
  testing::internal::CaptureStdout();
  front->LaunchGame(1, false);
  ASSERT_TRUE(Until([] { return gData.Cons->NbPushedCommand() > 0; }, 5));
  const std::string launched = testing::internal::GetCapturedStdout();
  EXPECT_NE(launched.find("PlayLevel DEMO: level 1, world DEMO"), std::string::npos) << launched;
  EXPECT_EQ(Queued().back(), "ActivateGame DEMO");
  EXPECT_EQ(Hud()->GetFadePreDelay(), HudLink_G::kHeldPreDelay);
  EXPECT_EQ(fader->GetFadeLevel(), 1.0f);
  bool mutedWhileLoading = false;
  ASSERT_TRUE(Until([&] {
    mutedWhileLoading = mutedWhileLoading || Mute() == 3u;
    return Logic() && Logic()->IsGameActive() && gData.Cons->NbPushedCommand() == 0;
  }));
  EXPECT_TRUE(mutedWhileLoading);
  EXPECT_EQ(Mute(), 0u) << "the level's start unmutes";
  ASSERT_NE(gData.GameMgr->GetGame(0)->GetPlayer(0).GetPtr(), nullptr) << "the player stands again";
  // The launch asked for a fade in once the level shows.
  EXPECT_EQ(Hud()->GetFadeState(), HudLink_G::FADE_FROM_BLACK);
  EXPECT_EQ(Hud()->GetFadePreDelay(), 0.0f);
  EXPECT_TRUE(Until([] { return Hud()->GetFadeState() == HudLink_G::FADE_NONE; }, 60));
}

}  // namespace

}  // namespace demolevelflowtest

// The demo disc with the level flow: the demo level starts through its logic
// agent, pauses and resumes; the front end's world MENU02 launches the level
// through a fade, and the level goes back to the menu from its pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

namespace demolevelflowtest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

// The "PlayLevel" lines, recorded in place of level loading.
std::vector<std::string> gPlayed;
bool RecordPlayLevel() {
  gPlayed.push_back(std::string("PlayLevel ") + gData.Cons->GetParamStr(1));
  return true;
}

class DemoLevelFlowTest : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    gPlayed.clear();
    consoleBoot = 1;
    mainMenuActivation = MENU_NONE;
    std::string error;
    ASSERT_TRUE(DemoLevel::WriteDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    gData.FixedFrames = 1.0f;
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
  static long IdOf(const char* world) {
    return gData.GameMgr->GetGameIdByWorld(World_KHdl(gData.ClassMgr->GetObjectByName(Name_K(world), Name_K("WORLD_K"))));
  }
  static MenuManager_G* Menu(LogicAgent_G* logic) { return dynamic_cast<MenuManager_G*>(logic->GetMenuManager()); }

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

TEST_F(DemoLevelFlowTest, TheFrontEndLaunchesTheLevelThroughAFadeAndTheLevelGoesBackToTheMenu) {
  gData.Cons->AddCommand("PlayLevel", RecordPlayLevel, "");
  ASSERT_TRUE(gData.Cons->InterpCommand("CreatGlobalInGameDatas"));
  ASSERT_TRUE(gData.Cons->InterpCommand("OpenBF WORLD\\MENU02"));
  // Loaded once its world has its tree.
  const auto menuWorld = [] {
    return World_KHdl(gData.ClassMgr->GetObjectByName(Name_K("MENU02"), Name_K("WORLD_K"))).GetPtr();
  };
  ASSERT_TRUE(Until([&] { return menuWorld() && menuWorld()->GetRoot().GetPtr(); }, 60));
  // Its floor holds a player up at height 0.
  ColLineResult_K hit;
  ASSERT_TRUE(menuWorld()->GetCollisionLines(Segment_K(Vec3f(2, 5, 3), VEC3F_DOWN, 10.0f), hit, ~0ull, 0));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
  for (const char* line : {"SetGame MENU02 1", "SetGameLogicAgent MENU02 MenuLogicAgent_G"})
    ASSERT_TRUE(gData.Cons->InterpCommand(line)) << line;
  const long menuId = IdOf("MENU02"), demoId = IdOf("DEMO");
  ASSERT_GE(menuId, 0);
  auto* menu = dynamic_cast<MenuLogicAgent_G*>(Sm()->GetLogicAgent(Game_KHdl(gData.GameMgr->GetGame(menuId)->GetHandle())));
  ASSERT_NE(menu, nullptr);

  // The front end shows: its menu starts at once (the level started first).
  gData.GameMgr->DeactivateGame(demoId);
  ASSERT_TRUE(gData.GameMgr->ActivateGame(menuId, 1));
  ASSERT_TRUE(Until([&] { return menu->IsGameActive(); }, 10));
  EXPECT_EQ(mainMenuActivation, MENU_MAIN);

  // Launched: black at once, the level held black while it loads.
  menu->LaunchGame(-1, true);
  ASSERT_TRUE(Until([] { return !gPlayed.empty(); }, 10));
  EXPECT_EQ(gPlayed, std::vector<std::string>{"PlayLevel DEMO"});
  // Held black: the pre-delay keeps the fade where it stands.
  for (int f = 0; f < 5; ++f) _CoreMainLoop();
  EXPECT_EQ(dynamic_cast<BaseInGameDatas_G*>(Hud())->GetFadeLevel(), 1.0f);
  EXPECT_EQ(Hud()->GetFadePreDelay(), HudLink_G::kHeldPreDelay);

  // The level shows again (as its loading would), pauses, and its pause menu
  // leaves for the main menu through a fade to black.
  gData.GameMgr->DeactivateGame(menuId);
  ASSERT_TRUE(gData.GameMgr->ActivateGame(demoId, 1));
  GameLogicAgent_G* logic = Logic();
  ASSERT_TRUE(Until([&] { return logic->IsGameActive() && gData.Cons->NbPushedCommand() == 0; }, 20));
  logic->PauseGame(0, MENU_PAUSE, nullptr);
  EXPECT_EQ(Mute(), 11u);
  logic->StopPauseGameBhv(BS_ACTIVATE, nullptr);
  Hud()->StartFadeToBlack(0.3f, Agent_KHdl(logic->GetHandle()), LogicAgent_G::MSG_TO_MENU, 0, false, false, false);
  EXPECT_TRUE(Until([] { return Hud()->GetFadePreDelay() == 0.0f && Mute() == 0u; }, 60));
  EXPECT_TRUE(Until([] { return !Sm()->paused; }, 2));
  EXPECT_EQ(Menu(logic)->GetActiveMenu(), MENU_NONE);
}

}  // namespace

}  // namespace demolevelflowtest

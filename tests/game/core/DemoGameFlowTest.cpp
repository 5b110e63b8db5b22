// The demo disc's game flow: once the cut-scene has played, the start-up
// script wins the level's first collect mission, whose rules open the second
// one and the wall jump, then asks for the save menu, which the least menu
// manager records and closes, giving the console back. Lines pushed as the
// game would push them start and win the second mission, and the strap movie
// chosen for the console pauses the program until it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/Movie_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "game/core/GameLogicAgent_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelManipulator_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/MusicManager_G.h"
#include "game/menus/MenuManager_G.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoMovies.h"

namespace demogameflowtest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoGameFlowTest : public GameLayerFixture {
 protected:
  template <class Cond>
  static bool Until(Cond cond, int frames) {
    for (int f = 0; f < frames && !cond(); ++f) _CoreMainLoop();
    return cond();
  }
  static MissionDef_G* Collect(long n) { return Sm()->GetLevelData("DEMO")->GetMission(MISSION_COLLECT, n); }
  static GameLogicAgent_G* Logic() { return dynamic_cast<GameLogicAgent_G*>(Sm()->GetGameLogicAgent()); }
  static bool Idle() { return gData.Cons->NbPushedCommand() == 0 && !gData.Cons->IsFlagEnable(CONSOLE_PAUSED); }

  TempDisc disc;
};

TEST_F(DemoGameFlowTest, WinningTheFirstMissionOpensTheSecondAndTheSaveMenuGivesTheConsoleBack) {
  std::string error;
  ASSERT_TRUE(DemoLevel::WriteDisc(disc.Root(), kUserTsc, error)) << error;
  // The strap in the console's own folder, for the movie chosen below.
  std::filesystem::create_directories(disc.Root() + "/VIDEOS/NTSC");
  std::filesystem::copy_file(disc.Root() + "/" + DemoMovies::kStrapFile, disc.Root() + "/VIDEOS/NTSC/STRAP.BIK");
  Start();
  gData.FixedFrames = 1.0f;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  ASSERT_TRUE(Until([] { return Sm()->GetLevelData("DEMO") && Logic() && Logic()->IsGameActive(); }, 200));
  EXPECT_FALSE(Collect(1)->IsOpened(false));
  // The cut-scene holds the script's last lines while it plays.
  ASSERT_TRUE(Until([] { return Collect(0)->IsWon(false); }, 900));
  auto* menu = dynamic_cast<MenuManager_G*>(Logic()->GetMenuManager());
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(Until([&] { return menu->GetLastMenu() != MENU_NONE && Idle() && !Sm()->paused; }, 30));
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Collect(1)->IsOpened(false));
  EXPECT_EQ(Sm()->AbilityMask() & 1u, 1u);
  EXPECT_NE(said.find("WinMission: unlocked M DEMO COLLECT2 (text 300)"), std::string::npos) << said;
  EXPECT_NE(said.find("WinMission: unlocked A WALLJUMP (text 301)"), std::string::npos) << said;
  EXPECT_EQ(said.find("ignored"), std::string::npos) << said;
  EXPECT_EQ(menu->GetLastMenu(), MENU_SAVE);
  EXPECT_EQ(menu->GetActiveMenu(), MENU_NONE);

  // The console runs on: the lines a mission volume and the mission's end
  // would push, with the live number of the second mission.
  const long id = LevelAdvancement_G::GetMissionId(Collect(1));
  ASSERT_GT(id, 0);
  ASSERT_TRUE(gData.Cons->PushCommand(("StartMission " + std::to_string(id) + " FALSE").c_str(), false));
  ASSERT_TRUE(gData.Cons->PushCommand("WinCurrentMission", false));
  ASSERT_TRUE(gData.Cons->PushCommand(("AskMenuSave " + std::to_string(id) + " MENU_LEVELSUCCESS").c_str(), false));
  ASSERT_TRUE(Until([] { return Idle(); }, 10));
  EXPECT_TRUE(Collect(1)->IsWon(false));
  EXPECT_EQ(Collect(1)->timesPlayed, 1);
  EXPECT_EQ(menu->GetLastMenu(), MENU_LEVEL_SUCCESS);

  // The strap plays from the console's folder; the program waits for it, and
  // its end brings the level's music back.
  auto* music = dynamic_cast<MusicManager_G*>(ResolveHandle_K(Sm()->GetMusicMgr()));
  auto* level = dynamic_cast<LevelAgent_G*>(Sm()->GetLevelAgent().GetPtr());
  auto* manip = level ? dynamic_cast<LevelManipulator_G*>(ResolveHandle_K(level->GetLevelManipulator())) : nullptr;
  ASSERT_NE(music, nullptr);
  ASSERT_NE(manip, nullptr);
  const long zone = music->GetZone();
  ASSERT_TRUE(Until([] { return !Sm()->paused; }, 5));
  PlayVideos(true);
  ASSERT_TRUE(gData.Cons->InterpCommand("ChoosePlayMovie STRAP"));
  EXPECT_TRUE(gData.MovieMgr->IsPlaying());
  EXPECT_TRUE(Sm()->paused);
  EXPECT_EQ(music->GetZone(), 0);
  EXPECT_TRUE(manip->IsUnpauseAfterMovie());
  EXPECT_TRUE(Until([] { return !gData.MovieMgr->IsPlaying() && !Sm()->paused; }, 200));
  EXPECT_FALSE(manip->IsUnpauseAfterMovie());
  EXPECT_EQ(music->GetZone(), zone);
}

}  // namespace

}  // namespace demogameflowtest

// The demo disc's game flow: once the cut-scene has played, the start-up
// script wins the level's first collect mission, whose rules open the second
// one and the wall jump, then asks for the save menu, which the least menu
// manager records and closes, giving the console back. Lines pushed as the
// game would push them start and win the second mission, and the strap movie
// chosen for the console pauses the program until it ends. With the videos
// on, the start-up plays the caution video, then the strap of the console's
// language, which unlocks the Home Button Menu 1.5 s after it starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/platform/GCMovieManipulator_K.h"
#include "engine/platform/HomeButtonMgr_K.h"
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
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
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

  // The strap plays from the console's folder (the start-up's own went by
  // with the videos off); the program waits for it, and its end brings the
  // level's music back.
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

TEST_F(DemoGameFlowTest, TheStrapFollowsTheCautionVideoAndUnlocksHomeOneAndAHalfSecondsLater) {
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
  playVideos = true;
  Start();
  gData.FixedFrames = 1.0f;
  ASSERT_NE(gData.MovieMgr, nullptr);
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  // The videos in the order they play, by name, and the frames each lasts;
  // the frames from the strap's start until HOME is unlocked.
  std::vector<std::string> played;
  std::vector<int> lasted;
  const auto shown = [] { return Sm()->GetLevelData("DEMO") && Logic() && Logic()->IsGameActive(); };
  int sinceStrap = -1, unlockedAt = -1;
  bool homeDuringCaution = true;
  for (int f = 0; f < 600 && !(shown() && unlockedAt >= 0); ++f) {
    _CoreMainLoop();
    if (sinceStrap >= 0) ++sinceStrap;
    if (sinceStrap >= 0 && unlockedAt < 0 && GetHomeButtonMgrState().timeLocked == 0.0f) unlockedAt = sinceStrap;
    const GCMovieManipulator_K* movie = gData.MovieMgr->GetMovie(nullptr).GetPtr();
    if (!movie) continue;
    std::string name = "?";
    for (const char* known : {"Caution_US", "Caution_UK", "STRAP_US", "STRAP_FR", "STRAP"})
      if (movie->GetName() == Name_K(known)) name = known;
    if (played.empty() || played.back() != name) {
      played.push_back(name);
      lasted.push_back(0);
      if (played.size() == 2) sinceStrap = 1;
    }
    ++lasted.back();
    if (played.size() == 1) {
      // Locked from start-up: HOME shows the unavailable icon only.
      LaunchHomeButtonMgr();
      homeDuringCaution = homeDuringCaution && !IsLaunchHomeButtonMgr() && GetHomeButtonMgrState().banIcon > 0.0f;
    }
  }
  ASSERT_TRUE(shown()) << "the level after the videos";
  EXPECT_EQ(played, (std::vector<std::string>{"Caution_US", "STRAP_US"})) << "the console's English strap";
  EXPECT_TRUE(homeDuringCaution);
  ASSERT_EQ(lasted.size(), 2u);
  EXPECT_NEAR(lasted[1], 60, 3) << "the strap's second";
  EXPECT_NEAR(unlockedAt, 90, 3) << "unlocked 1.5 s after the strap started";
  EXPECT_EQ(GetHomeButtonMgrState().state, 2) << "HOME opens the menu now";
  EXPECT_FALSE(Sm()->paused) << "the strap chosen before any level leaves the program running";
}

}  // namespace

}  // namespace demogameflowtest

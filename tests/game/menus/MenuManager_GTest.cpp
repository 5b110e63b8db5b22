// What the missions get back from the least menus: closing the menus tells
// the mission manager, the multiplayer result screen keeps the ended
// mission's ranking (times only when it times its players), and the
// championship's round keeps the finished game's time as the first player's.
#include "game/menus/MenuManager_G.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "game/menus/ChampionshipToBePlayed.h"
#include "game/menus/Dialog_SUCCESSMULTI.h"
#include "game/missions/MissionManager_G.h"
#include "game/missions/MissionTemplate_G.h"
#include "tests/support/GameLayerFixture.h"

namespace menumanager_gtest {

namespace {

using MenuManager_GTest = StartedGameLayerFixture;

TEST_F(MenuManager_GTest, ClosingTheMenusTellsTheMissionManager) {
  auto* menus = dynamic_cast<MenuManager_G*>(ResolveHandle_K(gData.ClassMgr->NewObject("MenuManager_G")));
  ASSERT_NE(menus, nullptr);
  auto* missions = dynamic_cast<MissionManager_G*>(ResolveHandle_K(Sm()->GetMissionManager()));
  ASSERT_NE(missions, nullptr);
  menus->ActiveInGameMenu(0, MENU_MISSION_COLLECT, nullptr);
  EXPECT_EQ(menus->GetActiveMenu(), MENU_MISSION_COLLECT);
  const long calls = missions->GetCalls().GetSize();
  menus->KillMenu();
  EXPECT_EQ(menus->GetActiveMenu(), MENU_NONE);
  ASSERT_EQ(missions->GetCalls().GetSize(), calls + 1);
  EXPECT_STREQ(missions->GetCalls()[calls], "AfterMenu");
}

// A mission that ranks its players, timed or not.
class RankingMission : public MissionTemplate_G {
 public:
  explicit RankingMission(bool timed) : timed_(timed) {}
  void GetPlayersPosition(long* places) override {
    for (long i = 0; i < 4; ++i) places[i] = 3 - i;
  }
  bool HasTimeInMission() override { return timed_; }
  void GetPlayersTime(float* times) override {
    for (long i = 0; i < 4; ++i) times[i] = 10.0f + static_cast<float>(i);
  }

 private:
  bool timed_;
};

TEST(Dialog_SUCCESSMULTI, KeepsTheEndedMissionsPlacesAndItsTimesOnlyWhenItTimesThem) {
  for (bool timed : {true, false}) {
    SCOPED_TRACE(timed ? "timed" : "untimed");
    RankingMission mission(timed);
    Dialog_SUCCESSMULTI dialog;
    dialog.ReadResults(mission);
    EXPECT_EQ(dialog.places[0], 3);
    EXPECT_EQ(dialog.places[3], 0);
    EXPECT_EQ(dialog.hasTimes, timed);
    EXPECT_FLOAT_EQ(dialog.times[2], timed ? 12.0f : 0.0f);
  }
  // A kind that ranks nobody leaves the places unset.
  MissionTemplate_G plain;
  Dialog_SUCCESSMULTI dialog;
  dialog.ReadResults(plain);
  EXPECT_EQ(dialog.places[0], -1);
  EXPECT_FALSE(dialog.hasTimes);
}

TEST(ChampionshipToBePlayed, TheRoundKeepsTheFinishedGamesTimeAsTheFirstPlayers) {
  ChampionshipToBePlayed championship;
  EXPECT_EQ(championship.GetCurrentPlayer(), 0);
  championship.finishedGameTime = 42.5f;
  championship.UpdateTimesForCurrentRound();
  EXPECT_FLOAT_EQ(championship.roundTimes[0], 42.5f);
  EXPECT_FLOAT_EQ(championship.roundTimes[1], 0.0f);
}

}  // namespace

}  // namespace menumanager_gtest

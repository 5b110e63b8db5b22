// The play-through tester over a recording stand-in for the game: its steps
// every two seconds, the choice of missions, the ways to a mission's level,
// the dropped missions, the end of the run, the memory figures, and the
// console command that starts it.
#include "game/hud/AutoCompletion_G.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/program/Console_K.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionDef_G.h"
#include "game/hud/GlobalInGameDatas_G.h"
#include "tests/support/GameLayerFixture.h"

namespace autocompletion_gtest {

namespace {

// The game as the tester sees it: the test's levels (kept by the script
// manager's catalogue), the player where the test says, missions that run
// once started, and every call logged.
class FakeGame : public AutoCompletion_G::Services {
 public:
  long NbLevels() override { return static_cast<long>(levels.size()); }
  LevelData_G* Level(long i) override {
    return i >= 0 && i < NbLevels() ? levels[static_cast<std::size_t>(i)] : nullptr;
  }
  long CurrentLevelIndex() override { return current; }
  bool HasGame() override { return true; }
  bool MoviePlays() override { return false; }
  bool PlayerInteractionsFreezed() override { return frozen; }
  unsigned long LargestFree() override { return largest; }
  unsigned long FreeMem() override { return freeMem; }
  long MatricesInUse() override { return matrices; }
  bool WaitForMission() override { return false; }
  MissionDef_G* MissionForAutoCompletion() override { return nullptr; }
  MissionDef_G* HighestPriorityMission() override { return nullptr; }
  bool IsRunning(MissionDef_G* m) override { return running == m; }
  void WinMission(MissionDef_G* m) override {
    m->SetWon(true, true);
    running = nullptr;
    log.push_back("win " + Name(m));
  }
  Node_K* MissionVolume(MissionDef_G* m) override { return noVolume.count(m) ? nullptr : Node(); }
  void StartMission(MissionDef_G* m) override {
    running = m;
    log.push_back("start " + Name(m));
  }
  Node_K* ChangeLevelVolume(long level) override { return changeVolumes.count(level) ? Node() : nullptr; }
  void PlacePlayer(Node_K*) override { log.push_back("teleport"); }
  void PushLine(const char* line) override { log.push_back(line); }
  void StartFadeToBlack(float, int message) override { log.push_back("fade " + std::to_string(message)); }
  long Alea(long low, long high) override {
    lastHigh = high;
    return low;
  }

  static ScriptManager_G* Sm() { return dynamic_cast<ScriptManager_G*>(gData.ScriptMgr); }
  static Node_K* Node() { return reinterpret_cast<Node_K*>(&marker); }
  static std::string Name(const MissionDef_G* m) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", static_cast<int>(m->levelIndex), static_cast<int>(m->number));
    return text;
  }

  long current = 1;
  bool frozen = false;
  unsigned long largest = 1000, freeMem = 5000;
  long matrices = 10;
  MissionDef_G* running = nullptr;
  std::map<MissionDef_G*, bool> noVolume;
  std::map<long, bool> changeVolumes;
  std::vector<std::string> log;
  std::vector<LevelData_G*> levels;
  long lastHigh = -1;
  static int marker;
};
int FakeGame::marker = 0;

class AutoCompletion_GTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    tester.SetServices(&game);
    tester.Init();
    tester.active = 1;
  }
  // A level of the catalogue holding n open missions of a kind the tester
  // completes; the world named after its index.
  LevelData_G* AddLevel(long n, bool opened = true) {
    LevelData_G* lv = Sm()->AddLevelData();
    const long index = static_cast<long>(game.levels.size());
    game.levels.push_back(lv);
    std::snprintf(lv->worldName, sizeof lv->worldName, "WORLD%d", static_cast<int>(index % 10));
    LevelAdvancement_G* adv = lv->GetAdvancement();
    adv->levelOpened = opened;
    for (long i = 0; i < n; ++i) adv->AddMission(MISSION_GOTO, i, true)->levelIndex = static_cast<int32_t>(index);
    return lv;
  }
  // Steps of 2 s.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) tester.Update(2.0f);
  }
  FakeGame game;
  AutoCompletion_G tester;
};

TEST_F(AutoCompletion_GTest, NothingHappensInTheMenuLevelOrWhileThePlayerIsHeld) {
  AddLevel(0);
  AddLevel(2);
  for (long level : {0L, -1L}) {
    game.current = level;
    Steps(5);
  }
  game.current = 1;
  game.frozen = true;
  Steps(5);
  EXPECT_TRUE(game.log.empty());
  EXPECT_EQ(tester.mission, nullptr);
  game.frozen = false;
  tester.Update(1.5f);  // not yet two seconds
  EXPECT_EQ(tester.mission, nullptr);
  tester.Update(0.5f);
  EXPECT_NE(tester.mission, nullptr);
}

TEST_F(AutoCompletion_GTest, OnlyTheNamedLevelsMissionsAreWonThenTheRunEndsWithOneFade) {
  AddLevel(0);
  AddLevel(2);
  LevelData_G* only = AddLevel(2);
  AddLevel(3, false);  // locked: never chosen
  tester.onlyLevel = 2;
  game.current = 2;
  Steps(14);
  // Choose, reach (already there), start from the volume, win: four steps a
  // mission; then the fade, once, however long the tester goes on.
  const std::vector<std::string> want = {"teleport", "start 2.0", "win 2.0", "teleport", "start 2.1", "win 2.1",
                                         "fade 122"};
  EXPECT_EQ(game.log, want);
  EXPECT_TRUE(only->GetAdvancement()->GetMission(MISSION_GOTO, 1)->IsWon(true));
  EXPECT_FALSE(game.levels[1]->GetAdvancement()->GetMission(MISSION_GOTO, 0)->IsWon(true));
}

TEST_F(AutoCompletion_GTest, TheWayToTheMissionsLevel) {
  AddLevel(0);
  AddLevel(0);
  AddLevel(1);
  game.current = 1;
  const struct {
    std::vector<long> volumes;
    std::string step;
  } cases[] = {{{2}, "teleport"}, {{3}, "teleport"}, {{}, "PlayLevel WORLD2"}};
  for (const auto& c : cases) {
    tester.Init();
    tester.active = 1;
    game.changeVolumes.clear();
    for (long v : c.volumes) game.changeVolumes[v] = true;
    AddLevel(0);  // level 3 for the hub's volume
    game.log.clear();
    Steps(2);
    ASSERT_NE(tester.mission, nullptr);
    EXPECT_EQ(tester.level, 2);
    EXPECT_EQ(game.log, std::vector<std::string>{c.step}) << c.step;
    EXPECT_FALSE(tester.inLevel);
  }
  game.current = 2;
  Steps(1);
  EXPECT_TRUE(tester.inLevel);
}

TEST_F(AutoCompletion_GTest, AMissionWithoutAVolumeIsDroppedAndAnotherChosenTwoSecondsLater) {
  AddLevel(0);
  LevelData_G* lv = AddLevel(2);
  game.noVolume[lv->GetAdvancement()->GetMission(MISSION_GOTO, 0)] = true;
  Steps(2);  // chosen, in its level
  EXPECT_EQ(tester.mission, lv->GetAdvancement()->GetMission(MISSION_GOTO, 0));
  Steps(1);
  EXPECT_EQ(tester.mission, nullptr);
  EXPECT_TRUE(game.log.empty());
  Steps(1);
  EXPECT_NE(tester.mission, nullptr);  // chosen again: the same draw here
}

TEST_F(AutoCompletion_GTest, AtMost255CandidatesAndTheMemoryFiguresOfTheLevel) {
  AddLevel(0);
  LevelData_G* lv = AddLevel(200);
  AddLevel(100);
  Steps(1);
  EXPECT_EQ(game.lastHigh, 254);
  EXPECT_TRUE(lv->tested);
  EXPECT_EQ(lv->highestMatrixUse, 10);
  EXPECT_EQ(lv->lowestFreeMemory, 5000u);
  game.largest = 2000, game.freeMem = 100, game.matrices = 4;
  tester.active = 0;  // the figures are kept all the same
  Steps(1);
  EXPECT_EQ(lv->lowestLargestBlock, 1000u);
  EXPECT_EQ(lv->lowestFreeMemory, 100u);
  EXPECT_EQ(lv->highestMatrixUse, 10);
}

TEST_F(AutoCompletion_GTest, TheCommandResetsTheProgressOpensTheLevelAndStartsTheTester) {
  AddLevel(0);
  LevelData_G* lv = AddLevel(1);
  std::snprintf(lv->levelName, sizeof lv->levelName, "ACTEST");
  long index = -1;
  for (long i = 0; i < Sm()->GetNbLevels(); ++i)
    if (Sm()->GetLevelData(i) == lv) index = i;
  lv->GetAdvancement()->GetMission(MISSION_GOTO, 0)->SetWon(true, true);
  const BaseObject_KHdl h = gData.ClassMgr->NewObject("GlobalInGameDatas_G");
  auto* datas = dynamic_cast<GlobalInGameDatas_G*>(gData.ClassMgr->GetPtr(h));
  ASSERT_NE(datas, nullptr);
  Sm()->GetInGameDatas() = h;
  const uint32_t flags = gData.ProgramFlags;
  ASSERT_TRUE(gData.Cons->InterpCommand("SetAutoCompletion ACTEST only"));
  EXPECT_TRUE(datas->GetAutoCompletion().active);
  EXPECT_EQ(datas->GetAutoCompletion().onlyLevel, index);
  EXPECT_TRUE(gData.ProgramFlags & 0x400);  // movies skipped
  EXPECT_FALSE(lv->GetAdvancement()->GetMission(MISSION_GOTO, 0)->IsWon(true));  // progress reset
  gData.ProgramFlags = flags;
  std::vector<std::string> queued;
  char line[96];
  while (gData.Cons->PopCommand(line)) queued.emplace_back(line);
  EXPECT_EQ(queued, (std::vector<std::string>{"sf 4", "DisplayFPS on"}));
}

}  // namespace

}  // namespace autocompletion_gtest

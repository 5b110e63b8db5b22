// The records of the game's content and progress: a mission's flags, best
// tables and names, a level's progress with its reset, its music, and the
// texts of the result screens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Name_K.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/MissionServices_G.h"
#include "game/missions/MissionManager_G.h"
#include "tests/support/GameLayerFixture.h"

namespace missionrecords_gtest {

namespace {

// Mission answers a test sets: the launcher and the kinds running.
class FakeMissions : public MissionServices_G {
 public:
  long launcher = LAUNCHER_STORY;
  MISSION_TYPE active = MISSION_NONE;
  long GetLauncher() const override { return launcher; }
  // Just one kind runs at a time here, the one a test stores in active.
  bool IsMissionActive(MISSION_TYPE kind) const override { return kind == active; }
};

class MissionRecords_GTest : public StartedGameLayerFixture {
 protected:
  void TearDown() override {
    // The fakes are locals of the test bodies and are gone by now. The mission manager's own
    // services go back in before the base class tears the game down, so nothing can call a dead
    // fake.
    MissionManager_G::InstallForCore();
    StartedGameLayerFixture::TearDown();
  }
  LevelData_G* NewLevel() {
    // The script manager makes the level and the tests never delete it. Each call adds another
    // one.
    LevelData_G* level = Sm()->AddLevelData();
    EXPECT_NE(level, nullptr);
    return level;
  }
};

TEST_F(MissionRecords_GTest, MissionNamesDecodeToKindAndNumberFromZero) {
  struct Case {
    const char* name;
    MISSION_TYPE kind;
    long number;
  } cases[] = {
      {"MISSION_COLLECT1", MISSION_COLLECT, 0},      {"mission_collect24", MISSION_COLLECT, 23},
      {"MISSION_COLLECT25", MISSION_NONE, 0},        {"MISSION_COLLECT0", MISSION_NONE, 0},
      {"MISSION_GLOBAL1", MISSION_GLOBAL, 0},        {"MISSION_COOKINGPLATE7", MISSION_COOKINGPLATE, 6},
      {"MISSION_MULTI_RACE2", MISSION_MULTI_RACE, 1}, {"MISSION_NOSUCHKIND1", MISSION_NONE, 0},
      {"COLLECT1", MISSION_NONE, 0},
  };
  for (const Case& c : cases) {
    // Both outputs start with values a refused name must overwrite: it has to give MISSION_NONE
    // and 0, not leave them as they were. Numbers in names count from one, so COLLECT24 gives 23,
    // while 0 and 25 are out of range.
    MISSION_TYPE kind = MISSION_GLOBAL;
    long number = -5;
    LevelAdvancement_G::GetMissionType(Name_K(c.name), kind, number);
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(number, c.number) << c.name;
  }
}

TEST_F(MissionRecords_GTest, ANewLevelHoldsTwentyFourOpenedCheckMissionsBeforeDeclaredOnes) {
  LevelData_G* level = NewLevel();
  LevelAdvancement_G* adv = level->GetAdvancement();
  ASSERT_NE(adv, nullptr);
  MissionDef_G* declared = adv->AddMission(MISSION_COLLECT, 0, false);
  // The 24 check missions made with the level plus the declared one. Declared missions therefore
  // start at index 24 of the list.
  ASSERT_EQ(adv->GetNbMissions(), 25);
  for (long i = 0; i < 24; ++i) {
    EXPECT_EQ(adv->Mission(i).kind, MISSION_CHECK);
    EXPECT_EQ(adv->Mission(i).number, i);
    EXPECT_TRUE(adv->Mission(i).IsOpened(true));
  }
  EXPECT_EQ(&adv->Mission(24), declared);
  EXPECT_EQ(level->GetMissionCollect(), declared);
  // Looks up by kind and number, not by place in the list: index 24 exists, but check missions are
  // numbered 0 to 23 only.
  EXPECT_EQ(level->GetMission(MISSION_CHECK, 24), nullptr);
  // The declared value defaults.
  EXPECT_EQ(declared->platformMask, 31);
  EXPECT_EQ(declared->levelIndex, -1);
  EXPECT_EQ(declared->value1, -1);
  EXPECT_EQ(declared->value2, 0);
}

TEST_F(MissionRecords_GTest, LinesNameMissionsByTheIdsOfThisRunOnly) {
  LevelAdvancement_G* adv = NewLevel()->GetAdvancement();
  MissionDef_G* m = adv->AddMission(MISSION_HEIST, 0, false);
  const long id = LevelAdvancement_G::GetMissionId(m);
  EXPECT_GT(id, 0);
  EXPECT_EQ(LevelAdvancement_G::GetMissionFromId(id), m);
  EXPECT_EQ(LevelAdvancement_G::GetMissionId(nullptr), 0);
  // Zero is the answer for a null mission, so it must not lead back to a record. Negative numbers
  // and numbers not handed out yet give null as well.
  for (long bad : {0L, -1L, id + 100000L}) EXPECT_EQ(LevelAdvancement_G::GetMissionFromId(bad), nullptr) << bad;
  // A freed record's number names nothing any more.
  auto* freed = new LevelAdvancement_G();
  ASSERT_NE(freed, nullptr);
  // The id has to be taken while the record is alive. After the delete only the number is left,
  // and looking it up must give null, not a pointer to freed memory.
  const long gone = LevelAdvancement_G::GetMissionId(freed->AddMission(MISSION_GOTO, 0, false));
  delete freed;
  EXPECT_EQ(LevelAdvancement_G::GetMissionFromId(gone), nullptr);
}

TEST_F(MissionRecords_GTest, BestScoresAndTimesKeepTheThreeBestInOrder) {
  MissionDef_G m;
  // The higher score goes first, and an equal one is kept as an entry of its own: 10, then 20,
  // then 20 again ends as 20, 20, 10.
  for (int score : {10, 20, 20}) {
    m.currentScore = score;
    m.UpdateBestScore();
  }
  EXPECT_EQ(m.bestScores[0], 20);
  EXPECT_EQ(m.bestScores[1], 20);
  EXPECT_EQ(m.bestScores[2], 10);

  MissionDef_G t;
  // The result is the place taken, or -1 for none. Lower is better: 30 takes place 0, 20 pushes it
  // down, 25 goes between them, and 40 is slower than all three. The names have to move along with
  // their times.
  EXPECT_EQ(t.UpdateBestTimes(30.0f, "A"), 0);
  EXPECT_EQ(t.UpdateBestTimes(20.0f, "B"), 0);
  EXPECT_EQ(t.UpdateBestTimes(25.0f, "C"), 1);
  EXPECT_EQ(t.bestTimes[0], 20.0f);
  EXPECT_EQ(t.bestTimes[1], 25.0f);
  EXPECT_EQ(t.bestTimes[2], 30.0f);
  EXPECT_STREQ(t.bestNames[0], "B");
  EXPECT_STREQ(t.bestNames[1], "C");
  EXPECT_STREQ(t.bestNames[2], "A");
  EXPECT_EQ(t.UpdateBestTimes(40.0f, "D"), -1);
  // A name longer than its field is cut, not overrun.
  EXPECT_EQ(t.UpdateBestTimes(1.0f, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 0);
  // 18 characters of the 26 are left, followed by the terminator.
  EXPECT_EQ(std::strlen(t.bestNames[0]), 18u);
}

TEST_F(MissionRecords_GTest, ReplayLaunchesUseTheCopiesAndLeaveTheStoryFlags) {
  FakeMissions fake;
  MissionServices_G::Install(&fake);
  MissionDef_G m;
  fake.launcher = LAUNCHER_EXTRAS;
  m.SetWon(true, false);
  m.SetOpened(true);
  // True asks for the story flag whatever the launcher, false for the one that belongs to the
  // current launcher. Under the extras launcher the win has gone to the copy, so the two answers
  // differ.
  EXPECT_FALSE(m.IsWon(true));
  EXPECT_TRUE(m.IsWon(false));
  EXPECT_EQ(m.won, 0);
  EXPECT_EQ(m.opened, 0);
  m.SetWon(true, true);
  fake.launcher = LAUNCHER_STORY;
  EXPECT_TRUE(m.IsWon(false));
  // SetOpened ran under the extras launcher, so back in the story the mission still counts as
  // closed.
  EXPECT_FALSE(m.IsOpened(false));
  EXPECT_EQ(m.wonReplay, 1);
}

TEST_F(MissionRecords_GTest, ResetKeepsOpenedOnlyForKindsThatAskAndClearsTheMarks) {
  LevelData_G* level = NewLevel();
  LevelAdvancement_G* adv = level->GetAdvancement();
  struct Row {
    MISSION_TYPE kind;
    bool keepsOpened;
  } rows[] = {{MISSION_TIMECOUNT, true}, {MISSION_COLLECT, false}, {MISSION_TUTORIAL, false}};
  for (const Row& r : rows) {
    MissionDef_G* m = adv->AddMission(r.kind, 0, true);
    m->SetWon(true, true);
    m->timesPlayed = 4;
    m->currentScore = 9;
    m->UpdateBestScore();
    // The replay copy and value1 are set here to show what a reset leaves alone; the won flag,
    // play count and best scores are set to show what it clears.
    m->openedReplay = 1;
    m->value1 = 77;
  }
  adv->levelOpened = 1;
  // A word and a byte well inside their arrays, so that clearing just the first elements would not
  // pass.
  adv->marksA.GetWords()[3] = 0xFF;
  adv->marksBytes[99] = 5;
  level->ResetAdvancement();
  EXPECT_EQ(adv->levelOpened, 0);
  EXPECT_EQ(adv->marksA.GetWords()[3], 0u);
  EXPECT_EQ(adv->marksBytes[99], 0);
  EXPECT_TRUE(level->GetMission(MISSION_CHECK, 5)->IsOpened(true));
  for (const Row& r : rows) {
    const MissionDef_G* m = level->GetMission(r.kind, 0);
    EXPECT_EQ(m->IsOpened(true), r.keepsOpened) << MissionNames[r.kind];
    EXPECT_FALSE(m->IsWon(true));
    EXPECT_EQ(m->timesPlayed, 0);
    // An empty place in the best scores holds -1, which leaves 0 free as a real score.
    EXPECT_EQ(m->bestScores[0], -1);
    EXPECT_EQ(m->openedReplay, 1);
    EXPECT_EQ(m->value1, 77);
  }
}

TEST_F(MissionRecords_GTest, MusicFollowsTheRunningKindOnlyWhenTheLevelHasThatSlot) {
  FakeMissions fake;
  MissionServices_G::Install(&fake);
  LevelData_G* level = NewLevel();
  // A level without music answers 0 for any running mission.
  EXPECT_EQ(level->GetMusicId(0), 0);
  level->musicIds.Add(7);
  fake.active = MISSION_HEIST;
  // Heists use slot 1, which this level does not have yet, so the slot asked for is used and gives
  // 7.
  EXPECT_EQ(level->GetMusicId(0), 7);
  level->musicIds.Add(8);
  level->musicIds.Add(9);
  EXPECT_EQ(level->GetMusicId(0), 8);
  // The running kind wins over the slot asked for: slot 2 holds 9, but the heist still gives 8.
  EXPECT_EQ(level->GetMusicId(2), 8);
  // The slot asked for is checked as well: 3 lies past the end of three entries, so the answer is
  // 0 although the heist's own slot exists.
  EXPECT_EQ(level->GetMusicId(3), 0);
  fake.active = MISSION_FORWALDIMAKING;
  EXPECT_EQ(level->GetMusicId(0), 9);
  fake.active = MISSION_NONE;
  EXPECT_EQ(level->GetMusicId(0), 7);
}

TEST_F(MissionRecords_GTest, BriefingWithoutItsLibraryCountsAsLoaded) {
  LevelData_G* level = NewLevel();
  // With no BRIEF library listed there is nothing to wait for, so the answer is yes.
  EXPECT_TRUE(level->IsMissionBriefingLoaded());
  MaterialLib lib;
  lib.nameId = Name_K("BRIEF").id;
  std::strcpy(lib.libName, "BRIEFLIB");
  level->materialLibs.Add(lib);
  EXPECT_FALSE(level->IsMissionBriefingLoaded());
  // After the question about a listed library that is not loaded, the level stands marked as
  // waiting for it.
  EXPECT_EQ(level->briefingPending, 1);
}

TEST_F(MissionRecords_GTest, DisplayTexts) {
  struct Case {
    float seconds;
    // Minutes, seconds and hundredths: 75.25 s is 1 min 15 s and 25 hundredths. A negative time
    // means none was set, while zero is a real time and is printed.
    const char* text;
  } cases[] = {{75.25f, "01:15:25"}, {-1.0f, "???"}, {0.0f, "00:00:00"}, {3599.5f, "59:59:50"}};
  char out[256];
  for (const Case& c : cases) {
    Time::Display(c.seconds, out);
    EXPECT_STREQ(out, c.text) << c.seconds;
  }
  Name::Display("", out);
  EXPECT_STREQ(out, "___");
  // The same -1 that marks an empty place in the best scores.
  Score::Display(-1, out);
  EXPECT_STREQ(out, "???");
  Score::Display(42, out);
  EXPECT_STREQ(out, "42");
}

TEST_F(MissionRecords_GTest, DebugTextNamesTheLevelHoldingTheMission) {
  LevelData_G* level = NewLevel();
  std::strcpy(level->levelName, "FOREST");
  MissionDef_G* m = level->GetAdvancement()->AddMission(MISSION_GOTO, 2, false);
  char out[64];
  m->GetDebugText(out, sizeof out);
  // The number counts from zero in the record and from one in the text, so 2 is shown as GOTO_3.
  EXPECT_STREQ(out, "FOREST GOTO_3");
  MissionDef_G loose;
  loose.kind = MISSION_HEIST;
  loose.GetDebugText(out, sizeof out);
  // A record that belongs to no level gets no level name in front, and its default number 0 is
  // shown as 1.
  EXPECT_STREQ(out, "HEIST_1");
}

}  // namespace

}  // namespace missionrecords_gtest

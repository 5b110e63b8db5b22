// Level loading through queued console lines: the exact lines for a menu
// level, a playable level with no, one or two players, build mode, start
// bases, a waiting movie and a cut-scene; the file-set build that stops on a
// refused line; the "PlayLevel" command; and the catalogue and player queries.
#include "game/core/ScriptManager_G.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicLevel_G.h"
#include "game/missions/MissionManager_G.h"
#include "tests/support/GameLayerFixture.h"

namespace scriptmanagerlevels_gtest {

namespace {

using Lines = std::vector<std::string>;

// Gives the tests a small catalogue built through console commands. PlayLevel and its relatives
// put text lines in the console's queue; the tests pop these and compare them instead of running
// them, so no level files are needed.
class ScriptManagerLevels_GTest : public StartedGameLayerFixture {
 protected:
  void SetUp() override {
    StartedGameLayerFixture::SetUp();
    // The order gives the indices used below: MENU02 is level 0 and Forest level 1, HERO is
    // character 0 and PAL character 1. Forest's level and world names differ in case alone, which
    // lets the exact comparisons tell which of the two a line uses.
    for (const char* line : {"AddLevel MENU02 MENU02 0 -1", "AddLevel Forest FOREST 1 12", "AddCharacter HERO",
                             "AddCharacter PAL", "AddMaterialLib Forest LIBA MATLIB\\ LIBA",
                             "AddMISSION Forest MISSION_COLLECT1", "AddMISSION Forest MISSION_GOTO1",
                             "AddLogicLevel STEP1 1 Forest", "ADDLogicMission STEP1 TUTORIAL Forest MISSION_GOTO1 0"})
      ASSERT_TRUE(gData.Cons->InterpCommand(line)) << line;
    // Lines queued by the start or by these commands would otherwise turn up in the first
    // comparison.
    Drain();
    // The start base is static and outlives the game, so a value from an earlier test must be
    // wiped here.
    Game_K::m_AddStartBaseName.StrCpy("");
  }
  void TearDown() override {
    // The file-set test leaves build mode on; it is switched off before the base class takes the
    // game layer down.
    gData.ClassMgr->bigFileWrite = false;
    StartedGameLayerFixture::TearDown();
  }
  // The queued lines in the order they will run; the queue is left empty.
  static Lines Drain() {
    Lines out;
    // Each pop refills this one buffer, so a line is copied into a string before the next pop.
    char line[CommandQueue_K::kLineSize];
    while (gData.Cons->PopCommand(line)) out.push_back(line);
    return out;
  }
  // Returns just the lines of this call, provided the queue was empty before. Draining also leaves
  // it empty for the next call.
  static Lines Play(const char* level, long players, const long* ids, const char* base = nullptr,
                    const char* rtc = nullptr) {
    Sm()->PlayLevel(level, players, ids, base, rtc);
    return Drain();
  }
  static Lines Concat(std::initializer_list<Lines> parts) {
    Lines out;
    for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  // The archive is named after the world, while the map's folder and file both take the level's
  // name, as in WORLD\FOREST and LEVELS\Forest\Forest.
  static Lines Open(const char* world, const char* level) {
    return {std::string("OpenBF WORLD\\") + world + " StreamGameAgent_G",
            std::string("LoadMap LEVELS\\") + level + "\\" + level, "CloseBF"};
  }
  static Lines Character(const char* name) {
    return {std::string("OpenBF DATAS\\") + name + " StreamGameAgent_G", std::string("LoadObjectLib GAMEOBJ\\") + name,
            "CloseBF"};
  }
};

TEST_F(ScriptManagerLevels_GTest, EachKindOfLevelQueuesItsExactLines) {
  // Character indices in the order SetUp added them: {1, 1} is PAL twice and {0, 1} is HERO then
  // PAL. The numbers in the AddGamePlayer lines count players from 1 instead.
  const long none[1] = {0};
  const long twoPals[2] = {1, 1};
  const long heroPal[2] = {0, 1};
  // Lines are compared whole, in order and with their case. Characters load before the world, and
  // a character shared by two players loads once but is added twice. Build mode asks for two
  // players yet expects SetGame with 1 and no AddGamePlayer or ActivateGame line; MakeRTCBF and
  // RemoveGame take their place, and the material library gets its own archive between two
  // CheckHandles lines.
  struct Case {
    const char* what;
    const char* level;
    long players;
    const long* ids;
    bool build;
    Lines expected;
  } cases[] = {
      {"the menu level, no player", "MENU02", 0, nullptr, false,
       Concat({Open("MENU02", "MENU02"),
               {"SetGame MENU02 1 CameraAgent_K", "SetGameLogicAgent MENU02 MenuLogicAgent_G", "ActivateGame MENU02"}})},
      {"a playable level with 0 players: character 0 plays", "FOREST", 0, none, false,
       Concat({Character("HERO"), Open("FOREST", "Forest"),
               {"SetGame Forest 1 CameraAgent_G", "SetGameLogicAgent Forest GameLogicAgent_G",
                "AddGamePlayer Forest 1 HERO", "ActivateGame Forest"}})},
      {"two players of one character load it once", "Forest", 2, twoPals, false,
       Concat({Character("PAL"), Open("FOREST", "Forest"),
               {"SetGame Forest 2 CameraAgent_G", "SetGameLogicAgent Forest GameLogicAgent_G",
                "AddGamePlayer Forest 1 PAL", "AddGamePlayer Forest 2 PAL", "ActivateGame Forest",
                "SwitchGameToMono Forest"}})},
      {"two characters load both", "Forest", 2, heroPal, false,
       Concat({Character("HERO"), Character("PAL"), Open("FOREST", "Forest"),
               {"SetGame Forest 2 CameraAgent_G", "SetGameLogicAgent Forest GameLogicAgent_G",
                "AddGamePlayer Forest 1 HERO", "AddGamePlayer Forest 2 PAL", "ActivateGame Forest",
                "SwitchGameToMono Forest"}})},
      {"build mode builds the files and plays nothing", "FOREST", 2, heroPal, true,
       Concat({Character("HERO"), Character("PAL"), Open("FOREST", "Forest"),
               {"SetGame Forest 1 CameraAgent_G", "SetGameLogicAgent Forest GameLogicAgent_G", "MakeRTCBF FOREST",
                "RemoveGame Forest", "CheckHandles", "OpenBF DATAS\\LIBA", "LoadMaterialLib MATLIB\\LIBA", "CloseBF",
                "CheckHandles"}})},
  };
  for (const Case& c : cases) {
    // The flag must be set before Play, since the choice of lines is made while they are queued.
    gData.ClassMgr->bigFileWrite = c.build;
    EXPECT_EQ(Play(c.level, c.players, c.ids), c.expected) << c.what;
  }
  gData.ClassMgr->bigFileWrite = false;
  // An unknown level queues nothing and, as the next check shows, leaves the last level played,
  // Forest, as the current one.
  EXPECT_TRUE(Play("NOWHERE", 0, nullptr).empty());
  EXPECT_EQ(Sm()->GetCurrentLevelData(), Sm()->GetLevelData("FOREST")->GetHandle());
}

TEST_F(ScriptManagerLevels_GTest, AStartBaseTakesOneUnderscoreAndNoneKeepsTheLastOne) {
  // The rows share the static name. X gains an underscore and _Y keeps the one it has; the other
  // three rows, NONE in either case and a null base, must then still find _Y.
  struct Case {
    const char* base;
    const char* expected;
  } cases[] = {{"X", "_X"}, {"_Y", "_Y"}, {"NONE", "_Y"}, {"none", "_Y"}, {nullptr, "_Y"}};
  for (const Case& c : cases) {
    Play("MENU02", 0, nullptr, c.base);
    EXPECT_STREQ(Game_K::m_AddStartBaseName.Get(), c.expected) << (c.base ? c.base : "(none)");
  }
}

TEST_F(ScriptManagerLevels_GTest, AWaitingMovieAndACutSceneFrameTheLevelsLines) {
  ASSERT_TRUE(Sm()->SetPendingMovie("OPENING"));
  const Lines first = Play("MENU02", 0, nullptr, nullptr, "INTRO");
  // Guards the step back of two from the end below, which needs that many lines to exist.
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first.front(), "ChoosePlayMovie OPENING");
  // The cut-scene's lines come last, after the level's own, so the level is activated by the time
  // they run.
  EXPECT_EQ(Lines(first.end() - 2, first.end()), (Lines{"BlindageFadeAfterRTC", "StackPlayRtc MENU02 INTRO"}));
  // The waiting movie is used up by the first play: the second starts straight with the level's
  // archive.
  EXPECT_EQ(Play("MENU02", 0, nullptr).front(), "OpenBF WORLD\\MENU02 StreamGameAgent_G");
}

TEST_F(ScriptManagerLevels_GTest, TheFirstPlayOpensTheLevelAndTheCommandsReadTheirWords) {
  // The same progress object is read before and after the command, so the change from 0 to 1 is
  // the command's doing.
  LevelAdvancement_G* adv = Sm()->GetLevelData("FOREST")->GetAdvancement();
  ASSERT_NE(adv, nullptr);
  EXPECT_EQ(adv->levelOpened, 0);
  // Level and character words are taken in capitals.
  auto* missions = dynamic_cast<MissionManager_G*>(ResolveHandle_K(Sm()->GetMissionManager()));
  ASSERT_NE(missions, nullptr);
  // Calls may have been logged during the start, so the new ones are counted from here.
  const long calls = missions->GetCalls().GetSize();
  ASSERT_TRUE(gData.Cons->InterpCommand("PlayLevel forest pal"));
  const Lines lines = Drain();
  EXPECT_EQ(adv->levelOpened, 1);
  // Stops the test unless both calls were logged, since the next two lines index them.
  ASSERT_EQ(missions->GetCalls().GetSize(), calls + 2);
  EXPECT_STREQ(missions->GetCalls()[calls], "LevelWillChange");
  EXPECT_STREQ(missions->GetCalls()[calls + 1], "MissionForbidLoadingScreen");
  ASSERT_FALSE(lines.empty());
  // The lower-case pal of the command comes out as PAL, and the character's archive is opened
  // before the level's.
  EXPECT_EQ(lines.front(), "OpenBF DATAS\\PAL StreamGameAgent_G");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AddGamePlayer Forest 1 PAL"), lines.end());
  // Refused: an unknown character, five words after the command.
  EXPECT_FALSE(gData.Cons->InterpCommand("PlayLevel FOREST NOBODY"));
  EXPECT_FALSE(gData.Cons->InterpCommand("PlayLevel FOREST PAL A B C"));
  // Both refused commands must leave the queue untouched, not half filled.
  EXPECT_TRUE(Drain().empty());
  // The command takes the level first and then one character for each player. The closing
  // SwitchGameToMono line is the one the two-player cases above end with.
  ASSERT_TRUE(gData.Cons->InterpCommand("PlayLevelMulti FOREST HERO PAL"));
  EXPECT_EQ(Drain().back(), "SwitchGameToMono Forest");
  // The map line of the level's file is answered.
  EXPECT_TRUE(gData.Cons->InterpCommand("LoadMap LEVELS\\Forest\\Forest"));
}

TEST_F(ScriptManagerLevels_GTest, AnUnknownCharacterChangesNoPlayer) {
  // The start base is the program's own, kept across games: the demo tests
  // that follow in this process must not start the player at B2.
  const auto keptBase = Game_K::m_AddStartBaseName;
  // Makes Forest the current level. Its lines are thrown away unrun, so ChangePerso has no live
  // game to work on and is judged by the lines it queues.
  Play("FOREST", 0, nullptr);
  // An unknown name must be refused before anything is changed: neither a RemoveGamePlayer line
  // nor the new start base may get through, or the level would be left without its player.
  Sm()->ChangePerso("NOBODY", "B1");
  EXPECT_EQ(Drain(), Lines{}) << "the player is not removed";
  EXPECT_STRNE(Game_K::m_AddStartBaseName.Get(), "B1");
  Sm()->ChangePerso("PAL", "B2");
  // The old player is removed before the new character is loaded and added, and the start base is
  // changed last. The comparison is exact, so the odd capital in AddGamePLayer is part of the
  // expected text.
  EXPECT_EQ(Drain(), (Lines{"RemoveGamePlayer Forest 1", "OpenBF DATAS\\PAL StreamGameAgent_G",
                            "LoadObjectLib GAMEOBJ\\PAL", "CloseBF", "AddGamePLayer Forest 1 PAL",
                            "ActivateGamePlayer Forest 1", "ChangeStartBase"}));
  // ChangePerso stores the base as given, without the underscore that PlayLevel puts in front.
  EXPECT_STREQ(Game_K::m_AddStartBaseName.Get(), "B2");
  Game_K::m_AddStartBaseName = keptBase;
}

TEST_F(ScriptManagerLevels_GTest, TheFileSetBuildStopsWhenTheQueueRefusesALine) {
  gData.ClassMgr->bigFileWrite = true;
  EXPECT_TRUE(Sm()->MakeAllLevelsBF(false, true, 0));
  // Taken as one list so that the frame can be checked: a deltatime line opens the set, and
  // another comes just before the closing exit.
  const Lines all = Drain();
  EXPECT_EQ(all.front(), "deltatime");
  EXPECT_EQ(Lines(all.end() - 2, all.end()), (Lines{"deltatime", "exit"}));
  // Only the playable level has its build flag: its building lines only.
  EXPECT_EQ(std::count(all.begin(), all.end(), "MakeRTCBF FOREST"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "MakeRTCBF MENU02"), 0);

  // A queue with room for a few lines only: no "exit" ends a cut set.
  for (int i = 0; i < CommandQueue_K::kCapacity - 6; ++i) ASSERT_TRUE(gData.Cons->PushCommand("VOID"));
  // At most six places are left. Forest's block in the build case above already takes seven lines
  // from OpenBF to RemoveGame, so the set cannot fit and the call must report it.
  EXPECT_FALSE(Sm()->MakeAllLevelsBF(false, false, 0));
  const Lines cut = Drain();
  // An exit at the end of a cut set would close the program as if the build had been completed, so
  // the missing line matters as much as the false result.
  EXPECT_EQ(std::count(cut.begin(), cut.end(), "exit"), 0);
}

TEST_F(ScriptManagerLevels_GTest, TheCatalogueQueriesAnswerAtTheirEdges) {
  ScriptManager_G& sm = *Sm();
  LevelData_G* menu = sm.GetLevelData("MENU02");
  LevelData_G* forest = sm.GetLevelData("FOREST");
  ASSERT_NE(forest, nullptr);
  // World names are looked at before level names.
  ASSERT_TRUE(gData.Cons->InterpCommand("AddLevel FOREST OTHER 1 0"));
  // The added level is itself named FOREST, but the older Forest has that as its world name and so
  // wins.
  EXPECT_EQ(sm.GetLevelData("Forest"), forest);
  EXPECT_EQ(sm.GetLevelDataId(forest), 1);
  EXPECT_EQ(sm.GetMenuLevelData(0), menu);
  // This index counts menu levels alone: MENU02 is number 0, and Forest is not offered as number
  // 1.
  EXPECT_EQ(sm.GetMenuLevelData(1), nullptr);
  MissionDef_G* goTo = sm.GetMission("FOREST", "MISSION_GOTO1");
  ASSERT_NE(goTo, nullptr);
  EXPECT_EQ(sm.GetLevelDataIdForMission(goTo), 1);
  EXPECT_EQ(sm.GetLevelRtc("INTRO", "FOREST"), nullptr);

  LogicLevel_G* step1 = sm.GetLogicLevel("STEP1");
  ASSERT_NE(step1, nullptr);
  // The L suffix selects the overload taking an index. With one step in the catalogue, index 0 is
  // the sole valid one; -1 and 1 are its nearest misses, and both give null.
  EXPECT_EQ(sm.GetLogicLevel(-1L), nullptr);
  EXPECT_EQ(sm.GetLogicLevel(1L), nullptr);
  EXPECT_EQ(sm.GetLastLogicLevel(step1), nullptr);
  EXPECT_EQ(sm.GetLogicLevelForMission(goTo), step1);
  // STEP1 is current while its mission is not yet won.
  EXPECT_EQ(sm.GetCurrentLogicLevel(), step1);
  EXPECT_EQ(sm.GetLocalLogicLevel(), nullptr);

  // The story's missions: the logic mission and the level's collect mission.
  EXPECT_FLOAT_EQ(sm.GetLogicAdvancement(), 0.0f);
  // Two missions count and one is now won: 1 / 2 = 0.5. MISSION_GOTO1 is both a mission of the
  // level and the step's logic mission, yet it counts once.
  goTo->SetWon(true, true);
  EXPECT_FLOAT_EQ(sm.GetLogicAdvancement(), 0.5f);

  EXPECT_EQ(sm.GetIdCharacter(Name_K("PAL")), 1);
  // The overload for plain text finds the character in lower case too. An unknown name gives -1,
  // since 0 is a valid index.
  EXPECT_EQ(sm.GetIdCharacter("pal"), 1);
  EXPECT_EQ(sm.GetIdCharacter("NOBODY"), -1);
  EXPECT_FALSE(sm.IsCurrentPerso("PAL"));
  // No level has been played in this test, so the player queries must answer with zero or null
  // instead of failing.
  EXPECT_EQ(sm.GetNbPlayer(), 0);
  EXPECT_EQ(sm.GetMainPlayer(0), nullptr);
  EXPECT_EQ(sm.GetGameLogicAgent(), nullptr);
}

TEST_F(ScriptManagerLevels_GTest, UnlockAllOpensEveryLevelAndMissionAfresh) {
  MissionDef_G* goTo = Sm()->GetMission("FOREST", "MISSION_GOTO1");
  ASSERT_NE(goTo, nullptr);
  // The mission is first won and played, so the checks below can tell a fresh opening from one
  // that keeps the old progress.
  goTo->SetWon(true, false);
  goTo->timesPlayed = 3;
  Sm()->UnlockAll();
  // 15 is the low four bits set together.
  EXPECT_EQ(Sm()->GetUnlockWord(), 15u);
  for (const char* level : {"MENU02", "FOREST"}) EXPECT_EQ(Sm()->GetLevelData(level)->GetAdvancement()->levelOpened, 1);
  EXPECT_TRUE(goTo->IsOpened(false));
  // Unlocking opens the mission but does not count it as won; the win and the number of plays set
  // above are wiped.
  EXPECT_FALSE(goTo->IsWon(false));
  EXPECT_EQ(goTo->timesPlayed, 0);
}

TEST_F(ScriptManagerLevels_GTest, AMaterialLibraryWhoseLinesWouldNotFitIsRefused) {
  const std::string path(56, 'P');
  // Both commands share a path of 56 letters plus a backslash and a last word of four letters.
  // Just the library's name differs, 4 letters against 8, so it alone takes the second over the
  // limit.
  const std::string fits = "AddMaterialLib Forest LIBB " + path + "\\ LIBB";
  const std::string tooLong = "AddMaterialLib Forest LIBCDEFG " + path + "\\ LIBC";
  const long before = Sm()->GetLevelData("FOREST")->materialLibs.GetSize();
  EXPECT_TRUE(gData.Cons->InterpCommand(fits.c_str()));
  EXPECT_FALSE(gData.Cons->InterpCommand(tooLong.c_str()));
  // One entry more, not two: the refused library must not be left in the list.
  EXPECT_EQ(Sm()->GetLevelData("FOREST")->materialLibs.GetSize(), before + 1);
}

// Has no SetUp of its own, so its tests see the game layer as started, without the catalogue the
// other fixture adds.
class EmptyCatalogue_GTest : public StartedGameLayerFixture {};

TEST_F(EmptyCatalogue_GTest, WithoutStepsTheStoryIsComplete) {
  // With no missions to count, the share won would be 0 / 0; the answer is fixed at 1.
  EXPECT_FLOAT_EQ(Sm()->GetLogicAdvancement(), 1.0f);
  EXPECT_EQ(Sm()->GetCurrentLogicLevel(), nullptr);
}

}  // namespace

}  // namespace scriptmanagerlevels_gtest

// The declaration commands of the data scripts, run as console lines against
// the started game layer: what each adds to the catalogues, what it refuses,
// and the stress script of 300 missions and 300 rules.
#include "game/core/DeclarationCommands_G.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/program/Console_K.h"
#include "game/core/CharsData_G.h"
#include "game/core/DialogGroup_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicLevel_G.h"
#include "tests/support/GameLayerFixture.h"

namespace declarationcommands_gtest {

namespace {

class DeclarationCommands_GTest : public StartedGameLayerFixture {
 protected:
  // Gives back the interpreter's verdict on one line. True does not prove that something was
  // added: some commands accept an unknown level name and change nothing, so the tests check the
  // catalogues as well.
  static bool Run(const std::string& line) { return gData.Cons->InterpCommand(line.c_str()); }
  static void RunAll(const std::vector<std::string>& lines) {
    // ASSERT_TRUE leaves only this helper, not the test that called it. After a refused line the
    // remaining lines are not run, but the test's own checks still are.
    for (const std::string& l : lines) ASSERT_TRUE(Run(l)) << l;
  }
  // Looks the level up anew on each call; the tests that use an unknown name do so only inside
  // command lines, never through this helper.
  static LevelData_G* Level(const char* name) { return Sm()->GetLevelData(name); }
  // MENU (the menu level), then A and B.
  static void ThreeLevels() { RunAll({"AddLevel MENU MENUW 0 -1", "AddLevel A worlda 1 12.6", "AddLevel B WB 0 3"}); }
};

TEST_F(DeclarationCommands_GTest, LevelsTakeTheirNamesFlagsAndMenuMark) {
  ThreeLevels();
  ASSERT_EQ(Sm()->GetNbLevels(), 3);
  struct Row {
    const char* name;
    const char* world;
    // B has the same build flag 0 as MENU and still is no menu level, so the mark does not follow
    // from that flag. The title is rounded: 12.6 + 0.5 = 13.1 gives 13.
    int menu, build, title, index;
  } rows[] = {// -1 rounded (plus 0.5, truncated toward zero) is 0.
              {"MENU", "MENUW", 1, 0, 0, 0},
              {"A", "WORLDA", 0, 1, 13, 1},
              {"B", "WB", 0, 0, 3, 2}};
  for (const Row& r : rows) {
    LevelData_G* l = Level(r.name);
    ASSERT_NE(l, nullptr) << r.name;
    // The world name is stored in capitals: worlda in the script becomes WORLDA.
    EXPECT_STREQ(l->worldName, r.world);
    EXPECT_EQ(l->menuLevel, r.menu) << r.name;
    EXPECT_EQ(l->buildFlag, r.build) << r.name;
    EXPECT_EQ(l->titleTextId, r.title) << r.name;
    // The index is the order of declaration, which missions later use to name their target level.
    EXPECT_EQ(l->index, r.index) << r.name;
  }
  // Found by world name too, in any case.
  EXPECT_EQ(Level("worlda"), Level("A"));
  // A wrong count or an over-long name changes nothing.
  for (const char* bad : {"AddLevel C WC 1", "AddLevel C WC 1 2 3", "AddLevel C LONGWORLD 1 2",
                          "AddLevel ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456 WC 1 2"})
    EXPECT_FALSE(Run(bad)) << bad;
  // The four lines have one word too few, one too many, a world name of 9 characters and a level
  // name of 33; none may leave a half-made level behind.
  EXPECT_EQ(Sm()->GetNbLevels(), 3);
}

TEST_F(DeclarationCommands_GTest, CutScenesLibrariesMusicAndMovies) {
  ThreeLevels();
  // The NOWHERE lines for movies, music and material libraries must succeed although they add
  // nothing, because RunAll stops at a refusal. AddRTC with an unknown level is refused instead,
  // as the list further down shows.
  RunAll({"AddRTC ALL OUTRO INGAME SOMETHING", "AddRTC A INTRO INGAMEACTIVPLAYERRTCCAM asynccheckhandles",
          "AddLevelRTC A FIRST SECOND", "AddLevelMPEG B MOVIE1", "AddMaterialLib A LIBA PATH\\ KEYA",
          "AddMaterialLib A LIBB PATH\\ KEYB 4", "AddMUSIC A M1", "AddMUSIC A M2", "AddMUSIC B M1",
          "AddLevelMPEG NOWHERE X", "AddMUSIC NOWHERE X", "AddMaterialLib NOWHERE L P K"});
  // ALL reaches the levels already declared except the menu level.
  EXPECT_EQ(Level("MENU")->rtcs.GetSize(), 0);
  ASSERT_EQ(Level("B")->rtcs.GetSize(), 1);
  EXPECT_STREQ(Level("B")->rtcs[0].name, "OUTRO");
  EXPECT_EQ(Level("B")->rtcs[0].addedToAll, 1);
  // The last word of the ALL line is not the one the command knows, so the mark stays 0. In the
  // line for A the known word is taken although it is in small letters.
  EXPECT_EQ(Level("B")->rtcs[0].asyncCheckHandles, 0);
  ASSERT_EQ(Level("A")->rtcs.GetSize(), 2);
  EXPECT_EQ(Level("A")->rtcs[1].kind, 3);
  EXPECT_EQ(Level("A")->rtcs[1].asyncCheckHandles, 1);
  // OUTRO came first through ALL, so INTRO has index 1; the name is found whatever its case.
  EXPECT_EQ(Level("A")->GetRTCIndex(Name_K("intro")), 1);
  EXPECT_STREQ(Level("A")->firstRtc, "FIRST");
  EXPECT_STREQ(Level("A")->secondRtc, "SECOND");
  EXPECT_STREQ(Level("B")->videoName, "MOVIE1");
  ASSERT_EQ(Level("A")->materialLibs.GetSize(), 2);
  // A library line without a fourth word gets the number -1.
  EXPECT_EQ(Level("A")->GetMaterialLib(Name_K("KEYA"))->number, -1);
  EXPECT_EQ(Level("A")->GetMaterialLib(Name_K("KEYB"))->number, 4);
  EXPECT_STREQ(Level("A")->GetMaterialLib(Name_K("KEYB"))->path, "PATH\\");
  ASSERT_EQ(Level("A")->musicIds.GetSize(), 2);
  // A music name has one id across all levels: M1 in B shares the id of M1 in A, while M2 gets
  // another.
  EXPECT_EQ(Level("B")->musicIds[0], Level("A")->musicIds[0]);
  EXPECT_NE(Level("A")->musicIds[1], Level("A")->musicIds[0]);
  // Refusals.
  for (const char* bad : {"AddRTC NOWHERE X INGAME Y", "AddRTC A X INGAME", "AddRTC A LONGNAME9 INGAME Y",
                          "AddMaterialLib A LIBRARY09 P K", "AddLevelMPEG A ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"})
    EXPECT_FALSE(Run(bad)) << bad;
  // Still the two cut scenes and two libraries from before, so a refused line adds no partial
  // record.
  EXPECT_EQ(Level("A")->rtcs.GetSize(), 2);
  EXPECT_EQ(Level("A")->materialLibs.GetSize(), 2);
  // This path is 66 characters long. It is refused like the others, but also leaves a message in
  // the exception log.
  EXPECT_FALSE(Run("AddMaterialLib A LIB P" + std::string(65, 'p') + " K"));
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "path de material lib add trop long");
  // The only movie line for A had a name of 33 characters, so the refusal must leave the field
  // empty and not cut the name to fit.
  EXPECT_STREQ(Level("A")->videoName, "");
}

TEST_F(DeclarationCommands_GTest, MissionsTakeTheirKindPlatformsAndValues) {
  ThreeLevels();
  struct Row {
    const char* line;
    MISSION_TYPE kind;
    long number;
    // The defaults when words are left out are all platforms (31), -1 and 0 for the two values and
    // -1 for the level. In the GOTO1 row 4.6 and 9.5 round to 5 and 10, and B is level index 2. An
    // unknown level also gives -1 and the mission is still accepted.
    int mask, value1, value2, levelIndex;
  } rows[] = {
      {"AddMISSION A MISSION_COLLECT1", MISSION_COLLECT, 0, 31, -1, 0, -1},
      {"AddMISSION A MISSION_COLLECT2 PS2_PC", MISSION_COLLECT, 1, 5, -1, 0, -1},
      {"AddMISSION A MISSION_GOTO1 ALL_WII 4.6 9.5 B", MISSION_GOTO, 0, 31, 5, 10, 2},
      {"AddMISSION A MISSION_GOTO2 WII_WII", MISSION_GOTO, 1, 16, -1, 0, -1},
      {"AddMISSION A MISSION_GOTO3 gc_mac", MISSION_GOTO, 2, 10, -1, 0, -1},
      {"AddMISSION A MISSION_HEIST1 PS2 1 2 NOWHERE", MISSION_HEIST, 0, 4, 1, 2, -1},
  };
  for (const Row& r : rows) {
    ASSERT_TRUE(Run(r.line)) << r.line;
    // Scripts number the missions of a kind from 1 and the lookup counts from 0, so MISSION_GOTO3
    // is found as number 2.
    MissionDef_G* m = Level("A")->GetMission(r.kind, r.number);
    ASSERT_NE(m, nullptr) << r.line;
    EXPECT_EQ(m->platformMask, r.mask) << r.line;
    EXPECT_EQ(m->value1, r.value1) << r.line;
    EXPECT_EQ(m->value2, r.value2) << r.line;
    EXPECT_EQ(m->levelIndex, r.levelIndex) << r.line;
    // Declaring a mission never opens it; that takes a rule or a forced unlock.
    EXPECT_FALSE(m->IsOpened(true)) << r.line;
  }
  EXPECT_TRUE(Level("A")->GetMission(MISSION_GOTO, 0)->IsMissionOnCurrentPlateform());
  // COLLECT2 is limited to mask 5, PS2 and PC, and the platform the tests run as is neither of
  // them.
  EXPECT_FALSE(Level("A")->GetMission(MISSION_COLLECT, 1)->IsMissionOnCurrentPlateform());
  // Taken as a difference because a level already holds its check missions before any script line
  // adds to it.
  const long before = Level("A")->GetAdvancement()->GetNbMissions();
  for (const char* bad : {"AddMISSION A MISSION_COLLECT25", "AddMISSION A MISSION_NOKIND1", "AddMISSION NOWHERE MISSION_GOTO1"})
    EXPECT_FALSE(Run(bad)) << bad;
  EXPECT_EQ(Level("A")->GetAdvancement()->GetNbMissions(), before);
  RunAll({"ForceUnLock X A MISSION_COLLECT1", "SetDefaultMissionValues"});
  // Of the two COLLECT missions only the forced one is open by default, so the second command does
  // not open the rest along with it.
  EXPECT_EQ(Level("A")->GetMission(MISSION_COLLECT, 0)->openedByDefault, 1);
  EXPECT_EQ(Level("A")->GetMission(MISSION_COLLECT, 1)->openedByDefault, 0);
}

TEST_F(DeclarationCommands_GTest, StoryStepsKeepTheirMissionsWhileMoreAreDeclared) {
  ThreeLevels();
  RunAll({"AddMISSION A MISSION_TUTORIAL1", "AddLogicLevel S1 1 A NOWHERE B", "AddLogicLevel S2 2",
          "ADDLogicMission S1 tutorial A MISSION_TUTORIAL1 3", "ADDLogicMission S1 JUMPING A MISSION_TUTORIAL1 4",
          "ADDLogicMission NOSTEP HEIST A MISSION_TUTORIAL1 1", "ADDLogicMission S1 HEIST A MISSION_HEIST1 1",
          "ADDLogicOpeningMission S2 A MISSION_TUTORIAL1", "ADDLogicEndMission S1 A MISSION_TUTORIAL1",
          "ADDLogicEndMission NOSTEP A MISSION_TUTORIAL1"});
  LogicLevel_G* s1 = Sm()->GetLogicLevel("S1");
  LogicLevel_G* s2 = Sm()->GetLogicLevel("s2");
  ASSERT_NE(s1, nullptr);
  ASSERT_NE(s2, nullptr);
  ASSERT_EQ(s1->levels.GetSize(), 3);
  // The unknown level keeps its place as an empty handle. Dropping it would move B from position 2
  // to 1.
  EXPECT_EQ(s1->levels[1], BaseObject_KHdl());
  EXPECT_EQ(s1->GetLevelData(Level("B")->GetHandle()), 2);
  // Four lines were run but only two count: one names a step that does not exist, the other a
  // mission that A never declared. Both are accepted without adding a record.
  ASSERT_EQ(s1->GetNbMissions(), 2);
  EXPECT_EQ(s1->missions[0].kind, LOGIC_TUTORIAL);
  EXPECT_EQ(s1->missions[0].value, 3);
  // A kind word the command does not know becomes LOGIC_OTHER and the mission is still added;
  // tutorial in small letters is recognised.
  EXPECT_EQ(s1->missions[1].kind, LOGIC_OTHER);
  // S2 waits for its opening mission to be won, while S1 names no opening mission and is open from
  // the start.
  EXPECT_FALSE(s2->IsOpened());
  EXPECT_TRUE(s1->IsOpened());
  // Many more missions for the same level: the references stay the records.
  MissionDef_G* tutorial = Level("A")->GetMission(MISSION_TUTORIAL, 0);
  // Twenty-four more records in the same level, up to the highest number accepted for a kind, give
  // the mission storage every reason to grow. The steps hold plain pointers into it, so a record
  // that moved would leave them dangling.
  for (int n = 1; n <= 24; ++n) ASSERT_TRUE(Run("AddMISSION A MISSION_COLLECT" + std::to_string(n)));
  EXPECT_EQ(s1->missions[0].mission, tutorial);
  EXPECT_EQ(s2->openingMission, tutorial);
  EXPECT_EQ(s1->endMission, tutorial);
  // Winning the tutorial is enough to open S2, with no unlock check in between.
  tutorial->SetWon(true, true);
  EXPECT_TRUE(s2->IsOpened());
  EXPECT_FALSE(Run("AddLogicLevel S3"));
  EXPECT_FALSE(Run("ADDLogicEndMission S1 A"));
  // The refused line for S3, which lacks its second word, must not have created a step.
  EXPECT_EQ(Sm()->GetNbLogicLevels(), 2);
}

TEST_F(DeclarationCommands_GTest, CharactersMenusAndTheirCommandLines) {
  ThreeLevels();
  RunAll({"AddCharacter P_TIKO", "AddCharacter P_YVARK", "AddLevelMenu One A P_TIKO",
          "AddLevelMenu Two A P_TIKO P_YVARK", "AddLevelMenu Five A N1 N2 N3 N4 N5",
          "AddLevelMenu Unlock A P_TIKO MISSION A MISSION_COLLECT1", "AddLevelMenu Lost NOWHERE P_TIKO",
          "AddMISSION A MISSION_COLLECT1", "AddLevelDemoMenu D1 A P_TIKO MISSION A MISSION_COLLECT1",
          "AddLevelDemoMenu D2 A P_TIKO P_YVARK", "AddMpegMenu MOVIE"});
  EXPECT_EQ(Sm()->GetNbCharacters(), 2);
  EXPECT_EQ(Sm()->GetIdCharacter("p_yvark"), 1);
  EXPECT_FALSE(Run("AddCharacter"));
  EXPECT_FALSE(Run("AddCharacter A B"));
  // This name has 12 characters and is refused; the list still holds two characters afterwards.
  EXPECT_FALSE(Run("AddCharacter TWELVECHARSX"));
  EXPECT_EQ(Sm()->GetNbCharacters(), 2);
  auto& menus = Sm()->GetLevelMenus();
  // Five lines were run, but the entry for the unknown level is dropped without a refusal, so
  // Unlock ends up at index 3.
  ASSERT_EQ(menus.GetSize(), 4);
  char line[160];
  struct Row {
    long entry;
    // One character gives PlayLevel, more give PlayLevelMulti. The fifth name N5 is dropped, and
    // the word MISSION ends the list of characters, so the condition never reaches the command
    // line.
    const char* command;
  } rows[] = {{0, "PlayLevel A P_TIKO"},
              {1, "PlayLevelMulti A P_TIKO P_YVARK"},
              {2, "PlayLevelMulti A N1 N2 N3 N4"},
              {3, "PlayLevel A P_TIKO"}};
  for (const Row& r : rows) {
    menus[r.entry].GetCommand(line, sizeof line);
    EXPECT_STREQ(line, r.command);
  }
  // The mission was declared after the menu entry named it.
  EXPECT_EQ(menus[3].mission, nullptr);
  auto& demo = Sm()->GetLevelDemoMenus();
  ASSERT_EQ(demo.GetSize(), 2);
  // Unlike the menu entry above, this one was declared after its mission, so the pointer is found.
  // The lookup happens once, when the line is run.
  EXPECT_EQ(demo[0].mission, Level("A")->GetMission(MISSION_COLLECT, 0));
  // Character places that are not filled read as empty strings, so they can be compared without a
  // count.
  EXPECT_STREQ(demo[0].chars[1], "");
  EXPECT_STREQ(demo[1].chars[1], "P_YVARK");
  EXPECT_EQ(Sm()->GetMpegMenus().GetSize(), 1);
}

TEST_F(DeclarationCommands_GTest, MultiGamesChampionshipsBriefingsLanguagesAndDialogues) {
  ThreeLevels();
  RunAll({"AddComboChampionship C0 1 2 3", "AddChampionShip C1 10 11 12 ITEM1 ITEM2",
          "AddChampionShip C2 20 21 22 ITEM3", "AddComboChampionship C3 30 31 32",
          "AddMultiGame G1 5 6 2 A NOWHERE", "AddMISSION A MISSION_GOTO1", "AddMISSION A MISSION_GOTO2",
          "AddBriefingINFOS BR 55 PICT", "AddBriefingINFOS BR WON A MISSION_GOTO1",
          "AddBriefingINFOS BR 0 A MISSION_GOTO2", "AddLangDefine 0 1 1 1 ENGLISH",
          "AddLangDefine 1 2 2 2 french", "AddIngameDiaLoG G1 1 2 0.5 3 4 100 101",
          "AddIngameDiaLoG G2"});
  auto& champs = Sm()->GetChampionships();
  ASSERT_EQ(champs.GetSize(), 4);
  // A combo championship takes over the purchases of the championships declared before it. C0
  // comes first and has none; C3 collects ITEM1 and ITEM2 from C1 and ITEM3 from C2, so the order
  // of the script lines matters.
  EXPECT_EQ(champs[0].purchases.GetSize(), 0);
  ASSERT_EQ(champs[3].purchases.GetSize(), 3);
  EXPECT_EQ(champs[3].purchases[2], Name_K("ITEM3"));
  EXPECT_EQ(champs[3].missingTextId, 32);
  auto& games = Sm()->GetMultiGames();
  ASSERT_EQ(games.GetSize(), 1);
  EXPECT_EQ(games[0].computers, 2);
  ASSERT_EQ(games[0].levels.GetSize(), 2);
  // As with the story steps, an unknown level keeps its place as an empty handle.
  EXPECT_EQ(games[0].levels[1], BaseObject_KHdl());
  BriefData& briefs = Sm()->GetBriefData();
  // The three lines share the name BR and fill one record: the text, the mission that must be won
  // first and the mission the briefing is for.
  ASSERT_EQ(briefs.GetSize(), 1);
  MissionDef_G* goto1 = Level("A")->GetMission(MISSION_GOTO, 0);
  MissionDef_G* goto2 = Level("A")->GetMission(MISSION_GOTO, 1);
  EXPECT_EQ(briefs[0].textId, 55);
  EXPECT_EQ(briefs[0].mustBeWon, goto1);
  EXPECT_EQ(briefs[0].mission, goto2);
  // A briefing is due only between two wins. Before GOTO1 is won it is too early, and once GOTO2
  // itself is won it is no longer needed.
  EXPECT_EQ(briefs.GetFirstBriefInfoOK(), nullptr);
  goto1->SetWon(true, true);
  EXPECT_EQ(briefs.GetFirstBriefInfoOK(), &briefs[0]);
  goto2->SetWon(true, true);
  EXPECT_EQ(briefs.GetFirstBriefInfoOK(), nullptr);
  ArrayLang& langs = Sm()->GetArrayLang();
  ASSERT_EQ(langs.GetSize(), 2);
  EXPECT_EQ(langs[0].console, 1);
  // The language word is compared exactly, so french in small letters gives -1, yet the language
  // is still added.
  EXPECT_EQ(langs[1].console, -1);
  EXPECT_FALSE(Run("AddLangDefine 0 1 1 ENGLISH"));
  EXPECT_EQ(langs.GetSize(), 2);
  ASSERT_EQ(Sm()->GetNbDialogGroups(), 2);
  // The script manager hands out handles, so the group must be resolved and cast; a wrong object
  // type would give null and stop the test here.
  auto* g1 = dynamic_cast<DialogGroup_G*>(ResolveHandle_K(Sm()->GetDialogGroup(0)));
  auto* g2 = dynamic_cast<DialogGroup_G*>(ResolveHandle_K(Sm()->GetDialogGroup(1)));
  ASSERT_NE(g1, nullptr);
  ASSERT_NE(g2, nullptr);
  EXPECT_EQ(g1->values[0], 1.0f);
  // The group keeps the third and fourth reals the other way round.
  EXPECT_EQ(g1->values[2], 4.0f);
  EXPECT_EQ(g1->values[3], 3.0f);
  EXPECT_TRUE(g1->flag);
  // Every word after the first five numbers is a text id, here 100 and 101.
  ASSERT_EQ(g1->textIds.GetSize(), 2);
  EXPECT_EQ(g1->textIds[1], 101);
  // The words the second line lacks read as 0, not as the first line's.
  EXPECT_EQ(g2->values[0], 0.0f);
  EXPECT_EQ(g2->values[3], 0.0f);
  EXPECT_FALSE(g2->flag);
}

TEST_F(DeclarationCommands_GTest, UnlockRulesOpenTheirTargetsWhenAllTheirConditionsHold) {
  ThreeLevels();
  RunAll({"AddMISSION A MISSION_GOTO1", "AddMISSION A MISSION_GOTO2", "AddMISSION A MISSION_GOTO3",
          "UnlockNeed MISSION A MISSION_GOTO3 MISSION A MISSION_GOTO1",
          "UnlockNeed MISSION A MISSION_GOTO3 MISSION A MISSION_GOTO2", "UnlockNeed LEVEL B ALWAYS",
          "UnlockNeed ALWAYS X Y ALWAYS", "UnlockNeed LEVEL B NOSUCHKIND", "UnlockTT 77 MISSION A MISSION_GOTO3",
          "UnlockRTC OPENRTC MISSION A MISSION_GOTO3", "UnlockPlayMission MISSION A MISSION_GOTO1 MISSION A MISSION_GOTO3"});
  UnLockEvents_G& rules = Sm()->GetUnlockEvents();
  // Both lines for GOTO3 add a condition to the same rule instead of making a second one. The
  // text, the cut scene and the mission to play also go to existing rules, so the later lines add
  // nothing to the count.
  ASSERT_EQ(rules.GetSize(), 3);
  EXPECT_EQ(rules[0].textId, 77);
  EXPECT_STREQ(rules[0].rtcName, "OPENRTC");
  EXPECT_EQ(rules[0].playMission, Level("A")->GetMission(MISSION_GOTO, 0));
  EXPECT_EQ(rules[1].playMission, Level("A")->GetMission(MISSION_GOTO, 0));
  EXPECT_STREQ(rules[0].target.label, "M A GOTO3");
  MissionDef_G* g3 = Level("A")->GetMission(MISSION_GOTO, 2);
  ASSERT_TRUE(Run("CheckUnlock"));
  // LEVEL B has the condition ALWAYS, so the very first check opens it.
  EXPECT_EQ(Level("B")->GetAdvancement()->levelOpened, 1);
  EXPECT_FALSE(g3->IsOpened(false));
  Level("A")->GetMission(MISSION_GOTO, 0)->SetWon(true, true);
  Sm()->CheckUnlock(false);
  // One of the two conditions holds, which is not enough. If the two lines had made separate
  // rules, GOTO3 would be open already.
  EXPECT_FALSE(g3->IsOpened(false));
  Level("A")->GetMission(MISSION_GOTO, 1)->SetWon(true, true);
  Sm()->CheckUnlock(false);
  EXPECT_TRUE(g3->IsOpened(false));
  // The mark is set for the rule that has just opened its target and not for rule 2.
  EXPECT_EQ(rules[0].justUnlocked, 1);
  EXPECT_EQ(rules[2].justUnlocked, 0);
  EXPECT_FALSE(Run("UnlockRTC ABCDEFGHIJKLMNOPQ MISSION A MISSION_GOTO3"));
  // The name of 17 characters was refused, so the earlier one must still be there whole.
  EXPECT_STREQ(rules[0].rtcName, "OPENRTC");
}

TEST_F(DeclarationCommands_GTest, AllMissionsLeavesCheckMissionsOutAndAnAbilityOpensOnIt) {
  ThreeLevels();
  RunAll({"AddMISSION A MISSION_GOTO1", "AddMISSION B MISSION_GOTO1", "UnlockNeed ABILITY smashjump ALLMISSIONS",
          "UnlockNeed DIFFICULTY MODE_EASY MISSION A MISSION_GOTO1", "CheckUnlock"});
  // The mask has one bit per ability, and 4 is the bit of smashjump. Neither GOTO mission is won
  // at this point.
  EXPECT_EQ(Sm()->AbilityMask() & 4u, 0u);
  Level("A")->GetMission(MISSION_GOTO, 0)->SetWon(true, true);
  Sm()->CheckUnlock(true);
  // A is finished but B still has an open mission, so ALLMISSIONS looks at every level and not
  // just at one.
  EXPECT_EQ(Sm()->AbilityMask() & 4u, 0u);
  ASSERT_EQ(Sm()->GetUnlockEvents().GetSize(), 2);
  EXPECT_EQ(Sm()->GetUnlockEvents()[1].target.kind, UnlockInfo_G::DIFFICULTY);
  // The difficulty word is stored as a number in the target, 1 for MODE_EASY.
  EXPECT_EQ(Sm()->GetUnlockEvents()[1].target.value, 1);
  // The 24 check missions of each level are not won and do not count.
  Level("B")->GetMission(MISSION_GOTO, 0)->SetWon(true, true);
  Sm()->CheckUnlock(true);
  EXPECT_EQ(Sm()->AbilityMask() & 4u, 4u);
}

TEST_F(DeclarationCommands_GTest, ForcingRulesThatNeedEachOtherEnds) {
  ThreeLevels();
  RunAll({"AddMISSION A MISSION_GOTO1", "AddMISSION A MISSION_GOTO2",
          "UnlockNeed MISSION A MISSION_GOTO1 MISSION A MISSION_GOTO2",
          "UnlockNeed MISSION A MISSION_GOTO2 MISSION A MISSION_GOTO1", "ForceUnLock X A MISSION_GOTO1"});
  // Forcing a rule also forces what its conditions need, and here that leads from GOTO1 to GOTO2
  // and back to GOTO1. Getting to this line at all is half the test: without a stop the calls
  // would never return.
  EXPECT_TRUE(Level("A")->GetMission(MISSION_GOTO, 0)->IsOpened(false));
}

TEST_F(DeclarationCommands_GTest, ARuleWhoseTargetCannotOpenDoesNotHoldTheCheckForEver) {
  ThreeLevels();
  // The target names a mission no level declares: it can never open, and
  // the check ends with the rules that can.
  RunAll({"AddMISSION A MISSION_GOTO1", "UnlockNeed MISSION A MISSION_GOTO7 ALWAYS",
          "UnlockNeed MISSION A MISSION_GOTO1 ALWAYS"});
  // The rule that cannot open stands first, so the check must both pass over it to reach the next
  // rule and stop repeating once nothing more opens.
  ASSERT_TRUE(Run("CheckUnlock"));
  EXPECT_TRUE(Level("A")->GetMission(MISSION_GOTO, 0)->IsOpened(false));
}

TEST(DeclarationWords_GTest, PlatformPartsAreOredAndLanguagesCompareExactly) {
  struct Mask {
    const char* word;
    // The parts are joined by OR, not added: PS2_PC is 4 | 1 = 5, while WII_WII stays 16 and
    // ALL_WII stays 31. A word with no known part gives 0.
    long mask;
  } masks[] = {{"PS2_PC", 5}, {"ALL_WII", 31}, {"WII_WII", 16}, {"ALL", 31}, {"PC_GC_MAC", 11}, {"XBOX", 0}, {"", 0}};
  for (const Mask& m : masks) EXPECT_EQ(PlatformMaskOfWord_G(m.word), m.mask) << m.word;
  struct Lang {
    const char* word;
    // Unlike platform words, languages must match in case: English gives -1, just as a language
    // missing from the table does.
    long language;
  } langs[] = {{"JAPANESE", 0}, {"KOREAN", 9}, {"PORTUGUESE", 18}, {"English", -1}, {"POLISH", -1}};
  for (const Lang& l : langs) EXPECT_EQ(ConsoleLanguageOfWord_G(l.word), l.language) << l.word;
}

TEST_F(DeclarationCommands_GTest, StressScriptOfThreeHundredMissionsAndRules) {
  RunAll({"AddLevel MENU MENU 0 -1"});
  // The list has 13 kinds, and the 13 and 26 in the loop below depend on that length.
  const char* kinds[] = {"COLLECT", "GOTO", "CHASE", "TIMECOUNT", "SWITCH", "HEIST", "DREAM", "RAFT",
                         "GLISSADE", "SEMAPHORE", "PUSHLIFT", "SHOOTTARGET", "WII_FISH"};
  std::vector<std::string> lines;
  for (int l = 0; l < 2; ++l) lines.push_back("AddLevel L" + std::to_string(l) + " W" + std::to_string(l) + " 1 0");
  std::vector<std::pair<std::string, std::string>> missions;
  for (int i = 0; i < 300; ++i) {
    const std::string level = "L" + std::to_string(i % 2);
    const int k = (i / 2) % 13;
    // Levels alternate, the kind moves on every two steps and the number every 26, so no name
    // occurs twice in a level. For i = 299 this gives L1, kind (149 % 13) = 6 and number 12, that
    // is MISSION_DREAM12, well below the refused 25.
    const int n = (i / 26) + 1;
    const std::string name = std::string("MISSION_") + kinds[k] + std::to_string(n);
    // The index goes along as the first value, which lets the test recognise the record later.
    lines.push_back("AddMISSION " + level + " " + name + " ALL " + std::to_string(i));
    missions.emplace_back(level, name);
  }
  // Only the first rule has no need; each later one waits for the mission before it, across both
  // levels in turn.
  lines.push_back("UnlockNeed MISSION " + missions[0].first + " " + missions[0].second + " ALWAYS");
  for (int i = 1; i < 300; ++i)
    lines.push_back("UnlockNeed MISSION " + missions[i].first + " " + missions[i].second + " MISSION " +
                    missions[i - 1].first + " " + missions[i - 1].second);
  RunAll(lines);
  // Each level gets half of the 300 missions on top of its 24 check missions.
  EXPECT_EQ(Level("L0")->GetAdvancement()->GetNbMissions(), 24 + 150);
  EXPECT_EQ(Level("L1")->GetAdvancement()->GetNbMissions(), 24 + 150);
  ASSERT_EQ(Sm()->GetUnlockEvents().GetSize(), 300);
  ASSERT_TRUE(Run("CheckUnlock"));
  MissionDef_G* first = Sm()->GetMission(missions[0].first.c_str(), missions[0].second.c_str());
  MissionDef_G* second = Sm()->GetMission(missions[1].first.c_str(), missions[1].second.c_str());
  MissionDef_G* last = Sm()->GetMission(missions[299].first.c_str(), missions[299].second.c_str());
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->value1, 299);
  EXPECT_TRUE(first->IsOpened(false));
  // Conditions ask for a won mission and not an open one, so a single check opens the first and
  // the chain stops there.
  EXPECT_FALSE(second->IsOpened(false));
  // Forcing the last rule wins the whole chain before it.
  Sm()->GetUnlockEvents().ForceUnlock(299);
  Sm()->CheckUnlock(true);
  EXPECT_TRUE(last->IsOpened(false));
  // A mission from the middle of the chain stands for those between: it must be won, not merely
  // open.
  EXPECT_TRUE(Sm()->GetMission(missions[150].first.c_str(), missions[150].second.c_str())->IsWon(false));
}

}  // namespace

}  // namespace declarationcommands_gtest

// The game flow commands run as console lines against the started game layer,
// with the missions, the main player and the movie player answered by a
// recording double: the end-of-mission menus and the console hold, the
// mission numbers of pushed lines, the movie choice and what a started movie
// stops, the pages that hold the console, and the option lines.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/Language_K.h"
#include "engine/program/Program_K.h"
#include "game/core/GameFlowCommands_G.h"
#include "game/core/GameFlowServices_G.h"
#include "game/core/GameLogicAgent_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelManipulator_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/MusicManager_G.h"
#include "game/menus/MenuManager_G.h"
#include "game/objects/volumes/MissionVolumeAgent_G.h"
#include "host/os/Options.h"
#include "host/syscfg/SysCfg.h"
#include "tests/support/LevelFlowFixture.h"
#include "tests/support/TempDisc.h"

namespace gameflowcommands_gtest {

namespace {

using Lines = std::vector<std::string>;

// Runs game flow console lines against real missions, menus and options, while this double stands
// in for the services they call. Each service call adds a line of text to a log, and the flags of
// the double decide whether a page opens, a movie starts or a main player exists. A test sets
// those flags, runs a line, then compares its result, the log and the console's paused flag. The
// fixture installs the double after the game layer has started and removes it before that layer is
// torn down.
struct RecordingGameFlow : GameFlowServices_G {
  void StartMission(MissionDef_G* m, bool restart) override {
    log.push_back("StartMission " + Id(m) + (restart ? " restart" : ""));
  }
  // The answer comes from the live volumes, not from a flag, so a LaunchMission line succeeds or
  // fails with the volume it names.
  bool AddMissionOfVolume(unsigned long v) override {
    log.push_back("AddMissionOfVolume");
    return MissionVolumeAgent_G::GetVolumeFromId(v) != nullptr;
  }
  void WinMission(MissionDef_G* m) override { log.push_back("WinMission " + Id(m)); }
  void ContinueAfterMission(MissionDef_G* m) override { log.push_back("ContinueAfterMission " + Id(m)); }
  void SetSoonToBeCleaned(MissionDef_G* m) override { log.push_back("SoonToBeCleaned " + Id(m)); }
  void StartMissionVolume(MissionDef_G* m) override { log.push_back("StartMissionVolume " + Id(m)); }
  void EnterMissionVolume(MissionDef_G* m) override { log.push_back("EnterMissionVolume " + Id(m)); }
  // Only the templated mission swaps the menu; others get back the type passed in. Success and
  // failure give different menus, so a mix-up of the two calls would show.
  MENU_TYPE GetSuccessMenu(MissionDef_G* m, MENU_TYPE type) override { return m == templated ? MENU_MINIGAME_SUCCESS : type; }
  MENU_TYPE GetFailureMenu(MissionDef_G* m, MENU_TYPE type) override { return m == templated ? MENU_GAME_WON : type; }
  bool HasMainPlayer() const override { return mainPlayer; }
  bool CallMenuPause(MENU_TYPE type, const MenuParams& p) override {
    log.push_back("CallMenuPause " + std::to_string(type) + " " + std::to_string(p.definition));
    return opens;
  }
  bool AddTextInfos(long text, long value) override {
    log.push_back("AddTextInfos " + std::to_string(text) + " " + std::to_string(value));
    return opens;
  }
  void StopLastDialog() override { log.push_back("StopLastDialog"); }
  void StopAnimLoading(bool stop) override { log.push_back(stop ? "StopAnimLoading on" : "StopAnimLoading off"); }
  // With the default flags the movie does not start, so a test must set starts to see what follows
  // a started one.
  bool PlayMovie(const char* path, unsigned long flags) override {
    log.push_back(std::string("PlayMovie ") + path + " " + std::to_string(flags));
    return starts;
  }
  void LockHomeButtonMgr(float s) override { log.push_back("LockHomeButtonMgr " + std::to_string(s)); }

  // Number 0 stands for no mission in these lines, which is why "StartMission 0" is logged with a
  // 0.
  static std::string Id(MissionDef_G* m) { return std::to_string(LevelAdvancement_G::GetMissionId(m)); }
  // Emptying the log on each read makes every comparison cover only the calls made since the last
  // one.
  Lines Take() {
    Lines out;
    out.swap(log);
    return out;
  }
  Lines log;
  MissionDef_G* templated = nullptr;
  bool mainPlayer = false, opens = false, starts = false;
};

class GameFlowCommands_GTest : public LevelFlowFixture {
 protected:
  // The base set-up comes first because the lines below need the started layer. The two missions
  // go in through the console command itself and are then looked up by game name and mission name.
  void SetUp() override {
    LevelFlowFixture::SetUp();
    GameFlowServices_G::Install(&fake);
    for (const char* line : {"AddMISSION W MISSION_GOTO1", "AddMISSION W MISSION_GOTO2"}) ASSERT_TRUE(Line(line));
    goto1 = Sm()->GetMission("W", "MISSION_GOTO1");
    goto2 = Sm()->GetMission("W", "MISSION_GOTO2");
    ASSERT_NE(goto2, nullptr);
  }
  // The double is a member of the fixture, so it is uninstalled here, before it is destroyed. The
  // console hold is cleared as well, so a test that ended while holding it leaves nothing behind
  // for the base tear-down.
  void TearDown() override {
    GameFlowServices_G::Install(nullptr);
    gData.Cons->DisableFlag(CONSOLE_PAUSED);
    LevelFlowFixture::TearDown();
  }
  static bool Held() { return gData.Cons->IsFlagEnable(CONSOLE_PAUSED) != 0; }
  static std::string Id(MissionDef_G* m) { return RecordingGameFlow::Id(m); }
  // The playable game W with its logic agent.
  GameLogicAgent_G* Playable() {
    // The game must exist before the line runs, since the line finds it by the name W.
    game = MakeGame("W");
    EXPECT_TRUE(Line("SetGameLogicAgent W GameLogicAgent_G"));
    return dynamic_cast<GameLogicAgent_G*>(Sm()->GetLogicAgent(Game_KHdl(game->GetHandle())));
  }
  static MenuManager_G* Menu(LogicAgent_G* logic) { return dynamic_cast<MenuManager_G*>(logic->GetMenuManager()); }

  TempDisc disc;
  RecordingGameFlow fake;
  MissionDef_G* goto1 = nullptr;
  MissionDef_G* goto2 = nullptr;
};

TEST_F(GameFlowCommands_GTest, EndOfMissionMenusTakeTheirTypeFromTheWordsAndHoldTheConsoleOnlyWhenOneOpens) {
  // No playable game: no menu opens to give the console back, so none is held.
  EXPECT_FALSE(Line("AskMenuSave 0 MENU_SAVE"));
  EXPECT_FALSE(Line("AskFailureMenu 0"));
  EXPECT_FALSE(Held());

  GameLogicAgent_G* logic = Playable();
  ASSERT_NE(logic, nullptr);
  // Makes goto2 the mission with its own menus, while goto1 keeps the default ones. The table can
  // then tell a type chosen by a word from one chosen by the template.
  fake.templated = goto2;
  const std::string m = Id(goto1), t = Id(goto2);
  struct Case {
    std::string line;
    MENU_TYPE type;
  } cases[] = {{"AskMenuSave 0 MENU_SAVE", MENU_SAVE},
               // The mission words apply only with a mission.
               {"AskMenuSave 0 MENU_LEVELSUCCESS", MENU_MISSION_SUCCESS},
               {"AskMenuSave 0", MENU_MISSION_SUCCESS},
               {"AskMenuSave " + m + " MENU_LEVELSUCCESS", MENU_LEVEL_SUCCESS},
               {"AskMenuSave " + m + " menu_gamewon", MENU_GAME_WON},
               {"AskMenuSave " + m + " MENU_MINIGAMESUCCESS", MENU_MINIGAME_SUCCESS},
               {"AskMenuSave " + m + " MENU_CHAMPNEXTPLAYER", MENU_CHAMPIONSHIP_NEXT},
               {"AskMenuSave " + m + " MENU_CHAMPRESULT", MENU_CHAMPIONSHIP_RESULT},
               {"AskMenuSave " + m + " MENU_SAVE", MENU_SAVE},
               {"AskMenuSave 0 MENU_STARTCHAMPIONSHIP", MENU_CHAMPIONSHIP_START},
               // The running template's menu, unless a word overrides it.
               {"AskMenuSave " + t, MENU_MINIGAME_SUCCESS},
               {"AskMenuSave " + t + " MENU_NOSUCH", MENU_MINIGAME_SUCCESS},
               {"AskMenuSave " + t + " MENU_GAMEWON", MENU_GAME_WON},
               {"AskFailureMenu " + m, MENU_MISSION_FAILED},
               {"AskFailureMenu " + t, MENU_GAME_WON}};
  // The cases share one menu manager and one game, so the request flag is cleared before each line
  // and the pause after it. Otherwise a case could pass on what the one before it left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    gData.UnpauseAppRequested = false;
    EXPECT_TRUE(Line(c.line));
    // The last menu is remembered after the menu has closed, so the chosen type can still be read
    // although the active menu is already none.
    EXPECT_EQ(Menu(logic)->GetLastMenu(), c.type);
    // The least menu has no screen: it closes as it opens, ends the pause
    // and gives the held console back.
    EXPECT_EQ(Menu(logic)->GetActiveMenu(), MENU_NONE);
    EXPECT_TRUE(gData.UnpauseAppRequested);
    EXPECT_FALSE(Held());
    Sm()->paused = false;
  }
  // The splash screen gives the console back at once: its menu stays open.
  EXPECT_TRUE(Line("AskMenuSave 0 MENU_SPLASHSCREEN"));
  EXPECT_EQ(Menu(logic)->GetActiveMenu(), MENU_SPLASH);
  EXPECT_FALSE(Held());
  // This menu is still open, so the pause has to be ended by hand.
  logic->StopPauseGame();
  Sm()->paused = false;
}

// A mission number must be wholly numeric and belong to a live mission. "12ab", "-3" and 987654
// fail with an empty log, so the service is not reached. Zero is accepted by StartMission, is
// accepted without a call by MissionSoonToBeCleaned, and is refused by TeleportToMission.
// LaunchMission differs: its number always reaches the service in these cases, and the service's
// answer becomes the result.
TEST_F(GameFlowCommands_GTest, PushedNumbersNameOnlyLiveMissionsAndVolumes) {
  const std::string m = Id(goto1);
  struct Case {
    std::string line;
    bool ok;
    Lines log;
  } cases[] = {{"STARTMission " + m + " TRUE", true, {"StartMission " + m + " restart"}},
               {"StartMission " + m + " FALSE", true, {"StartMission " + m}},
               {"StartMission 0 FALSE", true, {"StartMission 0"}},
               {"StartMission 987654 FALSE", false, {}},
               {"StartMission -3 FALSE", false, {}},
               {"StartMission 12ab FALSE", false, {}},
               {"ContinueAfterMission " + m, true, {"ContinueAfterMission " + m}},
               {"MissionSoonToBeCleaned 0", true, {}},
               {"MissionSoonToBeCleaned " + m, true, {"SoonToBeCleaned " + m}},
               {"StartMissionVolume " + m, true, {"StartMissionVolume " + m}},
               {"StartMissionVolume 987654", false, {}},
               {"TeleportToMission 0", false, {}},
               {"WinCurrentMission", true, {"WinMission 0"}},
               // A name the current level lacks would win the running mission.
               {"WinCurrentMission MISSION_NOSUCH1", false, {}},
               {"LaunchMission 0", false, {"AddMissionOfVolume"}},
               {"LaunchMission 4294967295", false, {"AddMissionOfVolume"}}};
  for (const Case& c : cases) {
    EXPECT_EQ(Line(c.line), c.ok) << c.line;
    EXPECT_EQ(fake.Take(), c.log) << c.line;
  }

  // A mission volume is named by its handle word while it lives.
  BaseObject_KHdl volume = cm().NewObject("MissionVolumeAgent_G");
  auto* v = dynamic_cast<MissionVolumeAgent_G*>(ResolveHandle_K(volume));
  ASSERT_NE(v, nullptr);
  // Linking the volume to the mission is enough for the lookup by mission to find it.
  v->mission = goto2;
  EXPECT_EQ(MissionVolumeAgent_G::GetVolumeForMissionDef(goto2), v);
  // The text is built while the volume lives and used twice. The same number must launch before
  // the deletion and be refused after it, so a stale number cannot reach a dead volume.
  const std::string line = "LaunchMission " + std::to_string(v->GetVolumeId());
  EXPECT_TRUE(Line(line));
  cm().DeleteHandle(volume);
  EXPECT_EQ(MissionVolumeAgent_G::GetVolumeForMissionDef(goto2), nullptr);
  EXPECT_FALSE(Line(line));
}

// The rule makes goto2 wait for goto1 to be won. Teleporting to goto2 therefore marks goto1 as
// won, which opens goto2.
TEST_F(GameFlowCommands_GTest, TeleportingToAClosedMissionForcesItsRuleAndEntersItsVolume) {
  ASSERT_TRUE(Line("UnlockNeed MISSION W MISSION_GOTO2 MISSION W MISSION_GOTO1"));
  ASSERT_FALSE(goto2->IsOpened(false));
  // Set as won beforehand so that the last check means something: the teleport must clear the
  // target's own win so it can be played again.
  goto2->SetWon(true, false);
  EXPECT_TRUE(Line("TeleportToMission " + Id(goto2)));
  EXPECT_TRUE(goto1->IsWon(false));
  EXPECT_TRUE(goto2->IsOpened(false));
  EXPECT_FALSE(goto2->IsWon(false));
  EXPECT_EQ(fake.Take(), Lines{"EnterMissionVolume " + Id(goto2)});
}

// The two commands differ without a main player: StartTUTORIAL fails, while AddTextInfos succeeds
// and does nothing. With a player both return what the service answers, and the console is held
// only on a yes, because a page that never opened could not give it back.
TEST_F(GameFlowCommands_GTest, PagesHoldTheConsoleOnlyWhenTheyOpen) {
  struct Case {
    const char* line;
    bool mainPlayer, opens, ok, held;
    Lines log;
  } cases[] = {{"StartTUTORIAL 7", false, true, false, false, {}},
               {"StartTUTORIAL 7", true, false, false, false, {"CallMenuPause 10 7"}},
               {"StartTUTORIAL 7", true, true, true, true, {"CallMenuPause 10 7"}},
               {"AddTextInfos 12 3", false, true, true, false, {}},
               {"AddTextInfos 12 3", true, false, false, false, {"AddTextInfos 12 3"}},
               {"AddTextInfos 12 3", true, true, true, true, {"AddTextInfos 12 3"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + std::string(c.mainPlayer ? " player" : "") + (c.opens ? " opens" : ""));
    fake.mainPlayer = c.mainPlayer;
    fake.opens = c.opens;
    EXPECT_EQ(Line(c.line), c.ok);
    EXPECT_EQ(Held(), c.held);
    EXPECT_EQ(fake.Take(), c.log);
    // Drops the hold a successful case leaves, so the next case starts with a free console.
    gData.Cons->DisableFlag(CONSOLE_PAUSED);
  }
  // A paused game shows no information page.
  Sm()->paused = true;
  // The last case left both the main player and opens set to true, so the pause alone accounts for
  // the empty log.
  EXPECT_TRUE(Line("AddTextInfos 12 3"));
  EXPECT_TRUE(fake.Take().empty());
  Sm()->paused = false;
}

// Each case puts files on a disc and checks which one is chosen. A wide screen with German finds
// A_DE_16_9 and returns flags 4, the value seen whenever a 16_9 form is taken. If no candidate
// exists the plain name comes back with flags 0, as for A_US_16_9 on a screen that is not wide.
TEST_F(GameFlowCommands_GTest, TheMovieIsTheFirstCandidateOnTheDiscByAspectAndLanguage) {
  const host::Options saved = host::GetOptions();
  struct Case {
    std::vector<std::string> files;
    bool wide;
    int language;
    const char* name;
    const char* path;
    unsigned long flags;
    bool locks;
  } cases[] = {
      {{"A", "A_4_3", "A_US"}, false, -1, "A", "A", 0, false},
      {{"A_16_9", "A_4_3"}, true, -1, "A", "A_16_9", 4, false},
      {{"A_16_9", "A_4_3"}, false, -1, "A", "A_4_3", 0, false},
      {{"A_FR", "A_US"}, false, host::syscfg::kFrench, "A", "A_FR", 0, false},
      {{"A_JP", "A_DE_16_9"}, true, host::syscfg::kGerman, "A", "A_DE_16_9", 4, false},
      {{"A_IT"}, false, host::syscfg::kItalian, "A", "A_IT", 0, false},
      {{"A_DU"}, false, host::syscfg::kDutch, "A", "A_DU", 0, false},
      {{"A_SP"}, false, host::syscfg::kSpanish, "A", "A_SP", 0, false},
      {{"A_JP"}, false, host::syscfg::kJapanese, "A", "A_JP", 0, false},
      // Another console language plays the American form.
      {{"A_US"}, false, host::syscfg::kKorean, "A", "A_US", 0, false},
      {{"A_US_16_9"}, false, -1, "A", "A", 0, false},
      {{}, true, -1, "A", "A", 0, false},
      // The strap (named at the top of the folder) locks the Home Button
      // Menu before its language forms only.
      {{"strap_US"}, false, -1, "strap", "strap_US", 0, true},
      {{"STRAP"}, false, -1, "STRAP", "STRAP", 0, false},
  };
  // Numbers a folder per case (C0, C1 and so on), so files written for one case are not candidates
  // in the next. The strap cases share the top folder instead, because the name is recognised only
  // there.
  int n = 0;
  for (const Case& c : cases) {
    const bool top = !strcasecmp(c.name, "STRAP");
    const std::string sub = top ? "" : "C" + std::to_string(n) + "\\";
    const std::string dir = "VIDEOS/NTSC/" + std::string(top ? "" : "C" + std::to_string(n) + "/");
    ++n;
    // Files carry the .BIK ending on the disc, but the chosen path is expected without it.
    for (const std::string& f : c.files) disc.Write(dir + f + ".BIK", "x");
    // Starts from the saved options, so only the aspect and the language vary between cases.
    host::Options options = saved;
    options.wide = c.wide;
    options.language = c.language;
    host::SetOptions(options);
    const std::string name = sub + c.name;
    char path[256];
    // A value no case expects, so a call that failed to write the flags would be noticed.
    unsigned long flags = 99;
    GameFlowCommands_G::ChooseMoviePath(name.c_str(), path, sizeof path, flags);
    // The expected path keeps the folder part of the name and swaps the last part. In the second
    // case "C1\A" loses its one-letter name, and adding "A_16_9" gives VIDEOS\NTSC\C1\A_16_9.
    EXPECT_EQ(std::string(path), "VIDEOS\\NTSC\\" + name.substr(0, name.size() - std::strlen(c.name)) + c.path) << name;
    EXPECT_EQ(flags, c.flags) << name;
    // The only call expected here is the Home Button lock, so a log that is not empty means it was
    // locked.
    EXPECT_EQ(!fake.Take().empty(), c.locks) << name;
  }
  // The 50 Hz modes read the PAL folder.
  gData.PlatformFlags |= 0x80;
  char path[256];
  unsigned long flags;
  GameFlowCommands_G::ChooseMoviePath("B", path, sizeof path, flags);
  EXPECT_STREQ(path, "VIDEOS\\PAL\\B");
  // The platform flags and the options are global, so both are put back for later tests.
  gData.PlatformFlags &= ~0x80u;
  host::SetOptions(saved);
}

// Follows ChoosePlayMovie from refusal to a started movie. A missing name or the 0x200 program
// flag makes the line fail before any service is called. With the file on the disc the dialogue is
// stopped before the movie is asked to play, even if it then does not start. The music, the pause
// and the movie-seen mark wait for the service to say yes.
TEST_F(GameFlowCommands_GTest, OnlyAStartedMovieStopsTheDialogueAndTheMusicAndPausesTheProgram) {
  auto* music = dynamic_cast<MusicManager_G*>(ResolveHandle_K(Sm()->GetMusicMgr()));
  ASSERT_NE(music, nullptr);
  auto* manip = dynamic_cast<LevelManipulator_G*>(ResolveHandle_K(level().GetLevelManipulator()));
  ASSERT_NE(manip, nullptr);
  // Gives the music a zone to lose, and the drain below empties the pushed lines so that later
  // checks see only what the movie adds.
  music->SetMusicZone(3);
  Drain();
  EXPECT_FALSE(Line("ChoosePlayMovie"));
  gData.ProgramFlags |= 0x200;
  EXPECT_FALSE(Line("ChoosePlayMovie M"));
  gData.ProgramFlags &= ~0x200u;
  EXPECT_TRUE(fake.Take().empty());

  // Not on the disc, or there and not started: the music plays on, and
  // nothing waits for the movie's end.
  gData.TimeFactor = 0.5f;
  // The file is missing, yet the line succeeds and the service is still asked with the plain path.
  // The time factor returns to 1 even though nothing starts.
  EXPECT_TRUE(Line("ChoosePlayMovie M"));
  EXPECT_EQ(gData.TimeFactor, 1.0f);
  EXPECT_EQ(fake.Take(), Lines{"PlayMovie VIDEOS\\NTSC\\M 0"});
  disc.Write("VIDEOS/NTSC/M.BIK", "x");
  EXPECT_TRUE(Line("ChoosePlayMovie M"));
  EXPECT_EQ(fake.Take(), (Lines{"StopLastDialog", "PlayMovie VIDEOS\\NTSC\\M 0"}));
  EXPECT_EQ(music->GetZone(), 3);
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(Sm()->paused);
  EXPECT_FALSE(manip->IsMovieSeen());

  struct Case {
    const char* line;
    bool paused;
  } cases[] = {{"ChoosePlayMovie M FALSE", false}, {"ChoosePlayMovie M", true}};
  fake.starts = true;
  // The case that does not pause runs first. The other way round, the pause left by the default
  // form would make the FALSE form look as if it paused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    music->SetMusicZone(3);
    EXPECT_TRUE(Line(c.line));
    EXPECT_EQ(fake.Take(), (Lines{"StopLastDialog", "PlayMovie VIDEOS\\NTSC\\M 0"}));
    EXPECT_EQ(music->GetZone(), 0);
    // A started movie pushes one CheckHandles line, which is drained here rather than run.
    EXPECT_EQ(Drain(), Lines{"CheckHandles"});
    EXPECT_EQ(Sm()->paused, c.paused);
    EXPECT_TRUE(manip->IsMovieSeen());
    // The game is released after the movie only if the movie paused it, so this mark must match
    // the pause.
    EXPECT_EQ(manip->IsUnpauseAfterMovie(), c.paused);
  }
  Sm()->paused = false;
}

// The ratio lines run in order on the same options, so each mode also depends on the line before.
// "16:9" is accepted but changes nothing: the mode stays 1 after "16/9" and stays 0 after "4/3". A
// missing or an extra word is refused and leaves the mode alone.
TEST_F(GameFlowCommands_GTest, OptionAndTextLines) {
  CTFGameMgr_G& options = Sm()->GetCTFGameMgr();
  struct Ratio {
    const char* line;
    bool ok;
    long mode;
  } ratios[] = {{"SetDefaultRatio 16/9", true, 1}, {"SetDefaultRatio 16:9", true, 1}, {"SetDefaultRatio 4/3", true, 0},
                {"SetDefaultRatio 16:9", true, 0}, {"SetDefaultRatio", false, 0},      {"SetDefaultRatio 16/9 x", false, 0}};
  for (const Ratio& r : ratios) {
    EXPECT_EQ(Line(r.line), r.ok) << r.line;
    EXPECT_EQ(options.GetVideoMode(), r.mode) << r.line;
  }

  EXPECT_TRUE(Line("ChangeStartBase _B2"));
  EXPECT_STREQ(Game_K::m_AddStartBaseName.Get(), "_B2");
  // Without a word the line clears the suffix instead of keeping "_B2".
  EXPECT_TRUE(Line("ChangeStartBase"));
  EXPECT_STREQ(Game_K::m_AddStartBaseName.Get(), "");

  EXPECT_TRUE(Line("EnableNightmareDifficulty"));
  // The command both unlocks difficulty 4 and selects it.
  EXPECT_EQ(*options.DifficultyUnlocked(4), 1);
  EXPECT_EQ(options.GetDifficulty(), 4);

  // The word is compared with its case: "OFF" does not count as off, so only the lower-case form
  // asks for the loading animation to stop.
  for (const char* line : {"SetLoadingDraw OFF", "SetLoadingDraw off"}) EXPECT_TRUE(Line(line));
  EXPECT_EQ(fake.Take(), (Lines{"StopAnimLoading off", "StopAnimLoading on"}));

  // Empties what earlier lines pushed, so the list below holds the legal text's lines alone.
  Drain();
  ASSERT_TRUE(Line("DisplayLegalText"));
  // The file name carries the language number, so the check follows whatever language is set. The
  // order of the pushed lines matters: the material library is loaded while its big file is open,
  // and the handles are checked after it is closed.
  const std::string name = "LEG_" + std::to_string(GetLanguage(false)) + "_L";
  EXPECT_EQ(Drain(), (Lines{"OpenBF\tDATAS\\" + name, "LoadMaterialLib\tLEVELS\\LOADING\\" + name, "CloseBF",
                            "CheckHandles"}));
}

}  // namespace

}  // namespace gameflowcommands_gtest

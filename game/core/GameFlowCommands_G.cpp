/*
 * Carries out console commands that drive the flow of the game. The handlers take no parameters:
 * they read the words of the current line through the shared word helpers, find the objects they
 * need from the global managers, and hand the work to the script manager or to the installed
 * services. Their result says whether the line was accepted, and several accept a line that finds
 * nothing to do. Menus and pages also hold the console by its pause flag, which must be released
 * again or the console stays held. The handlers become reachable once the registration function at
 * the end has run.
 */
#include "game/core/GameFlowCommands_G.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "engine/core/ClassManager_K.h"
#include "engine/core/File_K.h"
#include "engine/platform/Language_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/core/CommandWords_G.h"
#include "game/core/GameFlowServices_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelManipulator_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/MissionDef_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/core/GameFlowFlags_G.h"
#include "game/core/GlobalScriptManager_G.h"

namespace {

using global_script_manager_g::Sm;
using game_flow_flags_g::kWorldMovieBit;
using namespace CommandWords_G;

// Bit of the program flags that makes ChoosePlayMovie return false before it touches anything.
constexpr unsigned long kMoviesOff = 0x200;
// Three bits of the platform flags; one of them being set is enough to read movies from the PAL
// folder instead of the NTSC one.
constexpr uint32_t kPalBits = 0x181;
// Movie flag of the wide forms.
constexpr unsigned long kWideMovie = 4;
// Seconds for which the Home Button Menu is locked when the movie asked for is STRAP.
constexpr float kStrapLock = 1.5f;

GameFlowServices_G& Services() { return GameFlowServices_G::Get(); }
// Handlers return this value directly as their own result, so one statement both reports the
// reason and ends the command. Without a console nothing is reported and the result is false.
bool Refuse(const char* why) { return gData.Cons ? gData.Cons->RefuseLine(why) : false; }

// A word longer than the buffer is cut to fit. The cast to unsigned char is needed because toupper
// is undefined for negative character values.
void Upper(int i, char* out, std::size_t size) {
  std::snprintf(out, size, "%s", Word(i));
  for (char* p = out; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
}

// A decimal word of digits only; false for anything else.
bool Decimal(const char* word, unsigned long& value) {
  // Ten digits are enough for the largest 32-bit number, 4294967295. The digit check matters
  // because strtoul alone would accept signs, leading blanks and trailing text, so "-1" or "12x"
  // would pass as numbers.
  if (!word || !*word || std::strlen(word) > 10) return false;
  for (const char* p = word; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  value = std::strtoul(word, nullptr, 10);
  return true;
}

// The mission of word i; false once the line is refused.
bool MissionWord(int i, MissionDef_G*& mission) { return GameFlowCommands_G::ReadMission(Word(i), mission); }

// The game of the world named by word i, null when there is none.
Game_K* GameOfWorld(int i) {
  // The name is looked up among objects of class WORLD_K, and the world then leads to its game
  // through the game manager, where a negative id means that no game runs it.
  if (!gData.ClassMgr || !gData.GameMgr) return nullptr;
  const BaseObject_KHdl world = gData.ClassMgr->GetObjectByName(Name_K(Word(i)), Name_K("WORLD_K"));
  if (!ResolveHandle_K(world)) return nullptr;
  const long id = gData.GameMgr->GetGameIdByWorld(World_KHdl(world));
  return id >= 0 ? gData.GameMgr->GetGame(id) : nullptr;
}

// The logic agents that run playable levels, in game order.
long PlayableLogicAgents(LogicAgent_G** out, long max) {
  ScriptManager_G* sm = Sm();
  GameManager_K* gm = gData.GameMgr;
  long n = 0;
  // Games without a logic agent, or with one of another game type, are skipped and the output is
  // packed: if only games 0 and 2 qualify, the first two entries are filled and the result is 2.
  for (long i = 0; sm && gm && i < gm->GetGameCount() && n < max; ++i)
    if (Game_K* game = gm->GetGame(i))
      if (LogicAgent_G* logic = sm->GetLogicAgent(Game_KHdl(game->GetHandle())); logic && logic->GetGameType() == 1)
        out[n++] = logic;
  return n;
}

// The hold is a flag, not a counter: however often it is set, a single release ends it.
void HoldConsole() {
  if (gData.Cons) gData.Cons->EnableFlag(CONSOLE_PAUSED);
}
void ReleaseConsole() {
  if (gData.Cons) gData.Cons->DisableFlag(CONSOLE_PAUSED);
}

// Holds the console and opens the menu on every playable game. With no
// playable game no menu could open and release the console again: the line
// is refused instead of holding it for good.
bool OpenMenuOnPlayableGames(MENU_TYPE type, MissionDef_G* mission, bool release) {
  LogicAgent_G* logics[16];
  const long n = PlayableLogicAgents(logics, 16);
  if (n == 0) return Refuse("no playable game to open the menu on");
  // The hold comes only after the check for a playable game, and before the menus open. The splash
  // screen passes release as true, because its caller has just freed the console and it must not
  // be held again.
  if (!release) HoldConsole();
  MenuParams params;
  params.definition = LevelAdvancement_G::GetMissionId(mission);
  for (long i = 0; i < n; ++i) logics[i]->PauseGame(0, type, &params);
  return true;
}

HudLink_G* Hud() {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetHud() : nullptr;
}

void FadeFromBlack() {
  if (HudLink_G* hud = Hud()) hud->StartFadeFromBlack(0.3f, Agent_KHdl(), 0, 0, false, false, false);
}

LevelData_G* CurrentLevel() {
  ScriptManager_G* sm = Sm();
  // The cast gives null both when the handle leads to no object and when the object is of another
  // class, so callers need a single null test.
  return sm ? dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData())) : nullptr;
}

MusicManager_G* Music() {
  ScriptManager_G* sm = Sm();
  return sm ? dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr())) : nullptr;
}

LevelManipulator_G* LevelManipulator() {
  ScriptManager_G* sm = Sm();
  auto* level = sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
  // Null at any step of the chain, from script manager to level agent to its manipulator, ends in
  // null.
  return level ? dynamic_cast<LevelManipulator_G*>(ResolveHandle_K(level->GetLevelManipulator())) : nullptr;
}

// ------------------------------------------------------------ levels, players

bool UpdateInterfaceToBeDraw() {
  if (ScriptManager_G* sm = Sm()) sm->UpdateInterfaceToBeDrawn();
  return true;
}

bool ChangeCurrentPerso() {
  ScriptManager_G* sm = Sm();
  // The count includes the command word itself, so two or three words mean one or two names. With
  // one name the second is passed as null.
  if (!sm || Argc() < 2 || Argc() > 3) return false;
  char first[64], second[64];
  Upper(1, first, sizeof first);
  Upper(2, second, sizeof second);
  sm->ChangePerso(first, Argc() == 3 ? second : nullptr);
  return true;
}

bool ChangeStartBase() {
  // Exactly one name sets the start base; any other number of words clears it.
  if (Argc() == 2)
    Game_K::m_AddStartBaseName.StrCpy(Word(1));
  else
    Game_K::m_AddStartBaseName.Empty();
  return true;
}

bool ReplacePlayer() {
  if (Argc() < 2) return false;
  Game_K* game = GameOfWorld(1);
  if (!game) return false;
  // The players are put back first and the fade from black is asked for last, after the block on
  // the fader has been lifted.
  Services().ReplacePlayers(game);
  if (HudLink_G* hud = Hud()) hud->SetBlockFader(false);
  FadeFromBlack();
  return true;
}

bool GotoDummyName() {
  // With no main player there is nobody to move, and the line still counts as done. Otherwise the
  // fade and the clearing of the pending menu follow whether or not a node of that name was found.
  if (!Services().HasMainPlayer()) return true;
  Services().GotoDummyName(Word(1));
  FadeFromBlack();
  Services().ClearPendingMenu();
  return true;
}

// ------------------------------------------------------------------ missions

bool StartMission() {
  MissionDef_G* mission;
  if (!MissionWord(1, mission)) return false;
  // Only TRUE, in upper or lower case, asks for a restart. The number 0 is valid and passes a null
  // mission on.
  Services().StartMission(mission, !strcasecmp(Word(2), "TRUE"));
  return true;
}

bool LaunchMission() {
  unsigned long volume = 0;
  // This number names a mission volume, not a mission, so ReadMission is not used. A word that is
  // no number stops at the first test and never reaches the service.
  if (!Decimal(Word(1), volume) || !Services().AddMissionOfVolume(volume))
    return Refuse("the number names no mission volume of this run");
  return true;
}

bool StartMissionVolume() {
  MissionDef_G* mission;
  if (!MissionWord(1, mission)) return false;
  // The number 0 is accepted and does nothing.
  if (mission) Services().StartMissionVolume(mission);
  return true;
}

bool TeleportToMission() {
  MissionDef_G* mission;
  ScriptManager_G* sm = Sm();
  // Unlike in the neighbouring commands, 0 is not accepted here, since there must be a mission to
  // teleport to.
  if (!sm || !MissionWord(1, mission) || !mission) return false;
  if (!mission->IsOpened(false)) {
    UnLockEvents_G& rules = sm->GetUnlockEvents();
    // Only the first unlock rule that targets this mission is forced, and the check after the loop
    // then runs over the rules. That check is made even when no rule names the mission.
    for (long i = 0; i < rules.GetSize(); ++i)
      if (rules[i].target.kind == UnlockInfo_G::MISSION && rules[i].target.GetMission() == mission) {
        rules.ForceUnlock(i);
        break;
      }
    sm->CheckUnlock(true);
  }
  // The mission loses its won state before the player enters its volume, so it is not entered as
  // one already won.
  mission->SetWon(false, false);
  Services().EnterMissionVolume(mission);
  return true;
}

bool WinCurrentMission() {
  MissionDef_G* mission = nullptr;
  if (Argc() > 1) {
    ScriptManager_G* sm = Sm();
    LevelData_G* level = CurrentLevel();
    // A mission is looked up only when a name is given, and then only within the current level.
    // Without a name null goes on to the service, which stands for the mission now running.
    mission = sm && level ? sm->GetMission(level->levelName, Word(1)) : nullptr;
    // A name that misses would win whatever mission runs instead.
    if (!mission) return Refuse("no such mission in the current level");
  }
  Services().WinMission(mission);
  return true;
}

bool LoseCurrentMission() {
  Services().LoseMission();
  return true;
}

bool ContinueAfterMission() {
  MissionDef_G* mission;
  if (!MissionWord(1, mission)) return false;
  Services().ContinueAfterMission(mission);
  return true;
}

bool MissionSoonToBeCleaned() {
  MissionDef_G* mission;
  if (!MissionWord(1, mission)) return false;
  if (mission) Services().SetSoonToBeCleaned(mission);
  return true;
}

bool CheckAutoStart() {
  Services().CheckAutoStart();
  return true;
}

bool SeeStartedMission() {
  Services().SeeStartedMission();
  return true;
}

// Accepts the line and changes nothing, for command words that must be known but have no work to
// do.
bool NoEffect() { return true; }

bool EnableNightmareDifficulty() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  // The unlock mark is written only if difficulty 4 has one; the difficulty is selected in either
  // case.
  if (uint8_t* unlocked = sm->GetCTFGameMgr().DifficultyUnlocked(4)) *unlocked = 1;
  sm->GetCTFGameMgr().GetConfig()->difficulty = 4;
  return true;
}

// ---------------------------------------------------------------------- menus

struct MenuWord {
  const char* word;
  MENU_TYPE type;
};
// These words count only when the line also names a mission; AskMenuSave does not look at them for
// mission 0.
constexpr MenuWord kMissionMenus[] = {{"MENU_LEVELSUCCESS", MENU_LEVEL_SUCCESS},
                                      {"MENU_GAMEWON", MENU_GAME_WON},
                                      {"MENU_MINIGAMESUCCESS", MENU_MINIGAME_SUCCESS},
                                      {"MENU_CHAMPNEXTPLAYER", MENU_CHAMPIONSHIP_NEXT},
                                      {"MENU_CHAMPRESULT", MENU_CHAMPIONSHIP_RESULT}};

bool AskMenuSave() {
  MissionDef_G* mission;
  if (!MissionWord(1, mission)) return false;
  // The menu is settled in steps, the later ones winning: the plain success menu, the one the
  // mission's template asks for, a word of the table above, then one of the three words below. The
  // last three work without a mission, so "0 MENU_SAVE" opens MENU_SAVE while "0 MENU_GAMEWON"
  // stays with MENU_MISSION_SUCCESS.
  MENU_TYPE type = MENU_MISSION_SUCCESS;
  const bool menuWord = Argc() == 3;
  if (mission) {
    type = Services().GetSuccessMenu(mission, type);
    for (const MenuWord& m : kMissionMenus)
      if (menuWord && !strcasecmp(Word(2), m.word)) type = m.type;
  }
  bool release = false;
  if (menuWord) {
    if (!strcasecmp(Word(2), "MENU_SPLASHSCREEN")) {
      type = MENU_SPLASH;
      release = true;
    } else if (!strcasecmp(Word(2), "MENU_STARTCHAMPIONSHIP")) {
      type = MENU_CHAMPIONSHIP_START;
    } else if (!strcasecmp(Word(2), "MENU_SAVE")) {
      type = MENU_SAVE;
    }
  }
  // The splash screen gives the console back at once.
  if (release) ReleaseConsole();
  return OpenMenuOnPlayableGames(type, mission, release);
}

bool AskFailureMenu() {
  MissionDef_G* mission;
  if (!MissionWord(1, mission)) return false;
  // The mission's template is asked only when there is a mission; for 0 the general failure menu
  // opens.
  const MENU_TYPE type = mission ? Services().GetFailureMenu(mission, MENU_MISSION_FAILED) : MENU_MISSION_FAILED;
  return OpenMenuOnPlayableGames(type, mission, false);
}

// Holds the console for a page the main player opens; when none opens the
// hold is taken back, as nothing would release it.
template <class Open>
bool HoldForPage(Open&& open) {
  // Remembers whether the console was already held, so a page that fails to open does not undo an
  // earlier hold. The hold is set before the page opens: set afterwards, it would override a
  // release made during the opening.
  const bool held = gData.Cons && gData.Cons->IsFlagEnable(CONSOLE_PAUSED);
  HoldConsole();
  if (open()) return true;
  if (!held) ReleaseConsole();
  return Refuse("no menu or page opened");
}

bool StartTutorial() {
  if (!Services().HasMainPlayer()) return Refuse("no main player");
  MenuParams params;
  params.definition = Int(1);
  return HoldForPage([&] { return Services().CallMenuPause(MENU_TUTORIAL, params); });
}

bool AddTextInfos() {
  ScriptManager_G* sm = Sm();
  // While the script manager is paused, or with no main player, the text is dropped and the line
  // accepted, so the console is not held for a page that cannot be closed.
  if (!sm || sm->paused || !Services().HasMainPlayer()) return true;
  const long text = Int(1), value = Int(2);
  return HoldForPage([&] { return Services().AddTextInfos(text, value); });
}

bool AddInGameTextInfos() {
  ScriptManager_G* sm = Sm();
  // The text is passed on only if the in-game display object exists; otherwise it is dropped
  // without a report.
  if (sm && Services().HasMainPlayer() && ResolveHandle_K(sm->GetInGameDatas()))
    Services().AddInGameTextInfos(Int(1), Float(2));
  return true;
}

// ---------------------------------------------------------- options and texts

bool InitGameMgr() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  sm->GetCTFGameMgr().Init();
  return true;
}

bool SetDefaultRatio() {
  ScriptManager_G* sm = Sm();
  if (!sm || Argc() != 2) return false;
  // The ratio must be written exactly as 16/9 or 4/3. Another word leaves the video mode as it
  // was, and the line is still accepted.
  if (!std::strcmp(Word(1), "16/9"))
    sm->GetCTFGameMgr().SetVideoMode(1);
  else if (!std::strcmp(Word(1), "4/3"))
    sm->GetCTFGameMgr().SetVideoMode(0);
  return true;
}

bool DisplayLegalText() {
  if (!gData.Cons) return false;
  char name[32], line[96];
  // The language number makes the name of both files: for language 2 the lines pushed are
  // LoadMaterialLib with LEVELS\LOADING\LEG_2_L and OpenBF with DATAS\LEG_2_L. A tab parts each
  // command from its word.
  std::snprintf(name, sizeof name, "LEG_%d_L", GetLanguage(false));
  gData.Cons->PushCommand("CheckHandles", true);
  gData.Cons->PushCommand("CloseBF", true);
  std::snprintf(line, sizeof line, "LoadMaterialLib\tLEVELS\\LOADING\\%s", name);
  gData.Cons->PushCommand(line, true);
  std::snprintf(line, sizeof line, "OpenBF\tDATAS\\%s", name);
  gData.Cons->PushCommand(line, true);
  return true;
}

bool SetLoadingDraw() {
  // Only OFF in capitals passes false; unlike the menu words, this one is compared with its case.
  Services().StopAnimLoading(std::strcmp(Word(1), "OFF") != 0);
  return true;
}

bool PlayLevelMusic() {
  LevelData_G* level = CurrentLevel();
  MusicManager_G* music = Music();
  // Without a level or a music manager the music stays as it is and the line is accepted.
  if (level && music) music->SetMusicZone(level->GetMusicId(0));
  return true;
}

// -------------------------------------------------------------------- movies

bool ChoosePlayMovie() {
  if (Argc() < 2 || (gData.ProgramFlags & kMoviesOff)) return false;
  // The game speed goes back to normal before the search, so this holds even if no movie is found.
  gData.TimeFactor = 1.0f;
  // Pausing is the default; only the word FALSE, in upper or lower case, lets the game run on
  // behind the movie.
  const bool pause = strcasecmp(Word(2), "FALSE") != 0;
  char path[256];
  unsigned long flags = 0;
  const bool found = GameFlowCommands_G::ChooseMoviePath(Word(1), path, sizeof path, flags);
  // The dialogue and the music stop only for a movie about to play: only its
  // end brings the level music back. The music is stopped before the movie
  // starts (the music manager takes no change while one plays), and given
  // back when the file found does not start after all.
  MusicManager_G* music = Music();
  const long zone = music ? music->GetZone() : 0;
  if (found) {
    Services().StopLastDialog();
    if (music) music->SetMusicZone(0);
  }
  // The player is called even when no file was found, with the base path and no flags. In that
  // case the dialogue and the music were left alone, so there is no zone to give back.
  if (!Services().PlayMovie(path, flags)) {
    if (found && music) music->SetMusicZone(zone);
    return true;
  }
  gData.Cons->PushCommand("CheckHandles", true);
  GameManager_K* gm = gData.GameMgr;
  Game_K* first = gm && gm->GetGameCount() > 0 ? gm->GetGame(0) : nullptr;
  if (pause) {
    ProgramPause();
    // The bit is added to the flags the world already has. Only the world of the first game is
    // marked, and only when the movie pauses the program.
    if (World_K* world = first ? first->GetWorldPtr() : nullptr) world->SetFlags(world->GetFlags() | kWorldMovieBit);
  }
  ScriptManager_G* sm = Sm();
  // The first game's menu manager is told of the movie whether or not it pauses the program.
  if (LogicAgent_G* logic = first && sm ? sm->GetLogicAgent(Game_KHdl(first->GetHandle())) : nullptr)
    if (MenuLink_G* menu = logic->GetMenuManager()) menu->MovieStarted();
  if (LevelManipulator_G* manip = LevelManipulator()) {
    manip->SetMovieSeen();
    // Asked for only when the program was paused above, so that the end of the movie answers a
    // pause made here.
    if (pause) manip->SetUnpauseAfterMovie();
  }
  return true;
}

}  // namespace

namespace GameFlowCommands_G {

bool ReadMission(const char* word, MissionDef_G*& mission) {
  // Cleared first, so the caller holds null after every refusal as well as for the number 0.
  // Callers that need a mission must therefore test the pointer besides the result.
  mission = nullptr;
  unsigned long id = 0;
  if (!Decimal(word, id)) return Refuse("needs the number of a mission");
  if (id == 0) return true;
  mission = LevelAdvancement_G::GetMissionFromId(static_cast<long>(id));
  if (!mission) return Refuse("the number names no mission of this run");
  return true;
}

// Tries four names from the most general to the most specific. For INTRO on a wide PAL console set
// to language 2 they are INTRO, INTRO_16_9, INTRO_FR and INTRO_FR_16_9, each under VIDEOS\PAL, and
// the first one on the disc wins.
bool ChooseMoviePath(const char* name, char* path, unsigned long size, unsigned long& flags) {
  static const char* const kLanguages[] = {"_JP", "_US", "_FR", "_SP", "_DE", "_IT", "_DU"};
  char base[200];
  std::snprintf(base, sizeof base, (gData.PlatformFlags & kPalBits) ? "VIDEOS\\PAL\\%s" : "VIDEOS\\NTSC\\%s", name);
  const bool wide = ConsoleConfiguration::GetAspectRatio();
  const char* aspect = wide ? "_16_9" : "_4_3";
  const unsigned long wideFlags = wide ? kWideMovie : 0;
  const int console = ConsoleConfiguration::GetLanguage();
  // A language number outside 0 to 6 falls back to the US suffix, which also keeps the index
  // within the table.
  const char* language = console >= 0 && console < 7 ? kLanguages[console] : "_US";
  auto exists = [&](const char* suffix, const char* suffix2) {
    char file[256];
    // Each try writes the caller's path, so the one that succeeds leaves its answer there. The
    // extension is added only for the test on the disc and is not part of the path returned.
    std::snprintf(path, size, "%s%s%s", base, suffix, suffix2);
    std::snprintf(file, sizeof file, "%s.BIK", path);
    return File_K::DoFileExists(file);
  };
  flags = 0;
  if (exists("", "")) return true;
  // Only a name with the aspect suffix can carry the wide flag; a file found without that suffix
  // plays with flags 0 even on a wide screen.
  if (exists(aspect, "")) {
    flags = wideFlags;
    return true;
  }
  char upper[64];
  std::snprintf(upper, sizeof upper, "%s", name);
  for (char* p = upper; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  // Reached only when neither the plain name nor the one with the aspect suffix exists. The lock
  // is then set before the language files are tried, and so does not depend on one being found.
  if (!std::strcmp(upper, "STRAP")) GameFlowServices_G::Get().LockHomeButtonMgr(kStrapLock);
  if (exists(language, "")) return true;
  if (exists(language, aspect)) {
    flags = wideFlags;
    return true;
  }
  // The failed tries have left the last candidate in the path, so the base name is written back.
  std::snprintf(path, size, "%s", base);
  return false;
}

}  // namespace GameFlowCommands_G

// Ties each command word to its handler; a handler added above has no effect until it is named
// here.
void ProvideGameFlowCommands_G() {
  SetGameCommandHandler_G("UpdateInterfaceToBeDraw", UpdateInterfaceToBeDraw);
  SetGameCommandHandler_G("ChangeCurrentPerso", ChangeCurrentPerso);
  SetGameCommandHandler_G("ChangeStartBase", ChangeStartBase);
  SetGameCommandHandler_G("ReplacePLayer", ReplacePlayer);
  SetGameCommandHandler_G("GotoDummyName", GotoDummyName);
  SetGameCommandHandler_G("STARTMission", StartMission);
  SetGameCommandHandler_G("LAUNCHMission", LaunchMission);
  SetGameCommandHandler_G("StartMissionVolume", StartMissionVolume);
  SetGameCommandHandler_G("TeleportToMission", TeleportToMission);
  SetGameCommandHandler_G("WinCurrentMission", WinCurrentMission);
  SetGameCommandHandler_G("LoseCurrentMission", LoseCurrentMission);
  SetGameCommandHandler_G("ContinueAfterMission", ContinueAfterMission);
  SetGameCommandHandler_G("MissionSoonToBeCleaned", MissionSoonToBeCleaned);
  SetGameCommandHandler_G("CheckAutoStart", CheckAutoStart);
  SetGameCommandHandler_G("SEEStartedMission", SeeStartedMission);
  // Shares its handler with the command before it, so a change to SeeStartedMission affects both
  // words.
  SetGameCommandHandler_G("InfoMissions", SeeStartedMission);
  for (const char* name : {"SEERunningMission", "EndOfMission", "CompleteObjectif"})
    SetGameCommandHandler_G(name, NoEffect);
  SetGameCommandHandler_G("EnableNightmareDifficulty", EnableNightmareDifficulty);
  SetGameCommandHandler_G("AskMenuSave", AskMenuSave);
  SetGameCommandHandler_G("AskFailureMenu", AskFailureMenu);
  SetGameCommandHandler_G("StartTUTORIAL", StartTutorial);
  SetGameCommandHandler_G("AddTextInfos", AddTextInfos);
  SetGameCommandHandler_G("AddInGameTextInfos", AddInGameTextInfos);
  SetGameCommandHandler_G("InitGameMgr", InitGameMgr);
  SetGameCommandHandler_G("SetDefaultRatio", SetDefaultRatio);
  SetGameCommandHandler_G("DisplayLegalText", DisplayLegalText);
  SetGameCommandHandler_G("SetLoadingDraw", SetLoadingDraw);
  SetGameCommandHandler_G("PlayLevelMUSIC", PlayLevelMusic);
  SetGameCommandHandler_G("ChoosePlayMovie", ChoosePlayMovie);
}

/*
 * Turns the words of a declaration line into data held by the script manager: levels and what
 * hangs on them, missions, story steps, menus, championships, unlock rules and languages. The
 * handlers read their words through CommandWords_G, where word 0 is the command itself, and answer
 * false to refuse a line. Levels and missions are looked up by name as the line runs, so the lines
 * that declare them must come first. Several handlers answer true and change nothing when the
 * level they name is unknown.
 */
#include "game/core/DeclarationCommands_G.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/GameManager_K.h"
#include "game/core/CharsData_G.h"
#include "game/core/CommandWords_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicLevel_G.h"
#include "game/core/MusicManager_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/GlobalScriptManager_G.h"

using namespace CommandWords_G;

namespace {

using global_script_manager_g::Sm;

// Copies a word into a fixed field. A word too long for it is reported with
// the line and refuses the line: nothing is stored.
bool Fits(const char* word, long max, const char* what) {
  // The limit leaves out the closing zero, so a word of exactly max characters passes: an
  // 11-letter class name fills the 12 bytes of CharsData_G::className.
  if (static_cast<long>(std::strlen(word)) <= max) return true;
  Console_K::PrintErrorString(~0ull, "%s: %s \"%s\" longer than %ld characters: line refused", Word(0), what, word,
                              max);
  return false;
}
// Cuts at size - 1 characters and closes the text with a zero. The word goes in through "%s", so a
// percent sign in it is copied as plain text.
void Copy(char* field, long size, const char* word) { std::snprintf(field, size, "%s", word); }

// The line number passed on is that of this helper whoever calls it, so only the message tells one
// report from another.
void Report(const char* message) { ExceptionFonc_K("FALSE", "UserCommand_G", __LINE__, message); }

bool Is(const char* a, const char* b) { return !strcasecmp(a, b); }

// An unknown level gives a default handle, not an error. The callers add it all the same, so their
// list keeps one place for each level word of the line.
BaseObject_KHdl LevelHandle(const char* name) {
  ScriptManager_G* sm = Sm();
  LevelData_G* l = sm ? sm->GetLevelData(name) : nullptr;
  return l ? l->GetHandle() : BaseObject_KHdl();
}

struct LogicWord {
  const char* word;
  LOGICMISSIONTYPE kind;
};
constexpr LogicWord kLogicWords[] = {{"TUTORIAL", LOGIC_TUTORIAL}, {"PREHEIST", LOGIC_PREHEIST},
                                     {"HEIST", LOGIC_HEIST},       {"CHASE", LOGIC_CHASE},
                                     {"SLIDE", LOGIC_SLIDE},       {"COOKING", LOGIC_COOKING},
                                     {"WII", LOGIC_WII},           {"DREAM", LOGIC_DREAM}};

struct LangWord {
  const char* word;
  long language;
};
constexpr LangWord kLangWords[] = {{"JAPANESE", 0}, {"ENGLISH", 1},  {"FRENCH", 2},  {"SPANISH", 3},
                                   {"GERMAN", 4},   {"ITALIAN", 5},  {"DUTCH", 6},   {"NORWEGIAN", 7},
                                   {"KOREAN", 9},   {"DANISH", 12},  {"SWEDISH", 13}, {"BRAZIL", 14},
                                   {"PORTUGUESE", 18}};

// A level-menu entry's character names from word `first` on, up to the word
// "MISSION" or `last`; false (reported) when a name does not fit.
bool ReadMenuNames(LevelMenu_G& entry, int first, int last, int& missionWord) {
  missionWord = -1;
  long slot = 0;
  for (int i = first; i < last; ++i) {
    if (Is(Word(i), "MISSION")) {
      missionWord = i;
      break;
    }
    // Names beyond the last slot are dropped without a length check, but the loop goes on so that
    // a MISSION word behind them is still found.
    if (slot >= LevelMenu_G::kNbChars) continue;
    if (!Fits(Word(i), LevelMenu_G::kCharMax, "character name")) return false;
    Copy(entry.chars[slot++], sizeof entry.chars[0], Word(i));
  }
  return true;
}

bool MenuHead(LevelMenu_G& entry) {
  if (!Fits(Word(1), LevelMenu_G::kTextMax, "menu text") || !Fits(Word(2), LevelMenu_G::kLevelMax, "level name"))
    return false;
  Copy(entry.text, sizeof entry.text, Word(1));
  Copy(entry.level, sizeof entry.level, Word(2));
  return true;
}

}  // namespace

long ConsoleLanguageOfWord_G(const char* word) {
  // Case matters here, unlike in Is: "FRENCH" gives 2, while "french", like a null or unknown
  // word, gives -1.
  for (const LangWord& row : kLangWords)
    if (word && !std::strcmp(row.word, word)) return row.language;
  return -1;
}

long PlatformMaskOfWord_G(const char* word) {
  struct Part {
    const char* name;
    size_t letters;
    long bits;
  };
  static constexpr Part kParts[] = {{"ALL", 3, 31}, {"PS2", 3, 4}, {"PC", 2, 1},
                                    {"MAC", 3, 2},  {"GC", 2, 8},  {"WII", 3, 16}};
  // The word is a list of names joined by underscores, and the bits of its parts are added
  // together: "PS2_PC" gives 4 | 1 = 5 and "GC_WII" gives 8 | 16 = 24. Only the first letters of a
  // part are compared, in either case, so a part that merely starts with a known name counts as
  // that name. An unknown part adds nothing, and an empty or null word gives 0.
  long mask = 0;
  for (const char* part = word; part && *part;) {
    for (const Part& p : kParts)
      if (!strncasecmp(part, p.name, p.letters)) mask |= p.bits;
    const char* next = std::strchr(part, '_');
    part = next ? next + 1 : nullptr;
  }
  return mask;
}

// ---------------------------------------------------------------- levels

bool Decl_AddLevel() {
  ScriptManager_G* sm = Sm();
  // The count includes the command, so 5 means exactly four arguments.
  if (Argc() != 5 || !sm) return false;
  // Both names are checked before AddLevelData, so a refused line leaves no half-filled level
  // behind.
  if (!Fits(Word(1), LevelData_G::kNameMax, "level name") || !Fits(Word(2), LevelData_G::kWorldMax, "world name"))
    return false;
  LevelData_G* level = sm->AddLevelData();
  if (!level) return false;
  Copy(level->levelName, sizeof level->levelName, Word(1));
  Copy(level->worldName, sizeof level->worldName, Word(2));
  for (char* c = level->worldName; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  level->buildFlag = Float(3) > 0.0f ? 1 : 0;
  level->titleTextId = static_cast<int32_t>(Rounded(4));
  // The level with index 0 becomes the menu level, which Decl_AddRTC passes over when a cut-scene
  // is declared for ALL.
  if (level->index == 0) level->menuLevel = 1;
  return true;
}

bool Decl_AddLevelMPEG() {
  ScriptManager_G* sm = Sm();
  LevelData_G* level = sm ? sm->GetLevelData(Word(1)) : nullptr;
  // A movie for an undeclared level is ignored, yet the line counts as handled.
  if (!level) return true;
  if (!Fits(Word(2), LevelData_G::kNameMax, "movie name")) return false;
  Copy(level->videoName, sizeof level->videoName, Word(2));
  return true;
}

bool Decl_AddLevelRTC() {
  ScriptManager_G* sm = Sm();
  LevelData_G* level = sm ? sm->GetLevelData(Word(1)) : nullptr;
  if (!level) return true;
  if (!Fits(Word(2), LevelData_G::kNameMax, "cut-scene name") || !Fits(Word(3), LevelData_G::kNameMax, "cut-scene name"))
    return false;
  level->SetRTCs(Word(2), Word(3));
  return true;
}

bool Decl_AddRTC() {
  ScriptManager_G* sm = Sm();
  if (Argc() != 5 || !sm) return false;
  if (!Fits(Word(2), LevelRTC_G::kNameMax, "cut-scene name")) return false;
  LevelRTC_G rtc;
  Copy(rtc.name, sizeof rtc.name, Word(2));
  // Any word other than these two, a misspelt one included, falls back to INGAME without a report.
  rtc.kind = Is(Word(3), "INGAMEACTIVPLAYER")         ? LevelRTC_G::INGAMEACTIVPLAYER
             : Is(Word(3), "INGAMEACTIVPLAYERRTCCAM") ? LevelRTC_G::INGAMEACTIVPLAYERRTCCAM
                                                       : LevelRTC_G::INGAME;
  rtc.asyncCheckHandles = Is(Word(4), "ASYNCCHECKHANDLES") ? 1 : 0;
  if (!Is(Word(1), "ALL")) {
    LevelData_G* level = sm->GetLevelData(Word(1));
    if (!level) return false;
    level->rtcs.Add(rtc);
    return true;
  }
  // ALL reaches only the levels declared so far, menu levels excepted; a level added by a later
  // line does not get this cut-scene.
  rtc.addedToAll = 1;
  for (long i = 0; i < sm->GetNbLevels(); ++i)
    if (LevelData_G* level = sm->GetLevelData(i); level && !level->menuLevel) level->rtcs.Add(rtc);
  return true;
}

bool Decl_AddMaterialLib() {
  ScriptManager_G* sm = Sm();
  LevelData_G* level = sm ? sm->GetLevelData(Word(1)) : nullptr;
  if (!level) return true;
  if (std::strlen(Word(2)) > MaterialLib::kNameMax) {
    Report("nom de material lib add trop long");
    return false;
  }
  if (std::strlen(Word(3)) > MaterialLib::kPathMax) {
    Report("path de material lib add trop long");
    return false;
  }
  // The library is loaded and freed through queued lines that hold the path
  // and the name together ("RemoveMaterialLib %s%s", the longer form).
  if (std::strlen(Word(2)) + std::strlen(Word(3)) > MaterialLib::kLineRoom) {
    Report("path and name of the material library do not fit a console line");
    return false;
  }
  MaterialLib lib;
  lib.nameId = Name_K(Word(4)).id;
  // The word count is tested because a missing word would read as 0, which could not be told from
  // a number 0 on the line; -1 marks the absence.
  lib.number = Argc() > 5 ? static_cast<int32_t>(Int(5)) : -1;
  Copy(lib.libName, sizeof lib.libName, Word(2));
  Copy(lib.path, sizeof lib.path, Word(3));
  level->materialLibs.Add(lib);
  return true;
}

bool Decl_AddMUSIC() {
  ScriptManager_G* sm = Sm();
  LevelData_G* level = sm ? sm->GetLevelData(Word(1)) : nullptr;
  if (!level) return true;
  auto* music = dynamic_cast<MusicManager_G*>(ResolveHandle_K(sm->GetMusicMgr()));
  if (!music) return true;
  // The level keeps the number that AddMusicName returns, not the name itself.
  level->musicIds.Add(static_cast<int32_t>(music->AddMusicName(Word(2))));
  return true;
}

// -------------------------------------------------------------- missions

bool Decl_AddMISSION() {
  ScriptManager_G* sm = Sm();
  LevelData_G* level = sm ? sm->GetLevelData(Word(1)) : nullptr;
  LevelAdvancement_G* adv = level ? level->GetAdvancement() : nullptr;
  if (!adv) return false;
  MISSION_TYPE kind;
  long number;
  // Word 2 holds the kind and the number of the mission together. GetMissionType splits them, and
  // a word that gives no kind refuses the line.
  LevelAdvancement_G::GetMissionType(Name_K(Word(2)), kind, number);
  if (kind == MISSION_NONE) return false;
  MissionDef_G* m = adv->AddMission(kind, number, false);
  if (!m) return false;
  // The words from here on are optional. Each is tested by count, so a missing one leaves the
  // field as AddMission made it instead of overwriting it with 0.
  if (Argc() > 3) m->platformMask = static_cast<int32_t>(PlatformMaskOfWord_G(Word(3)));
  if (Argc() > 4) m->value1 = static_cast<int32_t>(Rounded(4));
  if (Argc() > 5) m->value2 = static_cast<int32_t>(Rounded(5));
  if (Argc() > 6)
    if (LevelData_G* other = sm->GetLevelData(Word(6))) m->levelIndex = other->index;
  return true;
}

bool Decl_SetDefaultMissionValues() {
  ScriptManager_G* sm = Sm();
  for (long l = 0; sm && l < sm->GetNbLevels(); ++l) {
    LevelData_G* level = sm->GetLevelData(l);
    LevelAdvancement_G* adv = level ? level->GetAdvancement() : nullptr;
    // Takes the present opened state of each mission as its default, so this line must run after
    // those that set the starting state. A mission opened later does not change its default unless
    // the line runs again.
    for (long i = 0; adv && i < adv->GetNbMissions(); ++i) adv->Mission(i).openedByDefault = adv->Mission(i).opened;
  }
  return true;
}

bool Decl_LoadMissionData() {
  if (Argc() < 3 || !gData.ClassMgr || !gData.GameMgr) return false;
  // Nothing is loaded here: the answer is true only if an object of class WORLD_K with this name
  // exists and the game manager finds a game for it. A third word is required but not read.
  const BaseObject_KHdl world = gData.ClassMgr->GetObjectByName(Name_K(Word(1)), Name_K("WORLD_K"));
  if (!ResolveHandle_K(world)) return false;
  return gData.GameMgr->GetGameIdByWorld(World_KHdl(world)) >= 0;
}

bool Decl_AddBriefingINFOS() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  BriefData& briefs = sm->GetBriefData();
  const Name_K name(Word(1));
  // The search comes before the add so that several lines with the same name fill one entry, for
  // instance one giving its text and another its mission.
  BriefInfo* entry = briefs.GetBriefFromName(name);
  if (!entry) entry = briefs.AddBrief(name);
  if (!entry) return false;
  // Word 2 chooses the form of the line. A number from 1 up is a text id, followed by a picture
  // name. A word such as "WON" converts to 0 and leads to the mission form, where WON sets the
  // mission that must be won and anything else sets the entry's own mission.
  if (Int(2) < 1) {
    MissionDef_G* m = sm->GetMission(Word(3), Word(4));
    if (Is(Word(2), "WON"))
      entry->mustBeWon = m;
    else
      entry->mission = m;
  } else {
    entry->textId = static_cast<int32_t>(Int(2));
    entry->pictureId = Name_K(Word(3));
  }
  return true;
}

// ----------------------------------------------------------- story steps

bool Decl_AddLogicLevel() {
  ScriptManager_G* sm = Sm();
  if (Argc() < 3 || !sm) {
    Report("Bad AddLogicLevelCommand");
    return false;
  }
  LogicLevel_G* logic = sm->AddLogicLevel();
  if (!logic) return false;
  logic->nameId = Name_K(Word(1));
  logic->number = static_cast<int32_t>(Int(2));
  for (int i = 3; i < Argc(); ++i) logic->levels.Add(LevelHandle(Word(i)));
  return true;
}

bool Decl_ADDLogicMission() {
  ScriptManager_G* sm = Sm();
  LogicLevel_G* logic = sm ? sm->GetLogicLevel(Word(1)) : nullptr;
  MissionDef_G* m = sm ? sm->GetMission(Word(3), Word(4)) : nullptr;
  if (!logic || !m) return true;
  LogicMission entry;
  entry.mission = m;
  entry.value = static_cast<int32_t>(Int(5));
  bool known = false;
  for (const LogicWord& row : kLogicWords)
    if (Is(row.word, Word(2))) {
      entry.kind = row.kind;
      known = true;
    }
  // An unknown kind is reported but not refused: the entry is still added below, with the kind it
  // had when it was created.
  if (!known)
    Console_K::PrintErrorString(~0ull, "ADDLogicMission: unknown kind %s, stored as 0 (other)", Word(2));
  logic->missions.Add(entry);
  return true;
}

namespace {
// Shared body of the two commands below; the flag picks which mission field of the story step is
// set. A second line for the same step replaces the earlier mission.
bool SetLogicMission(bool opening) {
  ScriptManager_G* sm = Sm();
  if (Argc() < 4 || !sm) {
    Report("Bad ADDLogicEndMission");
    return false;
  }
  LogicLevel_G* logic = sm->GetLogicLevel(Word(1));
  if (!logic) return true;
  MissionDef_G* m = sm->GetMission(Word(2), Word(3));
  // An unknown mission is reported and leaves the field as it was, but the line still counts as
  // handled; an unknown story step is passed over without a report.
  if (!m) {
    Report("Bad ADDLogicEndMission");
    return true;
  }
  (opening ? logic->openingMission : logic->endMission) = m;
  return true;
}
}  // namespace

bool Decl_ADDLogicEndMission() { return SetLogicMission(false); }
bool Decl_ADDLogicOpeningMission() { return SetLogicMission(true); }

// ---------------------------------------------------- characters, menus

bool Decl_AddCharacter() {
  ScriptManager_G* sm = Sm();
  if (Argc() != 2 || !sm || !gData.ClassMgr) return false;
  if (!Fits(Word(1), CharsData_G::kNameMax, "character class")) return false;
  // The object is made by class name and reached through its handle. The length check stands
  // before this, so a name that is too long creates nothing.
  const BaseObject_KHdl h = gData.ClassMgr->NewObject("CharsData_G");
  auto* c = dynamic_cast<CharsData_G*>(ResolveHandle_K(h));
  if (!c) return false;
  Copy(c->className, sizeof c->className, Word(1));
  sm->AddCharacter(h);
  return true;
}

bool Decl_AddLevelMenu() {
  ScriptManager_G* sm = Sm();
  if (!sm || !sm->GetLevelData(Word(2))) return true;
  LevelMenu_G entry;
  int missionWord;
  if (!MenuHead(entry) || !ReadMenuNames(entry, 3, Argc(), missionWord)) return false;
  // The reference is read from the MISSION word itself, not from the word after it. Without that
  // word the entry keeps its default mission.
  if (missionWord >= 0) entry.mission = UnLockEvents_G::ReadReference(missionWord).GetMission();
  sm->GetLevelMenus().Add(entry);
  return true;
}

bool Decl_AddLevelDemoMenu() {
  ScriptManager_G* sm = Sm();
  if (!sm || !sm->GetLevelData(Word(2))) return true;
  LevelMenu_G entry;
  int missionWord;
  // Takes at most two names, words 3 and 4. If word 4 is MISSION there is one name and the
  // reference starts at 4; otherwise it starts at 5. The name loop also stops at Argc, so a short
  // line adds no empty names.
  const int lastName = Is(Word(4), "MISSION") ? 4 : 5;
  if (!MenuHead(entry) || !ReadMenuNames(entry, 3, lastName < Argc() ? lastName : Argc(), missionWord)) return false;
  // Six words are the least that reach word 5, the later of the two places where the reference may
  // start.
  if (Argc() >= 6) entry.mission = UnLockEvents_G::ReadReference(lastName).GetMission();
  sm->GetLevelDemoMenus().Add(entry);
  return true;
}

bool Decl_AddMpegMenu() {
  ScriptManager_G* sm = Sm();
  if (!sm || !Fits(Word(1), MenuMpegText::kNameMax, "movie name")) return false;
  MenuMpegText entry;
  Copy(entry.name, sizeof entry.name, Word(1));
  sm->GetMpegMenus().Add(entry);
  return true;
}

// ------------------------------------------- multi games, championships

bool Decl_AddMultiGame() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  MultiGame game;
  game.nameId = Name_K(Word(1));
  game.titleTextId = static_cast<int32_t>(Int(2));
  game.descriptionTextId = static_cast<int32_t>(Int(3));
  game.computers = static_cast<int32_t>(Int(4));
  for (int i = 5; i < Argc(); ++i) game.levels.Add(LevelHandle(Word(i)));
  sm->GetMultiGames().Add(game);
  return true;
}

namespace {
// Reads words 1 to 4, which both championship commands share; the shop items of a plain
// championship start at word 5.
Championship ChampionshipHead() {
  Championship c;
  c.nameId = Name_K(Word(1));
  c.titleTextId = static_cast<int32_t>(Int(2));
  c.descriptionTextId = static_cast<int32_t>(Int(3));
  c.missingTextId = static_cast<int32_t>(Int(4));
  return c;
}
}  // namespace

bool Decl_AddChampionShip() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  Championship c = ChampionshipHead();
  for (int i = 5; i < Argc(); ++i) c.purchases.Add(Name_K(Word(i)));
  sm->GetChampionships().Add(c);
  return true;
}

bool Decl_AddComboChampionship() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  Championship c = ChampionshipHead();
  DynArray_K<Championship, 1>& all = sm->GetChampionships();
  // Gathers the items of every championship declared so far, earlier combos included, and does not
  // look for repeats: after {A, B} and {B} it adds A, B and B. The new entry joins the list only
  // after the loops, so it never reads itself, and championships declared later are not covered.
  for (long i = 0; i < all.GetSize(); ++i)
    for (long p = 0; p < all[i].purchases.GetSize(); ++p) c.purchases.Add(all[i].purchases[p]);
  all.Add(c);
  return true;
}

// ---------------------------------------------------------- unlock rules

bool Decl_UnlockNeed() {
  ScriptManager_G* sm = Sm();
  // The answer is the unlock table's own; only a missing script manager is decided here, as a
  // refusal. The three commands below follow the same pattern.
  return sm ? sm->GetUnlockEvents().AddUnlockEvent() : false;
}
bool Decl_UnlockTT() {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetUnlockEvents().AddUnlockTTInfos() : false;
}
bool Decl_UnlockRTC() {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetUnlockEvents().AddUnlockRTCInfos() : false;
}
bool Decl_UnlockPlayMission() {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetUnlockEvents().AddUnlockPlayMission() : false;
}

bool Decl_ForceUnLock() {
  ScriptManager_G* sm = Sm();
  MissionDef_G* m = sm ? sm->GetMission(Word(2), Word(3)) : nullptr;
  if (!m) return true;
  // Goes beyond the unlock rules: the mission is also marked as opened directly. The mission is
  // named by words 2 and 3, and word 1 is not read.
  sm->GetUnlockEvents().ForceUnlock(m);
  m->SetOpened(true);
  return true;
}

bool Decl_CheckUnlock() {
  ScriptManager_G* sm = Sm();
  if (sm) sm->CheckUnlock(true);
  return true;
}

// ------------------------------------- languages, dialogue, clone classes

bool Decl_AddLangDefine() {
  ScriptManager_G* sm = Sm();
  if (Argc() != 6 || !sm) return false;
  langDefine lang;
  lang.number = static_cast<int32_t>(Int(1));
  lang.text = static_cast<int32_t>(Int(2));
  lang.voice = static_cast<int32_t>(Int(3));
  lang.movie = static_cast<int32_t>(Int(4));
  // The console language is given as a word, unlike the four numbers before it; a word that is not
  // in kLangWords is stored as -1.
  lang.console = static_cast<int32_t>(ConsoleLanguageOfWord_G(Word(5)));
  sm->GetArrayLang().AddLangDefine(lang);
  return true;
}

bool Decl_AddIngameDiaLoG() {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  // The arguments do not follow the order of the line: word 4 is the on/off flag and goes last,
  // after words 5 and 6. The words from 7 on are the dialogue numbers, added one by one to the
  // group just made.
  const long group = sm->AddInGameDialog(Name_K(Word(1)), Float(2), Float(3), Float(5), Float(6), Float(4) > 0.0f);
  for (int i = 7; i < Argc(); ++i) sm->AddTTDialog(group, Int(i));
  return true;
}

bool Decl_CLONEClassDone() {
  ScriptManager_G* sm = Sm();
  if (sm) sm->CloneClassDone();
  return true;
}

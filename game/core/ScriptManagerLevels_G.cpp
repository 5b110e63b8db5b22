// Level loading: a level is played by queueing the console lines that open
// its packed file, make its game with its camera, logic agent and players,
// and show it. The same lines, in build mode, build the packed files.
#include <strings.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/agents/ABC_Agent.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/CharsData_G.h"
#include "game/core/LevelAdvancement_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LevelHooks_G.h"
#include "game/core/LogicLevel_G.h"
#include "game/core/PersoLight_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/HandleGet_G.h"

namespace {

using handle_get_g::Get;

// A line of the console's queue holds at most this many characters.
constexpr std::size_t kLineMax = CommandQueue_K::kLineSize - 1;

// Set when the console refuses a line; the file-set build watches it.
bool gRefused = false;

// Queues a formatted line (at the front when asked); false when the console
// refused it or the text does not fit a queued line.
bool Pushf(bool front, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool Pushf(bool front, const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // A format error or a missing console does not set gRefused; only a line that is too long or
  // turned away by the queue does.
  if (n < 0 || !gData.Cons) return false;
  // vsnprintf returns the length the full text needs even when it cuts the text to the buffer, so
  // the test judges the whole line and not the cut copy.
  if (static_cast<std::size_t>(n) > kLineMax) {
    ConsoleSink_K::PrintErrorString(0, "Level loading: line longer than %zu characters not queued: %.60s", kLineMax,
                                    line);
    gRefused = true;
    return false;
  }
  if (gData.Cons->PushCommand(line, front)) return true;
  gRefused = true;
  return false;
}

// Runs a formatted line at once; the handler's result.
bool Runf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Runf(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  return gData.Cons && gData.Cons->InterpCommand(line);
}

bool IsMenuLevel(const LevelData_G* level) { return level->menuLevel > 0; }

}  // namespace

bool ScriptManager_G::IsBuildMode() { return gData.ClassMgr && gData.ClassMgr->IsBigFileWrite(); }

// The text goes through %s, so a percent sign in the line is queued as it stands and not read as a
// format.
bool ScriptManager_G::Push(const char* line, bool front) { return Pushf(front, "%s", line); }

// Ends the running games at once but only queues the loading, in the order the lines must run: the
// movie, the character libraries, the level's own lines and last the cut-scene. State set
// directly, such as currentLevel_ and the start base name, is in place before those loading lines
// run. When nbPlayers is above zero on a level that is not a menu, characters must hold that many
// entries.
void ScriptManager_G::PlayLevel(const char* name, long nbPlayers, const long* characters, const char* startBase,
                                const char* rtc) {
  LevelData_G* level = GetLevelData(name);
  const LevelHooks_G& hooks = GetLevelHooks_G();
  if (hooks.flushEnemies)
    if (BaseObject_K* gen = ResolveHandle_K(gameManagers_[kEnemyGenerator])) hooks.flushEnemies(gen);
  if (hooks.resetAllGotoPlayer)
    if (ABC_Agent* player = GetMainPlayer(0)) hooks.resetAllGotoPlayer(player);
  StopAllVibrations();
  // An unknown name ends here, after the enemy and vibration calls but before any running game is
  // removed.
  if (!level) return;
  if (gData.Cons) gData.Cons->MessageBold("PlayLevel %s: level %d, world %s", level->levelName, static_cast<int>(level->index), level->worldName);
  if (hooks.levelWillChange) hooks.levelWillChange(level->index);
  const bool noLoadingScreen = hooks.missionForbidLoadingScreen && hooks.missionForbidLoadingScreen();

  // The running games go, keeping their worlds and resources.
  bool removed = false;
  if (GameManager_K* gm = gData.GameMgr)
    while (gm->GetGameCount() > 0) {
      const long id = gm->GetGameCount() - 1;
      gm->DeactivateGame(id);
      gm->RemoveGame(id, false);
      removed = true;
    }
  if (removed) {
    if (auto* lights = dynamic_cast<PersoLight_G*>(ResolveHandle_K(singletons_[kPersoLight]))) lights->GameRemoved();
    // Pushed to the front so that it runs ahead of lines already waiting in the queue.
    Push("CheckHandles", true);
  }

  if (LevelAdvancement_G* adv = level->GetAdvancement(); adv && !adv->levelOpened) {
    adv->levelOpened = 1;
    CheckUnlock(true);
  }
  currentLevel_ = level->GetHandle();

  // The stored name starts with an underscore: B becomes _B, while _B is copied unchanged. Null,
  // or NONE in any letter case, leaves the stored name as it was.
  if (startBase && strcasecmp(startBase, "NONE") != 0) {
    if (startBase[0] == '_')
      Game_K::m_AddStartBaseName.StrCpy(startBase);
    else
      Game_K::m_AddStartBaseName.Sprintf("_%s", startBase);
  }
  if (pendingMovie_[0]) {
    Pushf(false, "ChoosePlayMovie %s", pendingMovie_);
    pendingMovie_[0] = 0;
  }
  if (!IsBuildMode() && !noLoadingScreen && ResolveHandle_K(singletons_[kMissionManager]) && !IsMenuLevel(level)) {
    if (gData.SoundMgr) gData.SoundMgr->SetMuteState(3);
    level->LoadMaterialLib(Name_K("LOADING"));
  }

  if (IsMenuLevel(level)) {
    for (long i = 0; i < GetNbCharacters(); ++i)
      if (IsCurrentPerso(GetCharacterName(i))) {
        Pushf(false, "RemoveObjectLib GAMEOBJ\\%s", GetCharacterName(i));
        Push("CheckHandles");
      }
    PushCommandToLoadLevel(level, nbPlayers, nullptr);
  } else if (nbPlayers <= 0) {
    LoadCharacter(0, true, false);
    if (IsBuildMode() && IsCurrentPerso(GetCharacterName(0))) {
      Pushf(false, "RemoveObjectLib GAMEOBJ\\%s", GetCharacterName(0));
      Push("CheckHandles");
    }
    const long first[1] = {0};
    PushCommandToLoadLevel(level, 1, first);
  } else {
    for (long i = 0; i < GetNbCharacters(); ++i)
      if (IsCurrentPerso(GetCharacterName(i))) {
        Pushf(false, "RemoveObjectLib GAMEOBJ\\%s", GetCharacterName(i));
        Push("CheckHandles");
      }
    for (long j = 0; j < nbPlayers; ++j) {
      bool earlier = false;
      // Players may share a character, whose library is then queued once: with characters 2, 2 and
      // 5 the loads are 2 and 5, though each player still gets an AddGamePlayer line later.
      for (long k = 0; k < j && !earlier; ++k) earlier = characters[k] == characters[j];
      // Forced, because the removals above are only queued: IsCurrentPerso may still accept a
      // character whose library is about to go, and without the force its load would be left out.
      if (!earlier) LoadCharacter(characters[j], false, true);
    }
    PushCommandToLoadLevel(level, nbPlayers, characters);
  }

  if (rtc) {
    Push("BlindageFadeAfterRTC");
    Pushf(false, "StackPlayRtc %s %s", level->levelName, rtc);
  }
}

// Queues the lines in the order they depend on each other: the map is loaded while its file is
// open, the game is set, then its logic agent, and only then come the players and the activation.
// Build mode leaves before the players, since its game serves only to make the cut-scene files and
// is removed again before the material libraries are handled.
void ScriptManager_G::PushCommandToLoadLevel(LevelData_G* level, long nbPlayers, const long* characters) {
  if (!level) return;
  const bool build = IsBuildMode();
  const bool menu = IsMenuLevel(level);
  const char* name = level->levelName;
  Pushf(false, "OpenBF WORLD\\%s StreamGameAgent_G", level->worldName);
  Pushf(false, "LoadMap LEVELS\\%s\\%s", name, name);
  Push("CloseBF");
  // At least one player is asked for, so a count of 0 gives 1; in build mode the count is 1
  // whatever was passed.
  Pushf(false, "SetGame %s %ld %s", name, build ? 1L : (nbPlayers > 1 ? nbPlayers : 1L),
        menu ? "CameraAgent_K" : "CameraAgent_G");
  Pushf(false, "SetGameLogicAgent %s %s", name, menu ? "MenuLogicAgent_G" : "GameLogicAgent_G");
  if (build) {
    Pushf(false, "MakeRTCBF %s", level->worldName);
    Pushf(false, "RemoveGame %s", name);
    Push("CheckHandles");
    for (long i = 0; i < level->materialLibs.GetSize(); ++i) {
      const MaterialLib& lib = level->materialLibs[i];
      if (!lib.libName[0]) continue;
      Pushf(false, "OpenBF DATAS\\%s", lib.libName);
      Pushf(false, "LoadMaterialLib %s%s", lib.path, lib.libName);
      Push("CloseBF");
      Push("CheckHandles");
    }
    return;
  }
  // Player numbers in the console lines start at 1, so index 0 becomes player 1. A character
  // without a name is skipped, but its number is not given to the next one.
  if (!menu)
    for (long j = 0; j < nbPlayers && characters; ++j)
      if (const char* perso = GetCharacterName(characters[j])) Pushf(false, "AddGamePlayer %s %ld %s", name, j + 1, perso);
  Pushf(false, "ActivateGame %s", name);
  if (nbPlayers > 1) Pushf(false, "SwitchGameToMono %s", name);
}

void ScriptManager_G::LoadCharacter(long character, bool removeOthers, bool forceReload) {
  const char* name = GetCharacterName(character);
  if (!name) return;
  // Removals are queued before the load, so the other libraries go before the new one comes in.
  // With character 1 current and 0 asked for, the queue gets the removal of 1, CheckHandles, and
  // then the three lines that load 0.
  if (removeOthers)
    for (long i = 0; i < GetNbCharacters(); ++i)
      if (i != character && IsCurrentPerso(GetCharacterName(i))) {
        Pushf(false, "RemoveObjectLib GAMEOBJ\\%s", GetCharacterName(i));
        Push("CheckHandles");
      }
  if (!IsCurrentPerso(name) || forceReload) {
    Pushf(false, "OpenBF DATAS\\%s StreamGameAgent_G", name);
    Pushf(false, "LoadObjectLib GAMEOBJ\\%s", name);
    Push("CloseBF");
  }
}

void ScriptManager_G::ChangePerso(const char* character, const char* startBase) {
  // Looked up first: removing the player for a name that names no character
  // would leave the level without one for good.
  const long id = GetIdCharacter(character);
  if (id < 0) {
    ConsoleSink_K::PrintErrorString(0, "ChangeCurrentPerso: no character %s: the player stays",
                                    character ? character : "");
    return;
  }
  if (startBase) Game_K::m_AddStartBaseName.StrCpy(startBase);
  if (auto* reset = GetLevelHooks_G().resetAllGotoPlayer)
    if (ABC_Agent* player = GetMainPlayer(0)) reset(player);
  const LevelData_G* level = Get<LevelData_G>(currentLevel_);
  const char* levelName = level ? level->levelName : "";
  // Queued ahead of LoadCharacter, whose lines may remove the old character's library; the player
  // has to leave the game before that library goes.
  Pushf(false, "RemoveGamePlayer %s 1", levelName);
  LoadCharacter(id, true, false);
  Pushf(false, "AddGamePLayer %s 1 %s", levelName, GetCharacterName(id));
  Pushf(false, "ActivateGamePlayer %s 1", levelName);
  if (startBase) Push("ChangeStartBase");
}

bool ScriptManager_G::MakeAllLevelsBF(bool skipLevels, bool skipCharacters, long firstLevel) {
  if (!gData.Cons) return false;
  // MakeRTCBF reads this variable when its queued line runs, to write the shared cut-scenes only
  // once in the whole build.
  gData.Cons->SetVar("MAKE_ALL_LEVELS_BIG_FILE");
  // A line the queue refuses stops the build: the files it would make from
  // the rest would be an incomplete set without a word.
  gRefused = false;
  auto stopped = [] {
    if (!gRefused) return false;
    ConsoleSink_K::PrintErrorString(0, "MakeAllLevelsBF: the console refused a line; the build stops");
    return true;
  };
  Push("deltatime");
  if (!skipCharacters) {
    for (long i = 0; i < GetNbCharacters(); ++i) {
      const char* name = GetCharacterName(i);
      if (!name) continue;
      Pushf(false, "ForceBF DATAS\\%s", name);
      Pushf(false, "LoadObjectLib GAMEOBJ\\%s", name);
      Push("CloseBF");
      Pushf(false, "RemoveObjectLib GAMEOBJ\\%s", name);
      Push("CheckHandles");
      if (stopped()) return false;
    }
    if (skipLevels) return true;
  }
  for (long i = firstLevel < 0 ? 0 : firstLevel; i < levels_.GetSize(); ++i) {
    levelBeingBuilt_ = i;
    LevelData_G* level = GetLevelData(i);
    if (!level || !level->buildFlag) continue;
    PushCommandToLoadLevel(level, 0, nullptr);
    if (stopped()) return false;
  }
  Push("deltatime");
  // Last in the queue, so the exit comes after the lines that make the files. A true result tells
  // that the lines were accepted, not that the files exist yet.
  Push("exit");
  return !stopped();
}

// Runs its lines at once instead of queueing them, because PushCommandToLoadLevel queues
// RemoveGame right after MakeRTCBF: lines pushed to the back from here would come after it and
// find the game gone.
void ScriptManager_G::MakeRTCBF(const char* name) {
  LevelData_G* level = GetLevelData(name);
  if (!level || !gData.Cons) return;
  const bool sharedDone = gData.Cons->IsVar("SHARED_RTC_DONE");
  for (long i = 0; i < level->rtcs.GetSize(); ++i) {
    const LevelRTC_G& rtc = level->rtcs[i];
    // In a full build the cut-scenes marked addedToAll are handled by the first level that is not
    // a menu and skipped by later ones; menu levels skip them in any case. Outside a full build
    // this method leaves SHARED_RTC_DONE unset, so a single level still includes them.
    if ((sharedDone || IsMenuLevel(level)) && rtc.addedToAll) continue;
    if (!Runf("ForceBF RTC\\%s StreamAgent_K RTC\\%s_RTC.TRTC", rtc.name, rtc.name)) continue;
    Runf("SetRtc %s 1", level->levelName);
    Runf("LoadRtc %s 1 RTC\\%s RtcScriptAgent_G", level->levelName, rtc.name);
    Runf("CloseBF");
    Runf("ShutRtc %s 1 0", level->levelName);
    Runf("CheckHandles");
  }
  if (gData.Cons->IsVar("MAKE_ALL_LEVELS_BIG_FILE") && !IsMenuLevel(level)) gData.Cons->SetVar("SHARED_RTC_DONE");
}

void ScriptManager_G::RemoveAllMaterialLib(const Name_K& lib, bool now) {
  for (long i = 0; i < levels_.GetSize(); ++i)
    if (LevelData_G* level = GetLevelData(i); level && level->IsMaterialLibLoaded(lib)) level->FreeMaterialLib(lib, now);
}

void ScriptManager_G::UnlockAll() {
  unlock_ = 15;
  for (long i = 0; i < levels_.GetSize(); ++i) {
    LevelData_G* level = GetLevelData(i);
    LevelAdvancement_G* adv = level ? level->GetAdvancement() : nullptr;
    if (!adv) continue;
    adv->levelOpened = 1;
    // Each mission is opened but set to not won and never played, so earlier results are wiped.
    for (long m = 0; m < adv->GetNbMissions(); ++m) {
      MissionDef_G& mission = adv->Mission(m);
      mission.SetOpened(true);
      mission.SetWon(false, false);
      mission.timesPlayed = 0;
    }
  }
}

void ScriptManager_G::CheckUnlock(bool resetJustUnlocked) { unlockEvents_.CheckUnlock(resetJustUnlocked); }

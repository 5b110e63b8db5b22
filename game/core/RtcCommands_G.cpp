/*
 * Turns console command words into cut-scene and fader work. The handlers read their words through
 * Argc and Word, find a game by its world's name and a cut-scene by its slot, then act at once or
 * queue further console lines with Push. Queued lines run after the handler has returned, so the
 * preloading commands number slots ahead through gPreloadRtcSlot instead of relying on the game's
 * current count. ProvideRtcCommands_G hands the handlers over, and until then none of them can be
 * reached.
 */
#include "game/core/RtcCommands_G.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/Globals.h"
#include "game/core/CommandWords_G.h"
#include "game/core/DevCommands_G.h"
#include "game/core/HudLink_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/LogicAgent_G.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/RtcScriptServices_G.h"
#include "game/core/ScriptExternals_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/core/CutSceneLook_G.h"
#include "game/core/GlobalScriptManager_G.h"

int8_t gPreloadRtcSlot = -1;

namespace {

using global_script_manager_g::Sm;
using cut_scene_look_g::kStripTime;
using cut_scene_look_g::kStripHeight;
using namespace CommandWords_G;

constexpr float kFadeTime = 0.3f;
// The cut-scene search stops there (the position is counted in a byte).
constexpr long kMaxRtcSearch = 255;

HudLink_G* Hud() {
  ScriptManager_G* sm = Sm();
  return sm ? sm->GetHud() : nullptr;
}
LevelAgent_G* Level() {
  ScriptManager_G* sm = Sm();
  return sm ? dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr()) : nullptr;
}
const LevelData_G* CurrentLevel() {
  ScriptManager_G* sm = Sm();
  return sm ? dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData())) : nullptr;
}

// A null level lists nothing; names compare without regard to case.
bool Lists(const LevelData_G* level, const char* rtc) {
  for (long i = 0; level && i < level->rtcs.GetSize(); ++i)
    if (!strcasecmp(level->rtcs[i].name, rtc)) return true;
  return false;
}

// The game of the world named so, null when the world or its game is missing.
Game_K* GameOfWorld(const char* world) {
  if (!gData.ClassMgr || !gData.GameMgr) return nullptr;
  const BaseObject_KHdl w = gData.ClassMgr->GetObjectByName(Name_K(world), Name_K("WORLD_K"));
  if (!ResolveHandle_K(w)) return nullptr;
  const long id = gData.GameMgr->GetGameIdByWorld(World_KHdl(w));
  return id >= 0 ? gData.GameMgr->GetGame(id) : nullptr;
}

// The 1-based slot of the game's cut-scene agent playing that cut-scene; 0
// for none.
long FindRtcSlot(Game_K* game, const char* rtc) {
  // Slots are counted from 1, as in the console lines, so 0 can mean not found; a null game also
  // gives 0.
  for (long i = 0; game && i < game->GetRtcNb() && i < kMaxRtcSearch; ++i)
    if (const auto* a = dynamic_cast<RtcAgent_K*>(game->GetRtcAgent(i).GetPtr()))
      if (RtcScriptAgent_G::RtcNameIs(a->GetRtcName(), rtc)) return i + 1;
  return 0;
}

// The preloading commands' name check: reported, and the command goes on.
void CheckListed(const char* rtc, const char* world) {
  ScriptManager_G* sm = Sm();
  if (Lists(sm ? sm->GetLevelData(world) : nullptr, rtc)) return;
  char message[160];
  std::snprintf(message, sizeof message, "Unkown RTC %s in World %s", rtc, world);
  ExceptionFonc_K("FALSE", "UserCommand_G", 0, message);
}

bool Push(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool Push(const char* format, ...) {
  char line[CommandQueue_K::kLineSize];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // vsnprintf returns the length the whole line needed, so a value of kLineSize or more means it
  // was cut. A cut line could name another world or slot and is dropped.
  if (n < 0 || static_cast<size_t>(n) >= sizeof line) {
    Console_K::PrintErrorString(~0ull, "%s: line too long, not pushed: %.40s...", Word(0), line);
    return false;
  }
  // False queues at the back, so lines run in the order they are pushed.
  return gData.Cons && gData.Cons->PushCommand(line, false);
}

bool WaitEndRtc() {
  if (GBL_CheatNoRtc) return true;
  // Argc counts the command word too, so this asks for exactly one argument, a world that has a
  // game.
  if (Argc() != 2 || !GameOfWorld(Word(1))) return false;
  // The flag goes up only while a cut-scene plays, because it is the cut-scene's end that lowers
  // it again; raised with none playing, it would keep the script held.
  if (RtcScriptAgent_G::IsPlayingRtc() && gData.Cons) gData.Cons->EnableFlag(RtcScriptAgent_G::kConsoleHoldScript);
  return true;
}

bool DPlayRtc() {
  if (Argc() < 2) return false;
  const LevelData_G* level = CurrentLevel();
  if (level && Lists(level, Word(1))) {
    EXT_NoStackLoadAndPlayRtc(Word(1), level->levelName, nullptr, true, nullptr);
    if (LevelAgent_G* l = Level()) l->fadeAfterRtc = 1;
  }
  return false;
}

bool StackPlayRtc() {
  // The world comes first here and the cut-scene second, the reverse of the preloading commands.
  if (Argc() == 3) EXT_NoStackLoadAndPlayRtc(Word(2), Word(1), nullptr, true, nullptr);
  return true;
}

bool BlindageFadeAfterRTC() {
  if (LevelAgent_G* l = Level()) l->fadeAfterRtc = 1;
  return true;
}

bool SetRtcFatherDummy() {
  const char* name = Word(1);
  if (!strcasecmp(name, "NONE")) {
    // An empty name means no father node; the agent's DelayedStart then looks none up.
    RtcScriptAgent_G::dummyRtcStart[0] = 0;
    return true;
  }
  // Cut to the 31 characters kept, it would name another node.
  if (std::strlen(name) >= sizeof RtcScriptAgent_G::dummyRtcStart)
    return gData.Cons->RefuseLine("the dummy's name is longer than 31 characters");
  std::strcpy(RtcScriptAgent_G::dummyRtcStart, name);
  return true;
}

bool SayStartingDiaLoG() { return Argc() >= 2 && GameOfWorld(Word(1)); }

bool Show3DArrow() {
  // The players' 3D arrow has no drawing: the word is read and nothing shows.
  return true;
}

bool BlocFader() {
  HudLink_G* hud = Hud();
  // Without an argument only the head-up display's fader is blocked; with a world, the logic agent
  // of its game enters its blocked-fader behaviour first.
  if (Argc() == 1) {
    if (hud) hud->SetBlockFader(true);
    return true;
  }
  if (Argc() != 2) return false;
  Game_K* game = GameOfWorld(Word(1));
  if (!game) return false;
  ScriptManager_G* sm = Sm();
  LogicAgent_G* logic = sm ? sm->GetLogicAgent(Game_KHdl(game->GetHandle())) : nullptr;
  // A world without a logic agent is accepted, and the fader stays as it was.
  if (!logic) return true;
  logic->BlockedFaderBhv(BS_ACTIVATE, nullptr);
  if (hud) hud->SetBlockFader(true);
  return true;
}

bool KillFade() {
  if (HudLink_G* hud = Hud()) hud->DisableFade(true);
  return true;
}

bool SetBlackScreen() {
  if (HudLink_G* hud = Hud()) hud->SetBlackScreen();
  return true;
}

bool StartFadeFromBlack() {
  if (HudLink_G* hud = Hud()) hud->StartFadeFromBlack(kFadeTime, Agent_KHdl(), 0, 0, false, false, false);
  return true;
}

bool StartFadeToBlack() {
  // Any other count of words falls back to kFadeTime.
  const float duration = Argc() == 2 ? Float(1) : kFadeTime;
  if (HudLink_G* hud = Hud()) hud->StartFadeToBlack(duration, Agent_KHdl(), 0, 0, false, false, false);
  return true;
}

bool StartSTRIP() {
  if (HudLink_G* hud = Hud()) hud->StartStripOn(kStripTime, kStripHeight, nullptr, 0, 0);
  return true;
}

bool EndSTRIP() {
  if (HudLink_G* hud = Hud()) hud->StartStripOff(0.0f, kStripHeight, nullptr, 0, 0);
  return true;
}

bool InitPreLoadingRtc() {
  gPreloadRtcSlot = -1;
  return true;
}

bool PreLoadingRtc() {
  if (Argc() < 2) return true;
  const char* rtc = Word(1);
  const char* world = Word(2);
  CheckListed(rtc, world);
  Game_K* game = GameOfWorld(world);
  // A cut-scene already in the game is not loaded twice.
  if (!game || FindRtcSlot(game, rtc) > 0) return true;
  // The first preload goes after the game's own cut-scenes, the next ones after the last slot
  // handed out: with three loaded, 4 and then 5. The count alone would give 4 twice, because the
  // queued LoadRtc has not run yet.
  const long slot = gPreloadRtcSlot == -1 ? game->GetRtcNb() + 1 : gPreloadRtcSlot + 1;
  // Kept in a signed byte, so slots past 127 do not fit.
  gPreloadRtcSlot = static_cast<int8_t>(slot);
  Push("PrintFreeMem");
  // The order matters: the load has to fall between opening and closing the pack, and after SetRtc
  // for the same slot.
  Push("OpenBF RTC\\%s", rtc);
  Push("PrintFreeMem");
  Push("SetRtc %s %ld", world, slot);
  Push("LoadRtc %s %ld %s RtcScriptAgent_G", world, slot, rtc);
  Push("CloseBF");
  Push("PrintFreeMem");
  return true;
}

bool StartPreLoadedRtc() {
  if (Argc() < 3) return true;
  const char* rtc = Word(1);
  const char* world = Word(2);
  CheckListed(rtc, world);
  const long slot = FindRtcSlot(GameOfWorld(world), rtc);
  if (slot <= 0) return true;
  // Sent even without a third argument, so that a name left by an earlier command does not carry
  // over; it must come before PlayRtc, whose start reads it.
  Push("SetRtcFatherDummy %s", Argc() >= 4 ? Word(3) : "NONE");
  Push("PrintFreeMem");
  Push("PlayRtc %s %ld", world, slot);
  Push("PrintFreeMem");
  return true;
}

bool KeepPreLoadedRunningRtc() {
  if (Argc() < 3) return true;
  const char* rtc = Word(1);
  CheckListed(rtc, Word(2));
  if (gData.Cons) gData.Cons->InterpCommand("PrintFreeMem");
  Game_K* game = GameOfWorld(Word(2));
  // FindRtcSlot gives 0 for a null game, so the game is valid here. Once the flag is off, the
  // agent's End no longer queues ShutRtc. This takes effect at once, unlike the lines the
  // preloading commands queue.
  if (const long slot = FindRtcSlot(game, rtc); slot > 0)
    if (auto* a = dynamic_cast<RtcScriptAgent_G*>(game->GetRtcAgent(slot - 1).GetPtr())) a->SetShutAtEnd(false);
  return true;
}

bool ShutPreLoadedRtc() {
  if (Argc() < 2) return true;
  const char* rtc = Word(1);
  const char* world = Word(2);
  CheckListed(rtc, world);
  Game_K* game = GameOfWorld(world);
  const long slot = FindRtcSlot(game, rtc);
  if (slot <= 0) return true;
  Push("PrintFreeMem");
  // Only queued: the services below are told of the shut before this line runs.
  Push("ShutRtc %s %ld", world, slot);
  Push("PrintFreeMem");
  // The missions and the level agent.
  RtcScriptServices_G::Get().RtcShut(Name_K(rtc));
  return true;
}

bool ShutPreLoadingRtc() {
  // Closes the series: the next PreLoadingRtc counts from the game's cut-scenes again.
  gPreloadRtcSlot = -1;
  Push("PrintFreeMem");
  return true;
}

}  // namespace

// Several words differ in case from their functions' names, such as INITPreLoadingRTC; the
// spelling given here is the one registered.
void ProvideRtcCommands_G() {
  SetGameCommandHandler_G("WaitEndRtc", WaitEndRtc);
  SetGameCommandHandler_G("DPlayRtc", DPlayRtc);
  SetGameCommandHandler_G("StackPlayRtc", StackPlayRtc);
  SetGameCommandHandler_G("BlindageFadeAfterRTC", BlindageFadeAfterRTC);
  SetGameCommandHandler_G("SetRtcFatherDummy", SetRtcFatherDummy);
  SetGameCommandHandler_G("SayStartingDiaLoG", SayStartingDiaLoG);
  SetGameCommandHandler_G("Show3DArrow", Show3DArrow);
  SetGameCommandHandler_G("BlocFader", BlocFader);
  SetGameCommandHandler_G("KillFade", KillFade);
  SetGameCommandHandler_G("SetBlackScreen", SetBlackScreen);
  SetGameCommandHandler_G("StartFadeFromBlack", StartFadeFromBlack);
  SetGameCommandHandler_G("StartFadeToBlack", StartFadeToBlack);
  SetGameCommandHandler_G("StartSTRIP", StartSTRIP);
  SetGameCommandHandler_G("EndSTRIP", EndSTRIP);
  SetGameCommandHandler_G("INITPreLoadingRTC", InitPreLoadingRtc);
  SetGameCommandHandler_G("PreLoadingRTC", PreLoadingRtc);
  SetGameCommandHandler_G("StartPreLoadedRTC", StartPreLoadedRtc);
  SetGameCommandHandler_G("KeepPreLoadedRunningRTC", KeepPreLoadedRunningRtc);
  SetGameCommandHandler_G("SHutPreLoadedRTC", ShutPreLoadedRtc);
  SetGameCommandHandler_G("SHUTPreLoadingRTC", ShutPreLoadingRtc);
}

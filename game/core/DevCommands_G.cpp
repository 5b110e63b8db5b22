/*
 * Binds console words to small handlers that read the current line through Argc, Word, Int and
 * Float and return false to refuse it. Some handlers flip or set globals that are defined here,
 * others reach the console or the script manager, and the rest call through the shared hook table.
 * A hook is looked up when its command runs, not when the command is registered, so the table may
 * be filled after ProvideDevCommands_G. PlayerPP takes another route: it builds a new console line
 * and pushes it.
 */
#include "game/core/DevCommands_G.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "engine/core/Name_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "game/core/CommandWords_G.h"
#include "game/core/LevelData_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/core/GlobalScriptManager_G.h"

uint8_t CAM_Debug_Fl = 0;
uint8_t ActiveTeleport_Flag = 0;
// Starts at -1. GotoDummyTeleport stores either the typed number or 65535, which says that
// DummyToGoName holds the target instead.
int32_t DummyToGo = -1;
char DummyToGoName[16] = {};
uint8_t FLAG_PauseDynamics = 0;
uint8_t GLB_DebugWhiteFade = 0;
uint8_t b_NoFadeAndStrip = 0;
uint8_t GBL_PersoSpeed = 0;
uint8_t gNoInterface = 0;
float BorderMargin = 0.05f;

// The table is built on the first call, so code that fills it during static initialisation still
// finds it constructed, with every hook null.
DevCommandHooks_G& GetDevCommandHooks_G() {
  static DevCommandHooks_G hooks;
  return hooks;
}

namespace {

using global_script_manager_g::Sm;
using namespace CommandWords_G;

constexpr unsigned long kConsolePaused = 0x20;
constexpr long kFirstParameter = 10000, kLastParameter = 16383;
constexpr int32_t kNamedDummy = 65535;

DevCommandHooks_G& Hooks() { return GetDevCommandHooks_G(); }

// Any non-zero value becomes 0. It returns true so that a handler can toggle and accept its line
// in one expression.
bool Toggle(uint8_t& flag) {
  flag = flag ? 0 : 1;
  return true;
}

// A hook that is not filled in yet: said, and the line refused.
bool Missing() { return gData.Cons ? gData.Cons->RefuseLine("not available in this build") : false; }

// Calls the hook when it is filled in.
template <class Hook, class... Args>
bool Call(Hook hook, Args... args) {
  // The hook's own result is dropped: a filled hook means the line is accepted. MakeAllBF needs
  // the result, so it calls its hook directly.
  if (!hook) return Missing();
  hook(args...);
  return true;
}

// The flags that nothing else in the game reads, kept for their commands.
uint8_t gUnreadFlags[7] = {};
float gLightLevel[2] = {0, 0};

bool GotoDummyTeleport() {
  if (Argc() != 2) return false;
  const char* w = Word(1);
  // Only the first character decides. "12" is stored as a number, while "-1" is taken as a name
  // because it starts with a minus sign.
  if (w[0] >= '0' && w[0] <= '9') {
    DummyToGo = static_cast<int32_t>(Int(1));
    DummyToGoName[0] = 0;
    return true;
  }
  // Checked before either global changes, so a refused name leaves the previous target intact. The
  // sixteenth byte is for the terminator.
  if (std::strlen(w) >= sizeof DummyToGoName) return gData.Cons->RefuseLine("a dummy's name has at most 15 characters");
  DummyToGo = kNamedDummy;
  std::snprintf(DummyToGoName, sizeof DummyToGoName, "%s", w);
  return true;
}

bool PauseConsole() {
  if (Argc() < 2 || !gData.Cons) return false;
  // Case is ignored here, and any word other than ON clears the flag.
  if (!strcasecmp(Word(1), "ON"))
    gData.Cons->EnableFlag(kConsolePaused);
  else
    gData.Cons->DisableFlag(kConsolePaused);
  return true;
}

bool CheatNoRtc() {
  // The flip comes first and an explicit word then overrides it, so the bare command toggles while
  // ON and OFF give the same state however often they are repeated. These words are matched in
  // exact case: "on" merely toggles.
  Toggle(GBL_CheatNoRtc);
  if (Argc() >= 2) {
    if (!std::strcmp(Word(1), "OFF")) GBL_CheatNoRtc = 0;
    if (!std::strcmp(Word(1), "ON")) GBL_CheatNoRtc = 1;
  }
  // Keeps the console variable in step with the flag: defined while the cheat is on, removed when
  // it goes off.
  if (gData.Cons) {
    if (GBL_CheatNoRtc)
      gData.Cons->SetVar("CHEAT_NO_RTC");
    else
      gData.Cons->UnVar("CHEAT_NO_RTC");
  }
  return true;
}

bool SetBorderMargin() {
  if (Argc() != 2) return false;
  BorderMargin = Float(1);
  return true;
}

bool DebugTools(bool on) {
  ScriptManager_G* sm = Sm();
  if (!sm) return false;
  sm->SetDebugTools(on);
  return true;
}

bool KillPlayer() { return Call(Hooks().decreaseLife, 1000L); }

bool UnlockAll() {
  if (!Call(Hooks().unlockAll)) return false;
  // Runs after the unlock, so the missions check themselves against the new state. This hook is
  // optional: when it is empty the command still succeeds.
  if (Hooks().checkAutostartMissions) Hooks().checkAutostartMissions();
  return true;
}

bool MakeAllBF() {
  if (!Hooks().makeAllLevelsBF) return Missing();
  if (Argc() < 2) return Hooks().makeAllLevelsBF(false, false, 0);
  // Stays 0 when no level is named or the name is not found. The lookup by name gives a record
  // rather than a position, so the loop recovers the index by comparing pointers.
  long level = 0;
  if (Argc() == 3)
    if (ScriptManager_G* sm = Sm())
      if (const LevelData_G* named = sm->GetLevelData(Word(2)))
        for (long i = 0; i < sm->GetNbLevels(); ++i)
          if (sm->GetLevelData(i) == named) level = i;
  // At most one of the two is true. Any other word leaves both false, which still lets a level be
  // named after it.
  const bool noPerso = !std::strcmp(Word(1), "NOPERSO"), onlyPerso = !std::strcmp(Word(1), "ONLYPERSO");
  return Hooks().makeAllLevelsBF(onlyPerso, noPerso, level);
}

bool MakeRTCBF() { return Call(Hooks().makeRTCBF, Word(1)); }
bool GetMemoryStats() { return Call(Hooks().getMemoryStats); }
bool BuyAll() { return Call(Hooks().buyAll); }
bool BeRich() { return Call(Hooks().setMoney, 1000000L, static_cast<uint8_t>(1)); }
bool SwitchEnemies() { return Call(Hooks().switchEnemies); }

bool PlayerPP() {
  if (!gData.Cons) return false;
  // The base used when neither a named character nor a main player supplies another one.
  long base = kFirstParameter;
  if (Argc() >= 4) {
    // The character's block starts with its name's id, stored as the bits
    // of a float; compared as floats, so an id that reads as a NaN never
    // matches.
    const uint32_t id = Name_K(Word(3)).id;
    float wanted;
    std::memcpy(&wanted, &id, sizeof wanted);
    // The scan does not stop at a match, so the last matching slot wins.
    for (long i = kFirstParameter; i <= kLastParameter; ++i)
      if (ParameterValues[i] == wanted) base = i;
  } else if (Hooks().mainPlayerParameterBase) {
    const long b = Hooks().mainPlayerParameterBase();
    if (b >= 0) base = b;
  }
  char line[64];
  // With base 10000, "PlayerPP 5 2.5" becomes "PP 10005 2.500000": the first value is an offset
  // into the character's block, the second the new value.
  std::snprintf(line, sizeof line, "PP %ld %f", base + Int(1), static_cast<double>(Float(2)));
  return gData.Cons->PushCommand(line, false);
}

bool SetLightLevel() {
  if (Argc() != 3) return false;
  gLightLevel[0] = Float(1), gLightLevel[1] = Float(2);
  return true;
}

// Accepts the line without doing anything, so scripts that still contain these words are not
// refused.
bool NoEffect() { return true; }

}  // namespace

void ProvideDevCommands_G() {
  SetGameCommandHandler_G("CAMDebug", [] { return Toggle(CAM_Debug_Fl); });
  SetGameCommandHandler_G("ActiveTeleport", [] { return Toggle(ActiveTeleport_Flag); });
  SetGameCommandHandler_G("GotoDummyTeleport", GotoDummyTeleport);
  SetGameCommandHandler_G("PauseTheDynamics", [] { return Toggle(FLAG_PauseDynamics); });
  SetGameCommandHandler_G("PauseConsole", PauseConsole);
  SetGameCommandHandler_G("CheatNoRtc", CheatNoRtc);
  SetGameCommandHandler_G("DebugWhiteFade", [] { return Toggle(GLB_DebugWhiteFade); });
  SetGameCommandHandler_G("NoFadeAndStrip", [] { return Toggle(b_NoFadeAndStrip); });
  SetGameCommandHandler_G("PersoSPEED", [] { return Toggle(GBL_PersoSpeed); });
  SetGameCommandHandler_G("NOInterface", [] { return Toggle(gNoInterface); });
  SetGameCommandHandler_G("SetBOrderMargin", SetBorderMargin);
  SetGameCommandHandler_G("EnableDebugTools", [] { return DebugTools(true); });
  SetGameCommandHandler_G("DisableDebugTools", [] { return DebugTools(false); });
  SetGameCommandHandler_G("KillPlayer", KillPlayer);
  SetGameCommandHandler_G("SWitchEnemies", SwitchEnemies);
  SetGameCommandHandler_G("UnlockAll", UnlockAll);
  SetGameCommandHandler_G("BuyAll", BuyAll);
  SetGameCommandHandler_G("BeRich", BeRich);
  SetGameCommandHandler_G("GetMemoryStats", GetMemoryStats);
  SetGameCommandHandler_G("MakeAllBF", MakeAllBF);
  SetGameCommandHandler_G("MakeRTCBF", MakeRTCBF);
  SetGameCommandHandler_G("PlayerPP", PlayerPP);
  // Each of these seven commands owns one slot of gUnreadFlags; another one needs a larger array.
  SetGameCommandHandler_G("CameraMouseControl", [] { return Toggle(gUnreadFlags[0]); });
  SetGameCommandHandler_G("DebugMC", [] { return Toggle(gUnreadFlags[1]); });
  SetGameCommandHandler_G("KillHelicopter", [] { return Toggle(gUnreadFlags[2]); });
  SetGameCommandHandler_G("DebugWeaponCamera", [] { return Toggle(gUnreadFlags[3]); });
  SetGameCommandHandler_G("DisplayFollowSplines", [] { return Toggle(gUnreadFlags[4]); });
  SetGameCommandHandler_G("DisplaySurfaceBox", [] { return Toggle(gUnreadFlags[5]); });
  SetGameCommandHandler_G("DebugMenuBox", [] { return Toggle(gUnreadFlags[6]); });
  SetGameCommandHandler_G("SetLightLevel", SetLightLevel);
  for (const char* name : {"ConvertToQuat", "SeeEnemies", "NetConnect", "VOID", "DebugItemMgr", "DebugNmyMgr"})
    SetGameCommandHandler_G(name, NoEffect);
}

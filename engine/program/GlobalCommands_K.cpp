/*
 * These console handlers change program-wide settings in gData, and the registration routine at
 * the end ties them and handlers from other modules to their console words. A handler takes no
 * arguments: it reads them from the shared console, where parameter 0 is the command word, so a
 * count of 2 means one argument. The frame-time handlers only store values; Globals::GetDeltaTime
 * and _CoreMainLoop act on them later.
 */
#include "engine/program/GlobalCommands_K.h"

#include <cstdio>

#include "engine/core/HandleManager_K.h"
#include "engine/core/Path_K.h"
#include "engine/core/Random_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/core/Timer_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/DebugCommands_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/GlobalConsole_K.h"

namespace {

using global_console_k::Cons;

}  // namespace

// Nothing is shut down here: the console is flagged as paused and the exit request is left for
// other code to act on.
bool ExitCommand() {
  Cons().Flag |= CONSOLE_PAUSED;
  gData.ExitRequested = true;
  return true;
}

// Without an argument FixedFrames becomes 0 and measured time is used again. With one, each step
// lasts that many display frames: "SetFrame 2" at 60 Hz gives 2/60, about 0.033 s. A negative or
// non-numeric argument changes nothing.
bool SetFrame() {
  Console_K& c = Cons();
  if (c.GetNbParam() > 2) return true;
  if (c.GetNbParam() == 2 && (!c.IsParamFloat(1) || c.GetParamFloat(1) < 0.0f)) return true;
  gData.FixedFrames = c.GetNbParam() == 2 ? c.GetParamFloat(1) : 0.0f;
  // Calibration has to come before the clock is read, and it is done at most once, as the flag is
  // cleared below. Restarting LastTime keeps the time spent here out of the next step.
  if (gData.CalibrateAtStart) CalibrateTimer();
  gData.LastTime = GetAbsoluteTime();
  gData.CalibrateAtStart = false;
  return true;
}

// The argument is the wait in seconds between full frames. No argument turns the mode off, text
// counts as 0 and a negative number becomes 2 seconds.
bool SetBlockFrame() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 2) {
    gData.BlockFrame = false;
    return true;
  }
  const float v = c.IsParamFloat(1) ? c.GetParamFloat(1) : 0.0f;
  gData.BlockFramePeriod = v < 0.0f ? 2.0f : v;
  gData.BlockFrame = true;
  gData.BlockFrameTime = gData.BlockFramePeriod;
  return true;
}

bool SetTimeFactor() {
  Console_K& c = Cons();
  if (c.GetNbParam() > 2 || c.GetNbParam() < 2 || !c.IsParamFloat(1)) return true;
  const float v = c.GetParamFloat(1);
  // Both bounds are excluded, and a value outside them leaves the old factor in force. In
  // fixed-frame mode GetDeltaTime does not apply the factor.
  if (v > 0.0f && v < 5.0f) gData.TimeFactor = v;
  return true;
}

bool InitRandomSeed() {
  Console_K& c = Cons();
  if (c.GetNbParam() < 2 || !c.IsParamFloat(1)) return false;
  // The cast drops the fraction, so 12.7 seeds with 12.
  InitRandom(static_cast<long>(c.GetParamFloat(1)));
  return true;
}

bool PrintFreeMem() { return true; }

bool MemoryGraphColor() { return Cons().GetNbParam() > 1; }

bool AddJoyStick() {
  if (gData.InputMgr) gData.InputMgr->AddDevice();
  return true;
}

// The console must already exist, because Cons() dereferences gData.Cons without a test.
void RegisterGlobalCommands() {
  Console_K& c = Cons();
  c.AddCommand("eXit", ExitCommand, "No Comment");
  c.AddCommand("SouRCe", Source, "No Comment");
  c.AddCommand("BSouRCe", BSource, "No Comment");
  c.AddCommand("SetFrame", SetFrame, "No Comment");
  c.AddCommand("Help", ConsoleHelp, "No Comment");
  c.AddCommand("Pause", ConsolePause, "No Comment");
  c.AddCommand("SetDBPath", SetDBPath, "No Comment");
  c.AddCommand("SetDFPath", SetDFPath, "No Comment");
  c.AddCommand("LoadObjectLib", SystemDatas_K::LoadObjectLibCommand, "No Comment");
  c.AddCommand("RemoveObjectLib", SystemDatas_K::RemoveObjectLibCommand, "No Comment");
  c.AddCommand("LoadMaterialLib", SystemDatas_K::LoadMaterialLibCommand, "No Comment");
  c.AddCommand("RemoveMaterialLib", SystemDatas_K::RemoveMaterialLibCommand, "No Comment");
  c.AddCommand("LoadFOnt", SystemDatas_K::LoadFontCommand, "No Comment");
  c.AddCommand("RemoveFOnt", SystemDatas_K::RemoveFontCommand, "No Comment");
  c.AddCommand("LoadSysRtc", SystemDatas_K::LoadSysRtcCommand, "No Comment");
  c.AddCommand("RemoveSysRtc", SystemDatas_K::RemoveSysRtcCommand, "No Comment");
  c.AddCommand("CheckHandles", HandleManager_K::CheckHandlesCommand, "No Comment");
  c.AddCommand("AsynchCheckHandles", HandleManager_K::AsynchCheckHandlesCommand, "No Comment");
  c.AddCommand("MemoryGraphColor", MemoryGraphColor, "No Comment");
  c.AddCommand("InitRandomSeed", InitRandomSeed, "No Comment");
  c.AddCommand("SetBlockFrame", SetBlockFrame, "No Comment");
  c.AddCommand("SetTimeFactor", SetTimeFactor, "No Comment");
  c.AddCommand("PrintFreeMem", PrintFreeMem, "No Comment");
  c.AddCommand("SetBFPath", SetBFPath, " [Target] [Source]");
  c.AddCommand("EnableBF", EnableBF, " [Read/Write]");
  c.AddCommand("AddJoyStick", AddJoyStick, "Ajoute un joystick");
  RegisterGameMgrCommand();
  RegisterDebugCommand();
  // The game layer's hook is optional and runs last, after the engine's own commands are in place.
  if (GetGameLayer().RegisterGameCommands) GetGameLayer().RegisterGameCommands();
}

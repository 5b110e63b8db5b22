/*
 * Gives the console its debug commands, mainly small handlers that change a bit of the program
 * flags or a renderer setting. RegisterDebugCommand hands each handler to the console, and a
 * running handler reads its words back through Cons(), where the count includes the command
 * itself, so a count of 2 means one parameter. Most handlers pass a flag word and a bit to one of
 * four forms, which differ in what they do with a missing or non-numeric parameter. What a handler
 * returns becomes the result of the console line.
 */
#include "engine/program/DebugCommands_K.h"

#include <cstdio>

#include "engine/core/Memory_K.h"
#include "engine/core/String_K.h"
#include "engine/core/Timer_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"
#include "engine/program/GlobalConsole_K.h"

uint8_t FLAG_BoxPatchClip = 0;
float PreviousTime = 0.0f;
int32_t ScreenShotCounter = 0;

namespace {

using global_console_k::Cons;

void Apply(uint32_t& word, uint32_t bit, bool on) {
  if (on)
    word |= bit;
  else
    word &= ~bit;
}

// One parameter that is no number: said on the console, nothing changes.
void NotANumber() {
  // Word 1 is quoted in the message, so callers must first have checked that the line has a
  // parameter.
  Console_K::PrintErrorString(0, "%s: '%s' is not a number", Cons().GetParamStr(0), Cons().GetParamStr(1));
}

void Refused(const char* usage) { Console_K::PrintErrorString(0, "%s: usage: %s", Cons().GetParamStr(0), usage); }

// The four forms of the switches.

bool ToggleForm(uint32_t& word, uint32_t bit) {
  word ^= bit;
  return true;
}

// With any parameter count but one the bit flips; a number sets it, or clears it when it is 0. A
// word that is no number leaves the bit alone and the line still counts as run.
bool ToggleOrSetForm(uint32_t& word, uint32_t bit) {
  Console_K& c = Cons();
  if (c.GetNbParam() != 2) {
    word ^= bit;
  } else if (c.IsParamFloat(1)) {
    Apply(word, bit, c.GetParamFloat(1) != 0.0f);
  } else {
    NotANumber();
  }
  return true;
}

// There is no toggle here: a line without exactly one parameter is refused and returns false,
// while a non-number is reported and returns true.
bool SetForm(uint32_t& word, uint32_t bit, bool inverted = false) {
  Console_K& c = Cons();
  if (c.GetNbParam() != 2) {
    Refused(inverted ? "one number (0 sets, other values clear)" : "one number (0 clears, other values set)");
    return false;
  }
  if (!c.IsParamFloat(1)) {
    NotANumber();
    return true;
  }
  // Comparing with inverted flips the sense: a value of 1 gives true != true, so the inverted form
  // clears the bit, and 0 sets it.
  Apply(word, bit, (c.GetParamFloat(1) != 0.0f) != inverted);
  return true;
}

// The parameter is compared as text, in either case: ON sets the bit and every other word clears
// it, even "1". Without a parameter the bit flips.
bool OnForm(uint32_t& word, uint32_t bit) {
  Console_K& c = Cons();
  if (c.GetNbParam() == 2)
    Apply(word, bit, !stricmp(c.GetParamStr(1), "ON"));
  else
    word ^= bit;
  return true;
}

uint32_t& Flags() { return gData.ProgramFlags; }

// Reports the missing renderer itself, so callers need no message of their own when they get null.
Renderer_K* Renderer() {
  if (!gData.MainRdr) Console_K::PrintErrorString(0, "%s: there is no renderer", Cons().GetParamStr(0));
  return gData.MainRdr;
}

// A display setting: one number sets it, none restores its default.
bool DisplaySetting(void (Renderer_K::*set)(float), float byDefault) {
  Console_K& c = Cons();
  float v;
  if (c.GetNbParam() == 1) {
    v = byDefault;
  } else if (c.GetNbParam() == 2 && c.IsParamFloat(1)) {
    v = c.GetParamFloat(1);
  } else {
    Refused("one number, or none to restore the default");
    return false;
  }
  // The words are checked before the renderer, so a badly written line gets its usage message even
  // when there is no renderer.
  Renderer_K* r = Renderer();
  if (!r) return false;
  (r->*set)(v);
  return true;
}

// ---------------------------------------------------------------------------
// Handlers

bool BoxPatchClip() {
  FLAG_BoxPatchClip = !FLAG_BoxPatchClip;
  return true;
}

bool PosPersoDebug() { return SetForm(Flags(), 0x8); }

bool ScreenShot() {
  Console_K& c = Cons();
  Renderer_K* r = Renderer();
  if (c.GetNbParam() == 2) {
    if (r) r->MakeScreenShot(c.GetParamStr(1));
    return true;
  }
  char name[64];
  // A counter of 7 gives "/KALVU_007.TGA". Three digits are a minimum, so 1000 is written in full
  // and still fits the buffer.
  std::snprintf(name, sizeof name, "%sKALVU_%03d.TGA", "/", ScreenShotCounter);
  if (r) r->MakeScreenShot(name);
  // The number is used up even when there was no renderer to take the picture; shots with a name
  // of their own leave it alone.
  ++ScreenShotCounter;
  return true;
}

bool SetGammaRamp() {
  Console_K& c = Cons();
  // These starting values are the defaults that the form without numbers sends to the renderer.
  float rgb[3] = {0.0f, 1.0f, 1.0f};
  if (c.GetNbParam() == 4 && c.IsParamFloat(1) && c.IsParamFloat(2) && c.IsParamFloat(3)) {
    for (int i = 0; i < 3; ++i) rgb[i] = c.GetParamFloat(i + 1);
  } else if (c.GetNbParam() != 1) {
    Refused("three numbers, or none to restore the default");
    return false;
  }
  Renderer_K* r = Renderer();
  if (!r) return false;
  r->SetGammaRamp(rgb[0], rgb[1], rgb[2]);
  return true;
}

bool SetBrightness() { return DisplaySetting(&Renderer_K::SetBrightness, 0.0f); }
bool SetContrast() { return DisplaySetting(&Renderer_K::SetContrast, 1.0f); }
bool SetGamma() { return DisplaySetting(&Renderer_K::SetGamma, 1.0f); }

bool SwapStartButton() {
  Console_K& c = Cons();
  InputPlatForm_K* input = gData.InputMgr;
  // Without an input manager the count is 0, so every pad number fails the range test below and
  // input is not dereferenced.
  const int nb = input ? input->GetNbPads() : 0;
  // The comparisons are negated so that a NaN is refused too. A fraction is cut off later: with
  // two pads, 1.5 passes and means pad 1.
  if (c.GetNbParam() != 2 || !c.IsParamFloat(1) || !(c.GetParamFloat(1) >= 0.0f) ||
      !(c.GetParamFloat(1) < static_cast<float>(nb))) {
    Console_K::PrintErrorString(0, "%s: usage: one pad number from 0 to %d", c.GetParamStr(0), nb - 1);
    return false;
  }
  PadRecord_K* pad = input->GetPad(static_cast<int>(c.GetParamFloat(1)));
  // Codes 2 and 4 change places; a pad with another code stays as it is.
  if (pad->startCode == 2)
    pad->startCode = 4;
  else if (pad->startCode == 4)
    pad->startCode = 2;
  return true;
}

// Keeps a command name known to the console without doing any work: a line that uses it succeeds
// and is not counted as an unknown command.
bool Nothing() { return true; }

bool EnableProfiler() { return SetForm(Flags(), 0x4); }
bool EnableDmaProfiler() { return SetForm(Flags(), 0x8000); }

// The bit says the debug mouse is off, so the sense is inverted.
bool EnableDebugMouse() {
  Console_K& c = Cons();
  const bool result = SetForm(Flags(), 0x40000, true);
  if (c.GetNbParam() == 2) {
    // ON and OFF are handled after SetForm, which leaves the bit as it was for a word that is no
    // number. ON clears the bit and OFF sets it.
    if (!stricmp(c.GetParamStr(1), "ON")) Flags() &= ~0x40000u;
    if (!stricmp(c.GetParamStr(1), "OFF")) Flags() |= 0x40000u;
  }
  return result;
}

bool DisableMouseForCamera() { return ToggleForm(Flags(), 0x80000); }

bool SwitchScreenMode() {
  Console_K& c = Cons();
  if (c.GetNbParam() != 2) {
    Refused("0 for 4/3, other numbers for 16/9");
    return false;
  }
  if (!c.IsParamFloat(1)) {
    NotANumber();
    return true;
  }
  // The ratio is a static member, so it can be set before a renderer exists. Exactly 0 selects
  // 4/3.
  Renderer_K::ScreenRatio = c.GetParamFloat(1) == 0.0f ? 4.0f / 3.0f : 16.0f / 9.0f;
  return true;
}

bool DisplayFPS() { return ToggleOrSetForm(Flags(), 0x10); }
bool DisplayFrameBar() { return ToggleForm(Flags(), 0x20); }
bool DisableConsole() { return OnForm(Flags(), 0x40); }
// While this bit is set, GCConsole_K::Flush leaves the message buffer as it is.
bool DisableIngameConsole() { return ToggleForm(Flags(), 0x800); }
bool DisableAssert() { return ToggleForm(Flags(), 0x80); }
bool DisableMusic() { return ToggleForm(Flags(), 0x100); }
bool DisableMovie() { return ToggleForm(Flags(), 0x200); }
bool DisplayStream() { return ToggleOrSetForm(Flags(), 0x20000); }

bool EnablePopupMenu() {
  // Extra words are refused here because ToggleOrSetForm would take them as a request to flip the
  // bit.
  if (Cons().GetNbParam() > 2) {
    Refused("one number, or none to switch");
    return false;
  }
  return ToggleOrSetForm(Flags(), PF_POPUP_MENU);
}

bool EnableL2R2() { return ToggleForm(Flags(), 0x2000); }

bool EnableVSync() {
  Renderer_K* r = Renderer();
  // This bit lives in the renderer's own flag word, not in the program flags, so the command needs
  // a renderer.
  return r ? ToggleOrSetForm(r->flags, Renderer_K::kVSync) : false;
}

bool CheckMemoryEveryFrame() { return ToggleForm(Flags(), PF_CHECK_HEAP); }
bool SkipMovie() { return ToggleForm(Flags(), 0x400); }
bool DoSkelDynamic() { return OnForm(Flags(), 0x1000); }
bool DrawMemInfos() { return ToggleOrSetForm(Flags(), 0x400000); }

bool DeltaTime() {
  PreviousTime = GetAbsoluteTime();
  return true;
}

bool EnableBloomEffect() {
  Console_K& c = Cons();
  // Unlike ToggleOrSetForm, a word that is no number refuses the line with false.
  if (c.GetNbParam() > 2 || (c.GetNbParam() == 2 && !c.IsParamFloat(1))) {
    Refused("one number, or none to switch");
    return false;
  }
  Renderer_K* r = Renderer();
  if (!r) return false;
  if (c.GetNbParam() == 1)
    r->flags ^= Renderer_K::kBloom;
  else
    Apply(r->flags, Renderer_K::kBloom, c.GetParamFloat(1) != 0.0f);
  return true;
}

bool DisplayMemStatus() {
  MemManager.PrintStatus();
  return true;
}

}  // namespace

// The odd capitals matter, because a command's short form is made of its capitals and digits.
// DisableMUsic gives DMU and DisableMOvie gives DMO, where plain spelling would give DM for both.
void RegisterDebugCommand() {
  Console_K& c = Cons();
  static const char* const kNoComment = "No Comment";
  static const char* const kRestore = "No param restore default";
  c.AddCommand("BoxPatchClip", BoxPatchClip, kNoComment);
  c.AddCommand("PosPersoDebug", PosPersoDebug, kNoComment);
  c.AddCommand("ScreenShot", ScreenShot, kNoComment);
  c.AddCommand("SetGammaRamp", SetGammaRamp, kRestore);
  c.AddCommand("SetBrightness", SetBrightness, kRestore);
  c.AddCommand("SetContrast", SetContrast, kRestore);
  c.AddCommand("SetGAmma", SetGamma, kRestore);
  c.AddCommand("SwapStartButton", SwapStartButton, kNoComment);
  c.AddCommand("CleanTempPic", Nothing, kNoComment);
  c.AddCommand("EnableProfiler", EnableProfiler, kNoComment);
  c.AddCommand("EnableDmaProfiler", EnableDmaProfiler, kNoComment);
  c.AddCommand("EnableDebugMOuse", EnableDebugMouse, kNoComment);
  c.AddCommand("DisableMouseForCamera", DisableMouseForCamera, kNoComment);
  c.AddCommand("SwitchScreenMode", SwitchScreenMode, kNoComment);
  c.AddCommand("DisplayFPS", DisplayFPS, kNoComment);
  c.AddCommand("DisplayFrameBar", DisplayFrameBar, kNoComment);
  c.AddCommand("DisableConsole", DisableConsole, kNoComment);
  c.AddCommand("DisableIngameConsole", DisableIngameConsole, kNoComment);
  c.AddCommand("DisableAssert", DisableAssert, kNoComment);
  c.AddCommand("DisableMUsic", DisableMusic, kNoComment);
  c.AddCommand("DisableMOvie", DisableMovie, kNoComment);
  c.AddCommand("DisplaySTream", DisplayStream, kNoComment);
  c.AddCommand("EnablePopupMenu", EnablePopupMenu, kNoComment);
  c.AddCommand("EnableL2R2", EnableL2R2, kNoComment);
  c.AddCommand("EnableVSYnc", EnableVSync, kNoComment);
  c.AddCommand("CheckMemoryEveryFrame", CheckMemoryEveryFrame, kNoComment);
  c.AddCommand("SkipMOvie", SkipMovie, kNoComment);
  c.AddCommand("NbHandle", Nothing, kNoComment);
  c.AddCommand("DoSkelDynamic", DoSkelDynamic, kNoComment);
  c.AddCommand("DrawMEMInfos", DrawMemInfos, kNoComment);
  c.AddCommand("DeltaTime", DeltaTime, kNoComment);
  c.AddCommand("EnableBloomEffect", EnableBloomEffect, kNoComment);
  c.AddCommand("DisplayMemStatus", DisplayMemStatus, kNoComment);
  c.AddCommand("DrawMemGraph", Nothing, kNoComment);
}

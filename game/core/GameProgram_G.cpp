#include "game/core/GameProgram_G.h"

#include <cstring>

#include "engine/platform/Language_K.h"
#include "engine/platform/ScriptInputManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/CInputDef_G.h"
#include "game/core/PersoLight_G.h"
#include "game/core/RtcCommands_G.h"
#include "game/core/DevCommands_G.h"
#include "game/core/GameFlowCommands_G.h"
#include "game/core/LanguageCommands_G.h"
#include "game/core/LevelCommands_G.h"
#include "game/core/LevelFlowCommands_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"

namespace {
// The build flags, patchable in the executable: each letter in its place
// switches its bits on, another character leaves them off.
volatile const char kPatchFlags[] = "PATCH_FLAGS_P_D_B_L";
const volatile char* FlagsString = kPatchFlags;

struct FlagLetter {
  long place;
  char letter;
  uint32_t bits;
};
// P: 50 Hz and the PAL videos; D and B: read by nothing; L: every file from
// the disc, no development paths.
constexpr FlagLetter kLetters[] = {{12, 'P', 0x181}, {14, 'D', 0x2000}, {16, 'B', 0x1000}, {18, 'L', 0x800}};
constexpr long kTextSize = sizeof kPatchFlags;

void (*gRegisterMenuCommand)() = nullptr;
}  // namespace

uint32_t FlagsFromText(const char* text) {
  uint32_t flags = 0x64000;
  const std::size_t n = text ? std::strlen(text) : 0;
  for (const FlagLetter& l : kLetters)
    if (static_cast<std::size_t>(l.place) < n && text[l.place] == l.letter) flags |= l.bits;
  // "B" and "L" are on whatever the text says.
  return flags | 0x1800;
}

void GetFlagsFromGame() {
  // Read at run time, so that a letter overwritten in the executable counts.
  char text[kTextSize];
  for (long i = 0; i < kTextSize; ++i) text[i] = FlagsString[i];
  text[kTextSize - 1] = 0;
  gData.PlatformFlags = FlagsFromText(text);
}

void GameProgramInit() {
  if (!gData.ScriptInputMgr) gData.ScriptInputMgr = new ("Anonymous New", "MainGame_G", __LINE__) ScriptInputManager_K();
  if (!gData.ScriptMgr) {
    auto* sm = new ("Anonymous New", "MainGame_G", __LINE__) ScriptManager_G();
    gData.ScriptMgr = sm;
    sm->GetCTFGameMgr().GetInputDef().InitInputs();
  }
  Language_K::SetTokenHandler(LanguageHandleSTR);
}

void ProvideMenuCommands_G(void (*registerMenuCommand)()) { gRegisterMenuCommand = registerMenuCommand; }

void RegisterGameCommands() {
  if (gRegisterMenuCommand) gRegisterMenuCommand();
  // Handlers built in their own files join the game's table before it is
  // registered.
  ProvideLanguageCommands_G();
  ProvideLevelCommands_G();
  ProvideLevelFlowCommands_G();
  ProvideGameFlowCommands_G();
  ProvideDevCommands_G();
  ScriptManager_G::InstallDevCommandHooks();
  CInputDef_G::RegisterCommands();
  PersoLight_G::RegisterCommands();
  ProvideRtcCommands_G();
  RegisterUserCommand();
  RegisterLevelFlowDevCommands_G();
}

void GameProgramClose() { Language_K::SetTokenHandler(nullptr); }

/*
 * Puts three console commands on top of the memory card manager. Each command looks the manager up
 * again through the script manager and fails when there is none.
 */
#include "game/menus/SaveCommands_G.h"

#include "engine/core/ClassManager_K.h"
#include "engine/platform/SaveGame_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/core/UserCommand_G.h"
#include "game/menus/MemoryCardManager_C.h"

namespace {

MemoryCardManager_C* McMgr() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  // A missing script manager and a missing or wrongly typed save manager both end as null here,
  // and so give the same console error.
  auto* mc = sm ? dynamic_cast<MemoryCardManager_C*>(ResolveHandle_K(sm->GetMcMgr())) : nullptr;
  if (!mc) Console_K::PrintErrorString(~0ull, "no save manager (MemoryCardManager_C)");
  return mc;
}

bool Save() {
  MemoryCardManager_C* mc = McMgr();
  if (!mc) return false;
  // The save's code reaches the line's caller: false when nothing was
  // written (the reason is on the console).
  return mc->SaveGame(0, 0) == SaveGame_K::kOk;
}

bool Load() {
  MemoryCardManager_C* mc = McMgr();
  if (!mc) return false;
  // The games are reset and reactivated before slot 0 is read, so the reset cannot act on loaded
  // values. Without a game manager the slot is still read.
  if (GameManager_K* games = gData.GameMgr)
    for (long i = 0; i < games->GetGameCount(); ++i) {
      games->ResetGame(i);
      games->DeactivateGame(i);
      games->ActivateGame(i, -1);
    }
  mc->LoadGame(0);
  return true;
}

bool InitLanguageMC() {
  MemoryCardManager_C* mc = McMgr();
  if (!mc) return false;
  mc->InitLanguageMC();
  return true;
}

}  // namespace

void ProvideSaveCommands_G() {
  ProvideGameCommand_G("Save", Save);
  ProvideGameCommand_G("Load", Load);
  ProvideGameCommand_G("InitLanguageMC", InitLanguageMC);
}

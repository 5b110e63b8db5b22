#pragma once
// Whether the demo start-up script's "Load" has read its slot back: the
// memory-card manager has finished a load and nothing has taken its result.
#include "engine/program/Globals.h"
#include "game/core/ScriptManager_G.h"
#include "game/menus/MemoryCardManager_C.h"

inline bool DemoSaveLoaded() {
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  auto* mc = sm ? dynamic_cast<MemoryCardManager_C*>(ResolveHandle_K(sm->GetMcMgr())) : nullptr;
  return mc && mc->IsLoadFinished();
}

#pragma once
// Turns the pads into the input actions that scripts and the game read.
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Memory_K.h"

class ScriptInputManager_K : public MemObject_K {
 public:
  ScriptInputManager_K() {
    HandleManager_K::SetStage(HandleManager_K::kShrinkScriptInput, [] {
      if (gCore->ScriptInputMgr) gCore->ScriptInputMgr->Minimize();
    });
  }
  virtual ~ScriptInputManager_K() = default;
  virtual void Update(float) {}
  // Shares the input engine's shrink step, which has nothing to give back.
  virtual long Minimize() { return 0; }
};

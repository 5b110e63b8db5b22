#pragma once
// Turns the pads into the input actions that scripts and the game read.
#include "engine/core/Memory_K.h"

class ScriptInputManager_K : public MemObject_K {
 public:
  virtual ~ScriptInputManager_K() = default;
  virtual void Update(float) {}
  // Shares the input engine's shrink step, which has nothing to give back.
  virtual long Minimize() { return 0; }
};

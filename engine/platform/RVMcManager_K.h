#pragma once
// The console's save manager over its internal memory.
#include "engine/platform/SaveGame_K.h"

class RVMcManager_K : public SaveGame_K {
 public:
  bool Init() override { return true; }
};

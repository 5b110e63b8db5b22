#pragma once
// Block allocator of the console's second memory arena.
#include "engine/core/XRamManager_K.h"

class AramManager_K : public XRamManager_K {
 public:
  bool Init() override { return true; }
};

#pragma once
// The console's input manager over the Remotes and pads.
#include "engine/platform/InputPlatForm_K.h"

class RVInput_K : public InputPlatForm_K {
 public:
  bool Init() override { return true; }
};

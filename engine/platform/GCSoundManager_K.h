#pragma once
// The console's sound manager.
#include "engine/platform/SoundManager_K.h"

class GCSoundManager_K : public SoundManager_K {
 public:
  bool Init() override { return true; }
};

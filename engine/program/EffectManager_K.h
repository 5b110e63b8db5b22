#pragma once
// Screen effects that last over frames, updated once a frame.
#include "engine/core/Memory_K.h"

class EffectManager_K : public MemObject_K {
 public:
  virtual ~EffectManager_K() = default;
  virtual void Update(float) {}
};

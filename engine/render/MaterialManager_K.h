#pragma once
// Keeps the materials and material animations and updates the animations each frame.
#include "engine/core/Memory_K.h"

class MaterialManager_K : public MemObject_K {
 public:
  virtual ~MaterialManager_K() = default;
  virtual void Update(float) {}
  virtual void Reset() {}
  bool paused = false;
};

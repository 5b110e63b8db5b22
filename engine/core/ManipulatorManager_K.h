#pragma once
// Runs the active manipulators in their ordered groups each frame.
#include "engine/core/Memory_K.h"

class ManipulatorManager_K : public MemObject_K {
 public:
  virtual ~ManipulatorManager_K() = default;
  virtual void Update(float) {}
  bool paused = false;
};

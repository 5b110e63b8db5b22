#pragma once
// Owns the animation resources by class and plays the registered animations.
#include "engine/core/Memory_K.h"

class AnimationManager_K : public MemObject_K {
 public:
  virtual ~AnimationManager_K() = default;
};

#pragma once
// Owns the animation resources by class (rows of animation numbers per
// owner) and plays the registered animations.
#include "engine/core/ClassNameResManager_K.h"

class AnimationManager_K : public ClassNameResManager_K {
 public:
  ~AnimationManager_K() override = default;
};

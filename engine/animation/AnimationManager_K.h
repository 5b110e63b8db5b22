#pragma once
// Owns the animation resources by class (rows of animation numbers per
// owner) and plays the registered animations.
#include "engine/core/ClassNameResManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"

class AnimationManager_K : public ClassNameResManager_K {
 public:
  AnimationManager_K() {
    HandleManager_K::SetStage(HandleManager_K::kMarkAnimation, [] {
      if (gCore->AnimationMgr) gCore->AnimationMgr->MarkHandles();
    });
    HandleManager_K::SetStage(HandleManager_K::kShrinkAnimation, [] {
      if (gCore->AnimationMgr) gCore->AnimationMgr->Minimize();
    });
  }
  ~AnimationManager_K() override = default;
};

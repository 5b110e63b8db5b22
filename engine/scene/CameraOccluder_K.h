#pragma once
// One per viewport, owned by the game manager: refreshes the viewport's
// frustum and runs its camera's occlusion against the world's occluder.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class CameraOccluder_K : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Init() override;
  void Update(float dt) override;

  void SetViewport(long viewport) { viewport_ = viewport; }
  long GetViewport() const { return viewport_; }

 private:
  int32_t viewport_ = -1;
};

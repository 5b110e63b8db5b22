#pragma once
// One per viewport, owned by the game manager: asks the game shown on the
// viewport to stream its level around the camera every frame.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class CameraStream_K : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  void Init() override;
  void Update(float dt) override;

  void SetViewport(long viewport) { viewport_ = viewport; }
  long GetViewport() const { return viewport_; }

 private:
  int32_t viewport_ = -1;
};

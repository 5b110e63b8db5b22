#pragma once
// The occlusion manipulator of one viewport: runs the camera's occlusion. For
// now it only holds the viewport index the game manager gives it; its update
// comes with the camera engine.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class CameraOccluder_K : public Manipulator_K {
 public:
  void Update(float) override {}
  void SetViewport(long vp) { viewport_ = static_cast<int32_t>(vp); }
  long GetViewport() const { return viewport_; }

 private:
  int32_t viewport_ = -1;
};

#pragma once
// The streaming manipulator of one viewport: asks the viewport's game to
// stream around the camera. For now it only holds the viewport index the game
// manager gives it; its update comes with the camera engine.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class CameraStream_K : public Manipulator_K {
 public:
  void Update(float) override {}
  void SetViewport(long vp) { viewport_ = static_cast<int32_t>(vp); }
  long GetViewport() const { return viewport_; }

 private:
  int32_t viewport_ = -1;
};

#pragma once
// The free development camera of one viewport. For now it only holds the
// input and viewport indices the game manager gives it; its update and
// activation belong to the game's camera.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class CameraUser_K : public Manipulator_K {
 public:
  void Update(float) override {}
  void SetInputId(long id) { inputId_ = static_cast<int32_t>(id); }
  void SetViewport(long vp) { viewport_ = static_cast<int32_t>(vp); }
  long GetInputId() const { return inputId_; }
  long GetViewport() const { return viewport_; }

 private:
  int32_t inputId_ = 0;
  int32_t viewport_ = 0;
  int32_t spare_ = 0;
};

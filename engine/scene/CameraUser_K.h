#pragma once
// The free development camera of one viewport, owned by the game manager and
// switched on in place of the game camera. The engine gives it the wheel
// that pushes the far clip; how it flies (Update, ActionOnActivate) is the
// game's.
#include <cstdint>

#include "engine/core/Manipulator_K.h"

class Camera_K;

class CameraUser_K : public Manipulator_K {
 public:
  static constexpr float kLeastFar = 10.0f;

  static BaseObject_K* NewObject();
  void Init() override;
  void Update(float) override {}

  // Pulls the far clip in by x / 10, never to 10 or below.
  void Wheel(float x);

  void SetInputIndex(long input) { input_ = input; }
  long GetInputIndex() const { return input_; }
  void SetViewport(long viewport) { viewport_ = viewport; }
  long GetViewport() const { return viewport_; }

 protected:
  // The camera on the viewport's camera node, or null.
  Camera_K* GetCamera() const;

  int32_t input_ = 0;
  int32_t viewport_ = 0;
  int32_t spare_ = 0;
};

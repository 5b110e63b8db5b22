#pragma once
// One of the renderer's viewports: the world it shows and the camera node it
// shows it from. For now it holds that binding and rebuilds its camera's
// frustum; the screen rectangle and the drawing come with the renderer's
// viewports.
#include "engine/core/Handle_K.h"

class Viewport_K {
 public:
  void SetCamera(const BaseObject_KHdl& cameraNode) { camera_ = cameraNode; }
  void SetWorld(const BaseObject_KHdl& world) { world_ = world; }
  const BaseObject_KHdl& GetCamera() const { return camera_; }
  const BaseObject_KHdl& GetWorld() const { return world_; }
  // Rebuilds the frustum planes of the camera on the camera node from its
  // view, field of view (vertical, widened by the screen ratio), near and far.
  void UpdateFrustrum();

 private:
  BaseObject_KHdl camera_;
  BaseObject_KHdl world_;
};

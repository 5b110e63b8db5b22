#pragma once
// One of the renderer's viewports: the world it shows and the camera node it
// shows it from. For now it only holds that binding; the frustum, the screen
// rectangle and the drawing come with the renderer's viewports.
#include "engine/core/Handle_K.h"

class Viewport_K {
 public:
  void SetCamera(const BaseObject_KHdl& cameraNode) { camera_ = cameraNode; }
  void SetWorld(const BaseObject_KHdl& world) { world_ = world; }
  const BaseObject_KHdl& GetCamera() const { return camera_; }
  const BaseObject_KHdl& GetWorld() const { return world_; }

 private:
  BaseObject_KHdl camera_;
  BaseObject_KHdl world_;
};

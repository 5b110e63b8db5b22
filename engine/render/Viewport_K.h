#pragma once
// One of the renderer's viewports: the world it shows, the camera node it
// shows it from and its rectangle on the screen. It builds its camera's view
// frustum for the draw.
#include "engine/core/Handle_K.h"

class Camera_K;

class Viewport_K {
 public:
  void SetCamera(const BaseObject_KHdl& cameraNode) { camera_ = cameraNode; }
  void SetWorld(const BaseObject_KHdl& world) { world_ = world; }
  const BaseObject_KHdl& GetCamera() const { return camera_; }
  const BaseObject_KHdl& GetWorld() const { return world_; }

  // The screen rectangle; a width or height of 0 stands for the whole frame.
  void SetPosAndSize(long x, long y, long w, long h) {
    x_ = x;
    y_ = y;
    w_ = w;
    h_ = h;
  }
  void GetPosAndSize(long& x, long& y, long& w, long& h) const {
    x = x_;
    y = y_;
    w = w_;
    h = h_;
  }
  // The camera object of the camera node; null when there is none.
  Camera_K* GetCameraObject() const;
  // Rebuilds the camera's frustum from its view, field of view (vertical)
  // and near clip, to its far clip, or to the occluded far distance while an
  // occluder cut the view, for a viewport of the given width over height.
  void UpdateFrustrum(float aspect = 4.0f / 3.0f);

 private:
  BaseObject_KHdl camera_;
  BaseObject_KHdl world_;
  long x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

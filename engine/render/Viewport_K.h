#pragma once
// One of the renderer's viewports: the world it shows, the camera node it
// shows it from and its rectangle on the screen. It builds its camera's view
// frustum for the draw, and keeps the drawing manipulators drawn over it.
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

  // The drawing manipulators drawn over the viewport, by handle, at most
  // kMaxManips, ordered by update group: a new one goes before those of its
  // own or a higher group. Registering one already listed changes nothing;
  // when the list is full a manipulator that would go last takes the last
  // place, any other is not registered. Unregistering takes out the first
  // entry of the handle.
  static constexpr long kMaxManips = 16;
  void RegisterManip(const BaseObject_KHdl& manip);
  void UnregisterManip(const BaseObject_KHdl& manip);
  long GetNbManip() const { return nbManips_; }
  const BaseObject_KHdl& GetManip(long i) const { return manips_[i]; }

 private:
  BaseObject_KHdl camera_;
  BaseObject_KHdl world_;
  long x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  BaseObject_KHdl manips_[kMaxManips];
  long nbManips_ = 0;
};

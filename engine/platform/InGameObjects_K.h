#pragma once
// A set of 3D objects shown over the game in a small window of a viewport
// (3D items of the head-up display and menus), with its own camera node and
// camera. The window is kept as fractions of its viewport; the platform's
// class sets up the window's camera, projection and depth before Draw draws
// the objects. This is its least form: the objects are nodes drawn with
// their objects, each through the renderer.
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"

class InGameObjects_K : public ManipulatorDraw_K {
 public:
  static BaseObject_K* NewObject();
  ~InGameObjects_K() override;

  void Update(float) override {}
  // Draws the nodes' objects with the camera, projection and viewport
  // already set, then the renderer's transparent pass of their records.
  void Draw(const Viewport_K* viewport) override;
  using ManipulatorDraw_K::Draw;

  // The window in pixels of the viewport's screen (width and height at
  // least 1) and the extents ex, ey of the view at distance 1; false when
  // the window does not lie inside its viewport. The last two values are
  // the window's aspect and the screen ratio.
  bool GetInGameVpDrawParams(const Viewport_K* viewport, long& x, long& y, long& w, long& h, float& ex, float& ey,
                             float& a, float& b) const;

  // The window as fractions of the viewport: left, top, width, height.
  void SetWindow(float left, float top, float width, float height);
  void SetCamera(const Node_KHdl& node, const Camera_KHdl& camera) {
    cameraNode_ = node;
    camera_ = camera;
  }
  const Node_KHdl& GetCameraNode() const { return cameraNode_; }
  const Camera_KHdl& GetCamera() const { return camera_; }
  void AddObject(const Node_KHdl& node) { nodes_.Add(node); }
  long GetNbObjects() const { return nodes_.GetSize(); }
  bool MarkHandles() override;

 protected:
  Node_KHdl cameraNode_;
  Camera_KHdl camera_;
  float window_[4] = {0, 0, 1, 1};
  DynArray_K<Node_KHdl, 4, 1, 1, 4> nodes_;
};

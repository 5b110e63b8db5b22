#pragma once
// A small 3D scene shown over the game in a window of a viewport (3D items
// of the head-up display and menus): the nodes under a root, seen by a camera
// node and camera of its own and lit by up to four lights of its own. The
// window is kept as fractions of its viewport; the platform's class sets up
// the window's camera, projection and depth before Draw draws the nodes.
#include "engine/core/DynArray_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Node_K.h"

class InGameObjects_K : public ManipulatorDraw_K {
 public:
  static BaseObject_K* NewObject();
  ~InGameObjects_K() override;
  // Creates the camera node "InGameCameraNode" and its camera
  // "InGameCamera" (near 0.1, far 20), then joins group 19.
  void Init() override;

  void Update(float) override {}
  // Draws the nodes with the camera, projection and viewport already set.
  void Draw(const Viewport_K* viewport) override;
  using ManipulatorDraw_K::Draw;

  virtual void SetLights(Node_KHdl& ambient, Node_KHdl& light1, Node_KHdl& light2, Node_KHdl& light3);
  // No description format.
  virtual bool LoadDataDesc(const char*) { return false; }

  // The window in pixels of the viewport (width and height at least 1) and
  // the projection values a, b (the view's half extents at distance 1 in x
  // and y) and c, d; false when the window leaves its viewport.
  bool GetInGameVpDrawParams(const Viewport_K* viewport, long& x, long& y, long& w, long& h, float& a, float& b,
                             float& c, float& d);

  // The root's local transform becomes the identity.
  void SetRoot(Node_KHdl& root);
  const Node_KHdl& GetRoot() const { return root_; }
  // The node list becomes every node of the root's subtree.
  void GetAllNodes();
  void SetNearClip(float v);
  void SetFarClip(float v);
  void SetFov(float v);
  // The window as fractions of the viewport: left, top, width, height.
  void SetPosAndSize(float x, float y, float width, float height);
  void ActivateDatas();
  void ActivateDatas(long viewport);
  void DeactivateDatas();

  // For a caller that brings its own camera instead of the created one.
  void SetCamera(const Node_KHdl& node, const Camera_KHdl& camera) {
    cameraNode_ = node;
    camera_ = camera;
  }
  const Node_KHdl& GetCameraNode() const { return cameraNode_; }
  const Camera_KHdl& GetCamera() const { return camera_; }
  long GetNbObjects() const { return nodes_.GetSize(); }
  bool MarkHandles() override;

 protected:
  float area_[4] = {0.1f, 0.1f, 0.3f, 0.3f};
  Node_KHdl root_;
  DynArray_K<Node_KHdl, 32, 1, 1, 4> nodes_;
  Node_KHdl cameraNode_;
  Camera_KHdl camera_;
  float projection_[4] = {0, 0, 0, 0};
  float aspect_ = 1.0f;
  float tangent_ = 0.0f;
  float fov_ = Camera_K::kDefaultFov;
  Node_KHdl lights_[4];
};

// Turns the root of an in-game object set about the vertical axis, one turn
// every 6 seconds; each turner keeps its own angle.
class InGameObjectsManipulator_K : public Manipulator_K {
 public:
  static BaseObject_K* NewObject();
  virtual void SetTarget(BaseObject_KHdl& target) { target_ = target; }
  virtual BaseObject_KHdl* GetTarget() { return &target_; }
  virtual bool LoadDataDesc(const char*) { return false; }
  void Update(float dt) override;
  float GetAngle() const { return rot_; }

 private:
  BaseObject_KHdl target_;
  float rot_ = 0.0f;
};

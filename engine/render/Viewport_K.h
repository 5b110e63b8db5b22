#pragma once
// One rectangle of the screen through which one world is seen from one
// camera node. It derives its projection values and its camera's frustum
// from the camera, draws its world with the world's scene manipulators, then
// the draw manipulators registered with it, in the order of their groups.
#include <cstdint>

#include "engine/core/Handle_K.h"
#include "engine/core/Manipulator_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Name_K.h"

class BaseObject_K;
class Camera_K;
class DrawInfo_K;
class Node_K;
class Renderer_K;
class World_K;

class Viewport_K {
 public:
  static constexpr int kMaxManips = 16;
  static constexpr unsigned short kNoMatrixSlot = 0xFFFF;

  void SetRenderer(Renderer_K* renderer) { renderer_ = renderer; }
  Renderer_K* GetRenderer() const { return renderer_; }

  // The rectangle in pixels (y grows downward) and its centre.
  void SetPosAndSize(long x, long y, long w, long h);
  void GetPosAndSize(long& x, long& y, long& w, long& h) const {
    x = x_;
    y = y_;
    w = w_;
    h = h_;
  }
  long GetSizeX() const { return w_; }
  long GetSizeY() const { return h_; }
  // The centre; a centre not above 0 is reported and answered all the same.
  float GetHCenter() const;
  float GetVCenter() const;
  float GetHSize() const { return HSize; }
  float GetVSize() const { return VSize; }

  // The world shown; its draw data is kept while it resolves.
  void SetWorld(const BaseObject_KHdl& world);
  const BaseObject_KHdl& GetWorld() const { return world_; }
  BaseObject_K* GetWorldDrawData() const { return worldDrawData_; }
  // The camera node. A node that carries no camera is reported and kept, and
  // the viewport then draws as one without a camera. The first camera takes
  // a slot of the shared matrix buffer for the viewport.
  void SetCamera(const BaseObject_KHdl& cameraNode);
  const BaseObject_KHdl& GetCamera() const { return camera_; }
  // The camera object of the camera node; null when the node does not
  // resolve or carries no camera.
  Camera_K* GetCameraObject() const;
  unsigned short GetMatrixSlot() const { return matrixSlot_; }

  // Projection values and the camera's view and guard frustums, its corners
  // and the frustum box, from the camera's node. Nothing without a camera.
  void UpdateFrustrum();
  // The camera's inverse world matrix of the matrix buffer's current entry;
  // the identity without a camera.
  Mat4x4 GetMatrixInv() const;
  // The world with its scene manipulators, the transparent pass and the post
  // effects, then the registered draw manipulators.
  void Draw(DrawInfo_K& info);

  // The draw manipulators in the order of their update groups, at most 16.
  void RegisterManip(const ManipulatorDraw_KHdl& manip);
  void UnregisterManip(const ManipulatorDraw_KHdl& manip);
  long GetNbManips() const { return nbManips_; }
  const ManipulatorDraw_KHdl& GetManip(long i) const { return manips_[i]; }

  // Looks the camera at the node of that name (or the node carrying an object
  // of that name) from its present side, far enough to frame its sphere.
  void FitOnObject(Name_K name);

  // The projection values: tan of the half field of view, the edition field
  // of view's over it, the projection scale, the aspect over 4/3, the
  // frustum's half tangents, the pixel scales and the centre.
  float Tang = -1.0f;
  float InvDTang = -1.0f;
  float DFov = -1.0f;
  float Ratio = -1.0f;
  float HRatio = -1.0f;
  float VRatio = -1.0f;
  float HSize = -1.0f;
  float VSize = -1.0f;
  float HCenter = -1.0f;
  float VCenter = -1.0f;
  // Four side planes' normals of the view frustum and the world box around
  // its eight corners.
  Vec3f planeNormals[4] = {};
  Vec3f frustumMin{0, 0, 0};
  Vec3f frustumMax{0, 0, 0};

 private:
  long x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  BaseObject_KHdl world_;
  BaseObject_K* worldDrawData_ = nullptr;
  BaseObject_KHdl camera_;
  unsigned short matrixSlot_ = kNoMatrixSlot;
  ManipulatorDraw_KHdl manips_[kMaxManips];
  long nbManips_ = 0;
  Renderer_K* renderer_ = nullptr;
};

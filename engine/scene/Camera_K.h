#pragma once
// The object hung on a camera node. Each frame it turns its node into a
// look-at transform from the node toward a target point (or a target node),
// rolled about the view axis, and keeps the inverse view matrix, the view
// frustum and the occlusion state the renderer culls with.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/geometry/FrustrumPlane_K.h"
#include "engine/geometry/Object_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Occluder_K.h"

class DrawInfo_K;

// Culls a box (in the space of matrix, scaled by scale about its own origin)
// against a frustum: false when wholly outside, else true with the crossing
// bits in flags.
bool BoxVsFrustrumAndFlags(const Frustrum_K& frustum, const Mat4x4& matrix, const Box_K& box, unsigned long& flags,
                           float scale);

// The node's world sphere against the frustum (WSphereVsFrustrum): false
// when wholly outside (or when the node has no sphere); else true, with the
// crossing bits in the draw's clip flags, the draw's model-view matrix set to
// view * the node's world matrix and its clip sphere the world sphere in view
// space.
bool SphereVsFrustrum(const Frustrum_K& frustum, DrawInfo_K& info, Node_K* node);

// The frustum's outline on the ground plane (x, z); the first point is
// repeated after the last.
struct Frustrum2D_K {
  static constexpr int kMaxPts = 6;
  Vec2f pts[kMaxPts];
  long nbPts = 0;
};

class Camera_KHdl : public BaseObject_KHdl {
 public:
  Camera_KHdl() = default;
  Camera_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Camera_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

// What a viewport's frustum update leaves in its camera besides the planes:
// the node's world matrix it was built from, the up vector, the eight corners
// (near 0 to 3, far 4 to 7, each four at (-h, v), (-h, -v), (h, -v), (h, v) of
// camera space), the far plane's two half widths, the far value and the box
// around the corners (with its centre, the largest squared distance from it
// to a corner, and its ground rectangle in x and z).
struct CameraFrame_K {
  Mat4x4 world{};
  Vec3f up{0, 1, 0};
  Vec3f corners[8] = {};
  float farHalfWidth[2] = {0, 0};
  float far = 0.0f;
  Vec3f boxMin{0, 0, 0};
  Vec3f boxMax{0, 0, 0};
  Vec3f boxCenter{0, 0, 0};
  float radius2 = 0.0f;
  Vec2f rectMin{0, 0};
  Vec2f rectMax{0, 0};
};

class Camera_K : public Object_K {
 public:
  static constexpr float kDefaultFov = 0.872665f;  // 50 degrees
  static constexpr float kMaxFov = 2.094395f;      // 120 degrees

  static BaseObject_K* NewObject();
  Camera_K();
  ~Camera_K() override;

  // fov, roll, then the target node's link.
  void Load(void** cursor) override;
  void EndLoad() override;

  void Draw(DrawInfo_K& info, ObjectDatas_K* datas) override;
  void UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) override;
  void UpdateInverseWorldMatrix(Node_K* node);

  // Checked setters: a refused value is reported and stored all the same.
  void SetNearClip(float v);
  void SetFov(float v);
  void SetFarClip(float v);
  void SetOccludedFarClip(float v);
  void SetAverageGrayLevel(float v);
  void SetWhiteLevel(float v);
  void SetRoll(float r) { roll_ = r; }
  void SetTarget(const Vec3f& t) { target_ = t; }
  void SetTargetNode(const Node_KHdl& n) { targetNode_ = n; }

  float GetNearClip() const { return near_; }
  float GetFov() const { return fov_; }
  // The field of view the camera was made with (the loaded one), which
  // SetFov does not change.
  float GetFovEdition() const { return fovEdition_; }
  void SetFovEdition(float v) { fovEdition_ = v; }
  float GetFarClip() const { return far_; }
  float GetOccludedFarClip() const { return occludedFar_; }
  float GetFrustumFar() const { return frustumFar_; }
  float GetRoll() const { return roll_; }
  float GetAverageGrayLevel() const { return tone_[0]; }
  float GetWhiteLevel() const { return tone_[1]; }
  const Vec3f& GetTarget() const { return target_; }
  const Node_KHdl& GetTargetNode() const { return targetNode_; }
  const Vec3f& GetEye() const { return eye_; }
  void SetEye(const Vec3f& e) { eye_ = e; }
  const Vec3f& GetDir() const { return dir_; }
  const Mat4x4& GetViewMatrix() const { return view_; }
  const Mat4x4& GetInverseViewMatrix(long entry) const { return invView_[entry & 1]; }
  const float* GetOccludedBounds() const { return occludedBounds_; }

  FrustrumPlane_K& GetFrustrum() { return frustum_; }
  const FrustrumPlane_K& GetFrustrum() const { return frustum_; }
  FrustrumPlane_K& GetOccludedFrustrumPlanes() { return occludedPlanes_; }
  const FrustrumPlane_K& GetOccludedFrustrumPlanes() const { return occludedPlanes_; }
  void GetFrustrum2D(Frustrum2D_K& out) const;
  CameraFrame_K& GetFrame() { return frame_; }
  const CameraFrame_K& GetFrame() const { return frame_; }

  // Occlusion for the current frame.
  void DoOcclusion(const Occluder_KHdl& occluder);
  void NoOcclusion();
  void GetOccluded(DrawInfo_K& info) const;
  const Occluder_KHdl& GetOccluder() const { return occluder_; }
  uint8_t IsOccluded() const { return occluded_; }
  const BitArray_K& GetVisibleCells() const { return visibleCells_; }
  OccludedFrustum_K& GetOccludedFrustum() { return occludedFrustum_; }

  // The view rotation for a unit direction with up (0, 1, 0): rows right,
  // up, forward, a proper rotation (determinant +1).
  static void BuildViewRotation(const Vec3f& dir, Mat4x4& out);

 private:
  FrustrumPlane_K frustum_;
  FrustrumPlane_K occludedPlanes_;
  float near_ = 0.1f;
  float occludedFar_ = 60.0f;
  float far_ = 60.0f;
  float occludedBounds_[4] = {0, 0, 0, 0};
  float frustumFar_ = 60.0f;
  Mat4x4 view_{};
  Mat4x4 invView_[2]{};
  float fov_ = kDefaultFov;
  float fovEdition_ = kDefaultFov;
  CameraFrame_K frame_;
  float roll_ = 0.0f;
  Vec3f target_{0.0f, 0.0f, 3.0f};
  Vec3f eye_{0.0f, 0.0f, 0.0f};
  Vec3f dir_{0.0f, 0.0f, 1.0f};
  Node_KHdl targetNode_;
  Occluder_KHdl occluder_;
  BitArray_K visibleCells_;
  OccludedFrustum_K occludedFrustum_;
  uint8_t occluded_ = 0;
  bool cutByOccluder_ = false;  // occludedFar_ is the last occlusion's distance
  float angle_ = 0.698132f;  // 40 degrees
  float tone_[4] = {0.18f, 1.0f, 0.1f, 100.0f};
};

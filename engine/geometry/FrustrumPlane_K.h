#pragma once
// A view frustum as the culling code reads it: six world planes, the four
// side planes again in view space, and the near and far distances; with the
// tests of a bounding sphere against it that decide whether something is
// drawn and how much clipping it needs.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/Math3D_K.h"

// The six planes of a view frustum. The normals point inward: plane i keeps
// the points p with n_i . p >= d_i. Side planes 0 to 3 are left, top, right,
// bottom; 4 is near, 5 far.
class FrustrumPlane_K {
 public:
  enum { LEFT, TOP, RIGHT, BOTTOM, NEAR_PLANE, FAR_PLANE, NB_PLANES };

  // Normals from the corner directions (+-halfWidth, +-halfHeight, 1) in
  // camera space, turned into world space by rotation, then BuildPlane.
  void BuildFrustrum(const Mat4x4& rotation, const Vec3f& eye, float halfWidth, float halfHeight, float near,
                     float far);
  // Distances of the planes for an eye and a near and far distance; also the
  // eight corners and their bounding box.
  void BuildPlane(const Vec3f& eye, float near, float far);

  const Vec3f& GetCameraNormal(int i) const { return camNormal_[i]; }
  const Vec3f& GetNormal(int i) const { return normal_[i]; }
  float GetDist(int i) const { return dist_[i]; }
  // Along the view axis, as the last BuildPlane had them.
  float GetNear() const { return near_; }
  float GetFar() const { return far_; }
  // Corners 0 to 3 on the near plane, 4 to 7 on the far plane, each four in
  // the order (-w, +h), (+w, +h), (+w, -h), (-w, -h) of camera space.
  const Vec3f& GetCorner(int i) const { return corner_[i]; }
  // The world bounding box of the corners.
  const Vec3f& GetBBoxMin() const { return bboxMin_; }
  const Vec3f& GetBBoxMax() const { return bboxMax_; }
  // True when the point lies on the inner side of every plane.
  bool IsInside(const Vec3f& p) const;

  // The four side normals in view space (through the eye), four x, then
  // four y, then four z, for the view-space sphere tests; and the world
  // distances four to a row.
  float sideX[4] = {}, sideY[4] = {}, sideZ[4] = {};
  float packedDist[2][4] = {};

 private:
  Vec3f camNormal_[NB_PLANES] = {};
  Vec3f normal_[NB_PLANES] = {};
  float dist_[NB_PLANES] = {};
  Vec3f corner_[8] = {};
  Vec3f bboxMin_{0, 0, 0};
  Vec3f bboxMax_{0, 0, 0};
  Mat4x4 rotation_{};
  float halfWidth_ = 0.0f;
  float halfHeight_ = 0.0f;
  float near_ = 0.0f;
  float far_ = 0.0f;
};

using Frustrum_K = FrustrumPlane_K;

// Bits of the crossing flags. The sphere tests set 1 for the near plane and
// 2 for a side plane; the far plane sets 2 in the world test and 4 in the
// view-space tests. The box test sets 1 for near or far and 2 for a side.
enum : unsigned long {
  FRUSTRUM_NEAR_CROSSED = 0x1,
  FRUSTRUM_NEAR_FAR_CROSSED = 0x1,
  FRUSTRUM_SIDE_CROSSED = 0x2,
  FRUSTRUM_FAR_CROSSED = 0x4,
};

// A bounding sphere moved into view space (the camera at the origin looking
// along +z) and the planes it crosses.
struct ClipSphere_K {
  Vec3f center{0, 0, 0};
  float radius = 0.0f;
  uint32_t flags = 0;
};

// The world sphere against the six world planes: false as soon as it lies
// wholly beyond one (flags keep the bits set so far); else true with the
// crossing bits. A sphere just touching a plane from outside is kept.
bool WSphereVsFrustrum(const Frustrum_K& frustum, const Sphere_K& sphere, unsigned long& flags);
// A sphere already in view space against the near and far distances and the
// view-space side planes. The flags always start cleared.
bool SphereVsFrustrum(const Frustrum_K& frustum, const Sphere_K& sphere, unsigned long& flags);
// A local sphere taken into view space by the model-view matrix M (radius
// times scale) into out, then tested as above into out's flags; a rejected
// sphere leaves out's flags as they were.
bool SphereVsFrustrum(const Frustrum_K& frustum, const Mat4x4& M, const Sphere_K& sphere, ClipSphere_K& out,
                      float scale);

/*
 * Builds the planes, corners and bounding box of a view frustum and tests bounding spheres against
 * it. BuildFrustrum derives the normals from an orientation and an opening, then BuildPlane places
 * them for an eye and a depth range. The world test reads the six normals and distances, while the
 * view-space tests share ViewSphereInside, which needs only the side normals and the two depths
 * because the camera is the origin there.
 */
#include "engine/geometry/FrustrumPlane_K.h"

#include <cmath>

namespace {

Vec3f Unit(const Vec3f& v) {
  const float n2 = v.GetNorm2();
  return n2 > 0.0f ? v * (1.0f / std::sqrt(n2)) : v;
}

// The camera-space direction of corner i (0 to 3) of a frustum's section.
Vec3f CornerDir(int i, float w, float h) {
  static const float kSx[4] = {-1, 1, 1, -1};
  static const float kSy[4] = {1, 1, -1, -1};
  return {kSx[i] * w, kSy[i] * h, 1.0f};
}

// The view-space half of the tests, on a centre and radius already there.
// False when the sphere lies wholly outside; flags untouched then.
bool ViewSphereInside(const Frustrum_K& f, const Vec3f& c, float r, unsigned long& flags) {
  // a and b are the signed depths from the centre to the near and far planes. With near 1 and
  // radius 2, a centre at z 0 gives a = 1 and crosses the near plane, z 4 gives a = -3 and is
  // clear of it, and z -2 gives a = 3 and is rejected.
  const float a = f.GetNear() - c.z;
  const float b = f.GetFar() - c.z;
  if (a > r || b < -r) return false;
  bool side = false;
  for (int i = 0; i < 4; ++i) {
    const float s = f.sideX[i] * c.x + f.sideY[i] * c.y + f.sideZ[i] * c.z;
    if (s < -r) return false;
    if (s < r) side = true;
  }
  flags = 0;
  if (side) flags |= FRUSTRUM_SIDE_CROSSED;
  if (a > -r) flags |= FRUSTRUM_NEAR_CROSSED;
  if (b < r) flags |= FRUSTRUM_FAR_CROSSED;
  return true;
}

}  // namespace

void FrustrumPlane_K::BuildFrustrum(const Mat4x4& rotation, const Vec3f& eye, float halfWidth, float halfHeight,
                                    float near, float far) {
  // The rotation and half sizes are kept because BuildPlane needs them for the corners, so it can
  // be called again alone when only the eye or the depths change.
  rotation_ = rotation;
  halfWidth_ = halfWidth;
  halfHeight_ = halfHeight;
  // Adjacent corner directions, taken so that the normals point inward.
  for (int i = 0; i < 4; ++i)
    camNormal_[i] = Unit(CornerDir(i, halfWidth, halfHeight) ^ CornerDir((i + 3) & 3, halfWidth, halfHeight));
  camNormal_[NEAR_PLANE] = VEC3F_FRONT;
  camNormal_[FAR_PLANE] = VEC3F_BACK;
  for (int i = 0; i < NB_PLANES; ++i) normal_[i] = rotation.RotateVector(camNormal_[i]);
  // For half width 1, plane 0 comes from corners 0 and 3 and is about (0.71, 0, 0.71), so the
  // view-space point (-1, 0, 1) lies exactly on it.
  for (int i = 0; i < 4; ++i) {
    sideX[i] = camNormal_[i].x;
    sideY[i] = camNormal_[i].y;
    sideZ[i] = camNormal_[i].z;
  }
  BuildPlane(eye, near, far);
}

void FrustrumPlane_K::BuildPlane(const Vec3f& eye, float near, float far) {
  near_ = near;
  far_ = far;
  for (int i = 0; i < 4; ++i) dist_[i] = normal_[i] * eye;
  // The far normal points back at the eye, hence the minus sign. An eye at z 10 looking along +z
  // with depths 1 and 100 gives 11 and -110, so a point at z 50 passes both.
  dist_[NEAR_PLANE] = normal_[NEAR_PLANE] * eye + near;
  dist_[FAR_PLANE] = normal_[FAR_PLANE] * eye - far;
  for (int i = 0; i < 4; ++i) packedDist[0][i] = dist_[i];
  packedDist[1][0] = dist_[NEAR_PLANE];
  packedDist[1][1] = dist_[FAR_PLANE];
  packedDist[1][2] = packedDist[1][3] = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const Vec3f d = rotation_.RotateVector(CornerDir(i, halfWidth_, halfHeight_));
    corner_[i] = eye + d * near;
    corner_[i + 4] = eye + d * far;
  }
  bboxMin_ = bboxMax_ = corner_[0];
  for (const Vec3f& c : corner_) {
    bboxMin_ = {std::fmin(bboxMin_.x, c.x), std::fmin(bboxMin_.y, c.y), std::fmin(bboxMin_.z, c.z)};
    bboxMax_ = {std::fmax(bboxMax_.x, c.x), std::fmax(bboxMax_.y, c.y), std::fmax(bboxMax_.z, c.z)};
  }
}

bool FrustrumPlane_K::IsInside(const Vec3f& p) const {
  for (int i = 0; i < NB_PLANES; ++i)
    if (normal_[i] * p < dist_[i]) return false;
  return true;
}

bool WSphereVsFrustrum(const Frustrum_K& frustum, const Sphere_K& sphere, unsigned long& flags) {
  flags = 0;
  const float r = sphere.radius;
  for (int i = 0; i < FrustrumPlane_K::NB_PLANES; ++i) {
    const float s = frustum.GetNormal(i) * sphere.center - frustum.GetDist(i);
    if (s < -r) return false;
    if (s < r) flags |= i == FrustrumPlane_K::NEAR_PLANE ? FRUSTRUM_NEAR_CROSSED : FRUSTRUM_SIDE_CROSSED;
  }
  return true;
}

bool SphereVsFrustrum(const Frustrum_K& frustum, const Sphere_K& sphere, unsigned long& flags) {
  flags = 0;
  return ViewSphereInside(frustum, sphere.center, sphere.radius, flags);
}

bool SphereVsFrustrum(const Frustrum_K& frustum, const Mat4x4& M, const Sphere_K& sphere, ClipSphere_K& out,
                      float scale) {
  // The radius takes a single factor, so scale has to match the scaling in M. Centre and radius
  // are overwritten even when the sphere is then rejected.
  out.radius = sphere.radius * scale;
  out.center = M.TransformPoint(sphere.center);
  unsigned long flags = 0;
  if (!ViewSphereInside(frustum, out.center, out.radius, flags)) return false;
  out.flags = static_cast<uint32_t>(flags);
  return true;
}

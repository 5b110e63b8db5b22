/*
 * Culls boxes and spheres against a frustum, and keeps one camera's aim, clip distances and
 * occlusion result. UpdateObject comes first in a frame: it takes the eye from the node, aims at
 * the target, applies the roll, writes the result back to the node and stores its inverse.
 * DoOcclusion then rebuilds the frustum planes from that eye and may shorten the far distance.
 * GetOccluded hands the outcome to a draw, and GetFrustrum2D flattens the frustum corners onto the
 * ground plane.
 */
#include "engine/scene/Camera_K.h"

#include <cmath>
#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"

namespace {

float Dot(const Vec3f& a, const Vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3f Cross(const Vec3f& a, const Vec3f& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3f Scaled(const Vec3f& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
Vec3f Sum(const Vec3f& a, const Vec3f& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3f Unit(Vec3f v) {
  const float n2 = Dot(v, v);
  // A zero vector comes back unchanged, which avoids dividing by zero, so the result is not unit
  // length in that case.
  return n2 > 0.0f ? Scaled(v, 1.0f / std::sqrt(n2)) : v;
}

void Check(bool ok, const char* expr, long line, const char* message) {
  if (!ok) ExceptionFonc_K(expr, "Camera_K", line, message);
}

// The big-endian float at the cursor, through the class manager's bounded read.
bool LoadF32(float& out, void** cursor) {
  uint32_t u;
  if (!gCore->ClassMgr->LoadU32(u, cursor)) return false;
  // Copying the bytes reinterprets the bits as a float without breaking the aliasing rules.
  std::memcpy(&out, &u, 4);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Frustum.

bool BoxVsFrustrumAndFlags(const Frustrum_K& frustum, const Mat4x4& matrix, const Box_K& box, unsigned long& flags,
                           float scale) {
  flags = 0;
  // The box in world space: its centre and its three half-axis vectors.
  const Vec3f center = matrix.TransformPoint(Scaled(box.GetCenter(), scale));
  const Vec3f half = box.GetHalf();
  const float h[3] = {half.x, half.y, half.z};
  Vec3f axis[3];
  for (int i = 0; i < 3; ++i) axis[i] = Scaled(matrix.RotateVector(box.GetAxis(i)), h[i] * scale);
  for (int p = 0; p < FrustrumPlane_K::NB_PLANES; ++p) {
    const Vec3f& n = frustum.GetNormal(p);
    const float r = std::fabs(Dot(n, axis[0])) + std::fabs(Dot(n, axis[1])) + std::fabs(Dot(n, axis[2]));
    // s is the signed distance of the centre from the plane, positive inside, and r is the box's
    // reach along the normal. With r = 2, s = -3 is wholly outside, s = 1 crosses the plane and s
    // = 5 is wholly inside.
    const float s = Dot(n, center) - frustum.GetDist(p);
    if (s < -r) return false;
    if (s < r) flags |= p < FrustrumPlane_K::NEAR_PLANE ? FRUSTRUM_SIDE_CROSSED : FRUSTRUM_NEAR_FAR_CROSSED;
  }
  // A large box near a frustum edge can lie outside without being wholly behind one plane, so its
  // world extents are also compared with the box around the frustum. flags may already hold bits
  // when this test returns false; they count only with a true result.
  const float c[3] = {center.x, center.y, center.z};
  const Vec3f& lo = frustum.GetBBoxMin();
  const Vec3f& hi = frustum.GetBBoxMax();
  const float mn[3] = {lo.x, lo.y, lo.z}, mx[3] = {hi.x, hi.y, hi.z};
  for (int j = 0; j < 3; ++j) {
    const float e = std::fabs((&axis[0].x)[j]) + std::fabs((&axis[1].x)[j]) + std::fabs((&axis[2].x)[j]);
    if (c[j] + e < mn[j] || c[j] - e > mx[j]) return false;
  }
  return true;
}

bool SphereVsFrustrum(const Frustrum_K& frustum, DrawInfo_K& info, Node_K* node) {
  info.clipFlags = 0;
  if (!node) return false;
  const Sphere_K& s = node->GetWorldSphere();
  // The negated comparison also turns away a NaN radius, while a radius of 0 still passes as a
  // point.
  if (!(s.radius >= 0.0f)) return false;
  if (!WSphereVsFrustrum(frustum, s, info.clipFlags)) return false;
  info.modelView = info.viewMatrix * node->GetWorldMatrix();
  info.clipSphere.center = info.viewMatrix.TransformPoint(s.center);
  // The radius is copied as it is, which holds only while the view matrix carries no scale.
  info.clipSphere.radius = s.radius;
  return true;
}

// ---------------------------------------------------------------------------
// Camera.

Camera_K* Camera_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  // The cast gives null when the handle leads to an object of another class, so IsValid also tests
  // the type.
  return dynamic_cast<Camera_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Camera_K::NewObject() { return NewObjectOf<Camera_K>(); }

Camera_K::Camera_K() {
  type_ = OBJ_TYPE_CAMERA;
  flags_ |= OF_NO_DISPLAY_GRID | OF_NO_COLLISION_GRID | OF_SCENE_OBJECT;
  view_.SetIdentity();
  invView_[0].SetIdentity();
  invView_[1].SetIdentity();
  // Two bits is the same minimum DoOcclusion keeps, so the "visible" bit exists before any
  // occluder has run.
  visibleCells_.SetSize(2);
  visibleCells_.SetBit(1);
}

Camera_K::~Camera_K() { visibleCells_.Flush(); }

void Camera_K::Load(void** cursor) {
  Object_K::Load(cursor);
  // The chain stops at the first failed read, and LoadF32 writes only on success, so fov_ and
  // roll_ keep their defaults when their own read fails.
  LoadF32(fov_, cursor) && LoadF32(roll_, cursor) && gCore->ClassMgr->LoadLink(targetNode_, cursor);
  fovEdition_ = fov_;
}

void Camera_K::EndLoad() {
  Object_K::EndLoad();
  if (targetNode_.IsNull() || !gCore->ClassMgr) return;
  gCore->ClassMgr->UpdateLink(targetNode_);
}

void Camera_K::Draw(DrawInfo_K&, ObjectDatas_K*) {}

void Camera_K::SetNearClip(float v) {
  Check(v > 0.0f, "v>0", __LINE__, "Invalid Near Value");
  near_ = v;
}

void Camera_K::SetFov(float v) {
  Check(v > 0.0f, "v>0", __LINE__, "Invalid Fov Value");
  Check(v < kMaxFov, "v<2.094395f", __LINE__, "Overflow 120 Degree Fov Value");
  fov_ = v;
}

void Camera_K::SetFarClip(float v) {
  Check(v > 0.0f, "v>0", __LINE__, "Invalid Far Value");
  // This sets the distances only; the planes keep their last build until BuildPlane runs again.
  far_ = occludedFar_ = frustumFar_ = v;
}

void Camera_K::SetOccludedFarClip(float v) {
  Check(v > 0.0f, "v>0", __LINE__, "Invalid Occluded Far Value");
  occludedFar_ = v;
  // frustumFar_ keeps the full distance while both plane sets are built with the shorter one.
  frustumFar_ = far_;
  frustum_.BuildPlane(eye_, near_, v);
  occludedPlanes_.BuildPlane(eye_, near_, v);
}

void Camera_K::SetAverageGrayLevel(float v) {
  Check(v > 0.0f, "v>0", __LINE__, "Invalid Average Gray Level Value");
  tone_[0] = v;
}

void Camera_K::SetWhiteLevel(float v) {
  Check(v > 0.0f, "v>0", __LINE__, "Invalid White Level Value");
  tone_[1] = v;
}

void Camera_K::BuildViewRotation(const Vec3f& dir, Mat4x4& out) {
  // right = up x dir keeps (right, up, forward) right-handed in the engine's
  // axes (X right, Y up, Z forward); a view straight up or down takes X.
  Vec3f right = Cross(VEC3F_UP, dir);
  // For a unit direction this is the squared sine of its angle from the vertical, so X is used
  // within about 1e-6 radians of it.
  if (Dot(right, right) < 1e-12f)
    right = VEC3F_RIGHT;
  else
    right = Unit(right);
  // dir and right are perpendicular unit vectors, so up needs no normalising. For dir (0, 0, 1),
  // right is (1, 0, 0) and up is (0, 1, 0).
  const Vec3f up = Cross(dir, right);
  out.SetRow(0, right.x, right.y, right.z, 0.0f);
  out.SetRow(1, up.x, up.y, up.z, 0.0f);
  out.SetRow(2, dir.x, dir.y, dir.z, 0.0f);
  out.SetRow(3, 0.0f, 0.0f, 0.0f, 1.0f);
}

void Camera_K::UpdateObject(SpatialNode_K* spatial, ObjectDatas_K* datas) {
  Node_K* node = spatial ? spatial->AsNode() : nullptr;
  if (!node) return;
  const float c = std::cos(roll_), s = std::sin(roll_);
  eye_ = node->GetWorldTranslation();
  // The node's position overwrites target_, so a point given to SetTarget lasts only while no
  // target node resolves.
  if (const Node_K* t = targetNode_.GetPtr()) target_ = t->GetWorldTranslation();
  Vec3f d = {target_.x - eye_.x, target_.y - eye_.y, target_.z - eye_.z};
  const float n2 = Dot(d, d);
  // A target within about 0.001 units of the eye gives no usable direction, so the front axis is
  // taken instead.
  dir_ = n2 > 0.000001f ? Scaled(d, RSqrt(n2)) : VEC3F_FRONT;
  BuildViewRotation(dir_, view_);
  // The roll turns the camera's right and up axes about its view axis.
  const Vec3f r0 = view_.GetRow3(0), r1 = view_.GetRow3(1);
  // With a roll of 90 degrees, c is 0 and s is 1: right becomes the old up and up becomes the old
  // right negated.
  const Vec3f right = Sum(Scaled(r0, c), Scaled(r1, s));
  const Vec3f up = Sum(Scaled(r0, -s), Scaled(r1, c));
  view_.SetRow(0, right.x, right.y, right.z, 0.0f);
  view_.SetRow(1, up.x, up.y, up.z, 0.0f);
  // With the eye as its translation row, view_ places the camera in the world; the world-to-camera
  // matrix is its inverse, in invView_.
  view_.SetRow(3, eye_.x, eye_.y, eye_.z, 1.0f);
  node->SetWorldFromMatrix(&view_);
  const long entry = gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0;
  // The low bit of the matrix buffer's entry picks the slot, so the inverse stored for the other
  // entry stays untouched.
  Inverse2(view_, invView_[entry & 1]);
  Object_K::UpdateObject(node, datas);
}

// Inverts view_ as it stands, without aiming or rolling again.
void Camera_K::UpdateInverseWorldMatrix(Node_K* node) {
  const long entry = gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0;
  Inverse2(view_, invView_[entry & 1]);
  if (node) node->SetWorldFromMatrix(nullptr);
}

void Camera_K::GetFrustrum2D(Frustrum2D_K& out) const {
  // Far corners: 4 top left, 5 top right, 6 bottom right, 7 bottom left.
  static const int kLevel[] = {4, 5};
  static const int kDown[] = {7, 4, 5, 6};
  static const int kUp[] = {4, 7, 6, 5};
  const float dy = target_.y - eye_.y;
  const int* order = kLevel;
  long n = 2;
  // A level view needs only the eye and two far corners, a triangle. A tilted one needs all four
  // corners, and with the eye and the repeated first point that fills kMaxPts exactly.
  if (!(dy > -0.000001f && dy < 0.000001f)) {
    order = dy < 0.0f ? kDown : kUp;
    n = 4;
  }
  out.nbPts = 0;
  out.pts[out.nbPts++] = {eye_.x, eye_.z};
  for (long i = 0; i < n; ++i) {
    const Vec3f& p = frustum_.GetCorner(order[i]);
    out.pts[out.nbPts++] = {p.x, p.z};
  }
  out.pts[out.nbPts] = out.pts[0];
  ++out.nbPts;
}

void Camera_K::DoOcclusion(const Occluder_KHdl& occluderHdl) {
  Occluder_K* occ = occluderHdl.GetPtr();
  const long cells = occ ? occ->GetNbCells() : 0;
  // Bit 1 stands for "visible" and must exist whatever the occluder's size.
  visibleCells_.SetSize(cells > 2 ? cells : 2);
  occluder_.SetNull();
  occluded_ = 0;
  // A distance the occluder cut in an earlier frame does not carry over.
  if (cutByOccluder_) {
    cutByOccluder_ = false;
    occludedFar_ = frustumFar_ = far_;
    frustum_.BuildPlane(eye_, near_, far_);
    occludedPlanes_.BuildPlane(eye_, near_, far_);
  }
  if (!(gCore->ProgramFlags & PF_OCCLUSION) || !occ) return;
  const float d = occ->Occlusion(*this, occludedFrustum_, visibleCells_);
  // Set after Occlusion has had the array, so this bit is on however the call left it.
  visibleCells_.SetBit(1);
  if (!(d > 0.0f)) return;
  // With far_ at 60, a d of 25 cuts both plane sets at 25 and leaves frustumFar_ at 60. A d of 80
  // cuts nothing, yet the occluder is still recorded below.
  if (d <= far_) {
    cutByOccluder_ = true;
    occludedFar_ = d;
    frustumFar_ = far_;
    frustum_.BuildPlane(eye_, near_, d);
    occludedPlanes_.BuildPlane(eye_, near_, d);
  }
  if (occludedFrustum_.nbPts > 0) {
    Vec2f mn, mx;
    occludedFrustum_.GetBounds(mn, mx);
    occludedBounds_[0] = mn.x;
    occludedBounds_[1] = mn.y;
    occludedBounds_[2] = mx.x;
    occludedBounds_[3] = mx.y;
  }
  occluder_ = occluderHdl;
  occluded_ = 1;
}

// A far distance already cut by an occluder stays cut here; the next DoOcclusion restores it.
void Camera_K::NoOcclusion() {
  occluder_.SetNull();
  occluded_ = 0;
  visibleCells_.ClearAllBits();
  visibleCells_.SetBit(1);
}

void Camera_K::GetOccluded(DrawInfo_K& info) const {
  info.occluded = occluded_;
  info.occluder = occluder_;
  // Without a valid occluder the draw's cell bits are left as they were, so read them only after
  // checking info.occluder.
  if (occluder_.IsValid()) info.visibleCells = visibleCells_;
}

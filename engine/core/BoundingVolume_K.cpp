/*
 * Builds bounding spheres and oriented boxes, moves them through matrices, and tests points
 * against a culling cone. A Box_K keeps its unit axes in the first three columns of rows 0 to 2,
 * its centre in column 3, and its half extents and bounding radius in row 3. FastBox_K holds the
 * same data with a transposed copy of the axes, and the two convert through their assignment
 * operators.
 */
#include "engine/core/BoundingVolume_K.h"

#include "engine/core/Exception_K.h"

// Corners 0 to 3 lie on the +y face, and corner j + 4 is straight below corner j. Both GetVtx
// methods follow this order.
const Vec3f CubePoint[8] = {{1, 1, 1},   {1, 1, -1},   {-1, 1, -1},  {-1, 1, 1},
                            {1, -1, 1},  {1, -1, -1},  {-1, -1, -1}, {-1, -1, 1}};
const Vec3f CubeNormal[3] = {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}};

// Centres on the middle of the points' axis-aligned box, then takes the farthest point as radius,
// so the result encloses the points but need not be the smallest such sphere. With no points the
// sphere keeps its old value.
void Sphere_K::Set(const Vec3f* points, long n) {
  if (!points || n <= 0) {
    ExceptionFonc_K("n > 0", __FILE__, __LINE__, "Sphere_K::Set without points");
    return;
  }
  Vec3f lo = points[0], hi = points[0];
  for (long i = 1; i < n; ++i) {
    const Vec3f& p = points[i];
    lo = {Min(lo.x, p.x), Min(lo.y, p.y), Min(lo.z, p.z)};
    hi = {p.x < hi.x ? hi.x : p.x, p.y < hi.y ? hi.y : p.y, p.z < hi.z ? hi.z : p.z};
  }
  center = (lo + hi) * 0.5f;
  float r2 = 0.0f;
  for (long i = 0; i < n; ++i) {
    const float d2 = (points[i] - center).GetNorm2();
    if (d2 > r2) r2 = d2;
  }
  radius = Sqrt(r2);
}

void Sphere_K::Add(const Vec3f& p) {
  const Vec3f d = p - center;
  const float d2 = d.GetNorm2();
  // A point on the centre gives no direction to grow in, and dividing by dist below would blow up.
  if (d2 <= 1e-12f) {
    if (radius < 0.0f) radius = 0.0f;
    return;
  }
  const float dist = Sqrt(d2);
  if (radius > dist) return;
  // The far side stays fixed while the near side reaches p: radius 1 and a point 3 away give
  // radius 2 and a centre moved by 1.
  const float r = (radius + dist) / 2;
  center += d * ((r - radius) / dist);
  radius = r;
}

namespace {

Vec3f RotateRow(const Vec3f& a, const Mat4x4& M) { return M.RotateVector(a); }

void SetAxis(Box_K& b, int i, const Vec3f& a) {
  b.m[i][0] = a.x;
  b.m[i][1] = a.y;
  b.m[i][2] = a.z;
}

void SetCenter(Box_K& b, const Vec3f& c) {
  b.m[0][3] = c.x;
  b.m[1][3] = c.y;
  b.m[2][3] = c.z;
}

}  // namespace

// The rotated axes carry the matrix's scale, so inverseScale brings them back to unit length while
// the extents and radius take the scale instead.
void Box_K::MatMulHasScale(const Box_K& src, const Mat4x4& M, float scale, float inverseScale) {
  const Box_K s = src;  // src may be this box
  for (int i = 0; i < 3; ++i) SetAxis(*this, i, RotateRow(s.GetAxis(i), M) * inverseScale);
  SetCenter(*this, M.TransformPoint(s.GetCenter()));
  for (int c = 0; c < 4; ++c) m[3][c] = s.m[3][c] * scale;
}

Box_K Box_K::operator*(const Mat4x4& M) const {
  // Row 0 alone gives the scale, so M must scale uniformly.
  const float scale = Sqrt(M.GetRow3(0).GetNorm2());
  Box_K out;
  out.MatMulHasScale(*this, M, scale, 1.0f / scale);
  return out;
}

Box_K Box_K::MatMulNonUniformScale(const Mat4x4& M) const {
  Box_K out;
  Vec3f half;
  float* h = &half.x;
  for (int i = 0; i < 3; ++i) {
    const float s = Sqrt(M.GetRow3(i).GetNorm2());
    SetAxis(out, i, RotateRow(GetAxis(i), M) / s);
    h[i] = m[3][i] * s;
  }
  SetCenter(out, M.TransformPoint(GetCenter()));
  out.m[3][0] = half.x;
  out.m[3][1] = half.y;
  out.m[3][2] = half.z;
  // With a different scale per axis the old radius can't simply be multiplied, so it is rebuilt
  // from the new extents.
  out.m[3][3] = Sqrt(half.GetNorm2());
  return out;
}

Box_K& Box_K::operator=(const FastBox_K& f) {
  for (int i = 0; i < 3; ++i) SetAxis(*this, i, f.axes.GetRow3(i));
  SetCenter(*this, f.center.Xyz());
  m[3][0] = f.half.x;
  m[3][1] = f.half.y;
  m[3][2] = f.half.z;
  m[3][3] = f.radius;
  return *this;
}

void Box_K::GetVtx(Vec3f* corners) const {
  const Vec3f c = GetCenter(), e = GetHalf();
  const Vec3f a0 = GetAxis(0) * e.x, a1 = GetAxis(1) * e.y, a2 = GetAxis(2) * e.z;
  for (int j = 0; j < 8; ++j) corners[j] = c + a0 * CubePoint[j].x + a1 * CubePoint[j].y + a2 * CubePoint[j].z;
}

void FastBox_K::Set(const Vec4f& axis0, const Vec4f& axis1, const Vec4f& axis2, const Vec3f& centre,
                    const Vec3f& halfExtents) {
  // Going through a Box_K leaves the filling of the transposed axes to the assignment below.
  Box_K b;
  SetAxis(b, 0, axis0.Xyz());
  SetAxis(b, 1, axis1.Xyz());
  SetAxis(b, 2, axis2.Xyz());
  SetCenter(b, centre);
  b.m[3][0] = halfExtents.x;
  b.m[3][1] = halfExtents.y;
  b.m[3][2] = halfExtents.z;
  b.m[3][3] = Sqrt(halfExtents.GetNorm2());
  *this = b;
}

FastBox_K& FastBox_K::operator=(const Box_K& b) {
  for (int i = 0; i < 3; ++i) {
    axes.SetRow(i, b.m[i][0], b.m[i][1], b.m[i][2], 0.0f);
    transposed.SetRow(i, b.m[0][i], b.m[1][i], b.m[2][i], 0.0f);
  }
  axes.SetRow(3, 0, 0, 0, 0);
  transposed.SetRow(3, 0, 0, 0, 0);
  const Vec3f c = b.GetCenter(), h = b.GetHalf();
  center = Vec4f(c.x, c.y, c.z, 0.0f);
  half = Vec4f(h.x, h.y, h.z, 0.0f);
  radius = b.GetRadius();
  return *this;
}

void FastBox_K::GetVtx(Vec3f* corners) const {
  // Row 3 of the axes acts as an offset to the centre; assignment from a Box_K zeroes it.
  const Vec3f c = center.Xyz() + axes.GetRow3(3);
  const Vec3f a0 = axes.GetRow3(0) * half.x, a1 = axes.GetRow3(1) * half.y, a2 = axes.GetRow3(2) * half.z;
  for (int j = 0; j < 8; ++j) corners[j] = c + a0 * CubePoint[j].x + a1 * CubePoint[j].y + a2 * CubePoint[j].z;
}

bool CullCone_K::IsCulled(const Vec4f& p) const {
  // This exact start value switches the cone off.
  if (start == 10001.0f) return false;
  const Vec3f v = p.Xyz() - apex;
  const float a = v * axis;
  if (a < start) return false;
  // Compares the cosine of the angle off the axis without an arccosine: v = (3, 0, 4) along a z
  // axis gives 4 / 5 = 0.8, culled when cosine is 0.7.
  return a * RSqrt(v.GetNorm2()) >= cosine;
}

Sphere_K operator*(const Mat4x4& M, const Sphere_K& s) {
  return {M.TransformPoint(s.center), s.radius * Sqrt(M.GetRow3(0).GetNorm2())};
}

/*
 * Implements the vector, quaternion and matrix arithmetic of the engine. Matrices act on row
 * vectors and keep the translation in row 3; a rotation quaternion has unit length and holds the
 * cosine of half its angle in w. In a product of two matrices or quaternions written A * B, B acts
 * first. ComputeMathPrecision at the end runs the four-float operations against a stored result.
 */
#include "engine/core/Math3D_K.h"

#include <cmath>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/Trigo_K.h"

const int VEC3I_NULL[3] = {0, 0, 0};
const int VEC4I_NULL[4] = {0, 0, 0, 0};
const Vec2f VEC2F_NULL(0, 0), VEC2F_ONE(1, 1);
const Vec3f VEC3F_NULL(0, 0, 0), VEC3F_UP(0, 1, 0), VEC3F_DOWN(0, -1, 0), VEC3F_RIGHT(1, 0, 0),
    VEC3F_LEFT(-1, 0, 0), VEC3F_FRONT(0, 0, 1), VEC3F_BACK(0, 0, -1), VEC3F_HALF(0.5f, 0.5f, 0.5f),
    VEC3F_ONE(1, 1, 1), VEC3F_FRONTLEFT(-0.70710677f, 0, 0.70710677f), VEC3F_FRONTRIGHT(0.70710677f, 0, 0.70710677f),
    VEC3F_BACKLEFT(-0.70710677f, 0, -0.70710677f), VEC3F_BACKRIGHT(0.70710677f, 0, -0.70710677f);
const Vec4f VEC4F_NULL(0, 0, 0, 0), VEC4F_UP(0, 1, 0, 0), VEC4F_DOWN(0, -1, 0, 0), VEC4F_RIGHT(1, 0, 0, 0),
    VEC4F_LEFT(-1, 0, 0, 0), VEC4F_FRONT(0, 0, 1, 0), VEC4F_BACK(0, 0, -1, 0);
// Full intensity is 0.5 in this table: white has 0.5 in each channel and grey half of that, 0.25.
const Color COLOR_WHITE(0.5f, 0.5f, 0.5f, 1), COLOR_BLACK(0, 0, 0, 1), COLOR_GREY(0.25f, 0.25f, 0.25f, 1),
    COLOR_LIGHTGREY(0.33f, 0.33f, 0.33f, 1), COLOR_DARKGREY(0.16f, 0.16f, 0.16f, 1), COLOR_RED(0.5f, 0, 0, 1),
    COLOR_GREEN(0, 0.5f, 0, 1), COLOR_BLUE(0, 0, 0.5f, 1), COLOR_YELLOW(0.5f, 0.5f, 0, 1),
    COLOR_CYAN(0, 0.5f, 0.5f, 1), COLOR_MAGENTA(0.5f, 0, 0.5f, 1), COLOR_ORANGE(0.5f, 0.25f, 0, 1),
    COLOR_BROWN(0.25f, 0, 0, 1), COLOR_LIGHTBLUE(0.25f, 0.25f, 0.5f, 1), COLOR_LIGHTGREEN(0.25f, 0.5f, 0.25f, 1),
    COLOR_LIGHTRED(0.5f, 0.25f, 0.25f, 1);
const Quat QUAT_NULL(0, 0, 0, 1);

namespace {

constexpr float kTiny = 0.000001f;

// axis must have unit length, and the caller halves the rotation angle: pi/4 here gives a quarter
// turn.
Quat AxisHalfAngle(const Vec3f& axis, float halfAngle) {
  Vec2f sc;
  O_SinCos(sc, halfAngle);
  return {axis.x * sc.x, axis.y * sc.x, axis.z * sc.x, sc.y};
}

}  // namespace

// ---------------------------------------------------------------- vectors

Vec3f& Vec3f::operator=(const Quat& q) {
  // The result is the axis times the angle. The clamp keeps rounding such as 1.0000001 out of the
  // square root below.
  const float w = Clamp(q.w, -1.0f, 1.0f);
  const float h = O_ACos(w);
  const float s = Sqrt(1.0f - w * w);
  if (s <= kTiny) {
    x = y = z = 0.0f;
    return *this;
  }
  Vec3f axis = Vec3f(q.x, q.y, q.z) / s;
  float angle = 2.0f * h;
  // Past a half turn the same rotation is shorter the other way: 4 radians become 2.283 about the
  // opposite axis.
  if (angle > 3.141592f) {
    axis = -axis;
    angle = 6.283184f - angle;
  }
  return *this = axis * angle;
}

void Vec3f::Get2OrthoVector(Vec3f& a, Vec3f& b) const {
  // (z, 0, -x) is perpendicular to this vector but vanishes near the y axis, so (0, z, -y)
  // replaces it there. The 0.99 limit presumes unit length.
  if (y > 0.99f || y < -0.99f)
    a = Vec3f(0.0f, z, -y);
  else
    a = Vec3f(z, 0.0f, -x);
  a.Normalize();
  b = a ^ *this;
  b.Normalize();
}

void Vec4f::Normalize() {
  const float n = Sqrt(x * x + y * y + z * z);
  if (n == 0.0f) return;  // a zero vector stays zero rather than turning to NaN
  x /= n;
  y /= n;
  z /= n;
}

void Vec4f::HNormalize() {
  y = 0.0f;
  const float n = Sqrt(x * x + z * z);
  if (n != 0.0f) {
    x /= n;
    z /= n;
  }
  w = 1.0f;
}

// Divides by the largest component before squaring, so that huge or tiny vectors keep their
// direction: (3, 0, 4) becomes (0.75, 0, 1), then is scaled by 0.8 to (0.6, 0, 0.8). A zero vector
// returns 0 unchanged.
int Vec4f::ANormalize() {
  const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
  float* major;
  float *o1, *o2;
  if (ax > ay) {
    if (ax > az) {
      major = &x; o1 = &y; o2 = &z;
    } else {
      major = &z; o1 = &x; o2 = &y;
    }
  } else if (ay > az) {
    major = &y; o1 = &x; o2 = &z;
  } else if (z != 0.0f) {
    major = &z; o1 = &x; o2 = &y;
  } else {
    return 0;
  }
  const float m = std::fabs(*major);
  *o1 /= m;
  *o2 /= m;
  *major = *major > 0.0f ? 1.0f : -1.0f;
  *this *= RSqrt(1.0f + *o1 * *o1 + *o2 * *o2);
  return 1;
}

// ------------------------------------------------------------ quaternions

Quat& Quat::operator=(const Vec3f& v) {
  // The length of v is the rotation angle. Dividing the sine by len also normalises the axis, so a
  // tiny length has to leave early.
  const float len = Sqrt(v.GetNorm2());
  if (len < kTiny) return *this = QUAT_NULL;
  Vec2f sc;
  O_SinCos(sc, len * 0.5f);
  const Vec3f a = v * (sc.x / len);
  x = a.x;
  y = a.y;
  z = a.z;
  w = sc.y;
  return *this;
}

Quat::Quat(const Vec3f& from, const Vec3f& to) {
  const float lf = Sqrt(from.GetNorm2()), lt = Sqrt(to.GetNorm2());
  if (lf < kTiny || lt < kTiny) {
    *this = QUAT_NULL;
    return;
  }
  const Vec3f a = from / lf, b = to / lt;
  const float d = a * b;
  if (d >= 0.0f) {
    // h bisects a and b, so a ^ h is as long as the sine of the half angle. From x to y, v has
    // length 0.7071 and w is 0.7071.
    Vec3f h = a + b;
    h.Normalize();
    const Vec3f v = a ^ h;
    const float s2 = v.GetNorm2();
    if (s2 < kTiny) {
      *this = QUAT_NULL;
      return;
    }
    *this = Quat(v.x, v.y, v.z, Sqrt(Clamp(1.0f - s2, 0.0f, 1.0f)));
    return;
  }
  // Past a right angle a + b gets short, so the difference is used. Now a ^ h is as long as the
  // cosine of the half angle, which becomes w, and v is rescaled to the sine: at 120 degrees, 0.5
  // and 0.866.
  Vec3f h = b - a;
  h.Normalize();
  Vec3f v = a ^ h;
  const float s2 = v.GetNorm2();
  if (s2 < kTiny) {
    // Nearly opposite: a half turn about an axis perpendicular to a. The
    // axis is a crossed with the basis vector of a's smallest component,
    // which is never parallel to a, so the axis is never zero (a crossed
    // with a shuffle of its own components is, for a diagonal like (1, 0, 1)).
    // Of two equal smallest, the one after the largest in x, y, z order,
    // so a along a basis vector keeps the axis it always had.
    const float c[3] = {std::fabs(a.x), std::fabs(a.y), std::fabs(a.z)};
    const int big = c[0] >= c[1] && c[0] >= c[2] ? 0 : c[1] >= c[2] ? 1 : 2;
    int k = (big + 1) % 3;
    if (c[(big + 2) % 3] < c[k]) k = (big + 2) % 3;
    Vec3f e(0, 0, 0);
    (k == 0 ? e.x : k == 1 ? e.y : e.z) = 1.0f;
    v = a ^ e;
    v.Normalize();
    *this = Quat(v.x, v.y, v.z, 0.0f);
    return;
  }
  const float ww = Sqrt(s2);
  v *= Sqrt(1.0f - s2) / ww;
  *this = Quat(v.x, v.y, v.z, ww);
}

void Quat::SetEular(const Vec3f& e) {
  const Quat qz = AxisHalfAngle(VEC3F_FRONT, e.z * 0.5f);
  const Quat qy = AxisHalfAngle(VEC3F_UP, e.y * 0.5f);
  const Quat qx = AxisHalfAngle(VEC3F_RIGHT, e.x * 0.5f);
  *this = qz;
  *this *= qy;
  *this *= qx;
}

// Row i is the image of axis i. A quarter turn about z has z = w = 0.7071, so row 0 is (0, 1, 0)
// and row 1 is (-1, 0, 0).
void Quat::GetMatrix(Mat3x3& r) const {
  r[0][0] = 1 - 2 * y * y - 2 * z * z;
  r[0][1] = 2 * x * y + 2 * w * z;
  r[0][2] = 2 * x * z - 2 * w * y;
  r[1][0] = 2 * x * y - 2 * w * z;
  r[1][1] = 1 - 2 * x * x - 2 * z * z;
  r[1][2] = 2 * y * z + 2 * w * x;
  r[2][0] = 2 * x * z + 2 * w * y;
  r[2][1] = 2 * y * z - 2 * w * x;
  r[2][2] = 1 - 2 * x * x - 2 * y * y;
}

void Quat::GetMatrix(Mat4x4& r) const {
  Mat3x3 m3;
  GetMatrix(m3);
  for (int i = 0; i < 3; ++i) r.SetRow(i, m3[i][0], m3[i][1], m3[i][2], 0.0f);
  r.SetRow(3, 0, 0, 0, 1);
}

namespace {

template <class M>
Quat QuatOfMatrix(const M& m) {
  float q[4];  // x, y, z, w
  const float tr = m[0][0] + m[1][1] + m[2][2];
  // For a rotation, a positive trace means w is above 0.5 and can be divided by; s is 2w.
  if (tr > 0.0f) {
    const float s = std::sqrt(tr + 1.0f);
    q[3] = s / 2;
    const float k = 0.5f / s;
    q[0] = k * (m[1][2] - m[2][1]);
    q[1] = k * (m[2][0] - m[0][2]);
    q[2] = k * (m[0][1] - m[1][0]);
  } else {
    static const int next[3] = {1, 2, 0};
    // Otherwise the largest diagonal entry picks the component derived first, which keeps the
    // divisor away from zero. A half turn about x has the diagonal (1, -1, -1): i is 0, s is 2 and
    // x is 1.
    int i = 0;
    if (m[1][1] > m[0][0]) i = 1;
    if (m[2][2] > m[i][i]) i = 2;
    const int j = next[i], k = next[j];
    float s = std::sqrt(m[i][i] - m[j][j] - m[k][k] + 1.0f);
    q[i] = s / 2;
    if (s != 0.0f) s = 0.5f / s;
    q[3] = (m[j][k] - m[k][j]) * s;
    q[j] = (m[i][j] + m[j][i]) * s;
    q[k] = (m[i][k] + m[k][i]) * s;
  }
  Quat r(q[0], q[1], q[2], q[3]);
  const float n = Sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
  if (n < kTiny) return QUAT_NULL;
  return {r.x / n, r.y / n, r.z / n, r.w / n};
}

}  // namespace

void Quat::SetMatrix(const Mat3x3& m) { *this = QuatOfMatrix(m); }
void Quat::SetMatrix(const Mat4x4& m) { *this = QuatOfMatrix(m); }

Quat Quat::operator*(float t) const {
  Quat r = *this;
  return r *= t;
}

Quat& Quat::operator*=(float t) {
  if (w * w >= 0.999999f) return *this;
  const float s = Sqrt(1.0f - w * w);
  const float h = O_ACos(w);
  Vec2f sc;
  O_SinCos(sc, t * h);
  const float k = sc.x / s;
  x *= k;
  y *= k;
  z *= k;
  w = sc.y;
  return *this;
}

// Limits the rotation to maxAngle and returns true when it had to. The arc cosine of w is half the
// angle, hence the halved limit: 1 radian with maxAngle 0.5 has h cut from 0.5 to 0.25.
bool Quat::Maximize(float maxAngle) {
  w = Clamp(w, -1.0f, 1.0f);
  const float s = Sqrt(1.0f - w * w);
  if (s <= kTiny) return false;
  float h = O_ACos(w);
  const float limit = maxAngle / 2;
  if (h > limit)
    h = limit;
  else if (h < -limit)
    h = -limit;
  else
    return false;
  Vec2f sc;
  O_SinCos(sc, h);
  const float k = sc.x / s;
  x *= k;
  y *= k;
  z *= k;
  w = sc.y;
  return true;
}

// The conjugate stands for the inverse, which holds for unit quaternions only.
Vec3f Quat::operator*(const Vec3f& v) const {
  const Quat t = *this * Quat(v.x, v.y, v.z, 0.0f);
  const Quat r = t * Conjugate();
  return {r.x, r.y, r.z};
}

void Quat::Normalize() {
  const float n = Sqrt(x * x + y * y + z * z + w * w);
  if (n < kTiny) {
    *this = QUAT_NULL;
    return;
  }
  x /= n;
  y /= n;
  z /= n;
  w /= n;
}

// --------------------------------------------------------------- matrices

void Mat3x3::SetIdentity() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

// Blends this matrix's rows by the entries of M; the fourth column takes no part and is zeroed.
Mat3x3 Mat3x3::operator*(const Mat3x3& M) const {
  Mat3x3 out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out.m[i][j] = M.m[i][0] * m[0][j] + M.m[i][1] * m[1][j] + M.m[i][2] * m[2][j];
    out.m[i][3] = 0.0f;
  }
  return out;
}

Mat4x4::Mat4x4(const Mat3x3& m3) {
  for (int i = 0; i < 3; ++i) SetRow(i, m3[i][0], m3[i][1], m3[i][2], 0.0f);
  SetRow(3, 0, 0, 0, 1);
}

void Mat4x4::SetIdentity() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

void Mat4x4::Transp(Mat4x4& out) const {
  Mat4x4 t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t.m[c][r] = m[r][c];
  out = t;
}

// Scaling the rows makes the scale act before the rotation, with the translation last: with no
// rotation, S = (2, 1, 1) and T = (5, 0, 0), the point (1, 0, 0) goes to (7, 0, 0).
void Mat4x4::SetTRS(const Vec3f& T, const Quat& R, const Vec3f& S) {
  R.GetMatrix(*this);
  const float s[3] = {S.x, S.y, S.z};
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 3; ++c) m[i][c] *= s[i];
    m[i][3] = 0.0f;
  }
  SetRow(3, T.x, T.y, T.z, 1.0f);
}

void ConcatMat4x4(const Mat4x4& A, const Mat4x4& B, Mat4x4& out) {
  // Row i of the result is a blend of A's rows, so the inner loop runs along
  // a row and vectorises; both inputs are read before out is written.
  float r[4][4];
  for (int i = 0; i < 4; ++i) {
    // B's fourth column is not read but taken as (0, 0, 0, 1), so A's row 3 is added to the last
    // row alone.
    const float b0 = B.m[i][0], b1 = B.m[i][1], b2 = B.m[i][2];
    for (int j = 0; j < 4; ++j) r[i][j] = b0 * A.m[0][j] + b1 * A.m[1][j] + b2 * A.m[2][j];
  }
  for (int j = 0; j < 4; ++j) r[3][j] += A.m[3][j];
  std::memcpy(out.m, r, sizeof r);
}

void ConcatMat4x4AndConvert(const Mat4x4& A, const Mat4x4& B, Mat3x3& out) {
  Mat4x4 p;
  ConcatMat4x4(A, B, p);
  // Transposed: the translation lands in the fourth column, and p's own fourth column is dropped.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = p.m[c][r];
}

void BuildLookAtLH(const Vec3f&, const Vec3f&, const Vec3f&, Mat4x4&) {}

Mat4x4 Mat4x4::operator*(const Mat4x4& M) const {
  Mat4x4 out;
  ConcatMat4x4(*this, M, out);
  return out;
}

Mat4x4& Mat4x4::operator*=(const Mat4x4& M) {
  ConcatMat4x4(*this, M, *this);
  return *this;
}

Vec4f Mat4x4::operator*(const Vec4f& v) const {
  const Vec3f p = TransformPoint(v.Xyz());
  return {p.x, p.y, p.z, 1.0f};
}

// Leaves out.w as it was, whereas Vec4_Rotate sets it to 1.
void Mat4x4::MulWithoutTrans(const Vec4f& v, Vec4f& out) const {
  const Vec3f p = RotateVector(v.Xyz());
  out.x = p.x;
  out.y = p.y;
  out.z = p.z;
}

// Full product with a on the left, the reverse of ConcatMat4x4's order, counting the fourth column
// too.
void Mat4x4_Mul(Mat4x4& out, const Mat4x4& a, const Mat4x4& b) {
  float r[4][4];
  for (int i = 0; i < 4; ++i) {
    const float a0 = a.m[i][0], a1 = a.m[i][1], a2 = a.m[i][2], a3 = a.m[i][3];
    for (int j = 0; j < 4; ++j) r[i][j] = a0 * b.m[0][j] + a1 * b.m[1][j] + a2 * b.m[2][j] + a3 * b.m[3][j];
  }
  std::memcpy(out.m, r, sizeof r);
}

// Inverts the 3x3 block by cofactors and sends the negated translation through it, taking the
// fourth column as (0, 0, 0, 1). A uniform scale of 2 moved by (4, 0, 0) has det 8, a diagonal of
// 0.5 and x translation -2.
void Inverse2(const Mat4x4& in, Mat4x4& out) {
  const auto& m = in.m;
  const float det = m[0][0] * m[1][1] * m[2][2] + m[0][2] * m[1][0] * m[2][1] + m[1][2] * m[2][0] * m[0][1] -
                    m[0][2] * m[2][0] * m[1][1] - m[2][2] * m[1][0] * m[0][1] - m[1][2] * m[0][0] * m[2][1];
  const float inv = 1.0f / det;
  const float tx = m[3][0], ty = m[3][1], tz = m[3][2];
  Mat4x4 r;
  if (det == 0.0f || !std::isfinite(inv)) {
    // A zero scale has no inverse; undo the translation alone so that the
    // node's local space stays finite instead of spreading infinities.
    ExceptionFonc_K("det != 0", __FILE__, __LINE__, "Inverse2 of a singular matrix");
    r.SetIdentity();
    r.SetRow(3, -tx, -ty, -tz, 1.0f);
    out = r;
    return;
  }
  r.m[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
  r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
  r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
  r.m[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
  r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
  r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
  r.m[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
  r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
  r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
  for (int i = 0; i < 3; ++i) r.m[i][3] = 0.0f;
  for (int c = 0; c < 3; ++c) r.m[3][c] = -(tx * r.m[0][c] + ty * r.m[1][c] + tz * r.m[2][c]);
  r.m[3][3] = 1.0f;
  out = r;
}

void BuildLookAtMatrix(const Vec3f& dir, const Vec3f& up, Mat4x4& M) {
  Vec3f s = dir ^ up;
  // With dir parallel to up the cross product vanishes, and the x axis stands in. Unit rows need a
  // dir of unit length.
  if (std::fabs(s.x) < kTiny && std::fabs(s.y) < kTiny && std::fabs(s.z) < kTiny)
    s = VEC3F_RIGHT;
  else
    s.Normalize();
  const Vec3f u = s ^ dir;
  M.SetRow(0, s.x, s.y, s.z, 0.0f);
  M.SetRow(1, u.x, u.y, u.z, 0.0f);
  M.SetRow(2, dir.x, dir.y, dir.z, 0.0f);
  M.SetRow(3, 0, 0, 0, 1);
}

// Turns +z onto dir in two steps, given a vertical up: a yaw to the horizontal heading h, then a
// pitch from h to dir, which must have unit length. A nearly vertical dir gives the identity.
void BuildLookAtRotation(const Vec3f& dir, const Vec3f& up, Quat& Q) {
  Vec3f h(dir.x, 0.0f, dir.z);
  const float n2 = h.GetNorm2();
  if (n2 < kTiny) {
    Q = QUAT_NULL;
    return;
  }
  Quat q1;
  if (n2 == kTiny) {
    h = VEC3F_FRONT;
    q1 = QUAT_NULL;
  } else {
    h /= Sqrt(n2);
    float angle = O_ACos(Clamp(h.z, -1.0f, 1.0f));
    // The arc cosine has no sign, so h.x decides it: heading +x with up +y gives a positive
    // quarter turn.
    if (up.y * h.x < 0.0f) angle = -angle;
    q1 = AxisHalfAngle(up, angle / 2);
  }
  const Vec3f c = h ^ up;
  float pitch = O_ACos(Clamp(dir * h, -1.0f, 1.0f));
  Quat q2;
  if (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f) {
    q2 = AxisHalfAngle(up, pitch / 2);
  } else {
    Vec3f axis = c;
    axis.Normalize();
    // h ^ dir is the axis that leads from h to dir; when it opposes the chosen one, the angle
    // changes sign.
    if (axis * (h ^ dir) < 0.0f) pitch = -pitch;
    q2 = AxisHalfAngle(axis, pitch / 2);
  }
  // The right-hand factor acts first, so the yaw precedes the pitch.
  Q = q2 * q1;
}

// ------------------------------------------------------ four-float operations

void Vec4_Add(Vec4f& out, const Vec4f& a, const Vec4f& b) { out = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
// The result is built before out is assigned, so out may be one of the inputs.
void Vec4_Sub(Vec4f& out, const Vec4f& a, const Vec4f& b) { out = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

void Vec4_Cross(Vec4f& out, const Vec4f& a, const Vec4f& b) {
  const Vec3f c = a.Xyz() ^ b.Xyz();
  out = {c.x, c.y, c.z, 1.0f};
}

// Velocity at q of a rigid body that moves with v at p and spins with angular velocity w.
void Vec4_GetLocalSpeed(Vec4f& out, const Vec4f& p, const Vec4f& q, const Vec4f& w, const Vec4f& v) {
  const Vec3f s = v.Xyz() + (w.Xyz() ^ (q.Xyz() - p.Xyz()));
  out = {s.x, s.y, s.z, v.w};
}

void Vec4_FabsSub(Vec4f& out, const Vec4f& a, const Vec4f& b) {
  out = {std::fabs(a.x) - b.x, std::fabs(a.y) - b.y, std::fabs(a.z) - b.z, std::fabs(a.w) - b.w};
}

float Vec4_HDist2(const Vec4f& a, const Vec4f& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return dx * dx + dz * dz;
}

float Vec4_Dist2(const Vec4f& a, const Vec4f& b) { return (a.Xyz() - b.Xyz()).GetNorm2(); }
float Vec4_Dist(const Vec4f& a, const Vec4f& b) { return Sqrt(Vec4_Dist2(a, b)); }

float Vec4_Dist2Vector(Vec4f& out, const Vec4f& a, const Vec4f& b) {
  const Vec3f d = a.Xyz() - b.Xyz();
  out = {d.x, d.y, d.z, 0.0f};
  return d.GetNorm2();
}

// For b >= 0, one() tells how far a lies outside [-b, b]: with b = 1, 3 gives 2, -3 gives -2 and
// 0.5 gives 0. The return value is the squared distance from that box, without w.
float Vec4_MinDotRes(Vec4f& out, const Vec4f& a, const Vec4f& b) {
  auto one = [](float av, float bv) { return std::fmax(av, bv) + std::fmin(av, -bv); };
  out = {one(a.x, b.x), one(a.y, b.y), one(a.z, b.z), one(a.w, b.w)};
  return out.Xyz().GetNorm2();
}

float Vec4_FabsDot(Vec4f& out, const Vec4f& a, const Vec4f& b) {
  const Vec4f ab(std::fabs(b.x), std::fabs(b.y), std::fabs(b.z), std::fabs(b.w));
  const float d = Vec4_Dot(ab, a);
  out = ab;
  return d;
}

void Vec4_Transform(Vec4f& out, const Mat4x4& M, const Vec4f& v) { out = M * v; }

void Vec4_Rotate(Vec4f& out, const Mat4x4& M, const Vec4f& v) {
  const Vec3f r = M.RotateVector(v.Xyz());
  out = {r.x, r.y, r.z, 1.0f};
}

// Later calls take D, E and F from earlier ones, so the order of the chain is part of the result
// compared with X.
float ComputeMathPrecision() {
  const Vec4f A(1.13f, 0.78f, 0.35f, 0.87f), B(0.66f, 0.31f, 0.95f, 0.47f), C(0.55f, 0.84f, 0.17f, 0.61f);
  Vec4f D(0, 0, 0, 0), E(0, 0, 0, 0), F(0, 0, 0, 0);
  Vec4_Add(D, A, B);
  Vec4_Add(D, D, C);
  Vec4_Add(D, D, D);
  Vec4_Add(D, D, A);
  Vec4_Sub(E, A, B);
  Vec4_Sub(E, E, C);
  Vec4_Sub(E, A, E);

  Vec4_GetLocalSpeed(F, A, B, C, D);
  Vec4_FabsSub(E, F, D);
  D.x = Vec4_HDist2(E, A);
  E.y = Vec4_Dist2(F, B);
  F.z = Vec4_Dist2Vector(D, E, C);
  D.x = Vec4_Dist(F, B);
  E.y = Vec4_MinDotRes(D, F, C);
  D.z = Vec4_FabsDot(F, E, D);
  Vec4_Cross(F, D, E);

  Mat4x4 M1, M2, M3;
  const Vec4f rows1[4] = {A, B, C, A}, rows2[4] = {B, C, A, B};
  for (int i = 0; i < 4; ++i) {
    M1.SetRow(i, rows1[i].x, rows1[i].y, rows1[i].z, rows1[i].w);
    M2.SetRow(i, rows2[i].x, rows2[i].y, rows2[i].z, rows2[i].w);
  }
  Mat4x4_Mul(M3, M1, M2);
  Vec4_Transform(E, M3, D);
  Vec4_Rotate(F, M3, D);
  Vec4_Add(D, E, F);

  const Vec4f X(79069208.0f, 66710628.0f, 72642080.0f, 33569748.0f);
  // Four ratios of 1 add up to 4 and give 0; one component 1% too large gives 0.25.
  return std::fabs(100.0f - 25.0f * (std::fabs(D.x / X.x) + std::fabs(D.y / X.y) + std::fabs(D.z / X.z) +
                                     std::fabs(D.w / X.w)));
}

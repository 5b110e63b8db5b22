#pragma once
// The engine's float maths: vectors, colours, quaternions and matrices.
//
// Conventions used everywhere: row vectors (a point transforms as p x M),
// row-major matrices with the translation in elements 12 to 14, X right,
// Y up, Z forward (left-handed), quaternions (x, y, z, w) multiplied with the
// Hamilton product so that q2 * q1 rotates by q1 first. Colours use 0.5 as
// the full, unscaled channel value.
#include <cmath>

struct Vec2f;
struct Vec3f;
struct Vec4f;
struct Color;
struct Quat;
struct Mat3x3;
struct Mat4x4;

// Fast roots. On the console these are the processor's unrefined estimates;
// here they are exact, which is at least as accurate. Both give 0 for 0.
inline float RSqrt(float x) { return x == 0.0f ? 0.0f : 1.0f / std::sqrt(x); }
inline float Sqrt(float x) { return x == 0.0f ? 0.0f : std::sqrt(x); }

inline float Min(float a, float b) { return a < b ? a : b; }
inline float Clamp(float x, float low, float high) { return x <= low ? low : (x >= high ? high : x); }

// Frame-rate independent smoothing of a value toward a target: the blend for
// a step dt at a rate defined for 1/30 s, capped at reaching the target.
inline void FastSmooth(float current, float target, float rate, float dt, float& out) {
  const float k = dt * (rate - 1.0f) / 0.033f;
  float t = k * 0.5f > 1.0f ? 1.0f : k * (1.0f - k * 0.5f);
  if (t > 1.0f) t = 1.0f;
  out = current + (target - current) * t;
}

struct Vec2f {
  float x, y;
  Vec2f() = default;
  constexpr Vec2f(float ax, float ay) : x(ax), y(ay) {}
  Vec2f operator+(const Vec2f& b) const { return {x + b.x, y + b.y}; }
  Vec2f operator-(const Vec2f& b) const { return {x - b.x, y - b.y}; }
  Vec2f operator*(float s) const { return {x * s, y * s}; }
  Vec2f& operator+=(const Vec2f& b) {
    x += b.x;
    y += b.y;
    return *this;
  }
};

struct Vec3f {
  float x, y, z;
  Vec3f() = default;
  constexpr Vec3f(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  explicit Vec3f(const Color& c);
  // The rotation vector (axis times angle) of a rotation quaternion.
  explicit Vec3f(const Quat& q) { *this = q; }
  Vec3f& operator=(const Quat& q);

  Vec3f operator+(const Vec3f& b) const { return {x + b.x, y + b.y, z + b.z}; }
  Vec3f operator-(const Vec3f& b) const { return {x - b.x, y - b.y, z - b.z}; }
  Vec3f operator-() const { return {-x, -y, -z}; }
  Vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3f operator/(float s) const { return *this * (1.0f / s); }
  // Dot product.
  float operator*(const Vec3f& b) const { return x * b.x + y * b.y + z * b.z; }
  // Cross product.
  Vec3f operator^(const Vec3f& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
  Vec3f& operator+=(const Vec3f& b) { x += b.x; y += b.y; z += b.z; return *this; }
  Vec3f& operator-=(const Vec3f& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
  Vec3f& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  Vec3f& operator/=(float s) { return *this *= 1.0f / s; }
  bool operator==(const Vec3f& b) const { return x == b.x && y == b.y && z == b.z; }

  float GetNorm2() const { return x * x + y * y + z * z; }
  float GetNorm() const { return Sqrt(GetNorm2()); }
  // Multiplies by the reciprocal root of the squared length; zero stays zero.
  Vec3f& Normalize() { return *this *= RSqrt(GetNorm2()); }
  // Two unit vectors perpendicular to this one and to each other.
  void Get2OrthoVector(Vec3f& a, Vec3f& b) const;
};

inline Vec3f operator*(float s, const Vec3f& v) { return v * s; }

struct alignas(16) Vec4f {
  float x, y, z, w;
  Vec4f() = default;
  constexpr Vec4f(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  // A point: w = 1.
  Vec4f(const Vec3f& v) : x(v.x), y(v.y), z(v.z), w(1.0f) {}
  Vec4f(const Vec4f&) = default;
  Vec4f& operator=(const Vec4f&) = default;
  Vec4f& operator=(const Vec3f& v) { x = v.x; y = v.y; z = v.z; w = 1.0f; return *this; }

  Vec4f operator-(const Vec4f& b) const { return {x - b.x, y - b.y, z - b.z, 1.0f}; }
  Vec4f& operator*=(float s) { x *= s; y *= s; z *= s; w *= s; return *this; }
  Vec3f Xyz() const { return {x, y, z}; }

  // Divides x, y, z by their length; w is untouched.
  void Normalize();
  // Horizontal unit direction: y := 0, w := 1.
  void HNormalize();
  // Normalises x, y, z (and scales w alike) without overflow; 0 for a zero vector.
  int ANormalize();
};

inline float Vec4_Dot(const Vec4f& a, const Vec4f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Color {
  float r, g, b, a;
  Color() = default;
  constexpr Color(float ar, float ag, float ab, float aa) : r(ar), g(ag), b(ab), a(aa) {}
};

inline Vec3f::Vec3f(const Color& c) : x(c.r), y(c.g), z(c.b) {}

struct alignas(16) Quat {
  float x, y, z, w;
  Quat() = default;
  constexpr Quat(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  // The shortest rotation turning direction `from` into direction `to`.
  Quat(const Vec3f& from, const Vec3f& to);
  explicit Quat(const Mat3x3& m) { SetMatrix(m); }
  explicit Quat(const Mat4x4& m) { SetMatrix(m); }
  // From a rotation vector (axis times angle).
  Quat& operator=(const Vec3f& v);

  // Hamilton product: (*this) applied after q.
  Quat operator*(const Quat& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  Quat& operator*=(const Quat& q) { return *this = *this * q; }
  // Power: the rotation angle times t about the same axis.
  Quat operator*(float t) const;
  Quat& operator*=(float t);
  // Rotates a vector (the quaternion is of unit length).
  Vec3f operator*(const Vec3f& v) const;
  Quat Conjugate() const { return {-x, -y, -z, w}; }

  // Caps the rotation angle at maxAngle; true when it had to.
  bool Maximize(float maxAngle);
  void Normalize();
  void SetEular(const Vec3f& angles);
  void SetMatrix(const Mat3x3& m);
  void SetMatrix(const Mat4x4& m);
  void GetMatrix(Mat3x3& m) const;
  void GetMatrix(Mat4x4& m) const;
};

// Three rows of four floats; only the first three of each row carry meaning.
struct alignas(16) Mat3x3 {
  float m[3][4];
  Mat3x3() = default;
  float* operator[](int r) { return m[r]; }
  const float* operator[](int r) const { return m[r]; }
  void SetIdentity();
  // The same order as Mat4x4::operator*: M applied first, then this.
  Mat3x3 operator*(const Mat3x3& M) const;
  // p x this, for a row vector p.
  Vec3f Apply(const Vec3f& p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
  }
};

struct alignas(16) Mat4x4 {
  float m[4][4];
  // Leaves the elements unset.
  Mat4x4() = default;
  explicit Mat4x4(const Mat3x3& m3);
  float* operator[](int r) { return m[r]; }
  const float* operator[](int r) const { return m[r]; }
  Vec4f GetRow(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
  Vec3f GetRow3(int i) const { return {m[i][0], m[i][1], m[i][2]}; }
  void SetRow(int i, float a, float b, float c, float d) { m[i][0] = a; m[i][1] = b; m[i][2] = c; m[i][3] = d; }

  void SetIdentity();
  void Transp(Mat4x4& out) const;
  // Scale, then rotate, then translate.
  void SetTRS(const Vec3f& T, const Quat& R, const Vec3f& S);

  // M applied first, then this (M taken as affine): a world matrix is written
  // parent world * local.
  Mat4x4 operator*(const Mat4x4& M) const;
  Mat4x4& operator*=(const Mat4x4& M);
  // The point v (w ignored) through the matrix with translation; w := 1.
  Vec4f operator*(const Vec4f& v) const;
  // v through rotation and scale only; out.w is untouched.
  void MulWithoutTrans(const Vec4f& v, Vec4f& out) const;

  // Row-vector point and direction transforms.
  Vec3f TransformPoint(const Vec3f& p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2]};
  }
  Vec3f RotateVector(const Vec3f& p) const {
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0], p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2]};
  }
};

// out := B then A (p x out = (p x B) x A), B affine. out may be A or B.
void ConcatMat4x4(const Mat4x4& A, const Mat4x4& B, Mat4x4& out);
// ConcatMat4x4, stored transposed as three rows of four for column vectors.
void ConcatMat4x4AndConvert(const Mat4x4& A, const Mat4x4& B, Mat3x3& out);
// Does nothing: the output is left as it was.
void BuildLookAtLH(const Vec3f& eye, const Vec3f& at, const Vec3f& up, Mat4x4& out);

// The ordinary product out := a x b (a applied first); out may be a or b.
void Mat4x4_Mul(Mat4x4& out, const Mat4x4& a, const Mat4x4& b);
// Inverse of an affine matrix. A singular 3x3 part is reported and gives the
// inverse of the translation alone, so no infinity leaves here.
void Inverse2(const Mat4x4& in, Mat4x4& out);
void BuildLookAtMatrix(const Vec3f& dir, const Vec3f& up, Mat4x4& M);
// The rotation turning +Z to dir: a turn about up followed by a tilt.
void BuildLookAtRotation(const Vec3f& dir, const Vec3f& up, Quat& Q);

// Four-float operations; results go to the first argument.
void Vec4_Add(Vec4f& out, const Vec4f& a, const Vec4f& b);
void Vec4_Sub(Vec4f& out, const Vec4f& a, const Vec4f& b);
void Vec4_Cross(Vec4f& out, const Vec4f& a, const Vec4f& b);
// Velocity at point q of a body moving with v at p and turning with w.
void Vec4_GetLocalSpeed(Vec4f& out, const Vec4f& p, const Vec4f& q, const Vec4f& w, const Vec4f& v);
void Vec4_FabsSub(Vec4f& out, const Vec4f& a, const Vec4f& b);
float Vec4_HDist2(const Vec4f& a, const Vec4f& b);
float Vec4_Dist2(const Vec4f& a, const Vec4f& b);
float Vec4_Dist(const Vec4f& a, const Vec4f& b);
float Vec4_Dist2Vector(Vec4f& out, const Vec4f& a, const Vec4f& b);
// Offset of point a from the box [-b, b] (zero inside); returns its squared length.
float Vec4_MinDotRes(Vec4f& out, const Vec4f& a, const Vec4f& b);
float Vec4_FabsDot(Vec4f& out, const Vec4f& a, const Vec4f& b);
void Vec4_Transform(Vec4f& out, const Mat4x4& M, const Vec4f& v);
void Vec4_Rotate(Vec4f& out, const Mat4x4& M, const Vec4f& v);

// Start-up self-test of the four-float operations: about 25 when they compute
// the expected vector (its w is 2, which the test counts as a miss).
float ComputeMathPrecision();

extern const int VEC3I_NULL[3];
extern const int VEC4I_NULL[4];
extern const Vec2f VEC2F_NULL, VEC2F_ONE;
extern const Vec3f VEC3F_NULL, VEC3F_UP, VEC3F_DOWN, VEC3F_RIGHT, VEC3F_LEFT, VEC3F_FRONT, VEC3F_BACK, VEC3F_HALF,
    VEC3F_ONE, VEC3F_FRONTLEFT, VEC3F_FRONTRIGHT, VEC3F_BACKLEFT, VEC3F_BACKRIGHT;
extern const Vec4f VEC4F_NULL, VEC4F_UP, VEC4F_DOWN, VEC4F_RIGHT, VEC4F_LEFT, VEC4F_FRONT, VEC4F_BACK;
extern const Color COLOR_WHITE, COLOR_BLACK, COLOR_GREY, COLOR_LIGHTGREY, COLOR_DARKGREY, COLOR_RED, COLOR_GREEN,
    COLOR_BLUE, COLOR_YELLOW, COLOR_CYAN, COLOR_MAGENTA, COLOR_ORANGE, COLOR_BROWN, COLOR_LIGHTBLUE,
    COLOR_LIGHTGREEN, COLOR_LIGHTRED;
extern const Quat QUAT_NULL;

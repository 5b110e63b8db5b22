/*
 * Compares the engine's vectors, quaternions and matrices with GLM on random input, and with
 * hand-worked values where the input is degenerate. An engine matrix holds its rows where GLM
 * holds columns, so elements are compared under the same indices, and a point is transformed as a
 * row vector. Composition order is a main concern: the * operators apply the right-hand operand
 * first, Mat4x4_Mul the left-hand one. Tolerances follow the route a result takes, wide where the
 * sine or arc cosine tables are involved and narrow for plain arithmetic.
 */
#include "engine/core/Math3D_K.h"

#include <gtest/gtest.h>

#include "engine/core/Exception_K.h"
#include "tests/support/GlmBridge.h"

namespace math3d_ktest {

namespace {

// Results that go through the table sines carry their error; the table arc
// cosine is off by up to about 0.0045 rad.
constexpr float kTrig = 2e-3f;
constexpr float kAcos = 1e-2f;
constexpr float kExact = 1e-5f;

void ExpectNear(const Vec3f& a, const glm::vec3& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectNear(const Vec4f& a, const glm::vec4& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
  EXPECT_NEAR(a.w, b.w, tol);
}

// Same rotation: q or -q.
void ExpectSameRotation(const Quat& a, const glm::quat& b, float tol) {
  const float s = (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(a.x, s * b.x, tol);
  EXPECT_NEAR(a.y, s * b.y, tol);
  EXPECT_NEAR(a.z, s * b.z, tol);
  EXPECT_NEAR(a.w, s * b.w, tol);
}

// Translation sits in row 3: a[3][0] is the x offset, which GLM reads as column 3, row 0.
void ExpectNear(const Mat4x4& a, const glm::mat4& g, float tol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], g[r][c], tol) << "element " << r << "," << c;
}

Mat4x4 RandomAffine(MathRandom& rnd) {
  Mat4x4 m;
  // Scales stay between 0.3 and 3, so no axis collapses, and column 3 comes out as 0, 0, 0, 1.
  m.SetTRS(rnd.Vec(), rnd.Rot(), Vec3f(rnd.Uniform(0.3f, 3.0f), rnd.Uniform(0.3f, 3.0f), rnd.Uniform(0.3f, 3.0f)));
  return m;
}

// Column 3 is random as well, so a product that took its operands for affine would show up.
Mat4x4 RandomFull(MathRandom& rnd) {
  Mat4x4 m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = rnd.Uniform(-2.0f, 2.0f);
  return m;
}

}  // namespace

TEST(Vec3fTest, LeftHandedFrameAndConstants) {
  EXPECT_EQ(VEC3F_RIGHT ^ VEC3F_UP, VEC3F_FRONT);
  EXPECT_NEAR(VEC3F_FRONTLEFT.GetNorm(), 1.0f, 1e-6f);
  EXPECT_LT(VEC3F_FRONTLEFT * VEC3F_RIGHT, 0.0f);
  EXPECT_GT(VEC3F_BACKRIGHT * VEC3F_RIGHT, 0.0f);
  EXPECT_EQ(COLOR_WHITE.r, 0.5f);
  EXPECT_EQ(Vec3f(COLOR_ORANGE), Vec3f(0.5f, 0.25f, 0.0f));
}

TEST(Vec3fTest, Get2OrthoVectorGivesAnOrthonormalFrame) {
  MathRandom rnd;
  // The vertical and nearly vertical entries are the hard ones: a cross product with the up axis
  // is zero or very short there, so a frame built on it alone would fail.
  std::vector<Vec3f> dirs = {VEC3F_UP, VEC3F_DOWN, VEC3F_FRONT, {0.1f, 0.995f, 0.0f}};
  for (int i = 0; i < 20; ++i) dirs.push_back(rnd.Unit());
  for (const Vec3f& v : dirs) {
    Vec3f a, b;
    v.Get2OrthoVector(a, b);
    EXPECT_NEAR(a.GetNorm(), 1.0f, kExact);
    EXPECT_NEAR(b.GetNorm(), 1.0f, kExact);
    EXPECT_NEAR(a * v, 0.0f, kExact);
    EXPECT_NEAR(b * v, 0.0f, kExact);
    EXPECT_NEAR(a * b, 0.0f, kExact);
  }
}

TEST(QuatTest, ProductIsHamiltonsAndNotCommutative) {
  MathRandom rnd;
  for (int i = 0; i < 50; ++i) {
    const Quat p(rnd.Uniform(-2, 2), rnd.Uniform(-2, 2), rnd.Uniform(-2, 2), rnd.Uniform(-2, 2));
    const Quat q(rnd.Uniform(-2, 2), rnd.Uniform(-2, 2), rnd.Uniform(-2, 2), rnd.Uniform(-2, 2));
    const glm::quat g = G(p) * G(q);
    const Quat r = p * q;
    EXPECT_NEAR(r.x, g.x, kExact);
    EXPECT_NEAR(r.y, g.y, kExact);
    EXPECT_NEAR(r.z, g.z, kExact);
    EXPECT_NEAR(r.w, g.w, kExact);
    // The in-place form has to match the plain product exactly, so it can't overwrite a component
    // that a later one still needs.
    Quat inPlace = p;
    inPlace *= q;
    EXPECT_EQ(inPlace.x, r.x);
    EXPECT_EQ(inPlace.w, r.w);
  }
  const float h = std::sqrt(0.5f);
  const Quat px(h, 0, 0, h), qy(0, h, 0, h);
  // Worked through, a is (0.5, 0.5, 0.5, 0.5) and b is (0.5, 0.5, -0.5, 0.5): swapping the factors
  // flips the cross term, which sits in z here.
  const Quat a = px * qy, b = qy * px;
  EXPECT_FLOAT_EQ(a.z, -b.z);
  EXPECT_NE(a.z, b.z);
  EXPECT_FLOAT_EQ(a.x, b.x);
}

TEST(QuatTest, SecondFactorRotatesFirst) {
  MathRandom rnd;
  for (int i = 0; i < 20; ++i) {
    const Quat q1 = rnd.Rot(), q2 = rnd.Rot();
    const Vec3f v = rnd.Vec();
    const Vec3f both = (q2 * q1) * v;
    const Vec3f seq = q2 * (q1 * v);
    EXPECT_NEAR(both.x, seq.x, 1e-4f);
    EXPECT_NEAR(both.y, seq.y, 1e-4f);
    EXPECT_NEAR(both.z, seq.z, 1e-4f);
  }
}

TEST(QuatTest, MatrixAndRotationAgreeWithGlm) {
  MathRandom rnd;
  for (int i = 0; i < 50; ++i) {
    const Quat q = rnd.Rot();
    const Vec3f v = rnd.Vec();
    Mat3x3 m3;
    q.GetMatrix(m3);
    Mat4x4 m4;
    q.GetMatrix(m4);
    const glm::mat3 g = glm::mat3_cast(G(q));
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(m3[r][c], g[r][c], kExact);
        EXPECT_EQ(m4[r][c], m3[r][c]);
      }
    EXPECT_EQ(m4[3][3], 1.0f);
    EXPECT_EQ(m4[0][3], 0.0f);
    EXPECT_EQ(m4[3][0], 0.0f);
    // Rotating by the quaternion equals the row vector times its matrix.
    const glm::vec3 expected = G(q) * G(v);
    ExpectNear(q * v, expected, 1e-4f);
    ExpectNear(m3.Apply(v), expected, 1e-4f);
    ExpectNear(m4.TransformPoint(v), expected, 1e-4f);
  }
}

TEST(QuatTest, MatrixRoundTripGivesTheQuaternionOrItsNegation) {
  MathRandom rnd;
  // The half turns have w = 0. For (1, 0, 0, 0) the matrix diagonal is 1, -1, -1 and the trace -1,
  // so a conversion that divides by w would divide by zero and has to start from another
  // component.
  std::vector<Quat> quats = {QUAT_NULL, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -1, 0}};
  for (int i = 0; i < 60; ++i) quats.push_back(rnd.Rot());
  for (const Quat& q : quats) {
    Mat3x3 m3;
    q.GetMatrix(m3);
    Mat4x4 m4;
    q.GetMatrix(m4);
    ExpectSameRotation(Quat(m3), G(q), 1e-5f);
    ExpectSameRotation(Quat(m4), G(q), 1e-5f);
  }
}

TEST(QuatTest, RotationVectorRoundTrips) {
  MathRandom rnd;
  for (int i = 0; i < 50; ++i) {
    const Vec3f axis = rnd.Unit();
    // Below pi, so the vector that comes back is the same one and not the shorter turn about the
    // opposite axis.
    const float angle = rnd.Uniform(0.01f, 3.1f);
    Quat q;
    q = axis * angle;
    ExpectSameRotation(q, glm::angleAxis(angle, G(axis)), kTrig);
    const Vec3f back(q);
    // The angle is twice the arc cosine of w, which doubles the table's error.
    ExpectNear(back, G(axis * angle), 2 * kAcos);
  }
}

TEST(QuatTest, RotationVectorEdgeCases) {
  const Vec3f zero(QUAT_NULL);
  EXPECT_EQ(zero, VEC3F_NULL);
  Quat q(0.3f, 0.1f, 0.2f, 0.5f);
  // A length of 5e-7 counts as no rotation: the result is the exact identity, with the old
  // contents of q replaced.
  q = Vec3f(0.0000005f, 0, 0);
  EXPECT_EQ(q.w, 1.0f);
  EXPECT_EQ(q.x, 0.0f);
  // 3 pi / 2 about +Y comes back as pi / 2 about -Y.
  Quat big;
  big = VEC3F_UP * (1.5f * 3.14159265f);
  const Vec3f back(big);
  EXPECT_NEAR(back.x, 0.0f, kTrig);
  EXPECT_NEAR(back.y, -1.5707963f, kAcos);
  EXPECT_NEAR(back.z, 0.0f, kTrig);
}

TEST(QuatTest, ShortestArcTurnsFromIntoTo) {
  MathRandom rnd;
  for (int i = 0; i < 50; ++i) {
    const Vec3f from = rnd.Unit() * rnd.Uniform(0.5f, 5.0f);
    const Vec3f to = rnd.Unit() * rnd.Uniform(0.5f, 5.0f);
    const Quat q(from, to);
    // GLM's function needs unit vectors; the constructor takes from and to at their random lengths
    // and must allow for them itself.
    ExpectSameRotation(q, glm::rotation(G(from) / glm::length(G(from)), G(to) / glm::length(G(to))), 1e-4f);
  }
}

TEST(QuatTest, ShortestArcEdgeCases) {
  MathRandom rnd;
  const Quat same(VEC3F_FRONT, VEC3F_FRONT * 3.0f);
  EXPECT_EQ(same.w, 1.0f);
  // A null vector has no direction, so on either side it yields the identity.
  EXPECT_EQ(Quat(VEC3F_NULL, VEC3F_UP).w, 1.0f);
  EXPECT_EQ(Quat(VEC3F_UP, VEC3F_NULL).w, 1.0f);
  // The diagonals with a zero component are where an axis built from a's
  // own components vanishes.
  std::vector<Vec3f> dirs = {VEC3F_UP,          VEC3F_RIGHT,          VEC3F_FRONT,          {0.2f, 0.3f, -0.9f},
                             {0.707f, 0, 0.707f}, {-0.707f, 0, 0.707f}, {0.6f, -0.6f, 0},      {0, 2, 2},
                             {1, 1, 1}};
  for (int i = 0; i < 10; ++i) dirs.push_back(rnd.Unit());
  for (const Vec3f& d : dirs) {
    // For opposite vectors any perpendicular axis is a right answer, so the checks ask for its
    // properties: a half turn (w = 0) about a unit axis normal to d that takes n to -n.
    const Quat q(d, -d);
    EXPECT_EQ(q.w, 0.0f);
    Vec3f axis(q.x, q.y, q.z);
    EXPECT_NEAR(axis.GetNorm(), 1.0f, kExact);
    const Vec3f n = d / d.GetNorm();
    EXPECT_NEAR(axis * n, 0.0f, kExact);
    ExpectNear(q * n, G(-n), 1e-5f);
  }
}

TEST(QuatTest, EulerAnglesApplyXThenYThenZ) {
  MathRandom rnd;
  for (int i = 0; i < 30; ++i) {
    const Vec3f e = rnd.Vec(3.0f);
    Quat q;
    q.SetEular(e);
    // GLM applies the rightmost factor first, so this product turns about x, then y, then z.
    const glm::quat g = glm::angleAxis(e.z, glm::vec3(0, 0, 1)) * glm::angleAxis(e.y, glm::vec3(0, 1, 0)) *
                        glm::angleAxis(e.x, glm::vec3(1, 0, 0));
    ExpectSameRotation(q, g, kTrig);
  }
}

TEST(QuatTest, PowerScalesTheAngle) {
  MathRandom rnd;
  for (int i = 0; i < 30; ++i) {
    const Vec3f axis = rnd.Unit();
    const float angle = rnd.Uniform(0.1f, 3.0f);
    const Quat q = K(glm::angleAxis(angle, G(axis)));
    // With t = 2 the angle can reach 6 radians, past a half turn; the comparison accepts either
    // sign of the quaternion.
    for (float t : {0.5f, 0.25f, 2.0f}) {
      ExpectSameRotation(q * t, glm::angleAxis(angle * t, G(axis)), kAcos);
      Quat inPlace = q;
      inPlace *= t;
      EXPECT_EQ(inPlace.w, (q * t).w);
    }
  }
  // A turn of 0.001 radians, too close to the identity to be scaled: x stays 0.0005 and doesn't
  // become 0.0035.
  const Quat nearIdentity(0.0005f, 0.0f, 0.0f, 0.99999988f);
  const Quat same = nearIdentity * 7.0f;
  EXPECT_EQ(same.x, nearIdentity.x);
  EXPECT_EQ(same.w, nearIdentity.w);
}

TEST(QuatTest, MaximizeCapsTheAngle) {
  const float h = std::sqrt(0.5f);
  Quat quarter(0, h, 0, h);
  // A quarter turn is about 1.57 radians, under the cap of 2, so nothing is changed and the answer
  // is false. The half turn below is over its cap and is cut to a quarter.
  EXPECT_FALSE(quarter.Maximize(2.0f));
  EXPECT_EQ(quarter.y, h);
  Quat half(0, 1, 0, 0);
  EXPECT_TRUE(half.Maximize(1.5707963f));
  ExpectSameRotation(half, glm::angleAxis(1.5707963f, glm::vec3(0, 1, 0)), kAcos);
  Quat identity = QUAT_NULL;
  EXPECT_FALSE(identity.Maximize(0.1f));
  MathRandom rnd;
  for (int i = 0; i < 20; ++i) {
    const Vec3f axis = rnd.Unit();
    Quat q = K(glm::angleAxis(rnd.Uniform(1.0f, 3.0f), G(axis)));
    EXPECT_TRUE(q.Maximize(0.5f));
    EXPECT_NEAR(glm::angle(G(q)), 0.5f, kAcos);
    EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(q.x, q.y, q.z)), G(axis)), 1.0f, 1e-5f);
  }
}

TEST(QuatTest, NormalizeAndZero) {
  Quat q(0, 3, 0, 4);
  q.Normalize();
  EXPECT_FLOAT_EQ(q.y, 0.6f);
  EXPECT_FLOAT_EQ(q.w, 0.8f);
  Quat z(0, 0, 0, 0);
  z.Normalize();
  EXPECT_EQ(z.w, 1.0f);
}

TEST(Vec4fTest, Normalisations) {
  MathRandom rnd;
  // Squaring 1e30 overflows a float and squaring 1e-30 gives 0, so the length can't be taken
  // directly; the components are divided by the largest one first.
  std::vector<Vec4f> vs = {{3, 5, 4, 7}, {1e30f, 2e30f, -1e30f, 1}, {0, 0, -5, 2}, {1e-30f, 0, 0, 3}};
  for (int i = 0; i < 20; ++i) {
    const Vec3f v = rnd.Vec(100.0f);
    vs.push_back({v.x, v.y, v.z, rnd.Uniform(-1, 1)});
  }
  for (const Vec4f& v : vs) {
    Vec4f a = v;
    ASSERT_EQ(a.ANormalize(), 1);
    const glm::dvec3 n = glm::normalize(glm::dvec3(v.x, v.y, v.z));
    EXPECT_NEAR(a.x, n.x, 1e-6);
    EXPECT_NEAR(a.y, n.y, 1e-6);
    EXPECT_NEAR(a.z, n.z, 1e-6);
    // w is scaled with the divided components, not by the length itself.
    const double major = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    // For (3, 5, 4, 7) the largest component is 5 and the length about 7.07, so w becomes 7 * 5 /
    // 7.07 = 4.95, not 7 / 7.07 = 0.99.
    const double w = v.w * major / glm::length(glm::dvec3(v.x, v.y, v.z));
    EXPECT_NEAR(a.w, w, 1e-6 * std::fabs(w) + 1e-30);
  }
  Vec4f zero(0, 0, 0, 5);
  // With x, y and z at zero there is no direction: the call answers 0 and leaves w alone.
  EXPECT_EQ(zero.ANormalize(), 0);
  EXPECT_EQ(zero.w, 5.0f);

  Vec4f h(3, 5, 4, 7);
  // Works in the horizontal plane: x and z are divided by their length 5, y is cleared and w is
  // set to 1.
  h.HNormalize();
  ExpectNear(h, glm::vec4(0.6f, 0, 0.8f, 1), kExact);
  Vec4f n(3, 0, 4, 7);
  n.Normalize();
  ExpectNear(n, glm::vec4(0.6f, 0, 0.8f, 7), kExact);
  Vec4f nz(0, 0, 0, 7);
  nz.Normalize();
  EXPECT_EQ(nz.x, 0.0f);
  Vec3f v3(0, 0, 0);
  v3.Normalize();
  EXPECT_EQ(v3, VEC3F_NULL);
  EXPECT_EQ(Sqrt(0.0f), 0.0f);
  EXPECT_EQ(RSqrt(0.0f), 0.0f);
}

TEST(Vec4fTest, FourFloatOperationsAgreeWithGlm) {
  MathRandom rnd;
  for (int i = 0; i < 30; ++i) {
    const Vec3f a3 = rnd.Vec(), b3 = rnd.Vec(), c3 = rnd.Vec(), d3 = rnd.Vec();
    // Different w values show where the result's w comes from, such as the 5 of d in
    // Vec4_GetLocalSpeed.
    const Vec4f a(a3.x, a3.y, a3.z, 2.0f), b(b3.x, b3.y, b3.z, 3.0f), c(c3.x, c3.y, c3.z, 4.0f),
        d(d3.x, d3.y, d3.z, 5.0f);
    Vec4f out;
    Vec4_Add(out, a, b);
    ExpectNear(out, G(a) + G(b), kExact);
    Vec4_Sub(out, a, b);
    ExpectNear(out, G(a) - G(b), kExact);
    Vec4_Cross(out, a, b);
    ExpectNear(out, glm::vec4(glm::cross(G(a3), G(b3)), 1.0f), 1e-4f);
    Vec4_GetLocalSpeed(out, a, b, c, d);
    ExpectNear(out, glm::vec4(G(d3) + glm::cross(G(c3), G(b3) - G(a3)), 5.0f), 1e-4f);
    Vec4_FabsSub(out, a, b);
    // The absolute value applies to a before the subtraction: -3 and 1 give 2, not 4.
    ExpectNear(out, glm::abs(G(a)) - G(b), kExact);
    EXPECT_NEAR(Vec4_HDist2(a, b), glm::dot(glm::vec2(a.x - b.x, a.z - b.z), glm::vec2(a.x - b.x, a.z - b.z)), 1e-3f);
    EXPECT_NEAR(Vec4_Dist2(a, b), glm::dot(G(a3) - G(b3), G(a3) - G(b3)), 1e-3f);
    EXPECT_NEAR(Vec4_Dist(a, b), glm::distance(G(a3), G(b3)), 1e-4f);
    EXPECT_NEAR(Vec4_Dist2Vector(out, a, b), glm::dot(G(a3) - G(b3), G(a3) - G(b3)), 1e-3f);
    ExpectNear(out, glm::vec4(G(a3) - G(b3), 0.0f), kExact);
    // Offset of a point from the box [-half, half], zero inside.
    const Vec4f half(std::fabs(b.x), std::fabs(b.y), std::fabs(b.z), 1.0f);
    // With a half width of 2, a coordinate of 5 gives 3, -5 gives -3 and 1 gives 0.
    const glm::vec3 offset = G(a3) - glm::clamp(G(a3), -G(half.Xyz()), G(half.Xyz()));
    EXPECT_NEAR(Vec4_MinDotRes(out, a, half), glm::dot(offset, offset), 1e-3f);
    ExpectNear(out.Xyz(), offset, 1e-5f);
    EXPECT_NEAR(Vec4_FabsDot(out, a, b), glm::dot(G(a3), glm::abs(G(b3))), 1e-3f);
    ExpectNear(out, glm::abs(G(b)), kExact);
    const Mat4x4 m = RandomAffine(rnd);
    Vec4_Transform(out, m, a);
    ExpectNear(out, glm::vec4(glm::vec3(G(m) * glm::vec4(G(a3), 1.0f)), 1.0f), 1e-4f);
    Vec4_Rotate(out, m, a);
    ExpectNear(out, glm::vec4(glm::vec3(G(m) * glm::vec4(G(a3), 0.0f)), 1.0f), 1e-4f);
    Vec4f in = a;
    // Source and destination are the same vector, so the function has to finish reading x before
    // it writes it.
    Vec4_Transform(in, m, in);
    EXPECT_EQ(in.x, (m * a).x);
  }
}

TEST(Vec4fTest, SelfTestMeasuresAboutTwentyFive) { EXPECT_NEAR(ComputeMathPrecision(), 25.0f, 0.01f); }

TEST(Mat4x4Test, TrsInverseAndOrdinaryProductAgreeWithGlm) {
  MathRandom rnd;
  for (int i = 0; i < 40; ++i) {
    const Vec3f T = rnd.Vec(), S(rnd.Uniform(0.2f, 4), rnd.Uniform(0.2f, 4), rnd.Uniform(0.2f, 4));
    const Quat R = rnd.Rot();
    Mat4x4 m;
    m.SetTRS(T, R, S);
    // Scale acts first, then rotation, then translation; S is kept at 0.2 or more so that the
    // inverse exists.
    const glm::mat4 g = glm::translate(glm::mat4(1.0f), G(T)) * glm::mat4_cast(G(R)) * glm::scale(glm::mat4(1.0f), G(S));
    ExpectNear(m, g, 1e-5f);

    Mat4x4 inv;
    Inverse2(m, inv);
    ExpectNear(inv, glm::inverse(g), 1e-3f);
    Mat4x4 prod;
    Mat4x4_Mul(prod, m, inv);
    ExpectNear(prod, glm::mat4(1.0f), 1e-4f);

    const Mat4x4 a = RandomFull(rnd), b = RandomFull(rnd);
    Mat4x4_Mul(prod, a, b);
    // Mat4x4_Mul is the row-vector product, a first and then b, which GLM writes with the factors
    // the other way round.
    ExpectNear(prod, G(b) * G(a), 1e-5f);
    Mat4x4 alias = a;
    Mat4x4_Mul(alias, alias, b);
    ExpectNear(alias, G(b) * G(a), 1e-5f);
    alias = b;
    // The second operand is now the output as well, as the first was above, so elements still
    // needed must not be overwritten early.
    Mat4x4_Mul(alias, a, alias);
    ExpectNear(alias, G(b) * G(a), 1e-5f);

    Mat4x4 t;
    a.Transp(t);
    ExpectNear(t, glm::transpose(G(a)), 0.0f);
  }
}

TEST(Mat4x4Test, ConcatAppliesTheSecondArgumentFirst) {
  MathRandom rnd;
  for (int i = 0; i < 40; ++i) {
    const Mat4x4 A = RandomFull(rnd), B = RandomAffine(rnd);
    Mat4x4 out;
    ConcatMat4x4(A, B, out);
    ExpectNear(out, G(A) * G(B), 1e-4f);
    ExpectNear(A * B, G(A) * G(B), 1e-4f);
    Mat4x4 alias = A;
    alias *= B;
    ExpectNear(alias, G(A) * G(B), 1e-4f);
    alias = B;
    ConcatMat4x4(A, alias, alias);
    ExpectNear(alias, G(A) * G(B), 1e-4f);

    Mat3x3 conv;
    ConcatMat4x4AndConvert(A, B, conv);
    const glm::mat4 p = G(A) * G(B);
    // The converted result is the transpose: its three rows have four elements, and the
    // translation p[3][0] to p[3][2] ends up in column 3.
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) EXPECT_NEAR(conv[r][c], p[c][r], 1e-4f);

    const Vec3f v = rnd.Vec();
    const Vec4f pv = A * Vec4f(v);
    ExpectNear(pv, glm::vec4(glm::vec3(G(A) * glm::vec4(G(v), 1.0f)), 1.0f), 1e-4f);
    // The 9 has to survive: MulWithoutTrans fills x, y and z and leaves w as it was.
    Vec4f rot(0, 0, 0, 9);
    A.MulWithoutTrans(Vec4f(v), rot);
    ExpectNear(rot, glm::vec4(glm::vec3(G(A) * glm::vec4(G(v), 0.0f)), 9.0f), 1e-4f);
  }
  // Translation by (1, 0, 0) and a quarter turn about y.
  Mat4x4 T, R;
  T.SetTRS(Vec3f(1, 0, 0), QUAT_NULL, VEC3F_ONE);
  const float h = std::sqrt(0.5f);
  R.SetTRS(VEC3F_NULL, Quat(0, h, 0, h), VEC3F_ONE);
  // T moves the origin to (1, 0, 0) and R turns that to (0, 0, -1). The other order turns the
  // origin onto itself first and ends at (1, 0, 0).
  const Vec3f rt = (R * T).TransformPoint(VEC3F_NULL);
  const Vec3f expected = R.TransformPoint(Vec3f(1, 0, 0));
  EXPECT_NEAR(rt.x, expected.x, kExact);
  EXPECT_NEAR(rt.z, expected.z, kExact);
  const Vec3f tr = (T * R).TransformPoint(VEC3F_NULL);
  EXPECT_NEAR(tr.x, 1.0f, kExact);
  EXPECT_NEAR(tr.z, 0.0f, kExact);
  // The ordinary product is the other order.
  Mat4x4 ordinary;
  Mat4x4_Mul(ordinary, T, R);
  const Vec3f o = ordinary.TransformPoint(VEC3F_NULL);
  EXPECT_NEAR(o.x, expected.x, kExact);
  EXPECT_NEAR(o.z, expected.z, kExact);

  Mat4x4 untouched;
  untouched.SetIdentity();
  BuildLookAtLH(VEC3F_ONE, VEC3F_NULL, VEC3F_UP, untouched);
  ExpectNear(untouched, glm::mat4(1.0f), 0.0f);
}

TEST(Mat4x4Test, Mat3x3ProductAppliesTheArgumentFirst) {
  MathRandom rnd;
  Mat3x3 a, b;
  rnd.Rot().GetMatrix(a);
  rnd.Rot().GetMatrix(b);
  const Mat3x3 p = a * b;
  const glm::mat3 g = G(a) * G(b);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[r][c], g[r][c], 1e-5f);
  const Mat4x4 m(a);
  EXPECT_EQ(m[3][3], 1.0f);
  EXPECT_EQ(m[1][3], 0.0f);
  EXPECT_EQ(m[2][1], a[2][1]);
}

TEST(Mat4x4Test, InverseOfASingularMatrixIsReportedAndFinite) {
  Mat4x4 m;
  // A zero scale makes the determinant 0. The inverse still has to be finite, and it takes the
  // translation (1, 2, 3) back to the origin.
  m.SetTRS(Vec3f(1, 2, 3), QUAT_NULL, Vec3f(0, 0, 0));
  ExceptionLog_K::Clear();
  ExceptionLog_K::SetEcho(false);
  Mat4x4 inv;
  Inverse2(m, inv);
  ExceptionLog_K::SetEcho(true);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(inv[r][c]));
  const Vec3f back = inv.TransformPoint(Vec3f(1, 2, 3));
  EXPECT_EQ(back, VEC3F_NULL);
}

TEST(Mat4x4Test, LookAtBuilders) {
  MathRandom rnd;
  for (int i = 0; i < 30; ++i) {
    Vec3f dir = rnd.Unit();
    // Close to the vertical, dir x up is too short to normalise accurately.
    if (std::fabs(dir.y) > 0.95f) continue;
    Mat4x4 M;
    BuildLookAtMatrix(dir, VEC3F_UP, M);
    ExpectNear(M.GetRow3(2), G(dir), 0.0f);
    // The operand order gives -x for dir +z and up +y; swapping it would flip the axis.
    ExpectNear(M.GetRow3(0), glm::normalize(glm::cross(G(dir), glm::vec3(0, 1, 0))), 1e-5f);
    EXPECT_NEAR(M.GetRow3(1) * M.GetRow3(0), 0.0f, 1e-5f);
    EXPECT_NEAR(M.GetRow3(1) * dir, 0.0f, 1e-5f);
    EXPECT_EQ(M[3][3], 1.0f);

    Quat Q;
    BuildLookAtRotation(dir, VEC3F_UP, Q);
    ExpectNear(Q * VEC3F_FRONT, G(dir), 2 * kAcos);
    // The turn happens about up: the rotated right axis stays horizontal.
    EXPECT_NEAR((Q * VEC3F_RIGHT).y, 0.0f, 2 * kAcos);
  }
  Mat4x4 M;
  // With dir parallel to up the cross product is zero, so row 0 falls back to the x axis.
  BuildLookAtMatrix(VEC3F_UP, VEC3F_UP, M);
  ExpectNear(M.GetRow3(0), glm::vec3(1, 0, 0), 0.0f);
  // Starts away from the identity, so the parallel case is seen to write its result and not just
  // leave Q alone.
  Quat Q(0.1f, 0.2f, 0.3f, 0.4f);
  BuildLookAtRotation(VEC3F_UP, VEC3F_UP, Q);
  EXPECT_EQ(Q.w, 1.0f);
  BuildLookAtRotation(VEC3F_RIGHT, VEC3F_UP, Q);
  ExpectSameRotation(Q, glm::angleAxis(1.5707963f, glm::vec3(0, 1, 0)), kTrig);
}

TEST(FastSmoothTest, StepsTowardTheTargetByTheRateAndReachesItOnALongStep) {
  // k is dt / 0.033 * (rate - 1), and the step is k * (1 - k / 2) of the distance. For dt = 1, k
  // is about 3.03 and the plain formula would give about -5.6, away from the target, so the result
  // is the target itself.
  struct Case {
    float dt, rate, expect;
  } cases[] = {
      {0.033f, 1.1f, 10.0f + 10.0f * 0.1f * 0.95f},  // one reference step: k = 0.1
      {0.066f, 1.1f, 10.0f + 10.0f * 0.2f * 0.9f},   // twice as long: k = 0.2
      {0.0f, 1.1f, 10.0f},                           // no step, no move
      {1.0f, 1.1f, 20.0f},                           // k / 2 above 1: the target
      {0.033f, 1.0f, 10.0f},                         // a rate of 1 holds the value
  };
  for (const Case& c : cases) {
    // -1 is none of the expected values, so a call that writes nothing fails.
    float out = -1.0f;
    FastSmooth(10.0f, 20.0f, c.rate, c.dt, out);
    EXPECT_NEAR(out, c.expect, 1e-4f) << c.dt << " " << c.rate;
  }
}

}  // namespace math3d_ktest

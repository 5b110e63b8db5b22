/*
 * Checks how segments are built from two points and how capsules are copied and transformed by a
 * matrix. Expected points come from GLM through the bridge helpers, so the matrix code is not
 * measured against itself.
 */
#include "engine/geometry/Segment_K.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/GlmBridge.h"

namespace segment_ktest {

namespace {

void ExpectNear(const Vec3f& a, const Vec3f& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The w of 1 makes the translation apply, as it must for a point.
Vec3f Through(const Mat4x4& m, const Vec3f& p) { return K(glm::vec3(G(m) * glm::vec4(G(p), 1.0f))); }

TEST(Segment_KTest, TwoPointsGiveLengthAndDirection) {
  struct Case {
    Vec3f a, b;
    float length;
    Vec3f direction;
  };
  const Case cases[] = {
      {{1, 1, 1}, {1, 4, 5}, 5.0f, {0, 0.6f, 0.8f}},
      {{0, 0, 0}, {-2, 0, 0}, 2.0f, {-1, 0, 0}},
      // Equal points: no length, zero direction.
      {{1, 1, 1}, {1, 1, 1}, 0.0f, {0, 0, 0}},
      // Closer than 1e-6: the difference is kept unscaled.
      {{0, 0, 0}, {1e-7f, 0, 0}, 1e-7f, {1e-7f, 0, 0}},
  };
  for (const Case& c : cases) {
    const Segment_K s(c.a, c.b);
    EXPECT_EQ(s.origin, c.a);
    // The tolerance shrinks with the length. A fixed 1e-6 would let the 1e-7 case pass with a
    // length of 0.
    EXPECT_NEAR(s.length, c.length, 1e-6f * c.length + 1e-12f);
    ExpectNear(s.direction, c.direction, 1e-6f);
  }
  // The three-value form stores its arguments unchanged.
  const Segment_K raw(Vec3f(1, 2, 3), Vec3f(0, 2, 0), 7.0f);
  EXPECT_EQ(raw.direction, Vec3f(0, 2, 0));
  EXPECT_EQ(raw.length, 7.0f);
}

TEST(Capsule_KTest, AssignmentCopiesEveryField) {
  const Capsule_K a(Vec3f(1, 2, 3), Vec3f(0, 0, 1), 4.0f, 0.5f);
  Capsule_K b;
  b = a;
  EXPECT_EQ(b.origin, a.origin);
  EXPECT_EQ(b.direction, a.direction);
  EXPECT_EQ(b.length, 4.0f);
  EXPECT_EQ(b.radius, 0.5f);
}

TEST(Capsule_KTest, TransformFollowsTheMatrixAndKeepsAUnitDirection) {
  MathRandom rnd;
  for (int i = 0; i < 20; ++i) {
    // One factor for the three axes, so the expected radius is simply the old one times s.
    const float s = rnd.Uniform(0.5f, 3.0f);
    Mat4x4 m;
    m.SetTRS(rnd.Vec(), rnd.Rot(), Vec3f(s, s, s));
    const Capsule_K c(rnd.Vec(), rnd.Unit(), rnd.Uniform(0.1f, 5), rnd.Uniform(0.1f, 2));
    const Capsule_K tc = m * c;
    ExpectNear(tc.origin, Through(m, c.origin), 1e-4f);
    // Comparing the far end checks direction and length together: a unit direction with an
    // unscaled length would miss it.
    ExpectNear(tc.origin + tc.direction * tc.length, Through(m, c.origin + c.direction * c.length), 1e-3f);
    EXPECT_NEAR(tc.direction.GetNorm(), 1.0f, 1e-5f);
    EXPECT_NEAR(tc.radius, c.radius * s, 1e-4f);
  }
  Mat4x4 two;
  two.SetTRS(VEC3F_NULL, QUAT_NULL, Vec3f(2, 2, 2));
  const Capsule_K c = two * Capsule_K(VEC3F_NULL, VEC3F_FRONT, 3, 1);
  EXPECT_FLOAT_EQ(c.length, 6.0f);
  EXPECT_FLOAT_EQ(c.radius, 2.0f);
  Mat4x4 zero;
  // A zero scale collapses the direction to a zero vector. Normalizing it without a guard would
  // divide 0 by 0 and give NaN.
  zero.SetTRS(VEC3F_ONE, QUAT_NULL, VEC3F_NULL);
  const Capsule_K flat = zero * Capsule_K(VEC3F_NULL, VEC3F_FRONT, 3, 1);
  EXPECT_FALSE(std::isnan(flat.direction.x));
}

}  // namespace

}  // namespace segment_ktest

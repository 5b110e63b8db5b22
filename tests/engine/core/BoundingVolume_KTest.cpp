/*
 * Checks spheres, oriented boxes, a rectangle and a culling cone against hand-worked values and
 * against glm. Random cases move a volume through an engine matrix and compare the result with its
 * points or centre sent through the same matrix by glm, so the reference does not depend on the
 * engine's own multiplication. Box corners are compared index by index, which pins their order as
 * well as their positions.
 */
#include "engine/core/BoundingVolume_K.h"

#include <gtest/gtest.h>

#include "tests/support/GeometryTestUtil.h"

#include <vector>

#include "engine/core/Exception_K.h"
#include "tests/support/GlmBridge.h"

namespace boundingvolume_ktest {

namespace {

void ExpectNear(const Vec3f& a, const Vec3f& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// The reference transform: glm multiplies the point with w = 1, so translation applies, and the
// resulting w is dropped.
Vec3f Through(const Mat4x4& m, const Vec3f& p) { return K(glm::vec3(G(m) * glm::vec4(G(p), 1.0f))); }

using geomtest::MakeBox;

}  // namespace

TEST(Sphere_KTest, SetCentresOnTheBoundsAndReachesEveryPoint) {
  Sphere_K s;
  const Vec3f one(4, 5, 6);
  s.Set(&one, 1);
  EXPECT_EQ(s.center, one);
  EXPECT_EQ(s.radius, 0.0f);
  const Vec3f two[2] = {{0, 0, 0}, {2, 0, 0}};
  s.Set(two, 2);
  EXPECT_EQ(s.center, Vec3f(1, 0, 0));
  EXPECT_FLOAT_EQ(s.radius, 1.0f);

  MathRandom rnd;
  std::vector<Vec3f> pts;
  for (int i = 0; i < 40; ++i) pts.push_back(rnd.Vec());
  s.Set(pts.data(), static_cast<long>(pts.size()));
  float farthest = 0.0f;
  for (const Vec3f& p : pts) farthest = std::max(farthest, glm::distance(G(p), G(s.center)));
  // The radius is the distance from the chosen centre to the farthest point, not half the diagonal
  // of the bounds, which could be larger.
  EXPECT_FLOAT_EQ(s.radius, farthest);
}

TEST(Sphere_KTest, SetOfNoPointsIsRefused) {
  Sphere_K s({1, 2, 3}, 4);
  ExceptionLog_K::Clear();
  ExceptionLog_K::SetEcho(false);
  s.Set(nullptr, 0);
  const Vec3f p(9, 9, 9);
  // A valid pointer with a count of zero is refused just like a null one; both calls log and leave
  // the sphere as it was.
  s.Set(&p, 0);
  ExceptionLog_K::SetEcho(true);
  EXPECT_EQ(ExceptionLog_K::Count(), 2);
  EXPECT_EQ(s.center, Vec3f(1, 2, 3));
  EXPECT_EQ(s.radius, 4.0f);
}

TEST(Sphere_KTest, AddGrowsJustEnough) {
  struct Case {
    Sphere_K start;
    Vec3f point;
    Sphere_K expected;
  };
  // Growth keeps the far side of the old sphere fixed. For radius 1 and a point 3 away, the new
  // radius is (3 + 1) / 2 = 2 and the centre moves by 3 - 2 = 1. The last row follows the same sum
  // with radius -1: (3 - 1) / 2 = 1, and the centre moves by 2.
  const Case cases[] = {
      {{{0, 0, 0}, 1}, {0.5f, 0, 0}, {{0, 0, 0}, 1}},   // inside: unchanged
      {{{0, 0, 0}, -1}, {0, 0, 0}, {{0, 0, 0}, 0}},     // at the centre: a negative radius becomes 0
      {{{0, 0, 0}, 1}, {3, 0, 0}, {{1, 0, 0}, 2}},      // grows to reach the far side
      {{{1, 1, 1}, -1}, {1, 1, 4}, {{1, 1, 3}, 1}},     // from no sphere
  };
  for (const Case& c : cases) {
    Sphere_K s = c.start;
    s.Add(c.point);
    ExpectNear(s.center, c.expected.center, 1e-6f);
    EXPECT_NEAR(s.radius, c.expected.radius, 1e-6f);
  }
  MathRandom rnd;
  for (int i = 0; i < 30; ++i) {
    Sphere_K s(rnd.Vec(), rnd.Uniform(0.1f, 3.0f));
    const Sphere_K before = s;
    const Vec3f p = rnd.Vec();
    s.Add(p);
    EXPECT_LE(glm::distance(G(p), G(s.center)), s.radius * 1.0001f);
    // The old sphere must lie wholly inside the new one: centre distance plus old radius may not
    // exceed the new radius.
    EXPECT_LE(glm::distance(G(before.center), G(s.center)) + before.radius, s.radius * 1.0001f + 1e-5f);
  }
}

TEST(Box_KTest, CornersComeInCubePointOrder) {
  const Box_K b = MakeBox(QUAT_NULL, {10, 20, 30}, {1, 2, 3});
  Vec3f c[8];
  b.GetVtx(c);
  // The expected values are centre plus or minus half extent, so corner 0 has all three signs
  // positive and corner 6 all negative.
  EXPECT_EQ(c[0], Vec3f(11, 22, 33));
  EXPECT_EQ(c[1], Vec3f(11, 22, 27));
  EXPECT_EQ(c[2], Vec3f(9, 22, 27));
  EXPECT_EQ(c[6], Vec3f(9, 18, 27));
  EXPECT_EQ(c[7], Vec3f(9, 18, 33));
}

TEST(Box_KTest, TransformsMoveTheCornersLikeTheMatrix) {
  MathRandom rnd;
  for (int i = 0; i < 20; ++i) {
    const Box_K box = MakeBox(rnd.Rot(), rnd.Vec(), Vec3f(rnd.Uniform(0.1f, 2), rnd.Uniform(0.1f, 2), 1.0f));
    Vec3f before[8], after[8];
    box.GetVtx(before);

    Mat4x4 uniform;
    const float s = rnd.Uniform(0.5f, 3.0f);
    uniform.SetTRS(rnd.Vec(), rnd.Rot(), Vec3f(s, s, s));
    const Box_K u = box * uniform;
    u.GetVtx(after);
    for (int j = 0; j < 8; ++j) ExpectNear(after[j], Through(uniform, before[j]), 1e-4f);
    // Scale belongs in the half extents; the axes have to remain unit vectors.
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(u.GetAxis(a).GetNorm(), 1.0f, 1e-5f);
    EXPECT_NEAR(u.GetRadius(), box.GetRadius() * s, 1e-4f);

    // A box aligned with the matrix's input axes under a per-axis scale:
    // the corners follow the matrix exactly and the axes stay unit.
    const Box_K aligned = MakeBox(QUAT_NULL, rnd.Vec(), Vec3f(1, 2, 3));
    Mat4x4 nonUniform;
    nonUniform.SetTRS(rnd.Vec(), rnd.Rot(), Vec3f(rnd.Uniform(0.5f, 3), rnd.Uniform(0.5f, 3), rnd.Uniform(0.5f, 3)));
    const Box_K n = aligned.MatMulNonUniformScale(nonUniform);
    aligned.GetVtx(before);
    n.GetVtx(after);
    for (int j = 0; j < 8; ++j) ExpectNear(after[j], Through(nonUniform, before[j]), 1e-4f);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(n.GetAxis(a).GetNorm(), 1.0f, 1e-5f);
    EXPECT_NEAR(n.GetRadius(), n.GetHalf().GetNorm(), 1e-5f);
  }
  // Scaled by 2: unit axes, doubled extents and radius.
  const Box_K b = MakeBox(QUAT_NULL, {1, 0, 0}, {1, 2, 3});
  Mat4x4 two;
  two.SetTRS(VEC3F_NULL, QUAT_NULL, Vec3f(2, 2, 2));
  for (const Box_K& r : {b * two, b.MatMulNonUniformScale(two)}) {
    ExpectNear(r.GetAxis(0), VEC3F_RIGHT, 1e-6f);
    ExpectNear(r.GetHalf(), Vec3f(2, 4, 6), 1e-5f);
    EXPECT_NEAR(r.GetRadius(), 2 * b.GetRadius(), 1e-5f);
    ExpectNear(r.GetCenter(), Vec3f(2, 0, 0), 1e-6f);
  }
  // Per-axis scale of an axis-aligned box.
  Mat4x4 xyz;
  xyz.SetTRS(VEC3F_NULL, QUAT_NULL, Vec3f(2, 3, 4));
  const Box_K r = b.MatMulNonUniformScale(xyz);
  // Half extents scale per axis: 1 * 2, 2 * 3 and 3 * 4.
  ExpectNear(r.GetHalf(), Vec3f(2, 6, 12), 1e-5f);
  ExpectNear(r.GetAxis(1), VEC3F_UP, 1e-6f);
}

TEST(Box_KTest, FastBoxConversionsKeepTheBox) {
  MathRandom rnd;
  const Box_K box = MakeBox(rnd.Rot(), rnd.Vec(), Vec3f(1, 2, 3));
  FastBox_K f;
  f = box;
  for (int r = 0; r < 3; ++r) {
    // The fourth component is unused padding in each axis, the centre and the half extents, and
    // must be zero.
    EXPECT_EQ(f.axes[r][3], 0.0f);
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(f.axes[r][c], box.m[r][c]);
      EXPECT_EQ(f.transposed[c][r], box.m[r][c]);
    }
  }
  EXPECT_EQ(f.axes[3][0], 0.0f);
  EXPECT_EQ(f.center.w, 0.0f);
  EXPECT_EQ(f.half.w, 0.0f);
  Vec3f a[8], b[8];
  box.GetVtx(a);
  f.GetVtx(b);
  // Conversion only copies values, so the corners must agree exactly, without a tolerance.
  for (int j = 0; j < 8; ++j) EXPECT_EQ(a[j], b[j]);
  Box_K back;
  back = f;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(back.m[r][c], box.m[r][c]);

  FastBox_K s;
  // The 9s in w must not survive. The radius comes from the half extents: the length of (3, 0, 4)
  // is 5.
  s.Set(Vec4f(1, 0, 0, 9), Vec4f(0, 1, 0, 9), Vec4f(0, 0, 1, 9), Vec3f(1, 2, 3), Vec3f(3, 0, 4));
  EXPECT_FLOAT_EQ(s.radius, 5.0f);
  EXPECT_EQ(s.axes[0][3], 0.0f);
  EXPECT_EQ(s.center.Xyz(), Vec3f(1, 2, 3));
}

TEST(Vec2fRect_KTest, EdgesCountAsInside) {
  const Vec2fRect_K r{{0, 0}, {2, 1}};
  struct Case {
    Vec2f p;
    bool inside;
  };
  const Case cases[] = {{{1, 0.5f}, true},   {{0, 0}, true},     {{2, 1}, true},   {{2, 0.5f}, true},
                        {{-0.01f, 0}, false}, {{2.01f, 1}, false}, {{1, -0.1f}, false}, {{1, 1.1f}, false}};
  for (const Case& c : cases) EXPECT_EQ(r.Inside(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(VolumeTransformTest, SphereFollowsTheMatrix) {
  MathRandom rnd;
  for (int i = 0; i < 20; ++i) {
    const float s = rnd.Uniform(0.5f, 3.0f);
    Mat4x4 m;
    m.SetTRS(rnd.Vec(), rnd.Rot(), Vec3f(s, s, s));
    const Sphere_K sp(rnd.Vec(), rnd.Uniform(0.1f, 2));
    const Sphere_K ts = m * sp;
    ExpectNear(ts.center, Through(m, sp.center), 1e-4f);
    // The matrix scales equally on each axis, so the radius grows by that one factor.
    EXPECT_NEAR(ts.radius, sp.radius * s, 1e-4f);
  }
}

TEST(CullCone_KTest, CullsPointsInsideTheConeBeyondTheStart) {
  // Apex at the origin looking along +Z with a 45 degree half-angle.
  const float c45 = 0.70710677f;
  CullCone_K cone{VEC3F_NULL, 1.0f, VEC3F_FRONT, c45};
  struct Case {
    Vec4f p;
    bool culled;
  };
  // A point is inside when the cosine of its angle to the axis reaches the limit. For (3.1, 0, 3)
  // it is 3 / 4.314 = 0.695, below 0.707, so the point is kept.
  const Case cases[] = {
      {{0, 0, 5, 1}, true},         // on the axis
      {{0, 0, 0.5f, 1}, false},     // before the start
      {{3, 0, 3, 1}, true},         // on the surface counts as inside
      {{3.1f, 0, 3, 1}, false},     // just outside
      {{0, 0, -5, 1}, false},       // behind the apex
      {{0.5f, 0.5f, 2, 0}, true},   // w plays no part
  };
  for (const Case& c : cases) EXPECT_EQ(cone.IsCulled(c.p), c.culled) << c.p.x << "," << c.p.y << "," << c.p.z;
  // With the start moved far beyond it, the point on the axis that was culled above is kept.
  cone.start = 10001.0f;
  EXPECT_FALSE(cone.IsCulled(Vec4f(0, 0, 5, 1)));
  CullCone_K atApex{VEC3F_NULL, 0.0f, VEC3F_FRONT, c45};
  // A point at the apex has no direction to compare, and even with a start of 0 it must not be
  // culled.
  EXPECT_FALSE(atApex.IsCulled(Vec4f(0, 0, 0, 1)));
}

}  // namespace boundingvolume_ktest

/*
 * Checks the values a collision triangle works out from its three corners, and the sphere test
 * that reads them. Set must run before a triangle is tested, since it derives the edges, normals,
 * edge planes and the disabled flag. The sphere test takes the centre's signed distance from the
 * plane as an argument and reports through a PENETRATION record, which carries the deepest contact
 * from one call to the next. How a sunken centre is treated also depends on a global mode word,
 * which one test switches for its own scope.
 */
#include "engine/geometry/CollisionFastTriangle_K.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/program/Globals.h"
#include "tests/support/GeometryTestUtil.h"

namespace collisionfasttriangle_ktest {

namespace {

using namespace geomtest;

// Corner order matters: the front faces along (b - a) x (c - a), so swapping two corners turns the
// triangle over.
CollisionFastTriangle_K Tri(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  CollisionFastTriangle_K t;
  t.Set(Vec4f(a), Vec4f(b), Vec4f(c));
  return t;
}

// The program's collision mode word at 1 for the scope.
struct ContactModeOne {
  ContactModeOne() {
    SetTriangleContactModeWord(&gData.ColMode);
    gData.ColMode = 1;
  }
  // Runs even when an ASSERT leaves the test early, so the tests that follow again find the mode
  // at 0.
  ~ContactModeOne() { gData.ColMode = 0; }
};

TEST(CollisionFastTriangle_KTest, SetWorksOutTheFieldsTheTestsRead) {
  // A right triangle in the plane z = 2, its front facing +z.
  CollisionFastTriangle_K t;
  // Filled with a nonzero value beforehand, so that the zeros expected further down prove that Set
  // clears it.
  t.carried = Vec4f(5, 5, 5, 5);
  t.Set(P4(0, 0, 2), P4(3, 0, 2), P4(0, 4, 2));
  EXPECT_EQ(t.disabled, 0);
  ExpectNear(t.e0.Xyz(), {3, 0, 0}, 0);
  ExpectNear(t.e1.Xyz(), {0, 4, 0}, 0);
  ExpectNear(t.e2.Xyz(), {-3, 4, 0}, 0);
  // The normal is the raw cross product e0 x e1, whose length of 12 is twice the area. Only
  // unitNormal and reversedNormal are scaled to 1.
  ExpectNear(t.normal.Xyz(), {0, 0, 12}, 0);
  EXPECT_EQ(t.normal.w, 1.0f);
  EXPECT_FLOAT_EQ(t.normalLength, 12);
  EXPECT_FLOAT_EQ(t.invNormalLength, 1 / 12.0f);
  ExpectNear(t.unitNormal.Xyz(), {0, 0, 1}, 1e-6f);
  ExpectNear(t.reversedNormal.Xyz(), {0, 0, -1}, 1e-6f);
  EXPECT_FLOAT_EQ(t.planeDist, 2);
  // a, b and c are the dot products e0.e0, e0.e1 and e1.e1, and gramDet is a * c - b * b = 9 * 16
  // - 0 = 144, the square of the normal's length.
  EXPECT_FLOAT_EQ(t.a, 9);
  EXPECT_FLOAT_EQ(t.b, 0);
  EXPECT_FLOAT_EQ(t.c, 16);
  EXPECT_FLOAT_EQ(t.gramDet, 144);
  ExpectNear(t.centroid.Xyz(), {1, 4 / 3.0f, 2}, 1e-6f);
  // The bounding sphere sits on the centroid and must reach the farthest corner; the other two are
  // about 1.67 and 2.4 away.
  EXPECT_NEAR(t.radius, std::sqrt(1 + (8 / 3.0f) * (8 / 3.0f)), 1e-5f);  // to (0, 4)
  ExpectNear(t.carried.Xyz(), {0, 0, 0}, 0);
  // The edge planes face inwards: every corner side of the prism is kept.
  const struct {
    Vec3f p;
    bool inside;
  } points[] = {{{1, 1, 2}, true}, {{1, 1, -7}, true}, {{0, 0, 2}, true},   {{-0.1f, 1, 2}, false},
                {{1, -0.1f, 2}, false}, {{2, 2, 2}, false}, {{1.4f, 2, 9}, true}};
  for (const auto& c : points) {
    // The edge planes are stated relative to corner T0, so a point has to be shifted by it first.
    // Height along the normal does not matter: z = -7 and z = 9 can both be inside. On the slanted
    // side 4x + 3y may not exceed 12, so (1.4, 2) with 11.6 is in and (2, 2) with 14 is out.
    const Vec3f q = c.p - t.T0.Xyz();
    const bool in = t.edgePlane0.Xyz() * q + t.edgePlane0.w >= 0 && t.edgePlane1.Xyz() * q + t.edgePlane1.w >= 0 &&
                    t.edgePlane2.Xyz() * q + t.edgePlane2.w >= -1e-6f;
    EXPECT_EQ(in, c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
}

TEST(CollisionFastTriangle_KTest, ATriangleWithoutAreaIsDisabled) {
  const CollisionFastTriangle_K cases[] = {
      Tri({0, 0, 0}, {1, 1, 1}, {2, 2, 2}),  // in a line
      Tri({1, 2, 3}, {1, 2, 3}, {4, 0, 0}),  // two corners the same
      Tri({1, 2, 3}, {1, 2, 3}, {1, 2, 3}),
  };
  for (const auto& t : cases) {
    EXPECT_EQ(t.disabled, 1);
    // The inverse length is set to 0 instead of dividing by a zero length.
    EXPECT_EQ(t.invNormalLength, 0.0f);
  }
  // Its inside region measures 1e8, so even a centre on it is out of reach.
  PENETRATION pen;
  EXPECT_FALSE(CompSphereVsFastTriPen(Sphere_K({1, 1, 1}, 0.5f), cases[0], pen, false, 1.0f));
}

// The plane y = 0 far around the origin, its front facing +y.
CollisionFastTriangle_K Floor() { return Tri({-10, 0, -10}, {-10, 0, 20}, {20, 0, -10}); }

TEST(CompSphereVsFastTriPenTest, FrontSpheresAreMeasuredToTheNearestPointOfTheTriangle) {
  const float r = 0.5f;
  // The centre's offset from the corner (-10, 0, -10), divided by its length: sqrt(0.04 + 0.01 +
  // 0.04) = 0.3. The depth is then 0.5 - 0.3 = 0.2.
  const Vec3f corner = Vec3f(-0.2f, 0.1f, -0.2f) / 0.3f;
  struct Case {
    const char* what;
    Vec3f c;
    bool hit;
    float depth;
    Vec3f normal;
  };
  // The second corner case is about 0.51 away and misses. The edge case is 0.5 away, the radius
  // itself, and still counts as a hit with depth 0.
  const Case cases[] = {
      {"over the face", {1, 0.3f, 2}, true, 0.2f, {0, 1, 0}},
      {"out of reach over the face", {1, 0.6f, 2}, false, 0, {}},
      {"by a corner", {-10.2f, 0.1f, -10.2f}, true, 0.2f, corner},
      {"out of reach of a corner", {-10.3f, 0.1f, -10.4f}, false, 0, {}},
      {"by an edge", {-10.3f, 0.4f, 5}, true, 0.0f, Vec3f(-0.3f, 0.4f, 0) / 0.5f},
  };
  for (const Case& k : cases) {
    PENETRATION pen;
    // The floor is the plane y = 0 facing +y, so the centre's y is the signed distance the test
    // expects.
    ASSERT_EQ(CompSphereVsFastTriPen(Sphere_K(k.c, r), Floor(), pen, false, k.c.y), k.hit) << k.what;
    if (!k.hit) continue;
    EXPECT_NEAR(pen.depth, k.depth, 1e-5f) << k.what;
    ExpectNear(pen.normal.Xyz(), k.normal, 1e-5f, k.what);
    // The contact point is the sphere's own point farthest against the normal, not the nearest
    // point on the triangle.
    ExpectNear(pen.point.Xyz(), k.c - k.normal * r, 1e-5f, k.what);
    EXPECT_EQ(pen.point.w, 0.0f);
    EXPECT_EQ(pen.normal.w, 0.0f);
  }
}

TEST(CompSphereVsFastTriPenTest, ACentreBehindIsPushedOutThroughTheFrontUnlessSunkPastTheLimit) {
  const float r = 0.5f;
  struct Case {
    float below;
    bool hit;
    float depth;
    Vec3f normal;
  };
  // Past the limit the depth is measured from the face moved 0.2 down: at 0.3 the centre is 0.1
  // beyond it, giving 0.5 - 0.1 = 0.4, and at 0.75 it is 0.55 beyond, more than the radius.
  const Case cases[] = {
      {0.0f, true, 0.5f, {0, 1, 0}},   // on the face
      {0.1f, true, 0.6f, {0, 1, 0}},   // r + how far it sank
      {0.3f, true, 0.4f, {0, -1, 0}},  // past 0.2: out through the back
      {0.75f, false, 0, {}},
  };
  for (const Case& k : cases) {
    const Vec3f c(2, -k.below, 1);
    PENETRATION pen;
    ASSERT_EQ(CompSphereVsFastTriPen(Sphere_K(c, r), Floor(), pen, false, -k.below), k.hit) << k.below;
    if (!k.hit) continue;
    EXPECT_NEAR(pen.depth, k.depth, 1e-5f) << k.below;
    ExpectNear(pen.normal.Xyz(), k.normal, 1e-5f);
    ExpectNear(pen.point.Xyz(), c - k.normal * r, 1e-5f);
  }
  // In contact mode 1 the same 0.1 is measured plainly, out through the back.
  ContactModeOne mode;
  PENETRATION pen;
  ASSERT_TRUE(CompSphereVsFastTriPen(Sphere_K({2, -0.1f, 1}, r), Floor(), pen, false, -0.1f));
  // 0.5 - 0.1 = 0.4, where mode 0 gave 0.6 through the front for the same centre.
  EXPECT_NEAR(pen.depth, 0.4f, 1e-4f);
  ExpectNear(pen.normal.Xyz(), {0, -1, 0}, 1e-5f);
}

TEST(CompSphereVsFastTriPenTest, TheRecordKeepsTheDeeperContactAndTestOnlyWritesNothing) {
  const Sphere_K front({1, 0.3f, 2}, 0.5f), sunk({1, -0.1f, 2}, 0.5f);
  PENETRATION deep;
  // Deeper than both contacts below, which come to 0.2 and 0.6. The calls still return true,
  // because the result tells of a touch and not of a change to the record.
  deep.depth = 0.7f;
  EXPECT_TRUE(CompSphereVsFastTriPen(front, Floor(), deep, false, 0.3f));
  EXPECT_TRUE(CompSphereVsFastTriPen(sunk, Floor(), deep, false, -0.1f));
  EXPECT_EQ(deep.depth, 0.7f);
  // Both spheres have their centre at x = 1, so a point.x still at 0 shows that no contact was
  // written.
  EXPECT_EQ(deep.point.x, 0.0f);
  // At an equal depth the front path replaces the contact, the one-sided
  // path keeps it.
  PENETRATION equal;
  equal.depth = 0.2f;
  ASSERT_TRUE(CompSphereVsFastTriPen(front, Floor(), equal, false, 0.3f));
  EXPECT_EQ(equal.point.x, 1.0f);
  PENETRATION once;
  ASSERT_TRUE(CompSphereVsFastTriPen(sunk, Floor(), once, false, -0.1f));
  PENETRATION kept;
  // Taking the depth from a first run makes the two depths equal to the last bit, which a typed
  // 0.6 might not be.
  kept.depth = once.depth;
  ASSERT_TRUE(CompSphereVsFastTriPen(sunk, Floor(), kept, false, -0.1f));
  EXPECT_EQ(kept.point.x, 0.0f);
  PENETRATION test;
  EXPECT_TRUE(CompSphereVsFastTriPen(front, Floor(), test, true, 0.3f));
  EXPECT_TRUE(CompSphereVsFastTriPen(sunk, Floor(), test, true, -0.1f));
  // In test-only mode the record starts at depth 0, so either contact would have replaced it if
  // writing were allowed.
  EXPECT_EQ(test.depth, 0.0f);
  EXPECT_EQ(test.normal.y, 0.0f);
}

}  // namespace

}  // namespace collisionfasttriangle_ktest

#include "engine/geometry/FastBoxContact_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/GeometryTestUtil.h"

namespace fastboxcontact_ktest {

namespace {

using namespace geomtest;

FastBox_K Fast(const Box_K& b) {
  FastBox_K f;
  f = b;
  return f;
}

// A box turned by angle about one of the world axes.
Box_K Turned(int axis, float angle, const Vec3f& centre, const Vec3f& half) {
  const float s = std::sin(angle / 2), c = std::cos(angle / 2);
  const Quat q(axis == 0 ? s : 0, axis == 1 ? s : 0, axis == 2 ? s : 0, c);
  return MakeBox(q, centre, half);
}

struct Contacts {
  int n = 0;
  Vec4f normal{9, 9, 9, 9};
  Vec4f pos[FASTBOX_MAX_CONTACTS];
  float dep[FASTBOX_MAX_CONTACTS];
  Contacts() {
    for (int i = 0; i < FASTBOX_MAX_CONTACTS; ++i) {
      pos[i] = Vec4f(9, 9, 9, 9);
      dep[i] = 9;
    }
  }
  // Whether some contact lies at p with depth d.
  bool Has(const Vec3f& p, float d, float tol = 1e-4f) const {
    for (int i = 0; i < n; ++i)
      if ((pos[i].Xyz() - p).GetNorm() < tol && std::fabs(dep[i] - d) < tol) return true;
    return false;
  }
};

Contacts BoxBox(const Box_K& a, const Box_K& b, bool testOnly = false) {
  const FastBox_K fa = Fast(a), fb = Fast(b);
  Contacts c;
  FastBoxVsCol col{c.normal, &fa, &fb, c.pos, c.dep, testOnly};
  c.n = FastBoxVsFastBox(&col);
  c.normal = col.normal;
  return c;
}

Contacts BoxTri(const Box_K& box, const CollisionFastTriangle_K& tri, bool testOnly = false) {
  const FastBox_K fb = Fast(box);
  Contacts c;
  FastBoxVsTriCol col{c.normal, &fb, &tri, c.pos, c.dep, testOnly};
  c.n = FastBoxVsTriangle(&col);
  c.normal = col.normal;
  return c;
}

CollisionFastTriangle_K Tri(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  CollisionFastTriangle_K t;
  t.Set(Vec4f(a), Vec4f(b), Vec4f(c));
  return t;
}

const float kR2 = std::sqrt(2.0f);

TEST(FastBoxVsFastBoxTest, TouchingCollidesAtDepthZeroAndAnyGapSeparates) {
  const Box_K cube = AxisBox({0, 0, 0}, {1, 1, 1});
  const Box_K diamond = Turned(2, 0.785398f, {0, 0, 0}, {1, 1, 1});  // a quarter turn about z
  const float gap = 1e-4f;
  struct Case {
    const char* what;
    Box_K a, b;
    int contacts;
  };
  const Case cases[] = {
      {"face on face", cube, AxisBox({1.5f, 0, 0}, {0.5f, 0.5f, 0.5f}), 4},
      {"face on face, apart", cube, AxisBox({1.5f + gap, 0, 0}, {0.5f, 0.5f, 0.5f}), 0},
      // Only the second box's own axis separates these.
      {"apart along the second box's axis", diamond, AxisBox({1 + kR2 + 0.01f, 0, 0}, {1, 1, 1}), 0},
      // Two ridges crossing one above the other: only the edge pair's axis.
      {"apart across an edge pair", diamond, Turned(0, 0.785398f, {0, 2 * kR2 + 0.01f, 0}, {1, 1, 1}), 0},
  };
  for (const Case& c : cases) {
    const Contacts got = BoxBox(c.a, c.b);
    ASSERT_EQ(got.n, c.contacts) << c.what;
    for (int i = 0; i < got.n; ++i) EXPECT_EQ(got.dep[i], 0.0f) << c.what;
  }
}

TEST(FastBoxVsFastBoxTest, ASmallBoxRestingOnALargeOneGetsItsFourCornersMovedByHalfTheirDepth) {
  const Box_K big = AxisBox({0, 0, 0}, {2, 1, 2});
  const Box_K small = AxisBox({0.3f, 1.4f, -0.2f}, {0.5f, 0.5f, 0.5f});  // sunk 0.1
  const Contacts c = BoxBox(big, small);
  ASSERT_EQ(c.n, 4);
  ExpectNear(c.normal.Xyz(), {0, 1, 0}, 1e-6f);
  EXPECT_EQ(c.normal.w, 0.0f);
  for (float x : {-0.2f, 0.8f})
    for (float z : {-0.7f, 0.3f}) EXPECT_TRUE(c.Has({x, 0.95f, z}, 0.1f)) << x << " " << z;
  // With the boxes swapped the normal still points from the first to the second.
  const Contacts back = BoxBox(small, big);
  ASSERT_EQ(back.n, 4);
  ExpectNear(back.normal.Xyz(), {0, -1, 0}, 1e-6f);
}

TEST(FastBoxVsFastBoxTest, CrossingEdgesGiveOneContactOnlyWhenTenTimesShallowerThanTheFaces) {
  const Box_K a = Turned(2, 0.785398f, {0, 0, 0}, {1, 1, 1});
  // The faces overlap by about 0.71 + sink / r2, the edges by the sink.
  const Contacts edge = BoxBox(a, Turned(0, 0.785398f, {0, 2 * kR2 - 0.05f, 0}, {1, 1, 1}));
  ASSERT_EQ(edge.n, 1);
  ExpectNear(edge.normal.Xyz(), {0, 1, 0}, 1e-5f);
  // The midpoint between the edges, moved by half the depth along the normal.
  ExpectNear(edge.pos[0].Xyz(), {0, kR2, 0}, 1e-4f);
  EXPECT_NEAR(edge.dep[0], 0.05f, 1e-4f);

  // Sunk 0.1 the edge pair is no longer ten times shallower than the faces:
  // one of the first box's faces is kept, though none of the second box's
  // faces reaches under it, so the pair answers no contact.
  const Contacts faces = BoxBox(a, Turned(0, 0.785398f, {0, 2 * kR2 - 0.1f, 0}, {1, 1, 1}));
  EXPECT_EQ(faces.n, 0);
  EXPECT_NEAR(std::fabs(faces.normal.x), 0.7071f, 1e-3f);
  EXPECT_NEAR(std::fabs(faces.normal.y), 0.7071f, 1e-3f);
}

TEST(FastBoxVsFastBoxTest, TestOnlyAnswersOneAndWritesNothing) {
  const Contacts c = BoxBox(AxisBox({0, 0, 0}, {2, 1, 2}), AxisBox({0.3f, 1.4f, -0.2f}, {0.5f, 0.5f, 0.5f}), true);
  EXPECT_EQ(c.n, 1);
  EXPECT_EQ(c.normal.x, 9.0f);
  EXPECT_EQ(c.pos[0].x, 9.0f);
  EXPECT_EQ(c.dep[0], 9.0f);
}

TEST(IntersectRectQuadTest, ClipsToTheRectangleKeepingOnlyPointsStrictlyInside) {
  const float h[2] = {1, 1};
  float ret[16];
  // A diamond reaching past every side: the clip gives an octagon.
  const float diamond[8] = {0, -1.5f, 1.5f, 0, 0, 1.5f, -1.5f, 0};
  EXPECT_EQ(intersectRectQuad(h, diamond, ret), 8);
  for (int i = 0; i < 8; ++i) EXPECT_LE(std::fabs(ret[2 * i]) + std::fabs(ret[2 * i + 1]), 1.5f + 1e-6f);
  const float inner[8] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  ASSERT_EQ(intersectRectQuad(h, inner, ret), 4);
  EXPECT_TRUE(std::equal(ret, ret + 8, inner));
}

// The rectangle clip written plainly, point by point, to check the
// engine's faster form against.
int PlainRectQuad(const float h[2], const float p[8], float ret[16]) {
  std::vector<Vec2f> q = {{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}, {p[6], p[7]}};
  auto out = [ret](const std::vector<Vec2f>& v) {
    for (size_t k = 0; k < v.size(); ++k) {
      ret[2 * k] = v[k].x;
      ret[2 * k + 1] = v[k].y;
    }
    return static_cast<int>(v.size());
  };
  for (int dir = 0; dir <= 1; ++dir)
    for (int sign = -1; sign <= 1; sign += 2) {
      auto c = [dir](const Vec2f& v) { return dir ? v.y : v.x; };
      auto o = [dir](const Vec2f& v) { return dir ? v.x : v.y; };
      std::vector<Vec2f> r;
      for (size_t i = 0; i < q.size(); ++i) {
        const Vec2f a = q[i], b = q[(i + 1) % q.size()];
        const bool ina = sign * c(a) < h[dir], inb = sign * c(b) < h[dir];
        if (ina) {
          r.push_back(a);
          if (r.size() == 8) return out(r);  // eight points stop the clip
        }
        if (ina != inb) {
          const float at = sign * h[dir];
          const float other = o(a) + (o(b) - o(a)) / (c(b) - c(a)) * (at - c(a));
          r.push_back(dir ? Vec2f(other, at) : Vec2f(at, other));
          if (r.size() == 8) return out(r);
        }
      }
      q = r;
    }
  return out(q);
}

TEST(IntersectRectQuadTest, AgreesWithThePlainClipOnRandomQuads) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-2, 2);
  for (int i = 0; i < 5000; ++i) {
    const float h[2] = {std::fabs(u(rng)) + 0.1f, std::fabs(u(rng)) + 0.1f};
    // A parallelogram about a random centre, as a turned box face projects.
    const float cx = u(rng), cy = u(rng), ax = u(rng), ay = u(rng), bx = u(rng), by = u(rng);
    const float quad[8] = {cx - ax - bx, cy - ay - by, cx - ax + bx, cy - ay + by,
                           cx + ax + bx, cy + ay + by, cx + ax - bx, cy + ay - by};
    float got[16], want[16];
    const int n = intersectRectQuad(h, quad, got);
    ASSERT_EQ(n, PlainRectQuad(h, quad, want)) << i;
    for (int k = 0; k < 2 * n; ++k) ASSERT_EQ(got[k], want[k]) << i << " " << k;
  }
}

// The plane y = 0, its front facing +y.
CollisionFastTriangle_K Floor() { return Tri({-10, 0, -10}, {-10, 0, 20}, {20, 0, -10}); }

TEST(FastBoxVsTriangleTest, ABoxFaceInsideTheTrianglesPrismGivesItsFourCorners) {
  // Sunk 0.125: the triangle's normal and the box's axis tie, and the
  // earlier, the triangle's face, is kept.
  const Contacts c = BoxTri(AxisBox({0, 0.375f, 0}, {0.5f, 0.5f, 0.5f}), Floor());
  ASSERT_EQ(c.n, 4);
  ExpectNear(c.normal.Xyz(), {0, -1, 0}, 1e-6f);  // from the box towards the triangle
  for (float x : {-0.5f, 0.5f})
    for (float z : {-0.5f, 0.5f}) EXPECT_TRUE(c.Has({x, -0.125f, z}, 0.125f)) << x << " " << z;
}

TEST(FastBoxVsTriangleTest, ASmallTriangleDippingIntoABoxFaceIsClippedByIt) {
  // The triangle's lowest corner is 0.1 into the top face; it faces the box.
  const CollisionFastTriangle_K tri = Tri({0, 0.9f, 0}, {0.5f, 1.2f, 0}, {0, 1.2f, 0.5f});
  const Contacts c = BoxTri(AxisBox({0, 0, 0}, {1, 1, 1}), tri);
  ASSERT_EQ(c.n, 3);
  ExpectNear(c.normal.Xyz(), {0, 1, 0}, 1e-6f);
  EXPECT_TRUE(c.Has({0, 0.9f, 0}, 0.1f));
  EXPECT_TRUE(c.Has({1 / 6.0f, 1, 0}, 0));
  EXPECT_TRUE(c.Has({0, 1, 1 / 6.0f}, 0));
}

TEST(FastBoxVsTriangleTest, ABoxEdgeAcrossATriangleEdgeGivesOneContactBetweenThem) {
  // The triangle's first edge runs at x = 0.5 along y + z = 1.9, just inside
  // the box's edge at y = z = 1; the contact is halfway between the two,
  // over the half of the box's edge away from the corner its support takes.
  const CollisionFastTriangle_K tri = Tri({0.5f, 1.3f, 0.6f}, {0.5f, 0.6f, 1.3f}, {0.5f, 3, 3});
  const Contacts c = BoxTri(AxisBox({0, 0, 0}, {1, 1, 1}), tri);
  ASSERT_EQ(c.n, 1);
  ExpectNear(c.normal.Xyz(), Vec3f(0, 1, 1) / kR2, 1e-5f);
  ExpectNear(c.pos[0].Xyz(), {0.5f, 0.975f, 0.975f}, 1e-4f);
  EXPECT_NEAR(c.dep[0], 0.1f / kR2, 1e-4f);
}

TEST(FastBoxVsTriangleTest, NoContactWhenTheEdgePairMeetsBeyondAnEdgesEnd) {
  // The triangle's corner (0.7, 0.5, 0.8) pokes into the box, but its
  // shallowest axis is the box's x axis across the first edge, whose lines
  // come closest beyond that edge.
  const CollisionFastTriangle_K tri = Tri({1.3f, 0.2f, 1.2f}, {0.7f, 0.5f, 0.8f}, {-2.4f, 1.4f, 0.1f});
  const FastBox_K box = Fast(AxisBox({0, 0, 0}, {1, 1, 1}));
  Contacts c;
  FastBoxVsTriCol col{c.normal, &box, &tri, c.pos, c.dep, false};
  BoxTriangle_K::BestAxis best;
  ASSERT_TRUE(BoxTriangle_K::_cldTestSeparatingAxes(&col, best));
  EXPECT_EQ(best.iBestAxis, 5);
  EXPECT_EQ(FastBoxVsTriangle(&col), 0);
  EXPECT_EQ(col.normal.x, 9.0f);  // nothing written
  col.testOnly = true;
  EXPECT_EQ(FastBoxVsTriangle(&col), 1);
}

TEST(FastBoxVsTriangleTest, SeparatedTestOnlyAndDisabled) {
  const Box_K box = AxisBox({0, 0.4f, 0}, {0.5f, 0.5f, 0.5f});
  EXPECT_EQ(BoxTri(AxisBox({0, 0.5001f, 0}, {0.5f, 0.5f, 0.5f}), Floor()).n, 0);
  EXPECT_EQ(BoxTri(AxisBox({30, 0.4f, 30}, {0.5f, 0.5f, 0.5f}), Floor()).n, 0);  // past the hypotenuse
  const Contacts test = BoxTri(box, Floor(), true);
  EXPECT_EQ(test.n, 1);
  EXPECT_EQ(test.normal.x, 9.0f);
  EXPECT_EQ(test.dep[0], 9.0f);
  // A triangle without area answers nothing.
  const CollisionFastTriangle_K flat = Tri({-1, 0, 0}, {0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(flat.disabled, 1);
  EXPECT_EQ(BoxTri(box, flat).n, 0);
  EXPECT_EQ(BoxTri(box, flat, true).n, 0);
}

TEST(ClipPolyToPlaneTest, KeepsTheInnerSideAndAddsTheCrossings) {
  Vec4f pts[20] = {P4(-1, -1, 0), P4(1, -1, 0), P4(1, 1, 0), P4(-1, 1, 0)};
  int in[9] = {0, 1, 2, 3}, out[9];
  int nOut = 0, nPts = 4;
  // Keeps x <= 0.5.
  BoxTriangle_K::_cldClipPolyToPlane(pts, 4, in, out, nOut, nPts, Vec4f(-1, 0, 0, 0.5f));
  ASSERT_EQ(nOut, 4);
  ASSERT_EQ(nPts, 6);
  std::vector<Vec3f> got;
  for (int i = 0; i < nOut; ++i) got.push_back(pts[out[i]].Xyz());
  // Walking from the last corner: (-1, 1) is kept first.
  ExpectNear(got[0], {-1, 1, 0}, 1e-6f);
  ExpectNear(got[1], {-1, -1, 0}, 1e-6f);
  ExpectNear(got[2], {0.5f, -1, 0}, 1e-6f);
  ExpectNear(got[3], {0.5f, 1, 0}, 1e-6f);
  EXPECT_EQ(pts[4].w, 1.0f);
  // A point on the plane is kept once and adds no crossing.
  BoxTriangle_K::_cldClipPolyToPlane(pts, 4, in, out, nOut, nPts, Vec4f(-1, 0, 0, 1));
  EXPECT_EQ(nOut, 4);
  EXPECT_EQ(nPts, 6);
}

}  // namespace

}  // namespace fastboxcontact_ktest

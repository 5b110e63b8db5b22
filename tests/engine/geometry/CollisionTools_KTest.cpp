#include "engine/geometry/CollisionTools_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/support/GeometryTestUtil.h"

namespace collisiontools_ktest {

namespace {

using namespace geomtest;

const Vec3f X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);

struct Expect {
  bool hit = false;
  float distance = 0.0f;
  Vec3f point{0, 0, 0}, normal{0, 0, 0};
};

void Check(bool got, const CollisionReport_K& r, const Expect& e, int line) {
  SCOPED_TRACE(testing::Message() << "case at line " << line);
  ASSERT_EQ(got, e.hit);
  if (!e.hit) return;
  EXPECT_NEAR(r.distance, e.distance, 1e-5f);
  ExpectNear(r.point.Xyz(), e.point, 1e-5f, "point");
  ExpectNear(r.normal.Xyz(), e.normal, 1e-5f, "normal");
}

TEST(SegmentVsSphereTest, FirstEntryPointAndItsBoundaries) {
  struct Case {
    int line;
    Segment_K seg;
    float radius, held;
    Expect e;
  };
  const float none = CollisionReport_K::kNoContact;
  const Case cases[] = {
      {__LINE__, {{-3, 0, 0}, X, 10}, 1, none, {true, 2, {-1, 0, 0}, {-1, 0, 0}}},
      {__LINE__, {{-3, 0, 0}, X, 2}, 1, none, {true, 2, {-1, 0, 0}, {-1, 0, 0}}},  // ends on the surface
      {__LINE__, {{-3, 0, 0}, X, 1.9f}, 1, none, {false}},
      {__LINE__, {{0, 0, 0}, X, 10}, 1, none, {false}},  // starts inside
      {__LINE__, {{3, 0, 0}, X, 10}, 1, none, {false}},  // sphere behind
      {__LINE__, {{-3, 1, 0}, X, 10}, 1, none, {true, 3, {0, 1, 0}, {0, 1, 0}}},  // grazing
      {__LINE__, {{-3, 1.01f, 0}, X, 10}, 1, none, {false}},
      {__LINE__, {{-3, 0, 0}, X, 10}, 1, 2.0f, {true, 2, {-1, 0, 0}, {-1, 0, 0}}},  // a tie replaces
      {__LINE__, {{-3, 0, 0}, X, 10}, 1, 1.99f, {false}},
      // Through a point sphere: the normal has no length and takes the fallback.
      {__LINE__, {{-3, 0, 0}, X, 10}, 0, none, {true, 3, {0, 0, 0}, {0, 1, 0}}},
  };
  for (const Case& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    const bool got = SegmentVsSphere(c.seg, Sphere_K(VEC3F_NULL, c.radius), r);
    Check(got, r, c.e, c.line);
  }
}

TEST(SegmentVsSphereTest, OverlapFormCountsStartsInsideAndTouching) {
  const Sphere_K s(VEC3F_NULL, 1);
  EXPECT_TRUE(SegmentVsSphere(Segment_K({0, 0, 0}, X, 10), s));
  EXPECT_TRUE(SegmentVsSphere(Segment_K({-3, 0, 0}, X, 2), s));
  EXPECT_FALSE(SegmentVsSphere(Segment_K({-3, 0, 0}, X, 1.9f), s));
  EXPECT_TRUE(SegmentVsSphere(Segment_K({-3, 1, 0}, X, 10), s));
  EXPECT_FALSE(SegmentVsSphere(Segment_K({3, 0, 0}, X, 10), s));
}

TEST(SphereVsSphereTest, DistanceFromTheCentreToTheObstacleSurface) {
  struct Case {
    int line;
    Vec3f centre;
    float held;
    Expect e;
  };
  const float none = CollisionReport_K::kNoContact;
  const Case cases[] = {
      {__LINE__, {3, 0, 0}, none, {false}},  // exactly touching is no contact
      {__LINE__, {2.5f, 0, 0}, none, {true, 0.5f, {2, 0, 0}, {1, 0, 0}}},
      {__LINE__, {1, 0, 0}, none, {true, -1, {2, 0, 0}, {1, 0, 0}}},  // inside: negative
      {__LINE__, {0, 0, 0}, none, {true, -2, {0, 2, 0}, {0, 1, 0}}},  // same centre: fallback normal
      {__LINE__, {2.5f, 0, 0}, 0.5f, {true, 0.5f, {2, 0, 0}, {1, 0, 0}}},
      {__LINE__, {2.5f, 0, 0}, 0.4f, {false}},
  };
  for (const Case& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    const bool got = SphereVsSphere(Sphere_K(c.centre, 1), Sphere_K(VEC3F_NULL, 2), r);
    Check(got, r, c.e, c.line);
  }
}

TEST(SegmentVsCylindreTest, CapsSideAndPathsAlongTheAxis) {
  const Cylindre_K cyl = MakeCylindre({0, 0, 0}, Y, 2, 1);
  struct Case {
    int line;
    Segment_K seg;
    float held;
    Expect e;
  };
  const float none = CollisionReport_K::kNoContact;
  const Case cases[] = {
      {__LINE__, {{0, -1, 0}, Y, 5}, none, {true, 1, {0, 0, 0}, {0, -1, 0}}},  // bottom cap
      {__LINE__, {{0.5f, 3, 0}, -Y, 5}, none, {true, 1, {0.5f, 2, 0}, {0, 1, 0}}},  // top cap
      {__LINE__, {{-3, 1, 0}, X, 10}, none, {true, 2, {-1, 1, 0}, {-1, 0, 0}}},  // side
      {__LINE__, {{-3, 1, 0}, X, 2}, none, {true, 2, {-1, 1, 0}, {-1, 0, 0}}},  // ends on the side
      {__LINE__, {{-3, 1, 0}, X, 1.9f}, none, {false}},
      {__LINE__, {{0, 1, 0}, X, 10}, none, {false}},   // starts inside
      {__LINE__, {{-3, 2.5f, 0}, X, 10}, none, {false}},  // passes above the top
      {__LINE__, {{2, -1, 0}, Y, 5}, none, {false}},   // beside, along the axis
      // Along the axis from inside: no projected length, no side, no NaN.
      {__LINE__, {{0, 1, 0}, Y, 5}, none, {false}},
      {__LINE__, {{-3, 1, 0}, X, 10}, 2.0f, {true, 2, {-1, 1, 0}, {-1, 0, 0}}},
      {__LINE__, {{-3, 1, 0}, X, 10}, 1.5f, {false}},
      // A cap hit outside the report's range ends the test at once.
      {__LINE__, {{0.9f, -1, 0}, Y, 5}, 0.5f, {false}},
  };
  for (const Case& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    const bool got = SegmentVsCylindre(c.seg, cyl, r);
    Check(got, r, c.e, c.line);
    if (got) {
      EXPECT_FALSE(std::isnan(r.normal.x));
    }
  }
}

TEST(SphereVsCylindreTest, SideEndDiscsAndTheAxisFallback) {
  const Cylindre_K cyl = MakeCylindre({0, 0, 0}, Y, 2, 1);
  const float h = std::sqrt(0.5f);
  struct Case {
    int line;
    Sphere_K s;
    Expect e;
  };
  const Case cases[] = {
      {__LINE__, {{3, 1, 0}, 2.5f}, {true, 2, {1, 1, 0}, {1, 0, 0}}},
      {__LINE__, {{3, 1, 0}, 2.0f}, {false}},  // touching the side is no contact
      {__LINE__, {{0.5f, 1, 0}, 1}, {true, -0.5f, {1, 1, 0}, {1, 0, 0}}},
      // On the axis: the first perpendicular of the axis.
      {__LINE__, {{0, 1, 0}, 0.5f}, {true, -1, {0, 1, -1}, {0, 0, -1}}},
      {__LINE__, {{0.5f, -0.5f, 0}, 1}, {true, 0.5f, {0.5f, 0, 0}, {0, -1, 0}}},  // under the bottom disc
      {__LINE__, {{2, -1, 0}, 2}, {true, std::sqrt(2.0f), {1, 0, 0}, {h, -h, 0}}},  // near the rim
      {__LINE__, {{0, 3, 0}, 1}, {false}},  // touching the top
      {__LINE__, {{0, 2.5f, 0}, 1}, {true, 0.5f, {0, 2, 0}, {0, 1, 0}}},
  };
  for (const Case& c : cases) {
    CollisionReport_K r;
    Check(SphereVsCylindre(c.s, cyl, r), r, c.e, c.line);
  }
  CollisionReport_K r = ReportAt(0.4f);
  EXPECT_FALSE(SphereVsCylindre(Sphere_K({0, 2.5f, 0}, 1), cyl, r));
}

TEST(SphereVsBoxTest, OutsideCornerInsideAndCentre) {
  const Box_K box = AxisBox({0, 0, 0}, {1, 2, 3});
  const float h = std::sqrt(0.5f);
  struct Case {
    int line;
    Sphere_K s;
    Expect e;
  };
  const Case cases[] = {
      {__LINE__, {{1.5f, 0, 0}, 1}, {true, 0.5f, {1, 0, 0}, {1, 0, 0}}},
      {__LINE__, {{2, 0, 0}, 1}, {true, 1, {1, 0, 0}, {1, 0, 0}}},  // exactly touching a face
      {__LINE__, {{2.01f, 0, 0}, 1}, {false}},
      {__LINE__, {{2, 3, 0}, 2}, {true, std::sqrt(2.0f), {1, 2, 0}, {h, h, 0}}},  // corner region
      {__LINE__, {{0, -2.5f, 0}, 1}, {true, 0.5f, {0, -2, 0}, {0, -1, 0}}},
      // Inside: nearest face, distance depth + r, point (depth + 2r)/2 behind the centre.
      {__LINE__, {{0.5f, 0, 0}, 0.25f}, {true, 0.75f, {0, 0, 0}, {1, 0, 0}}},
      {__LINE__, {{0, 0, -2.5f}, 1}, {true, 1.5f, {0, 0, -1.25f}, {0, 0, -1}}},
      {__LINE__, {{5, 0, 0}, 1}, {false}},
  };
  for (const Case& c : cases) {
    CollisionReport_K r;
    Check(SphereVsBox(c.s, box, r), r, c.e, c.line);
    EXPECT_EQ(SphereVsBox(c.s, box), c.e.hit) << "line " << c.line;
  }
}

TEST(SphereVsBoxTest, CentreAtTheBoxCentreTakesTheFirstAxisOutwards) {
  // Equal depths: the x axis wins. Its sign would be that of 0; the contact
  // takes the axis itself so that the normal has a length.
  const Box_K box = MakeBox(Quat(0, std::sin(0.3f), 0, std::cos(0.3f)), {1, 2, 3}, {1, 1, 1});
  CollisionReport_K r;
  ASSERT_TRUE(SphereVsBox(Sphere_K({1, 2, 3}, 0.5f), box, r));
  ExpectNear(r.normal.Xyz(), box.GetAxis(0), 1e-6f);
  EXPECT_FLOAT_EQ(r.distance, 1.5f);
  ExpectNear(r.point.Xyz(), Vec3f(1, 2, 3) - box.GetAxis(0), 1e-5f);  // (depth + 2r)/2 = 1 behind
}

TEST(SegmentVsBoxTest, SlabBoundaries) {
  const Box_K box = AxisBox({0, 0, 0}, {1, 1, 1});
  struct Case {
    int line;
    Segment_K seg;
    bool hit;
  };
  const Case cases[] = {
      {__LINE__, {{-3, 0, 0}, X, 2}, true},  // ends exactly on a face
      {__LINE__, {{-3, 0, 0}, X, 1.9f}, false},
      {__LINE__, {{-3, 0.5f, 0}, X, 10}, true},  // parallel to the y slab, inside it
      {__LINE__, {{-3, 1.5f, 0}, X, 10}, false},  // parallel, outside: that slab decides
      {__LINE__, {{-3, 1, 0}, X, 10}, true},  // parallel, on its bound
      {__LINE__, {{0, 0, 0}, X, 10}, true},   // starts inside
      {__LINE__, {{3, 0, 0}, X, 10}, false},  // box behind
      {__LINE__, {{0.5f, 0.5f, 0.5f}, X, 0}, true},
      {__LINE__, {{1.5f, 0.5f, 0.5f}, X, 0}, false},
      {__LINE__, {{-3, -3, 0}, Vec3f(1, 1, 0) / std::sqrt(2.0f), 10}, true},
      {__LINE__, {{-3, -0.9f, 0}, Vec3f(1, 1, 0) / std::sqrt(2.0f), 10}, false},  // passes by a corner
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentVsBox(c.seg, box), c.hit) << "line " << c.line;
}

TEST(SegmentVsBoxTest, ReportsTheEntryFaceOrFromInsideTheExitFace) {
  Quat turn;
  turn = Vec3f(0, 0.5f, 0);  // a turn about y
  const Box_K box = MakeBox(turn, {5, 0, 0}, {1, 2, 3});
  const Vec3f a0 = box.GetAxis(0);
  struct Case {
    int line;
    Segment_K seg;
    bool hit;
    float distance;
    Vec3f normal;  // always against the segment's direction
  };
  const Case cases[] = {
      {__LINE__, {{5, 10, 0}, Vec3f(0, -1, 0), 20}, true, 8, {0, 1, 0}},  // through the top
      {__LINE__, {{5, -10, 0}, Vec3f(0, 1, 0), 20}, true, 8, {0, -1, 0}},
      {__LINE__, {{5, 10, 0}, Vec3f(0, -1, 0), 7.9f}, false, 0, {}},  // stops short
      {__LINE__, {{5, 10, 0}, Vec3f(0, 1, 0), 20}, false, 0, {}},     // points away
      // From inside: the face it leaves by, its normal still against the
      // direction.
      {__LINE__, {{5, 0, 0}, Vec3f(0, -1, 0), 20}, true, 2, {0, 1, 0}},
      {__LINE__, {{5, 0.5f, 0}, a0, 20}, true, 1, -a0},
      {__LINE__, {{5, 0, 0}, Vec3f(0, -1, 0), 1.5f}, false, 0, {}},  // ends inside
      // Parallel to the x slab and outside it.
      {__LINE__, {Vec3f(5, 10, 0) + a0 * 1.5f, Vec3f(0, -1, 0), 20}, false, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    CollisionReport_K r;
    ASSERT_EQ(SegmentVsBox(c.seg, box, r), c.hit);
    if (!c.hit) {
      EXPECT_FALSE(r.IsIntersect());
      continue;
    }
    EXPECT_NEAR(r.distance, c.distance, 1e-4f);
    ExpectNear(r.normal.Xyz(), c.normal, 1e-5f);
    ExpectNear(r.point.Xyz(), c.seg.origin + c.seg.direction * c.distance, 1e-4f);
  }
  // A nearer contact already held wins, and so does one held at the same
  // distance; a farther one is replaced.
  for (const float held : {3.0f, 8.0f}) {
    CollisionReport_K r = ReportAt(held);
    EXPECT_FALSE(SegmentVsBoxNew(cases[0].seg, box, r)) << held;
    EXPECT_EQ(r.point.x, 99.0f) << held;
  }
  CollisionReport_K farther = ReportAt(8.01f);
  EXPECT_TRUE(SegmentVsBoxNew(cases[0].seg, box, farther));
}

TEST(PointVsBoxTest, FacesCountAsInside) {
  const Box_K box = MakeBox(Quat(0, 0, std::sin(0.4f), std::cos(0.4f)), {1, 1, 1}, {1, 2, 3});
  const Vec3f c(1, 1, 1);
  EXPECT_TRUE(PointVsBox(c, box));
  EXPECT_TRUE(PointVsBox(c + box.GetAxis(2) * 2.999f, box));
  EXPECT_FALSE(PointVsBox(c + box.GetAxis(2) * 3.001f, box));
  EXPECT_FALSE(PointVsBox(c - box.GetAxis(0) * 1.001f, box));
  EXPECT_TRUE(PointVsBox(c + box.GetAxis(0) * 0.999f + box.GetAxis(1) * 1.999f, box));
}

TEST(SphereVsCapsuleTest, TouchingBesideCountsButNotBeyondTheEnds) {
  const Capsule_K cap({0, 0, 0}, X, 4, 0.5f);
  struct Case {
    int line;
    Vec3f centre;
    bool overlap;
  };
  const Case cases[] = {
      {__LINE__, {2, 1, 0}, true},     // touching beside
      {__LINE__, {2, 1.01f, 0}, false},
      {__LINE__, {5, 0, 0}, false},   // touching beyond the end
      {__LINE__, {4.9f, 0, 0}, true},
      {__LINE__, {-1, 0, 0}, false},  // touching before the start
      {__LINE__, {-0.9f, 0, 0}, true},
  };
  for (const Case& c : cases) {
    const Sphere_K s(c.centre, 0.5f);
    EXPECT_EQ(SphereVsCapsule(s, cap), c.overlap) << "line " << c.line;
    // The columns: the offset moved into the ground plane (z), any height.
    const Sphere_K column(Vec3f(c.centre.x, 7, c.centre.y), 0.5f);
    EXPECT_EQ(CylinderSphereVsCapsule(column, cap), c.overlap) << "line " << c.line;
    const Sphere_K wide(Vec3f(c.centre.x, -7, c.centre.y), 1.0f);
    EXPECT_EQ(CylinderSphereVsSegment(wide, cap), c.overlap) << "line " << c.line;
  }
}

TEST(SphereVsEdgeTest, WorkedCaseAndTheStripPlaneNormal) {
  CollisionReport_K r = ReportAt(0.01f);  // a nearer contact is replaced all the same
  ASSERT_TRUE(SphereVsEdge(Sphere_K({3, 2, 0.3f}, 2), P4(0, 0, 0), P4(2, 1, 0), r));
  ExpectNear(r.point.Xyz(), Vec3f(2, 1.5f, 0), 1e-5f);
  EXPECT_NEAR(r.distance, std::sqrt(1.34f), 1e-5f);
  ExpectNear(r.normal.Xyz(), Z, 1e-5f);

  struct Case {
    int line;
    Sphere_K s;
    Vec4f a, b;
    Expect e;
  };
  const Case cases[] = {
      // Below the edge: the point is clamped onto it, the normal stays the plane's.
      {__LINE__, {{1, -1, 0.5f}, 2}, P4(0, 0, 0), P4(2, 0, 0), {true, std::sqrt(1.25f), {1, 0, 0}, {0, 0, 1}}},
      {__LINE__, {{1, 5, -0.5f}, 1}, P4(0, 0, 0), P4(2, 0, 0), {true, 0.5f, {1, 5, 0}, {0, 0, -1}}},
      {__LINE__, {{1, 5, 1.5f}, 1}, P4(0, 0, 0), P4(2, 0, 0), {false}},
      // In the strip's plane: the horizontal perpendicular of the edge.
      {__LINE__, {{1, 1, 0}, 1}, P4(0, 0, 0), P4(2, 0, 0), {true, 0, {1, 1, 0}, {0, 0, 1}}},
      // Within 1e-3 of the strip's plane the normal still points to the centre's side.
      {__LINE__, {{1, 1, -0.0003f}, 1}, P4(0, 0, 0), P4(2, 0, 0), {true, 0.0003f, {1, 1, 0}, {0, 0, -1}}},
      {__LINE__, {{1, 1, 0.0003f}, 1}, P4(0, 0, 0), P4(2, 0, 0), {true, 0.0003f, {1, 1, 0}, {0, 0, 1}}},
      // A vertical edge has no ground direction: measured from its foot, no NaN.
      {__LINE__, {{0.5f, 1, 0}, 1}, P4(0, 0, 0), P4(0, 2, 0), {true, 0.5f, {0, 1, 0}, {1, 0, 0}}},
  };
  for (const Case& c : cases) {
    CollisionReport_K rr;
    Check(SphereVsEdge(c.s, c.a, c.b, rr), rr, c.e, c.line);
  }
}

TEST(SegmentVsTriTest, OneSidedWithAnEdgeTolerance) {
  // Front facing +y.
  const Vec4f A = P4(0, 0, 0), B = P4(0, 0, 1), C = P4(1, 0, 0);
  struct Case {
    int line;
    Segment_K seg;
    float held;
    Expect e;
  };
  const float none = CollisionReport_K::kNoContact;
  const Case cases[] = {
      {__LINE__, {{0.2f, 1, 0.2f}, -Y, 2}, none, {true, 1, {0.2f, 0, 0.2f}, {0, 1, 0}}},
      {__LINE__, {{0.2f, 1, 0.2f}, -Y, 1}, none, {true, 1, {0.2f, 0, 0.2f}, {0, 1, 0}}},  // ends on it
      {__LINE__, {{0.2f, 1, 0.2f}, -Y, 0.99f}, none, {false}},
      {__LINE__, {{0.2f, -1, 0.2f}, Y, 2}, none, {false}},  // from behind
      {__LINE__, {{0.2f, 0, 0.2f}, -Y, 2}, none, {false}},  // origin on the plane
      {__LINE__, {{0.2f, 1, 0.2f}, X, 2}, none, {false}},   // parallel
      {__LINE__, {{0.2f, 1, 0.2f}, Y, 2}, none, {false}},   // moving away
      {__LINE__, {{0.5f, 1, -0.00005f}, -Y, 2}, none, {true, 1, {0.5f, 0, -0.00005f}, {0, 1, 0}}},
      {__LINE__, {{0.5f, 1, -0.0002f}, -Y, 2}, none, {false}},  // beyond the tolerance
      {__LINE__, {{0.2f, 1, 0.2f}, -Y, 2}, 1.0f, {true, 1, {0.2f, 0, 0.2f}, {0, 1, 0}}},
      {__LINE__, {{0.2f, 1, 0.2f}, -Y, 2}, 0.99f, {false}},
  };
  for (const Case& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    Check(SegmentVsTri(c.seg, A, B, C, r), r, c.e, c.line);
  }
  CollisionReport_K r;
  EXPECT_FALSE(SegmentVsTri(Segment_K({0.5f, 1, 0.5f}, -Y, 2), P4(0, 0, 0), P4(1, 0, 1), P4(2, 0, 2), r));
}

TEST(SegmentVsTriTest, QuantisedCornersAreExpandedFirst) {
  Vec3f_S16_K a, b, c;
  a.Set(Vec3f(0, 0, 0));
  b.Set(Vec3f(0, 0, 1));
  c.Set(Vec3f(1, 0, 0));
  CollisionReport_K r;
  ASSERT_TRUE(SegmentVsTri(Segment_K({0.25f, 2, 0.25f}, -Y, 5), a, b, c, r));
  EXPECT_FLOAT_EQ(r.distance, 2.0f);
}

TEST(SegmentVsInfinySegTest, HitsFromEitherSideWithTheNormalFacingTheOrigin) {
  const Vec4f A = P4(0, 0, 0), B = P4(2, 0, 0);
  struct Case {
    int line;
    Segment_K seg;
    Expect e;
  };
  const Case cases[] = {
      {__LINE__, {{1, 1, -3}, Z, 10}, {true, 3, {1, 1, 0}, {0, 0, -1}}},
      {__LINE__, {{1, 1, 3}, -Z, 10}, {true, 3, {1, 1, 0}, {0, 0, 1}}},
      {__LINE__, {{1, 1000, -3}, Z, 10}, {true, 3, {1, 1000, 0}, {0, 0, -1}}},  // unbounded upwards
      {__LINE__, {{1, -1, -3}, Z, 10}, {false}},   // below the edge
      {__LINE__, {{2.5f, 1, -3}, Z, 10}, {false}},  // beyond an end
      {__LINE__, {{1, 1, -3}, X, 10}, {false}},    // parallel
      {__LINE__, {{1, 1, -3}, Z, 2.9f}, {false}},
  };
  for (const Case& c : cases) {
    CollisionReport_K r;
    Check(SegmentVsInfinySeg(c.seg, A, B, r), r, c.e, c.line);
  }
}

TEST(DistLineLineTest, SignedForCrossingLinesAndPositiveForParallelOnes) {
  const Segment_K l1({0, 0, 0}, X, 1);
  EXPECT_FLOAT_EQ(DistLineLine(l1, Segment_K({0, 0, 1}, Y, 1)), -1.0f);
  EXPECT_FLOAT_EQ(DistLineLine(l1, Segment_K({0, 0, 1}, -Y, 1)), 1.0f);
  EXPECT_FLOAT_EQ(DistLineLine(l1, Segment_K({7, 3, 4}, X, 1)), 5.0f);
  EXPECT_FLOAT_EQ(DistLineLine(l1, Segment_K({7, -3, -4}, -X, 1)), 5.0f);
}

}  // namespace

// The contact generators of the object queries, each adding at most one
// contact to a list; inside a box they report -depth, unlike the report form.
TEST(SphereContactGeneratorTest, ContactsOfEachObstacleKind) {
  const Box_K box = AxisBox(Vec3f(0, 0, 0), Vec3f(1, 2, 3));
  const Cylindre_K cyl{Vec3f(0, 0, 0), 2, Y, 0, 1};
  const Vec4f a(0, 0, 0, 1), b(0, 0, 4, 1), c(4, 0, 0, 1);  // facing +y
  struct Row {
    const char* what;
    std::function<bool(ColSphereResultArray_K&)> add;
    Expect e;
  };
  const Row rows[] = {
      {"spheres on one centre", [](auto& out) { return SphereVsSphere({{0, 0, 0}, 1}, {{0, 0, 0}, 1}, out, 7); },
       {true, -1, {0, 0, 1}, {0, 0, 1}}},
      {"spheres just touching", [](auto& out) { return SphereVsSphere({{2, 0, 0}, 1}, {{0, 0, 0}, 1}, out, 7); }, {}},
      {"box, centre on its centre",
       [&](auto& out) { return SphereVsBox({{0, 0, 0}, 1}, box, out, 7); }, {true, -1, {-1, 0, 0}, X}},
      {"box, above a face", [&](auto& out) { return SphereVsBox({{0, 2.5f, 0}, 1}, box, out, 7); },
       {true, 0.5f, {0, 2, 0}, Y}},
      {"cylinder, under its base", [&](auto& out) { return SphereVsCylindre({{0, -0.5f, 0}, 1}, cyl, out, 7); },
       {true, 0.5f, {0, 0, 0}, -Y}},
      {"cylinder, beside it", [&](auto& out) { return SphereVsCylindre({{1.5f, 1, 0}, 1}, cyl, out, 7); },
       {true, 0.5f, {1, 1, 0}, X}},
      {"triangle, from the front", [&](auto& out) { return SphereVsTri({{1, 0.5f, 1}, 1}, a, b, c, out, 7); },
       {true, 0.5f, {1, 0, 1}, Y}},
      {"triangle, from behind", [&](auto& out) { return SphereVsTri({{1, -0.5f, 1}, 1}, a, b, c, out, 7); }, {}},
      {"triangle, beyond its corner", [&](auto& out) { return SphereVsTri({{-0.5f, 0.5f, -0.5f}, 1}, a, b, c, out, 7); },
       {true, std::sqrt(0.75f), {0, 0, 0}, Y}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ColSphereResultArray_K out;
    ASSERT_EQ(r.add(out), r.e.hit);
    ASSERT_EQ(out.GetSize(), r.e.hit ? 1 : 0);
    if (!r.e.hit) continue;
    EXPECT_NEAR(out[0].distance, r.e.distance, 1e-5f);
    ExpectNear(out[0].point, r.e.point, 1e-5f, "point");
    ExpectNear(out[0].normal, r.e.normal, 1e-5f, "normal");
    EXPECT_EQ(out[0].flags, 7u);
    EXPECT_EQ(out[0].node, nullptr);
  }
}

}  // namespace collisiontools_ktest

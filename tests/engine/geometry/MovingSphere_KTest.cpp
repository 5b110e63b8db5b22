/*
 * Checks the swept-sphere queries against spheres, vertices, edges, faces, boxes and cylinders,
 * where a capsule stands for a sphere moving from its origin along a direction. Most tests are
 * tables: a row's held distance is put into a report, the query runs on that report, and Check
 * compares the return value, distance, centre and normal. The held distance matters because the
 * report is both input and output: a contact already in it can make a query refuse a later one.
 * Two further tests draw random paths and compare the box and cylinder queries with a first touch
 * found numerically from a separate distance function.
 */
#include "engine/geometry/MovingSphere_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/geometry/CollisionTools_K.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/GlmBridge.h"

namespace movingsphere_ktest {

namespace {

using namespace geomtest;

const Vec3f X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
// As a held distance this stands for a report with no earlier contact, so only the length of the
// path limits the hit.
const float kNone = CollisionReport_K::kNoContact;

// A row for a miss is written as {false}; the remaining members keep their defaults and are not
// compared.
struct Expect {
  bool hit = false;
  float distance = 0.0f;
  Vec3f point{0, 0, 0}, normal{0, 0, 0};
};

// The ASSERT leaves only this helper, not the calling test, so a wrong hit flag ends one row and
// the loop goes on with the next. After an expected miss the contents of the report are not
// examined.
void Check(bool got, const CollisionReport_K& r, const Expect& e, int line, float tol = 1e-5f) {
  SCOPED_TRACE(testing::Message() << "case at line " << line);
  ASSERT_EQ(got, e.hit);
  if (!e.hit) return;
  EXPECT_NEAR(r.distance, e.distance, tol);
  ExpectNear(r.point.Xyz(), e.point, tol, "point");
  ExpectNear(r.normal.Xyz(), e.normal, tol, "normal");
}

// The capsule's braces give start centre, unit direction, travel length and radius, in that order.
// The line member is filled from __LINE__, so a failure inside the shared loop can be traced to
// its row.
struct SweepCase {
  int line;
  Capsule_K cap;
  float held;
  Expect e;
};

TEST(MovingSphereVsSphereTest, FirstTouchStartOverlapAndTheEndOfTravel) {
  // With both radii 1, touch comes when the centres are 2 apart, so a start at x = 0 travels 5 - 2
  // = 3. The expected point is the moving centre at that moment, (3, 0, 0), not the spot on the
  // surface at x = 4.
  const Sphere_K obstacle({5, 0, 0}, 1);
  const SweepCase cases[] = {
      {__LINE__, {{0, 0, 0}, X, 10, 1}, kNone, {true, 3, {3, 0, 0}, {-1, 0, 0}}},
      {__LINE__, {{0, 0, 0}, X, 3, 1}, kNone, {false}},  // first touch exactly at the end: refused
      {__LINE__, {{0, 0, 0}, X, 10, 1}, 3.0f, {true, 3, {3, 0, 0}, {-1, 0, 0}}},  // a tie replaces
      {__LINE__, {{0, 0, 0}, X, 10, 1}, 2.9f, {false}},
      // Overlapping at the start: distance 0 whatever the report held.
      {__LINE__, {{4, 0, 0}, X, 10, 1}, 0.5f, {true, 0, {4, 0, 0}, {-1, 0, 0}}},
      {__LINE__, {{4, 0, 0}, X, 0, 1}, kNone, {true, 0, {4, 0, 0}, {-1, 0, 0}}},  // at rest, overlapping
      {__LINE__, {{0, 0, 0}, X, 0, 1}, kNone, {false}},  // at rest in front
      {__LINE__, {{5.5f, 0, 0}, X, 10, 1}, kNone, {false}},  // centre behind the start, overlapping
      {__LINE__, {{5, 0, 0}, X, 10, 1}, kNone, {true, 0, {5, 0, 0}, {0, 1, 0}}},  // on the centre
      {__LINE__, {{0, 2.01f, 0}, X, 10, 1}, kNone, {false}},
  };
  for (const SweepCase& c : cases) {
    // Each row needs a fresh report, since a distance left by an earlier hit would limit the next
    // query. Check takes the report by reference, so it sees what the query wrote whatever order
    // the arguments are evaluated in.
    CollisionReport_K r = ReportAt(c.held);
    Check(MovingSphereVsSphere(c.cap, obstacle, r), r, c.e, c.line);
  }
}

TEST(MovingSphereVsVertexTest, AcceptsATouchAtTheEndAndFallsBackOnTheVertex) {
  // A vertex has no radius of its own, so a sphere of radius 2 touches it after 5 - 2 = 3. A path
  // of length 3 counts as a hit here, whereas the sphere query refuses a touch at the very end.
  const Vec4f v = P4(5, 0, 0);
  const SweepCase cases[] = {
      {__LINE__, {{0, 0, 0}, X, 10, 2}, kNone, {true, 3, {3, 0, 0}, {-1, 0, 0}}},
      {__LINE__, {{0, 0, 0}, X, 3, 2}, kNone, {true, 3, {3, 0, 0}, {-1, 0, 0}}},  // the end is accepted
      {__LINE__, {{0, 0, 0}, X, 2.9f, 2}, kNone, {false}},
      // Started exactly on the vertex: the fallback normal, not a NaN.
      {__LINE__, {{5, 0, 0}, X, 10, 2}, kNone, {true, 0, {5, 0, 0}, {0, 1, 0}}},
  };
  for (const SweepCase& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    Check(MovingSphereVsVertex(c.cap, v, r), r, c.e, c.line);
  }
}

TEST(MovingSphereVsEdgeTest, SideOfTheEdgeOnly) {
  // The edge stands at x = 5 from y = -1 to y = 1, so a unit sphere moving along X touches it
  // after 4. The height of the centre at touch decides: 0.9 lies between the ends and hits, 1.5
  // does not, although the sphere still reaches the end vertex.
  const Vec4f a = P4(5, -1, 0), b = P4(5, 1, 0);
  const SweepCase cases[] = {
      {__LINE__, {{0, 0, 0}, X, 10, 1}, kNone, {true, 4, {4, 0, 0}, {-1, 0, 0}}},
      {__LINE__, {{0, 0.9f, 0}, X, 10, 1}, kNone, {true, 4, {4, 0.9f, 0}, {-1, 0, 0}}},
      {__LINE__, {{0, 1.5f, 0}, X, 10, 1}, kNone, {false}},  // passes beyond an end: the vertex's
      {__LINE__, {{4.5f, 0, 0}, X, 10, 1}, 0.1f, {true, 0, {4.5f, 0, 0}, {-1, 0, 0}}},  // start overlap
      {__LINE__, {{4.5f, 3, 0}, X, 10, 1}, kNone, {false}},  // touches the line beyond the end
      {__LINE__, {{0, 0, 0}, X, 4, 1}, kNone, {true, 4, {4, 0, 0}, {-1, 0, 0}}},
      {__LINE__, {{0, 0, 0}, X, 3.9f, 1}, kNone, {false}},
      {__LINE__, {{6, 0, 0}, X, 10, 1}, kNone, {false}},  // moving away
      // Along the edge at exactly the radius: no projected travel, no NaN.
      {__LINE__, {{4, -5, 0}, Y, 10, 1}, kNone, {false}},
  };
  for (const SweepCase& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    Check(MovingSphereVsEdge(c.cap, a, b, r), r, c.e, c.line);
    // The direction form with its distance pre-check gives the same answers.
    CollisionReport_K rd = ReportAt(c.held);
    // The direction form takes the unit direction in xyz and the edge length in w: from (5, -1,
    // 0), two units along Y end at b. It gets its own report because the first call has already
    // written its distance into r.
    Check(MovingSphereVsDirEdge(c.cap, a, Vec4f(0, 1, 0, 2), rd), rd, c.e, c.line);
  }
  CollisionReport_K r;
  // The start is 25 from the edge while travel plus radius is only 11, so distance alone is enough
  // to refuse it.
  EXPECT_FALSE(MovingSphereVsDirEdge(Capsule_K({-20, 0, 0}, X, 10, 1), a, Vec4f(0, 1, 0, 2), r));
}

TEST(MovingSphereVsEdgeInfinyUpTest, UnboundedBeyondItsFarEnd) {
  // Origin, direction and length give a lower end at y = -1 and a nominal upper end at y = 1. The
  // query must ignore the upper end, so a path at y = 50 still hits after 4, but must keep the
  // lower one, so a path at y = -3 misses.
  const Segment_K edge({5, -1, 0}, Y, 2);
  CollisionReport_K r;
  ASSERT_TRUE(MovingSphereVsEdgeInfinyUp(Capsule_K({0, 50, 0}, X, 10, 1), edge, r));
  EXPECT_FLOAT_EQ(r.distance, 4.0f);
  CollisionReport_K below;
  EXPECT_FALSE(MovingSphereVsEdgeInfinyUp(Capsule_K({0, -3, 0}, X, 10, 1), edge, below));
  // Ground-plane pre-check: 15 away with a reach of 5 + 1 + 2.
  CollisionReport_K far;
  EXPECT_FALSE(MovingSphereVsEdgeInfinyUp(Capsule_K({20, 0, 0}, -X, 5, 1), edge, far));
}

TEST(MovingSphereVsEdgeInfinyUpTest, AStartCentredOnTheEdgesLineTakesANormalAcrossTheEdge) {
  // An upright edge (a wall's end): a normal along it would read as a floor
  // to a mover. Across the edge the normal opposes the path; along it, it is
  // still across.
  const Segment_K edge({5, -1, 0}, Y, 2);
  const struct {
    int line;
    Capsule_K cap;
    // A zero vector means that no particular direction is expected; such a row is checked only for
    // unit length and for being perpendicular to the edge.
    Vec3f normal;
  } cases[] = {
      {__LINE__, {{5, 60, 0}, X, 1, 0.5f}, {-1, 0, 0}},
      {__LINE__, {{5, 60, 0}, Vec3f(3, 0, 2) / std::sqrt(13.0f), 1, 0.5f}, Vec3f(-3, 0, -2) / std::sqrt(13.0f)},
      {__LINE__, {{5, 0, 0}, Y, 1, 0.5f}, {0, 0, 0}},  // along the edge: any unit vector across it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    // Both forms must agree on these starts. The bounded edge runs up to y = 1000 so that the
    // start heights 0 and 60 lie between its ends, as they do for the unbounded edge.
    for (int bounded = 0; bounded < 2; ++bounded) {
      CollisionReport_K r;
      ASSERT_TRUE(bounded ? MovingSphereVsEdge(c.cap, P4(5, -1, 0), P4(5, 1000, 0), r)
                          : MovingSphereVsEdgeInfinyUp(c.cap, edge, r));
      EXPECT_EQ(r.distance, 0.0f);
      ExpectNear(r.point.Xyz(), c.cap.origin, 1e-6f, "point");
      const Vec3f n = r.normal.Xyz();
      EXPECT_NEAR(n.GetNorm(), 1.0f, 1e-3f);
      EXPECT_NEAR(n * Y, 0.0f, 1e-6f) << "across the edge";
      // Travel along the edge has no component across it, so there is no single right normal to
      // compare with in that row.
      if (c.normal.GetNorm2() > 0) ExpectNear(n, c.normal, 1e-3f, "normal");
    }
  }
}

TEST(MovingSphereVsTriTest, OneSidedFaceWithStartContact) {
  // Front facing +y.
  const Vec4f A = P4(-5, 0, -5), B = P4(-5, 0, 5), C = P4(5, 0, -5);
  const SweepCase cases[] = {
      {__LINE__, {{-1, 5, -1}, -Y, 10, 1}, kNone, {true, 4, {-1, 1, -1}, {0, 1, 0}}},
      {__LINE__, {{-1, -2, -1}, Y, 10, 1}, kNone, {false}},  // starts behind
      {__LINE__, {{-1, 0.5f, -1}, -Y, 10, 1}, 0.2f, {true, 0, {-1, 0.5f, -1}, {0, 1, 0}}},  // touching
      {__LINE__, {{-1, 0.5f, -1}, Y, 10, 1}, kNone, {false}},  // touching but moving away
      {__LINE__, {{4, 0.5f, 4}, -Y, 10, 1}, kNone, {false}},   // touching the plane outside
      {__LINE__, {{4, 5, 4}, -Y, 10, 1}, kNone, {false}},      // edges are not part of the face
      {__LINE__, {{-1, 5, -1}, -Y, 4, 1}, kNone, {true, 4, {-1, 1, -1}, {0, 1, 0}}},
      {__LINE__, {{-1, 5, -1}, -Y, 3.9f, 1}, kNone, {false}},
      {__LINE__, {{-1, 5, -1}, X, 10, 1}, kNone, {false}},  // parallel
  };
  for (const SweepCase& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    Check(MovingSphereVsTri(c.cap, A, B, C, r), r, c.e, c.line);
  }
  // The overload for Vec3f_S16_K corners must give the same distance of 4 for the same triangle
  // and path as the float corners.
  Vec3f_S16_K qa, qb, qc;
  qa.Set(A.Xyz());
  qb.Set(B.Xyz());
  qc.Set(C.Xyz());
  CollisionReport_K r;
  ASSERT_TRUE(MovingSphereVsTri(Capsule_K({-1, 5, -1}, -Y, 10, 1), qa, qb, qc, r));
  EXPECT_FLOAT_EQ(r.distance, 4.0f);
}

TEST(MovingSphereVsQuadTest, FourEdgedInsideTest) {
  // The point (0.9, -0.9) lies on D's side of the diagonal from A to C, so testing triangle ABC
  // alone would miss it. At x = 1.1 the sphere of radius 0.5 overhangs the quad, but its centre
  // projects outside, and only the face counts.
  const Vec4f A = P4(-1, 0, -1), B = P4(-1, 0, 1), C = P4(1, 0, 1), D = P4(1, 0, -1);
  const SweepCase cases[] = {
      {__LINE__, {{0.9f, 3, -0.9f}, -Y, 10, 0.5f}, kNone, {true, 2.5f, {0.9f, 0.5f, -0.9f}, {0, 1, 0}}},
      {__LINE__, {{1.1f, 3, 0}, -Y, 10, 0.5f}, kNone, {false}},
      {__LINE__, {{0, -3, 0}, Y, 10, 0.5f}, kNone, {false}},
  };
  for (const SweepCase& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    Check(MovingSphereVsQuad(c.cap, A, B, C, D, r), r, c.e, c.line);
  }
}

TEST(MovingSphereVsFaceInfinyUpTest, TwoSidedAndSwapsItsCornersFromBehind) {
  // The corners are not const because the query may exchange them in place. The calls below share
  // them, so each one starts with the order the previous call left.
  Vec4f a = P4(0, 0, 0), b = P4(2, 0, 0);
  const Vec4f up(0, 1, 0, 0);
  CollisionReport_K r;
  // The face spans x from 0 to 2 and rises without limit from y = 0, which is why the later hit
  // from behind can pass at y = 100.
  ASSERT_TRUE(MovingSphereVsFaceInfinyUp(Capsule_K({1, 1, 5}, -Z, 10, 1), a, b, up, r));
  EXPECT_FLOAT_EQ(r.distance, 4.0f);
  ExpectNear(r.normal.Xyz(), Z, 1e-6f);
  EXPECT_EQ(a.x, 0.0f);

  CollisionReport_K back;
  ASSERT_TRUE(MovingSphereVsFaceInfinyUp(Capsule_K({1, 100, -5}, Z, 10, 1), a, b, up, back));
  EXPECT_FLOAT_EQ(back.distance, 4.0f);
  ExpectNear(back.normal.Xyz(), -Z, 1e-6f);
  EXPECT_EQ(a.x, 2.0f);  // swapped in the caller's variables
  EXPECT_EQ(b.x, 0.0f);

  CollisionReport_K side, below, touching;
  EXPECT_FALSE(MovingSphereVsFaceInfinyUp(Capsule_K({3, 1, 5}, -Z, 10, 1), a, b, up, side));
  EXPECT_FALSE(MovingSphereVsFaceInfinyUp(Capsule_K({1, -1, 5}, -Z, 10, 1), a, b, up, below));
  // The path runs parallel to the face, but the centre starts 0.5 from it with radius 1, so the
  // overlap at the start counts as a contact at distance 0.
  ASSERT_TRUE(MovingSphereVsFaceInfinyUp(Capsule_K({1, 1, 0.5f}, X, 10, 1), a, b, up, touching));
  EXPECT_EQ(touching.distance, 0.0f);
}

TEST(MovingSphereVsBoxTest, FacesEdgesCornersAndStartOverlap) {
  const Box_K box = AxisBox({0, 0, 0}, {1, 1, 1});
  const float s3 = 1.0f / std::sqrt(3.0f), s2 = 1.0f / std::sqrt(2.0f);
  const Vec3f diag(s3, s3, s3), flat(s2, s2, 0);
  // From (-5, -5, -5) to the box corner (-1, -1, -1) is sqrt(3 * 16) = sqrt(48), about 6.93, and
  // touch comes one radius earlier, about 6.43. The edge case moves in two axes only: sqrt(2 * 16)
  // - 0.5, about 5.16.
  const float corner = std::sqrt(48.0f) - 0.5f;
  const float edge = std::sqrt(32.0f) - 0.5f;
  const SweepCase cases[] = {
      {__LINE__, {{-5, 0, 0}, X, 10, 0.5f}, kNone, {true, 3.5f, {-1.5f, 0, 0}, {-1, 0, 0}}},
      {__LINE__, {{0, 0, 6}, -Z, 10, 0.5f}, kNone, {true, 4.5f, {0, 0, 1.5f}, {0, 0, 1}}},
      {__LINE__, {{-5, -5, -5}, diag, 20, 0.5f}, kNone,
       {true, corner, Vec3f(-5, -5, -5) + diag * corner, -diag}},
      {__LINE__, {{-5, -5, 0}, flat, 20, 0.5f}, kNone, {true, edge, Vec3f(-5, -5, 0) + flat * edge, -flat}},
      {__LINE__, {{-1.2f, 0, 0}, X, 10, 0.5f}, 0.1f, {true, 0, {-1.2f, 0, 0}, {-1, 0, 0}}},  // overlapping
      {__LINE__, {{-5, 2, 0}, X, 10, 0.5f}, kNone, {false}},
  };
  for (const SweepCase& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    Check(MovingSphereVsBox(c.cap, box, r), r, c.e, c.line, 1e-4f);
  }
  // Every face, hit straight at its middle, gives its outward normal.
  const Box_K turned = MakeBox(Quat(0.2f, 0.3f, 0.1f, 0.927f), {1, 2, 3}, {1, 2, 3});
  // Indices 0 to 2 take the positive axes and 3 to 5 the negative ones. Each start lies 5 outside
  // its face, so the expected travel is 5 - 0.5 = 4.5 whatever the half extent. The unequal half
  // sizes make a mixed-up axis show as a wrong distance.
  for (int i = 0; i < 6; ++i) {
    const Vec3f axis = turned.GetAxis(i % 3) * (i < 3 ? 1.0f : -1.0f);
    const float half = (i % 3 == 0 ? 1.0f : (i % 3 == 1 ? 2.0f : 3.0f));
    const Vec3f start = turned.GetCenter() + axis * (half + 5.0f);
    CollisionReport_K r;
    ASSERT_TRUE(MovingSphereVsBox(Capsule_K(start, -axis, 10, 0.5f), turned, r)) << i;
    EXPECT_NEAR(r.distance, 4.5f, 1e-3f) << i;
    ExpectNear(r.normal.Xyz(), axis, 1e-3f, "face normal");
  }
}

TEST(MovingSphereVsCylindreTest, CapsSideRimAndNoStartContact) {
  const float H = 2.0f;
  // The axis starts at the base, so the solid spans y from 0 to 2. In the rim row the centre ends
  // 0.4 outside the radius and 0.3 above the top; sqrt(0.16 + 0.09) = 0.5 is the sphere's radius.
  // That gives a travel of 3 - 1.4 = 1.6 and a normal of (0.4, 0.3) / 0.5 = (0.8, 0.6).
  const Cylindre_K cyl = MakeCylindre({0, 0, 0}, Y, H, 1);
  const SweepCase cases[] = {
      {__LINE__, {{0, -3, 0}, Y, 10, 0.5f}, kNone, {true, 2.5f, {0, -0.5f, 0}, {0, -1, 0}}},  // bottom cap
      {__LINE__, {{0.5f, 6, 0}, -Y, 10, 0.5f}, kNone, {true, 3.5f, {0.5f, 2.5f, 0}, {0, 1, 0}}},  // top cap
      {__LINE__, {{-5, 1, 0}, X, 10, 0.5f}, kNone, {true, 3.5f, {-1.5f, 1, 0}, {-1, 0, 0}}},  // side
      {__LINE__, {{-5, 1, 0}, X, 10, 0.5f}, 3.5f, {false}},  // strict: a tie keeps the earlier contact
      // A start overlapping the cylinder gets no contact (the box test would give 0).
      {__LINE__, {{-1.2f, 1, 0}, X, 10, 0.5f}, kNone, {false}},
      {__LINE__, {{0, 1, 0}, Y, 10, 0.5f}, kNone, {false}},
      {__LINE__, {{-5, 1, 1.6f}, X, 10, 0.5f}, kNone, {false}},  // passes beside
      // Rim: centre brought to 1.4 from the axis, 0.3 above the top.
      {__LINE__, {{3, H + 0.3f, 0}, -X, 10, 0.5f}, kNone, {true, 1.6f, {1.4f, H + 0.3f, 0}, {0.8f, 0.6f, 0}}},
  };
  for (const SweepCase& c : cases) {
    CollisionReport_K r = ReportAt(c.held);
    Check(MovingSphereVsCylindre(c.cap, cyl, r), r, c.e, c.line, 2e-3f);
  }
  // The box at the same place reports the overlapping start.
  CollisionReport_K box;
  ASSERT_TRUE(MovingSphereVsBox(Capsule_K({-1.2f, 1, 0}, X, 10, 0.5f), AxisBox({0, 1, 0}, {1, 1, 1}), box));
  EXPECT_EQ(box.distance, 0.0f);
}

// Exact distance from p to the solid box.
double DistToBox(const Vec3f& p, const Box_K& box) {
  const Vec3f v = p - box.GetCenter();
  const Vec3f h = box.GetHalf();
  double sum = 0;
  const float hs[3] = {h.x, h.y, h.z};
  for (int i = 0; i < 3; ++i) {
    const double l = v * box.GetAxis(i);
    // A projection within the half extent adds nothing, so a point inside the box gives 0. With
    // all half extents 1, a local point (4, 5, 0) has excesses 3, 4 and 0, hence distance 5.
    const double e = std::fabs(l) > hs[i] ? std::fabs(l) - hs[i] : 0.0;
    sum += e * e;
  }
  return std::sqrt(sum);
}

TEST(MovingSphereVsBoxTest, FirstTouchAgreesWithAFineSearchOnRandomPaths) {
  MathRandom rnd;
  int hits = 0, misses = 0;
  for (int i = 0; i < 300; ++i) {
    const Vec3f half(rnd.Uniform(0.3f, 2), rnd.Uniform(0.3f, 2), rnd.Uniform(0.3f, 2));
    const Box_K box = MakeBox(rnd.Rot(), rnd.Vec(2), half);
    const float r = rnd.Uniform(0.1f, 1.0f);
    const Vec3f start = box.GetCenter() + rnd.Unit() * rnd.Uniform(3, 7);
    const Vec3f target = box.GetCenter() + rnd.Vec(2.5f);
    const Capsule_K cap(start, (target - start) / (target - start).GetNorm(), 12, r);
    // Starts that overlap are left out because the query answers them with distance 0 by its own
    // rule, not by a first touch. They do occur: the box diagonal plus the radius can exceed the
    // smallest start offset of 3.
    if (DistToBox(start, box) <= r + 0.01) continue;
    // The search keeps lo at the last clear step and hi at the first touching one; hi stays at -1
    // if the path ends without a touch.
    double lo = 0, hi = -1;
    for (double t = 0; t <= cap.length; t += 0.002) {
      if (DistToBox(cap.origin + cap.direction * float(t), box) <= r) {
        hi = t;
        break;
      }
      lo = t;
    }
    CollisionReport_K rep;
    const bool got = MovingSphereVsBox(cap, box, rep);
    if (hi < 0) {
      EXPECT_FALSE(got) << i;
      ++misses;
      continue;
    }
    // Forty halvings shrink the 0.002 bracket to about 2e-15, so what remains is rounding, far
    // below the 2e-3 tolerance.
    for (int k = 0; k < 40; ++k) {
      const double m = (lo + hi) / 2;
      (DistToBox(cap.origin + cap.direction * float(m), box) <= r ? hi : lo) = m;
    }
    ASSERT_TRUE(got) << i;
    ++hits;
    EXPECT_NEAR(rep.distance, hi, 2e-3) << i;
    // At first touch the reported centre must lie exactly one radius from the box. This checks the
    // point without relying on the search.
    EXPECT_NEAR(DistToBox(rep.point.Xyz(), box), r, 2e-3) << i;
  }
  // Without these minimum counts the loop could pass while nearly every path took the same branch
  // or was skipped.
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 20);
}

// Exact distance from p to the solid cylinder.
double DistToCylindre(const Vec3f& p, const Cylindre_K& c) {
  const Vec3f v = p - c.base;
  const double h = v * c.axis;
  // By Pythagoras the distance from the axis is what the axial part h leaves over, which needs a
  // unit axis. Rounding can make the difference slightly negative for a point on the axis, and
  // fmax keeps the square root from giving NaN.
  const double rad = std::sqrt(std::fmax(0.0, double(v.GetNorm2()) - h * h));
  const double dh = h < 0 ? -h : (h > c.height ? h - c.height : 0.0);
  const double dr = rad > c.radius ? rad - c.radius : 0.0;
  return std::sqrt(dh * dh + dr * dr);
}

TEST(MovingSphereVsCylindreTest, FirstTouchAgreesWithAFineSearchOnRandomPaths) {
  MathRandom rnd;
  int hits = 0, rims = 0;
  for (int i = 0; i < 400; ++i) {
    const Cylindre_K cyl = MakeCylindre(rnd.Vec(2), rnd.Unit(), rnd.Uniform(0.5f, 3), rnd.Uniform(0.3f, 1.5f));
    const float r = rnd.Uniform(0.1f, 1.0f);
    // The aim is taken around a point on the axis between 1 below the base and 1 above the top, so
    // that paths also reach the caps and rims.
    const Vec3f mid = cyl.base + cyl.axis * rnd.Uniform(-1, cyl.height + 1);
    const Vec3f start = mid + rnd.Unit() * rnd.Uniform(3, 6);
    const Vec3f target = mid + rnd.Vec(1.5f);
    const Capsule_K cap(start, (target - start) / (target - start).GetNorm(), 12, r);
    // An overlapping start must be skipped here: the query reports no contact for it, while the
    // search would find one at 0.
    if (DistToCylindre(start, cyl) <= r + 0.01) continue;
    // First touch by stepping and then bisecting the distance function.
    double lo = 0, hi = -1;
    for (double t = 0; t <= cap.length; t += 0.002) {
      if (DistToCylindre(cap.origin + cap.direction * float(t), cyl) <= r) {
        hi = t;
        break;
      }
      lo = t;
    }
    CollisionReport_K rep;
    const bool got = MovingSphereVsCylindre(cap, cyl, rep);
    if (hi < 0) {
      EXPECT_FALSE(got) << i;
      continue;
    }
    for (int k = 0; k < 40; ++k) {
      const double m = (lo + hi) / 2;
      (DistToCylindre(cap.origin + cap.direction * float(m), cyl) <= r ? hi : lo) = m;
    }
    ASSERT_TRUE(got) << i;
    ++hits;
    EXPECT_NEAR(rep.distance, hi, 2e-3) << i;
    // The normal points from the obstacle to the centre at first touch.
    const Vec3f P = rep.point.Xyz();
    const float eps = 1e-3f;
    // With the right unit normal, a step of eps raises the distance by nearly eps. The limit of
    // 0.8 rejects a normal tilted by more than about 37 degrees, since cos 37 is about 0.8, and
    // one that points inward.
    const double grow = DistToCylindre(P + rep.normal.Xyz() * eps, cyl) - DistToCylindre(P, cyl);
    EXPECT_GT(grow, 0.8 * eps) << i;
    EXPECT_NEAR(rep.normal.Xyz().GetNorm(), 1.0f, 1e-4f);
    const float along = (P - cyl.base) * cyl.axis;
    // A centre beyond an end of the axis and also outside the radius is nearest to the circular
    // rim, not to a cap or the side.
    if (along < 0 || along > cyl.height) {
      const Vec3f radial = P - cyl.base - cyl.axis * along;
      if (radial.GetNorm() > cyl.radius) ++rims;
    }
  }
  EXPECT_GT(hits, 100);
  EXPECT_GT(rims, 10);  // the torus path was exercised
}

}  // namespace

}  // namespace movingsphere_ktest

#include "engine/geometry/PatchContact_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/program/Globals.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/SurfaceScope.h"

namespace patchcontact_ktest {

using geomtest::ExpectNear;
using geomtest::ReportAt;

namespace {

constexpr long L = 3;

// The slot of a flat patch on y = 0 looking up, whose grid is
// G[r][c] = (c, 0, r) times `unit`; `shear` moves each point along x by
// shear times its z.
Vec4f* FlatSlot(SurfaceScope& scope, float unit = 1.0f, float shear = 0.0f, const char* name = "FLAT") {
  PatchGridSpec spec;
  spec.cell = 3 * unit;
  spec.facesUp = true;
  SurfaceRecord r = MakePatchGrid(spec);
  for (auto& v : r.points.vertices) v[0] += shear * v[2];
  Surface_K* s = scope.Load(r, nullptr, name);
  return s ? s->GetCollisionPtr(0) : nullptr;
}

bool HasContactAt(const ColSphereResultArray_K& a, const Vec3f& p, float distance) {
  for (long i = 0; i < a.GetSize(); ++i)
    if ((a[i].point - p).GetNorm() < 1e-4f && std::fabs(a[i].distance - distance) < 1e-4f) return true;
  return false;
}

}  // namespace

TEST(PatchContact_KTest, SphereVsPatchTouchesTheFaceOrTheNearestEdgeBeyondIt) {
  SurfaceScope scope;
  Vec4f* slot = FlatSlot(scope);
  ASSERT_NE(slot, nullptr);
  struct Row {
    const char* what;
    Vec3f centre;
    float radius;
    long contacts;
    Vec3f point;
    float distance;
  } rows[] = {
      {"resting on the face", {1.2f, 1, 1.7f}, 1, 1, {1.2f, 0, 1.7f}, 1},
      {"sunk below the face", {1.2f, -0.5f, 1.7f}, 1, 1, {1.2f, 0, 1.7f}, -0.5f},
      {"in front, beside the border", {3.4f, 0.3f, 1.5f}, 0.6f, 1, {3, 0, 1.5f}, 0.5f},
      {"behind, beside the border", {3.4f, -0.3f, 1.5f}, 0.6f, 0, {}, 0},
      {"out of reach", {1.2f, 1.01f, 1.7f}, 1, 0, {}, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ColSphereResultArray_K out;
    EXPECT_EQ(SphereVsPatch(Sphere_K(r.centre, r.radius), slot, out, L, 0x123), r.contacts > 0);
    ASSERT_EQ(out.GetSize(), r.contacts);
    if (!r.contacts) continue;
    ExpectNear(out[0].point, r.point, 1e-5f);
    EXPECT_NEAR(out[0].distance, r.distance, 1e-5f);
    ExpectNear(out[0].normal, Vec3f(0, 1, 0), 1e-6f);
    EXPECT_EQ(out[0].flags, 0x123u);
    EXPECT_EQ(out[0].node, nullptr);
  }
}

TEST(PatchContact_KTest, SphereVsPatchMeasuresBesideAnObtuseCornerToTheNearestEdge) {
  SurfaceScope scope;
  // Sheared so that the first triangle of quad (0, 0), (0,0,0), (2,0,1),
  // (3,0,1), is obtuse at (2,0,1). Beyond that corner, over (2.2, 1.15),
  // the first edge it lies beyond reaches it at the corner, 0.25 away; its
  // side z = 1 reaches it 0.15 away, at (2.2, 0, 1).
  Vec4f* slot = FlatSlot(scope, 1, 2);
  ASSERT_NE(slot, nullptr);
  ColSphereResultArray_K out;
  SphereVsPatch(Sphere_K({2.2f, 0.1f, 1.15f}, 0.2f), slot, out, L, 0);
  EXPECT_TRUE(HasContactAt(out, Vec3f(2.2f, 0, 1), std::sqrt(0.15f * 0.15f + 0.01f)));
}

TEST(PatchContact_KTest, LineVsPatchStopsOnlyOnTheFrontOfAFaceAndKeepsATie) {
  SurfaceScope scope;
  Vec4f* slot = FlatSlot(scope);
  ASSERT_NE(slot, nullptr);
  struct Row {
    const char* what;
    Vec3f origin, direction;
    float length, held;
    bool hit;
    float t;
  } rows[] = {
      {"down onto the face", {1.2f, 2, 1.7f}, {0, -1, 0}, 5, 1e10f, true, 2},
      {"from behind, through it", {1.2f, -2, 1.7f}, {0, 1, 0}, 5, 1e10f, false, 0},
      {"down, stopping short", {1.2f, 2, 1.7f}, {0, -1, 0}, 1.9f, 1e10f, false, 0},
      {"down, ending on it", {1.2f, 2, 1.7f}, {0, -1, 0}, 2, 1e10f, true, 2},
      {"a nearer contact held", {1.2f, 2, 1.7f}, {0, -1, 0}, 5, 1.5f, false, 0},
      {"the same distance held", {1.2f, 2, 1.7f}, {0, -1, 0}, 5, 2, false, 0},
      {"a farther contact held", {1.2f, 2, 1.7f}, {0, -1, 0}, 5, 2.001f, true, 2},
      {"beside the patch", {3.2f, 2, 1.7f}, {0, -1, 0}, 5, 1e10f, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CollisionReport_K report = ReportAt(r.held);
    EXPECT_EQ(LineVsPatch(Segment_K(r.origin, r.direction, r.length), slot, report, L), r.hit);
    if (r.hit) {
      EXPECT_NEAR(report.distance, r.t, 1e-5f);
      ExpectNear(report.point.Xyz(), r.origin + r.direction * r.t, 1e-5f);
      EXPECT_EQ(report.point.w, 1);
      ExpectNear(report.normal.Xyz(), Vec3f(0, 1, 0), 1e-6f);
    } else {
      EXPECT_EQ(report.distance, r.held);
    }
  }
}

// At levels of one to nine quads a side, a segment down the normal onto the
// middle of any triangle stops on that triangle.
TEST(PatchContact_KTest, LineVsPatchFindsEveryTriangleAtEveryLevel) {
  for (long level : {1L, 3L, 5L, 9L}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    ColSurfaceCache_K cache(level);
    SurfaceScope scope;
    gData.ColSurfaceCache = &cache;  // the scope puts the previous cache back
    PatchGridSpec spec;
    spec.cell = 3;
    spec.facesUp = true;
    spec.height = [](float x, float z) { return 0.3f * std::sin(x) + 0.2f * std::cos(z); };
    Surface_K* s = scope.Load(MakePatchGrid(spec));
    ASSERT_NE(s, nullptr);
    Vec4f* slot = s->GetCollisionPtr(0);
    ASSERT_NE(slot, nullptr);
    const long n = level + 1;
    const auto G = [&](long r, long c) { return slot[r * n + c].Xyz(); };
    for (long r = 0; r < level; ++r)
      for (long c = 0; c < level; ++c)
        for (int k = 0; k < 2; ++k) {
          const Vec3f a = G(r, c), b = k == 0 ? G(r + 1, c) : G(r + 1, c + 1), d = k == 0 ? G(r + 1, c + 1) : G(r, c + 1);
          const Vec4f& normal = slot[n * n + 3 * (r * level + c) + 1 + k];
          const Vec3f middle = (a + b + d) * (1.0f / 3), up = normal.Xyz();
          CollisionReport_K report = ReportAt(1e10f);
          ASSERT_TRUE(LineVsPatch(Segment_K(middle + up * 0.05f, -up, 0.1f), slot, report, level))
              << r << " " << c << " " << k;
          EXPECT_NEAR(report.distance, 0.05f, 1e-4f) << r << " " << c << " " << k;
          EXPECT_EQ(report.normal.Xyz(), up) << r << " " << c << " " << k;
          ExpectNear(report.point.Xyz(), middle, 1e-4f);
        }
  }
}

TEST(PatchContact_KTest, TheSphereAndTheSegmentTakeASeamOfADistanceBeyondAnEdgeOnQuadsOfAnySize) {
  // Down onto the patch's border x = 3 × unit, just beyond it: within 1e-5
  // it still counts as the face, farther out not, on large and small quads.
  struct Row {
    float unit, beyond;
    bool face;
  } rows[] = {{1, 0.5e-5f, true}, {1, 2e-5f, false}, {0.01f, 0.5e-5f, true}, {0.01f, 2e-5f, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "unit " << r.unit << ", " << r.beyond << " beyond");
    SurfaceScope scope;
    Vec4f* slot = FlatSlot(scope, r.unit);
    ASSERT_NE(slot, nullptr);
    const float x = 3 * r.unit + r.beyond, z = 1.5f * r.unit;
    CollisionReport_K report = ReportAt(1e10f);
    EXPECT_EQ(LineVsPatch(Segment_K({x, 1, z}, {0, -1, 0}, 2), slot, report, L), r.face);
    // A sphere resting there touches the face below its centre, or else the
    // border's edge.
    ColSphereResultArray_K out;
    ASSERT_TRUE(SphereVsPatch(Sphere_K({x, 0.001f, z}, 0.002f), slot, out, L, 0));
    EXPECT_FLOAT_EQ(out[0].point.x, r.face ? x : 3 * r.unit);
  }
}

TEST(PatchContact_KTest, MovingSphereVsPatchMeetsFacesItMovesAgainstAndMarksItsGrid) {
  SurfaceScope scope;
  // Quads 3 wide: in the middle of a triangle a sphere of radius 1 resting
  // 0.9 high reaches no edge or vertex of the grid.
  Vec4f* slot = FlatSlot(scope, 3);
  ASSERT_NE(slot, nullptr);
  const Vec3f start(3.879f, 0.9f, 5.121f);  // the in-centre of triangle 1 of quad (1, 1)
  Vec3f down(0.01f, -1, 0);
  down.Normalize();
  Vec3f slanting(1, -0.01f, 0);
  slanting.Normalize();
  struct Row {
    const char* what;
    Capsule_K capsule;
    float held;
    bool hit;
    float t;
  } rows[] = {
      {"parallel to the face it overlaps", {start, {1, 0, 0}, 0.3f, 1}, 1e10f, false, 0},
      {"slightly into the face it overlaps", {start, slanting, 0.3f, 1}, 1e10f, true, 0},
      {"the same, a contact at 0 held", {start, slanting, 0.3f, 1}, 0, false, 0},
      {"falling onto the face", {start + Vec3f(0, 3, 0), {0, -1, 0}, 5, 1}, 1e10f, true, 2.9f},
      {"falling, a nearer contact held", {start + Vec3f(0, 3, 0), {0, -1, 0}, 5, 1}, 2.8f, false, 0},
      {"falling, the same travel held", {start + Vec3f(0, 3, 0), {0, -1, 0}, 5, 1}, 2.9f, false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CollisionReport_K report = ReportAt(r.held);
    EXPECT_EQ(MovingSphereVsPatch(r.capsule, slot, report, L), r.hit);
    for (long i = 0; i < (L + 1) * (L + 1); ++i) EXPECT_TRUE(slot[i].w == 0 || slot[i].w == 1) << i;
    if (r.hit) {
      EXPECT_NEAR(report.distance, r.t, 1e-4f);
      ExpectNear(report.point.Xyz(), r.capsule.origin + r.capsule.direction * r.t, 1e-4f);
      ExpectNear(report.normal.Xyz(), Vec3f(0, 1, 0), 1e-6f);
      // Where it touched, in the patch's coordinates: x / 9 across, z / 9 along.
      const Vec3f touch = report.point.Xyz() - Vec3f(0, 1, 0);
      EXPECT_NEAR(report.u, touch.x / 9, 1e-4f);
      EXPECT_NEAR(report.v, touch.z / 9, 1e-4f);
    } else {
      EXPECT_EQ(report.distance, r.held);
    }
  }
  // A small sphere falling in quad (1, 1) reaches no other quad's sphere;
  // the quads after it overwrite the corners they share with it.
  CollisionReport_K report;
  MovingSphereVsPatch(Capsule_K(start + Vec3f(0, 3, 0), {0, -1, 0}, 2.5f, 0.2f), slot, report, L);
  for (long r = 0; r <= L; ++r)
    for (long c = 0; c <= L; ++c)
      EXPECT_EQ(slot[r * (L + 1) + c].w, (r == 1 && c == 1) ? 1 : 0) << r << " " << c;
}

TEST(PatchContact_KTest, MovingSphereVsPatchMeetsTheGridsEdgesAndVertices) {
  SurfaceScope scope;
  Vec4f* slot = FlatSlot(scope, 3);
  ASSERT_NE(slot, nullptr);
  struct Row {
    const char* what;
    Vec3f origin, direction;
    Vec3f centre, normal;
  } rows[] = {
      // Sliding 0.6 high along x, radius 1: it meets the grid's line x = 6.
      {"an edge of the grid", {5.05f, 0.6f, 3.9f}, {1, 0, 0}, {5.2f, 0.6f, 3.9f}, {-0.8f, 0.6f, 0}},
      // Coming down just off the patch's corner (9, 0, 9).
      {"a corner of the patch", {9.3f, 3, 9.4f}, {0, -1, 0}, {9.3f, 0.8660254f, 9.4f}, {0.3f, 0.8660254f, 0.4f}},
      // Sliding towards the diagonal of quad (0, 0) its faces are cut along,
      // right over the other diagonal, which is no edge of them.
      {"the diagonal its faces share", {0.85f, 0.6f, 2.1f}, {1, 0, 0}, {2.1f - 0.8f * std::sqrt(2.0f), 0.6f, 2.1f},
       {-0.4f * std::sqrt(2.0f), 0.6f, 0.4f * std::sqrt(2.0f)}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CollisionReport_K report;
    ASSERT_TRUE(MovingSphereVsPatch(Capsule_K(r.origin, r.direction, 5, 1), slot, report, L));
    ExpectNear(report.point.Xyz(), r.centre, 1e-3f);
    ExpectNear(report.normal.Xyz(), r.normal, 1e-3f);
  }
}

TEST(PatchContact_KTest, LineVsSplineCollideStopsAtTheWallOnTheCurvesPieces) {
  const Vec3f p0(0, 0, 0), p1(3, 0, 0);
  struct Row {
    const char* what;
    Vec3f c0, c1, origin;
    float step;
    bool hit;
    float t;
  } rows[] = {
      {"a straight curve, high above it", {1, 0, 0}, {2, 0, 0}, {1.5f, 40, -1}, 0.25f, true, 1},
      {"a straight curve, below it", {1, 0, 0}, {2, 0, 0}, {1.5f, -0.1f, -1}, 0.25f, false, 0},
      {"a straight curve, at its end", {1, 0, 0}, {2, 0, 0}, {3, 1, -1}, 1.0f / 3, true, 1},
      {"a straight curve, beyond its end", {1, 0, 0}, {2, 0, 0}, {3.01f, 1, -1}, 0.25f, false, 0},
      // The bulge z = 3t(1 - t) at x = 3t: cut at t = 0.25 and 0.5, the wall
      // at x = 1.125 stands on the chord, z = 0.65625, inside the curve.
      {"a curve, between two samples", {1, 0, 1}, {2, 0, 1}, {1.125f, 1, -1}, 0.25f, true, 1.65625f},
      {"a curve, at a sample", {1, 0, 1}, {2, 0, 1}, {1.5f, 1, -1}, 0.25f, true, 1.75f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CollisionReport_K report;
    EXPECT_EQ(LineVsSplineCollide(Segment_K(r.origin, Vec3f(0, 0, 1), 4), p0, r.c0, r.c1, p1, report, r.step), r.hit);
    if (!r.hit) continue;
    EXPECT_NEAR(report.distance, r.t, 1e-5f);
    EXPECT_LT(report.normal.z, -0.9f);  // facing the segment's origin
  }
}

}  // namespace patchcontact_ktest

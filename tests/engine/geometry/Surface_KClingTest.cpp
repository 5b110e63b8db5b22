// Cling edges of patch surfaces: the crossing of a query segment with them,
// and the two walks along an edge.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/geometry/ClingLineResult_K.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/SurfaceNodeScope.h"
#include "tools/demodisc/DemoHill.h"

namespace surface_kclingtest {

using geomtest::ExpectNear;

namespace {

// One flat patch of side 3 on y = 0 with two straight cling edges along x
// (controls at one third and two thirds): edge 0 on z = 0, edge 1 on z = 3,
// hung from its other side (flag 0x1).
SurfaceRecord Ledges() {
  PatchGridSpec spec;
  spec.facesUp = true;
  SurfaceRecord r = MakePatchGrid(spec);
  r.clingEdges.push_back(MakeEdgeCol(r, GridEdgeAlongX(spec, 0, 0), 0));
  r.clingEdges.push_back(MakeEdgeCol(r, GridEdgeAlongX(spec, 1, 0), 0x1));
  return r;
}

// Across the edges at x, y, from z = -1 northwards.
Segment_K Across(float x, float y = 0, float length = 6) { return Segment_K(Vec3f(x, y, -1), Vec3f(0, 0, 1), length); }

}  // namespace

TEST(Surface_KClingTest, ASegmentCrossesAnEdgeWithinItsPiecesAndItsReach) {
  SurfaceNodeScope scope;
  const PlacedSurface p = scope.Place(Ledges(), "LEDGES");
  struct Row {
    const char* what;
    Segment_K segment;
    bool found;
    float parameter;
  } rows[] = {
      {"in the middle", Across(1.2f), true, 0.4f},
      {"at a joint of two pieces", Across(0.75f), true, 0.25f},
      {"at the edge's start", Across(0), true, 0},
      {"at the edge's end", Across(3), true, 1},
      {"beyond the start", Across(-0.01f), false, 0},
      {"beyond the end", Across(3.01f), false, 0},
      {"passing 0.02 above", Across(1.2f, 0.02f), true, 0.4f},
      {"passing 0.023 above", Across(1.2f, 0.023f), false, 0},
      {"stopping short of it", Across(1.2f, 0, 0.9f), false, 0},
      {"along it", Segment_K(Vec3f(-1, 0, 0), Vec3f(1, 0, 0), 6), false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    ClingLineResult_K result;
    EXPECT_EQ(p.surface->GetClingLines(p.node, p.datas, r.segment, result), r.found ? 1 : 0);
    EXPECT_EQ(result.found, r.found ? 1 : 0);
    if (!r.found) continue;
    EXPECT_EQ(result.clingEdge, 0u);
    EXPECT_NEAR(result.parameter, r.parameter, 1e-5f);
    ExpectNear(result.point, Vec3f(r.segment.origin.x, 0, 0), 1e-5f);
    EXPECT_NEAR(result.distance, (result.point - r.segment.origin).GetNorm(), 1e-5f);
    EXPECT_EQ(result.node, p.node);
    EXPECT_EQ(result.object, p.surface);
  }
}

TEST(Surface_KClingTest, TheNormalLiesAcrossTheEdgeOnTheSideItsFlagChooses) {
  SurfaceNodeScope scope;
  // Turned a quarter about y: the edges run along -z in the world.
  const Quat quarter(0, std::sin(0.7853982f), 0, std::cos(0.7853982f));
  const PlacedSurface p = scope.Place(Ledges(), "LEDGES", Vec3f(10, 0, 0), quarter, 2);
  const Mat4x4& m = p.node->GetWorldMatrix();
  const Vec3f along = m.RotateVector(Vec3f(1, 0, 0)) / 2;
  const Vec3f side = m.RotateVector(Vec3f(0, 0, 1)) / 2;
  for (const long k : {0L, 1L}) {
    SCOPED_TRACE(k);
    const Vec3f onEdge = m.TransformPoint(Vec3f(1.2f, 0, 3.0f * k));
    ClingLineResult_K result;
    ASSERT_EQ(p.surface->GetClingLines(p.node, p.datas, Segment_K(onEdge - side * 0.5f, side, 1), result), 1);
    EXPECT_EQ(result.clingEdge, static_cast<uint32_t>(k));
    // d x up without the flag, up x d with it.
    const Vec3f up(0, 1, 0);
    ExpectNear(result.normal, k == 0 ? (along ^ up) : (up ^ along), 1e-5f);
    EXPECT_NEAR(result.distance, 0.5f, 1e-4f);
  }
}

TEST(Surface_KClingTest, AnOriginFartherThanTheSegmentReachesFindsNothing) {
  SurfaceNodeScope scope;
  const PlacedSurface p = scope.Place(Ledges(), "LEDGES");
  // The surface's sphere reaches about 2.1 from (1.5, 0, 1.5).
  ClingLineResult_K result;
  EXPECT_EQ(p.surface->GetClingLines(p.node, p.datas, Segment_K(Vec3f(1.2f, 0, -8), Vec3f(0, 0, 1), 5), result), 0);
  EXPECT_EQ(result.found, 0);
  EXPECT_EQ(p.surface->GetClingLines(p.node, p.datas, Segment_K(Vec3f(1.2f, 0, -8), Vec3f(0, 0, 1), 9), result), 1);
}

TEST(Surface_KClingTest, TwoSurfacesLeaveTheCrossingNearerTheOriginWhicheverIsAskedFirst) {
  SurfaceNodeScope scope;
  Surface_K* ledges = scope.Load(Ledges(), "LEDGES");
  const PlacedSurface nearer = scope.Place(ledges, "NEAR", Vec3f(0, 0, 2));
  const PlacedSurface farther = scope.Place(ledges, "FAR", Vec3f(0, 0, 10));
  const Segment_K segment = Across(1.2f, 0, 20);
  for (const bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "nearer first" : "farther first");
    ClingLineResult_K result;
    const PlacedSurface& a = nearFirst ? nearer : farther;
    const PlacedSurface& b = nearFirst ? farther : nearer;
    a.surface->GetClingLines(a.node, a.datas, segment, result);
    b.surface->GetClingLines(b.node, b.datas, segment, result);
    ASSERT_EQ(result.found, 1);
    EXPECT_EQ(result.node, nearer.node);
    EXPECT_EQ(result.clingEdge, 0u);
    EXPECT_NEAR(result.distance, 3, 1e-5f);
  }
}

TEST(Surface_KClingTest, TheWalksMeasureAnEdgeByTheChordsOfItsPieces) {
  SurfaceNodeScope scope;
  Surface_K* hill = scope.Load(DemoHill::Surface(), "HILL");
  Surface_K* ledges = scope.Load(Ledges(), "LEDGES");
  const PlacedSurface placed = scope.Place(hill, "HILL", Vec3f(5, 1, -3), Quat(0, 0.3f, 0, 0.9539392f), 1.5f);
  const Mat4x4& m = placed.node->GetWorldMatrix();
  // The step's edge, a curve: its ends and its chords, in the node's world.
  const Edge& e = hill->GetEdges()[hill->GetClingEdge(0)->edge];
  const Vec3f start = m.TransformPoint(hill->GetVertices()[e.start]);
  const Vec3f end = m.TransformPoint(hill->GetVertices()[e.end]);
  Vec3f pos;
  EXPECT_NEAR(hill->GetEdgeLengthAndPosFromT(m, 0, 0, &pos), 0, 1e-6f);
  ExpectNear(pos, start, 1e-4f);
  const float total = hill->GetEdgeLengthAndPosFromT(m, 0, 1, &pos);
  ExpectNear(pos, end, 1e-4f);
  EXPECT_GE(total, (end - start).GetNorm());
  EXPECT_NEAR(hill->GetEdgePosAndTFromLen(m, 0, 0, pos), 0, 1e-6f);
  ExpectNear(pos, start, 1e-4f);
  EXPECT_EQ(hill->GetEdgePosAndTFromLen(m, 0, total + 1, pos), 1);
  ExpectNear(pos, end, 1e-4f);
  // Each walk undoes the other, and both name the same point.
  for (const float t : {0.1f, 0.25f, 0.4f, 0.62f, 0.9f}) {
    Vec3f a, b;
    const float length = hill->GetEdgeLengthAndPosFromT(m, 0, t, &a);
    EXPECT_NEAR(hill->GetEdgePosAndTFromLen(m, 0, length, b), t, 1e-5f) << t;
    ExpectNear(a, b, 1e-4f, std::to_string(t).c_str());
  }
  // On a straight edge the length is t times the edge's.
  Mat4x4 identity;
  identity.SetIdentity();
  for (const float t : {0.0f, 0.2f, 0.5f, 0.77f, 1.0f}) {
    Vec3f at;
    EXPECT_NEAR(ledges->GetEdgeLengthAndPosFromT(identity, 1, t, &at), 3 * t, 1e-5f) << t;
    ExpectNear(at, Vec3f(3 * t, 0, 3), 1e-5f);
    EXPECT_NEAR(ledges->GetEdgePosAndTFromLen(identity, 1, 3 * t, at), t, 1e-5f) << t;
  }
  EXPECT_EQ(ledges->GetClingEdge(2), nullptr);
  EXPECT_EQ(ledges->GetEdgeLengthAndPosFromT(identity, 2, 0.5f, nullptr), 0);
}

}  // namespace surface_kclingtest

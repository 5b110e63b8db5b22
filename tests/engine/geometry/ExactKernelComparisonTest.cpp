// The primitive tests against CGAL's exact kernel on random cases. A case is
// compared only when the exact answer does not change under a small grow or
// shrink of the shapes (1e-3), so float rounding and the tests' own 1e-4
// tolerances cannot decide it. Where the engine's rule deliberately differs
// from the plain geometric answer (one-sided faces, the start overlap of a
// moving sphere, the depth convention inside a box), the test says so.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/intersections.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>

#include "engine/geometry/CollisionFastTriangle_K.h"
#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/MovingSphere_K.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/GlmBridge.h"

namespace exactkernelcomparisontest {

namespace {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Point = Kernel::Point_3;
using ESegment = Kernel::Segment_3;
using ETriangle = Kernel::Triangle_3;
using Cuboid = Kernel::Iso_cuboid_3;
using ESphere = Kernel::Sphere_3;

using namespace geomtest;

constexpr double kBand = 1e-3;

Point E(const Vec3f& v) { return Point(v.x, v.y, v.z); }

// Scaled about its centroid (exact in the kernel).
ETriangle Scaled(const Vec3f& a, const Vec3f& b, const Vec3f& c, double k) {
  const Point g = CGAL::centroid(E(a), E(b), E(c));
  auto s = [&](const Vec3f& p) { return g + (E(p) - g) * Kernel::FT(k); };
  return ETriangle(s(a), s(b), s(c));
}

// From o over (1 + k) times the travel.
ESegment Stretched(const Vec3f& o, const Vec3f& end, double k) {
  return ESegment(E(o), E(o) + (E(end) - E(o)) * Kernel::FT(1.0 + k));
}

// The first point of the segment in the triangle, as a distance from its start.
std::optional<double> ExactHit(const ESegment& s, const ETriangle& t) {
  const auto x = CGAL::intersection(s, t);
  if (!x) return std::nullopt;
  if (const Point* p = boost::get<Point>(&*x)) return std::sqrt(CGAL::to_double(CGAL::squared_distance(s.source(), *p)));
  const ESegment* seg = boost::get<ESegment>(&*x);
  return std::sqrt(CGAL::to_double(std::min(CGAL::squared_distance(s.source(), seg->source()),
                                            CGAL::squared_distance(s.source(), seg->target()))));
}

// Whether the exact answer is the same for the shrunk and the grown case.
template <class F>
std::optional<bool> Stable(F hitWith) {
  const bool small = hitWith(-kBand), large = hitWith(kBand);
  if (small != large) return std::nullopt;
  return small;
}

// A triangle without slivers, so that the band moves its edges by a useful amount.
bool WellShaped(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
  const float area2 = ((b - a) ^ (c - a)).GetNorm();
  const float longest = std::fmax((b - a).GetNorm(), std::fmax((c - b).GetNorm(), (a - c).GetNorm()));
  return area2 > 0.3f * longest * longest;
}

Vec3f Unit(const Vec3f& v) { return v / v.GetNorm(); }

// A point of the triangle, or near it.
Vec3f Near(MathRandom& rnd, const Vec3f& a, const Vec3f& b, const Vec3f& c, float spread) {
  float u = rnd.Uniform(0, 1), v = rnd.Uniform(0, 1);
  if (u + v > 1) {
    u = 1 - u;
    v = 1 - v;
  }
  return a + (b - a) * u + (c - a) * v + rnd.Vec(spread);
}

TEST(ExactKernelComparison, SegmentVsTriAgreesOnFrontHitsAndDistances) {
  MathRandom rnd;
  int compared = 0, hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3f a = rnd.Vec(5), b = rnd.Vec(5), c = rnd.Vec(5);
    if (!WellShaped(a, b, c)) continue;
    const Vec3f n = Unit((b - a) ^ (c - a));
    const Vec3f o = rnd.Vec(8);
    // Past a point of (or near) the triangle, so that about half the cases hit.
    const Vec3f aim = Near(rnd, a, b, c, 1.0f);
    const Vec3f end = aim + (aim - o) * rnd.Uniform(-0.2f, 1.0f);
    const float s = n * o - n * a;
    if (std::fabs(s) < 0.01f || (end - o).GetNorm() < 0.1f) continue;
    const Segment_K seg(o, end);
    CollisionReport_K r;
    const bool got = SegmentVsTri(seg, Vec4f(a), Vec4f(b), Vec4f(c), r);
    if (s < 0.0f) {
      // One-sided: from behind the engine's triangle answers nothing.
      EXPECT_FALSE(got) << i;
      continue;
    }
    const auto stable = Stable([&](double k) { return ExactHit(Stretched(o, end, k), Scaled(a, b, c, 1 + k)).has_value(); });
    if (!stable) continue;
    ++compared;
    ASSERT_EQ(got, *stable) << i;
    if (!got) continue;
    ++hits;
    const auto exact = ExactHit(ESegment(E(o), E(end)), ETriangle(E(a), E(b), E(c)));
    ASSERT_TRUE(exact.has_value()) << i;
    EXPECT_NEAR(r.distance, *exact, 1e-4 * (1 + *exact)) << i;
  }
  EXPECT_GT(compared, 1000);
  EXPECT_GT(hits, 200);
}

TEST(ExactKernelComparison, SegmentVsBoxAgreesWithTheExactCuboid) {
  MathRandom rnd;
  int compared = 0, hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3f half(rnd.Uniform(0.2f, 3), rnd.Uniform(0.2f, 3), rnd.Uniform(0.2f, 3));
    const Box_K box = MakeBox(rnd.Rot(), rnd.Vec(5), half);
    // The segment in box coordinates (exact for the kernel), handed to the
    // engine in world space.
    const Vec3f p = rnd.Vec(6), q = rnd.Vec(3);
    auto world = [&box](const Vec3f& l) {
      return box.GetCenter() + box.GetAxis(0) * l.x + box.GetAxis(1) * l.y + box.GetAxis(2) * l.z;
    };
    if ((q - p).GetNorm() < 0.1f) continue;
    const bool got = SegmentVsBox(Segment_K(world(p), world(q)), box);
    const auto stable = Stable([&](double k) {
      const Point lo(-half.x - k, -half.y - k, -half.z - k), hi(half.x + k, half.y + k, half.z + k);
      return CGAL::do_intersect(Stretched(p, q, k), Cuboid(lo, hi));
    });
    if (!stable) continue;
    ++compared;
    hits += *stable;
    EXPECT_EQ(got, *stable) << i;
  }
  EXPECT_GT(compared, 2500);
  EXPECT_GT(hits, 500);
}

// Exact distance from a point to the surface of the cuboid, over its twelve
// triangles.
double ExactDistToSurface(const Point& c, const Vec3f& h) {
  const Point v[8] = {{h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z},
                      {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}};
  const int faces[6][4] = {{0, 1, 2, 3}, {0, 4, 5, 1}, {0, 3, 7, 4}, {6, 5, 4, 7}, {6, 7, 3, 2}, {6, 2, 1, 5}};
  Kernel::FT best = -1;
  for (const auto& f : faces)
    for (const ETriangle& t : {ETriangle(v[f[0]], v[f[1]], v[f[2]]), ETriangle(v[f[0]], v[f[2]], v[f[3]])}) {
      const Kernel::FT d = CGAL::squared_distance(c, t);
      if (best < 0 || d < best) best = d;
    }
  return std::sqrt(CGAL::to_double(best));
}

TEST(ExactKernelComparison, SphereVsBoxAgreesOnContactsAndDistances) {
  MathRandom rnd;
  int compared = 0, outside = 0, inside = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3f half(rnd.Uniform(0.5f, 3), rnd.Uniform(0.5f, 3), rnd.Uniform(0.5f, 3));
    const Box_K box = MakeBox(rnd.Rot(), rnd.Vec(5), half);
    const Vec3f l = rnd.Vec(5);
    const float radius = rnd.Uniform(0.1f, 2.5f);
    const Vec3f centre = box.GetCenter() + box.GetAxis(0) * l.x + box.GetAxis(1) * l.y + box.GetAxis(2) * l.z;
    CollisionReport_K r;
    const bool got = SphereVsBox(Sphere_K(centre, radius), box, r);
    EXPECT_EQ(got, SphereVsBox(Sphere_K(centre, radius), box)) << i;
    const auto stable = Stable([&](double k) {
      const double rk = radius + k;
      return CGAL::do_intersect(ESphere(E(l), Kernel::FT(rk * rk)), Cuboid(Point(-half.x, -half.y, -half.z), E(half)));
    });
    if (!stable) continue;
    ++compared;
    ASSERT_EQ(got, *stable) << i;
    if (!got) continue;
    const double surface = ExactDistToSurface(E(l), half);
    const bool in = std::fabs(l.x) < half.x && std::fabs(l.y) < half.y && std::fabs(l.z) < half.z;
    if (!in) {
      ++outside;
      EXPECT_NEAR(r.distance, surface, 1e-4) << i;
      ExpectNear(r.point.Xyz() + r.normal.Xyz() * r.distance, centre, 1e-4f, "centre from the contact");
    } else {
      // Inside, the engine's distance is the depth to the nearest face plus
      // the radius, the push that brings the sphere out.
      ++inside;
      EXPECT_NEAR(r.distance - radius, surface, 1e-4) << i;
    }
  }
  EXPECT_GT(compared, 2500);
  EXPECT_GT(outside, 300);
  EXPECT_GT(inside, 100);
}

TEST(ExactKernelComparison, MovingSphereVsTriAgreesWithTheOffsetFace) {
  MathRandom rnd;
  int compared = 0, hits = 0, behind = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3f a = rnd.Vec(5), b = rnd.Vec(5), c = rnd.Vec(5);
    if (!WellShaped(a, b, c)) continue;
    const Vec3f n = Unit((b - a) ^ (c - a));
    const float radius = rnd.Uniform(0.1f, 1.5f);
    const Vec3f o = rnd.Vec(8);
    const Vec3f aim = Near(rnd, a, b, c, 1.0f) + n * radius;
    const Vec3f target = aim + (aim - o) * rnd.Uniform(-0.2f, 1.0f);
    const float h = n * o - n * a;
    if ((target - o).GetNorm() < 0.1f) continue;
    const Capsule_K cap(o, Unit(target - o), (target - o).GetNorm(), radius);
    CollisionReport_K r;
    const bool got = MovingSphereVsTri(cap, Vec4f(a), Vec4f(b), Vec4f(c), r);
    if (h <= 0.0f) {
      // One-sided: a start behind the plane reports nothing.
      EXPECT_FALSE(got) << i;
      ++behind;
      continue;
    }
    // A start touching the plane is the engine's own case (distance 0),
    // tested elsewhere; here the sphere starts clear of it.
    if (h < radius + 0.01f) continue;
    // The centre's first touch of the face is its entry into the face pushed
    // out by the radius.
    const Vec3f off = n * radius;
    const Vec3f end = cap.origin + cap.direction * cap.length;
    const auto stable = Stable([&](double k) {
      return ExactHit(Stretched(o, end, k), Scaled(a + off, b + off, c + off, 1 + k)).has_value();
    });
    if (!stable) continue;
    ++compared;
    ASSERT_EQ(got, *stable) << i;
    if (!got) continue;
    ++hits;
    const auto exact = ExactHit(ESegment(E(o), E(end)), ETriangle(E(a + off), E(b + off), E(c + off)));
    ASSERT_TRUE(exact.has_value()) << i;
    EXPECT_NEAR(r.distance, *exact, 1e-4 * (1 + *exact)) << i;
    ExpectNear(r.point.Xyz(), o + cap.direction * r.distance, 1e-4f, "centre at first touch");
  }
  EXPECT_GT(compared, 800);
  EXPECT_GT(hits, 200);
  EXPECT_GT(behind, 200);
}

TEST(ExactKernelComparison, SegmentVsBoxNewHitsTheExactEntryOrFromInsideTheExit) {
  MathRandom rnd;
  int entries = 0, exits = 0, misses = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3f half(rnd.Uniform(0.2f, 3), rnd.Uniform(0.2f, 3), rnd.Uniform(0.2f, 3));
    const Box_K box = MakeBox(rnd.Rot(), rnd.Vec(5), half);
    // In box coordinates for the kernel, in world space for the engine.
    const Vec3f p = i % 3 ? rnd.Vec(6) : rnd.Vec(2), q = rnd.Vec(6);
    auto world = [&box](const Vec3f& l) {
      return box.GetCenter() + box.GetAxis(0) * l.x + box.GetAxis(1) * l.y + box.GetAxis(2) * l.z;
    };
    if ((q - p).GetNorm() < 0.1f) continue;
    const Segment_K seg(world(p), world(q));
    CollisionReport_K r;
    const bool got = SegmentVsBoxNew(seg, box, r);
    auto cuboid = [&half](double k) {
      return Cuboid(Point(-half.x - k, -half.y - k, -half.z - k), Point(half.x + k, half.y + k, half.z + k));
    };
    // From inside, the segment counts only when it comes out.
    auto hitWith = [&](double k) {
      const Cuboid c = cuboid(k);
      if (!c.has_on_unbounded_side(E(p))) return c.has_on_unbounded_side(E(q));
      return CGAL::do_intersect(ESegment(E(p), E(q)), c);
    };
    // Stable when neither the box's growth nor the segment's stretch decides.
    const bool small = hitWith(-kBand), large = hitWith(kBand);
    if (small != large) continue;
    ASSERT_EQ(got, small) << i;
    if (!got) {
      ++misses;
      continue;
    }
    const auto x = CGAL::intersection(ESegment(E(p), E(q)), cuboid(0));
    ASSERT_TRUE(x.has_value()) << i;
    const ESegment* part = boost::get<ESegment>(&*x);
    ASSERT_NE(part, nullptr) << i;
    const double a = std::sqrt(CGAL::to_double(CGAL::squared_distance(E(p), part->source())));
    const double b = std::sqrt(CGAL::to_double(CGAL::squared_distance(E(p), part->target())));
    const bool inside = cuboid(0).has_on_bounded_side(E(p));
    (inside ? exits : entries) += 1;
    EXPECT_NEAR(r.distance, inside ? std::max(a, b) : std::min(a, b), 1e-4 * (1 + r.distance)) << i;
    // The normal opposes the direction along the face's axis.
    EXPECT_LT(r.normal.Xyz() * seg.direction, 1e-6f) << i;
  }
  EXPECT_GT(entries, 500);
  EXPECT_GT(exits, 200);
  EXPECT_GT(misses, 500);
}

TEST(ExactKernelComparison, CompSphereVsFastTriPenRegularPathMeasuresTheExactDistance) {
  MathRandom rnd;
  int compared = 0, hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3f a = rnd.Vec(5), b = rnd.Vec(5), c = rnd.Vec(5);
    if (!WellShaped(a, b, c)) continue;
    const Vec3f n = Unit((b - a) ^ (c - a));
    const Vec3f centre = Near(rnd, a, b, c, 2.0f) + n * rnd.Uniform(-1.5f, 1.5f);
    const float radius = rnd.Uniform(0.2f, 2);
    CollisionFastTriangle_K tri;
    tri.Set(Vec4f(a), Vec4f(b), Vec4f(c));
    PENETRATION pen;
    // A positive plane distance takes the regular path on either side.
    const bool got = CompSphereVsFastTriPen(Sphere_K(centre, radius), tri, pen, false, 1.0f);
    const ETriangle exactTri(E(a), E(b), E(c));
    const double d = std::sqrt(CGAL::to_double(CGAL::squared_distance(E(centre), exactTri)));
    if (std::fabs(d - radius) < kBand) continue;
    ++compared;
    ASSERT_EQ(got, d < radius) << i;
    if (!got) continue;
    ++hits;
    // The squared distance comes out of terms as large as the squared
    // distance to the first corner, in floats.
    const double measured = radius - pen.depth;
    EXPECT_NEAR(measured * measured, d * d, 1e-6 * (1 + (centre - a).GetNorm2())) << i;
    if (d < 0.01) continue;
    // The nearest point lies on the triangle, back along the normal.
    const Vec3f nearest = centre - pen.normal.Xyz() * float(d);
    EXPECT_LT(std::sqrt(CGAL::to_double(CGAL::squared_distance(E(nearest), exactTri))), 2e-4 * (1 + d)) << i;
    ExpectNear(pen.point.Xyz(), centre - pen.normal.Xyz() * radius, 1e-5f, "contact point");
  }
  EXPECT_GT(compared, 2000);
  EXPECT_GT(hits, 500);
}

}  // namespace

}  // namespace exactkernelcomparisontest

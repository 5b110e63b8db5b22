// The surface queries and the patch tests against outside references on the
// same tessellation: segment hits against Embree's nearest front-face hit,
// sphere contacts against CGAL's closest points of each triangle and moving
// spheres against CGAL's distance from the swept centre to the faces (both in
// double precision), and cling crossings against the closest points of two
// segments in CGAL's exact arithmetic. A case whose answer
// a small change of the shapes (1e-3, or 1e-4 for the cling reach) could
// turn is not compared: rounding and the tests' own tolerances decide those.
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <embree3/rtcore.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/geometry/ClingLineResult_K.h"
#include "engine/geometry/PatchContact_K.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/SurfaceNodeScope.h"
#include "tools/demodisc/DemoHill.h"

namespace patchcontactcomparisontest {

using geomtest::ExpectNear;

namespace {

using Exact = CGAL::Exact_predicates_exact_constructions_kernel;
using Fast = CGAL::Exact_predicates_inexact_constructions_kernel;

constexpr long L = 3;
const uint64_t kFaces = ColMask(0, ~0u);

Exact::Point_3 E(const Vec3f& v) { return Exact::Point_3(v.x, v.y, v.z); }
Fast::Point_3 F(const Vec3f& v) { return Fast::Point_3(v.x, v.y, v.z); }
Vec3f V(const Exact::Point_3& p) {
  return Vec3f(static_cast<float>(CGAL::to_double(p.x())), static_cast<float>(CGAL::to_double(p.y())),
               static_cast<float>(CGAL::to_double(p.z())));
}

// One face of the tessellation: its corners in the order of its stored
// normal, and that normal.
struct Face {
  Vec3f a, b, c, n;
};

// The faces of a patch's slot, quad after quad, triangle 1 then 2.
std::vector<Face> SlotFaces(const Vec4f* slot) {
  std::vector<Face> faces;
  const long n = L + 1;
  const auto G = [&](long r, long c) { return slot[r * n + c].Xyz(); };
  for (long r = 0; r < L; ++r)
    for (long c = 0; c < L; ++c) {
      const Vec4f* quad = slot + n * n + 3 * (r * L + c);
      faces.push_back({G(r, c), G(r + 1, c), G(r + 1, c + 1), quad[1].Xyz()});
      faces.push_back({G(r, c), G(r + 1, c + 1), G(r, c + 1), quad[2].Xyz()});
    }
  return faces;
}

// The hill, turned, scaled and moved, with every face of its patches.
struct HillWorld {
  SurfaceNodeScope scope;
  PlacedSurface hill;
  std::vector<Face> local;
  HillWorld(const Vec3f& at, const Quat& rotation, float scale) {
    scope.AddMaterial("DefaultMaterialAnim", 7);
    hill = scope.Place(DemoHill::Surface(), "HILL", at, rotation, scale);
    for (long p = 0; p < hill.surface->GetPatches().GetSize(); ++p)
      for (const Face& f : SlotFaces(hill.surface->GetCollisionPtr(static_cast<unsigned short>(p))))
        local.push_back(f);
  }
  const Mat4x4& M() const { return hill.node->GetWorldMatrix(); }
};

// Embree's nearest hit on the faces' front sides.
class FrontFaces {
 public:
  explicit FrontFaces(const std::vector<Face>& faces, const Mat4x4& m) {
    device_ = rtcNewDevice(nullptr);
    scene_ = rtcNewScene(device_);
    RTCGeometry g = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    auto* v = static_cast<float*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * faces.size()));
    auto* idx = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), faces.size()));
    for (std::size_t i = 0; i < faces.size(); ++i) {
      const Vec3f corners[3] = {m.TransformPoint(faces[i].a), m.TransformPoint(faces[i].b),
                                m.TransformPoint(faces[i].c)};
      for (int k = 0; k < 3; ++k) {
        v[9 * i + 3 * k] = corners[k].x;
        v[9 * i + 3 * k + 1] = corners[k].y;
        v[9 * i + 3 * k + 2] = corners[k].z;
        idx[3 * i + k] = static_cast<unsigned>(3 * i + k);
      }
      normals_.push_back(m.RotateVector(faces[i].n));
    }
    rtcSetGeometryUserData(g, &normals_);
    rtcSetGeometryIntersectFilterFunction(g, [](const RTCFilterFunctionNArguments* args) {
      const auto& normals = *static_cast<const std::vector<Vec3f>*>(args->geometryUserPtr);
      const Vec3f n = normals[RTCHitN_primID(args->hit, args->N, 0)];
      const Vec3f d(RTCRayN_dir_x(args->ray, args->N, 0), RTCRayN_dir_y(args->ray, args->N, 0),
                    RTCRayN_dir_z(args->ray, args->N, 0));
      if (n * d >= 0) args->valid[0] = 0;  // a back face
    });
    rtcCommitGeometry(g);
    rtcAttachGeometry(scene_, g);
    rtcReleaseGeometry(g);
    rtcCommitScene(scene_);
  }
  ~FrontFaces() {
    rtcReleaseScene(scene_);
    rtcReleaseDevice(device_);
  }
  FrontFaces(const FrontFaces&) = delete;
  FrontFaces& operator=(const FrontFaces&) = delete;

  // The distance to the hit, or a negative value; near tells whether the
  // hit lies within `band` (barycentric) of its face's border.
  float Hit(const Segment_K& s, bool& near, float band = 1e-3f) const {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh{};
    rh.ray.org_x = s.origin.x;
    rh.ray.org_y = s.origin.y;
    rh.ray.org_z = s.origin.z;
    rh.ray.dir_x = s.direction.x;
    rh.ray.dir_y = s.direction.y;
    rh.ray.dir_z = s.direction.z;
    rh.ray.tnear = 0;
    rh.ray.tfar = s.length;
    rh.ray.mask = ~0u;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene_, &context, &rh);
    near = false;
    if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return -1;
    near = std::fmin(rh.hit.u, std::fmin(rh.hit.v, 1 - rh.hit.u - rh.hit.v)) < band;
    return rh.ray.tfar;
  }

 private:
  RTCDevice device_;
  RTCScene scene_;
  std::vector<Vec3f> normals_;
};

}  // namespace

TEST(PatchContactComparison, SegmentHitsAreEmbreesNearestFrontFaceHits) {
  HillWorld w(Vec3f(30, -4, 12), MathRandom().Rot(), 1.7f);
  const FrontFaces embree(w.local, w.M());
  MathRandom rnd;
  const Mat4x4& m = w.M();
  int compared = 0, hits = 0;
  for (int i = 0; i < 3000; ++i) {
    const Vec3f localOrigin(rnd.Uniform(-95, -45), rnd.Uniform(-2, 14), rnd.Uniform(-95, -45));
    // Half of them any way, half of them down onto the hill.
    Vec3f d = rnd.Unit();
    if (i % 2) {
      d = Vec3f(d.x * 0.3f, -std::fabs(d.y) - 0.5f, d.z * 0.3f);
      d = d / d.GetNorm();
    }
    const Segment_K seg(m.TransformPoint(localOrigin), m.RotateVector(d) / 1.7f, rnd.Uniform(2, 60));
    bool near = false;
    float expected = embree.Hit(seg, near);
    if (near) continue;
    if (expected < 0) {
      // A miss that a small sideways move would turn into a hit is not compared.
      Vec3f a, b;
      seg.direction.Get2OrthoVector(a, b);
      bool turns = false;
      for (const Vec3f& off : {a, -a, b, -b}) {
        bool n2;
        turns = turns || embree.Hit(Segment_K(seg.origin + off * 1e-3f, seg.direction, seg.length), n2) >= 0;
      }
      if (turns) continue;
    } else if (expected > seg.length - 1e-3f) {
      continue;
    }
    ColLineResult_K r;
    const long got = w.hill.surface->GetCollisionLines(w.hill.node, w.hill.datas, seg, r, kFaces, 0);
    ++compared;
    ASSERT_EQ(got, expected >= 0 ? 1 : 0) << "segment " << i;
    if (!got) continue;
    ++hits;
    EXPECT_NEAR(r.distance, expected, 2e-3f) << "segment " << i;
    ExpectNear(r.point.Xyz(), seg.origin + seg.direction * expected, 3e-3f, ("segment " + std::to_string(i)).c_str());
    EXPECT_LT(r.normal.Xyz() * seg.direction, 0) << "segment " << i;
  }
  EXPECT_GT(compared, 2500);
  EXPECT_GT(hits, 600);
}

TEST(PatchContactComparison, SphereContactsAreTheClosestPointsOfEachTriangle) {
  HillWorld w(Vec3f(0, 0, 0), Quat(0, 0, 0, 1), 1);
  Surface_K& s = *w.hill.surface;
  MathRandom rnd;
  int compared = 0, contacts = 0;
  for (int i = 0; i < 2000; ++i) {
    const float x = rnd.Uniform(-92, -48), z = rnd.Uniform(-92, -48), radius = rnd.Uniform(0.3f, 3);
    ColLineResult_K ground;
    if (!s.GetCollisionLines(w.hill.node, w.hill.datas, Segment_K({x, 40, z}, {0, -1, 0}, 80), ground, kFaces, 0))
      continue;
    const Vec3f centre = ground.point.Xyz() + rnd.Unit() * rnd.Uniform(0, 1.5f * radius);
    const Sphere_K sphere(centre, radius);
    for (long p = 0; p < s.GetPatches().GetSize(); ++p) {
      const Sphere_K& bound = s.GetPatches()[p].sphere;
      if ((bound.center - centre).GetNorm() > bound.radius + radius) continue;  // out of reach
      const Vec4f* slot = s.GetCollisionPtr(static_cast<unsigned short>(p));
      // What CGAL says each face gives, in the test's order.
      struct Expected {
        Vec3f point;
        float distance;
      };
      std::vector<Expected> expected;
      bool unstable = false;
      for (const Face& f : SlotFaces(slot)) {
        const Fast::Triangle_3 t(F(f.a), F(f.b), F(f.c));
        const Fast::Point_3 q = F(centre);
        const double dist = std::sqrt(CGAL::to_double(CGAL::squared_distance(q, t)));
        const float d = f.n * (centre - f.a);
        const Fast::Point_3 foot = t.supporting_plane().projection(q);
        // Its distance from the triangle's border, when it lies outside.
        const double beside = std::sqrt(CGAL::to_double(CGAL::squared_distance(foot, t)));
        if (std::fabs(dist - radius) < 1e-3 || std::fabs(d) < 1e-3f || (d < 0 && beside < 1e-3)) unstable = true;
        const bool outside = beside > 1e-9;
        if (!(dist < radius) || (d < 0 && outside)) continue;
        Fast::Point_3 nearest = foot;
        if (outside) {
          // The nearest point of the border.
          double best = -1;
          for (int k = 0; k < 3; ++k) {
            const Fast::Point_3 &a = t[k], &b = t[(k + 1) % 3];
            const Fast::Vector_3 e = b - a;
            const double along = std::clamp(CGAL::to_double(((q - a) * e) / (e * e)), 0.0, 1.0);
            const Fast::Point_3 on = a + e * along;
            const double d2 = CGAL::to_double(CGAL::squared_distance(q, on));
            if (best < 0 || d2 < best) {
              best = d2;
              nearest = on;
            }
          }
        }
        expected.push_back({Vec3f(static_cast<float>(nearest.x()), static_cast<float>(nearest.y()),
                                  static_cast<float>(nearest.z())),
                            static_cast<float>(d < 0 ? -dist : dist)});
      }
      if (unstable) continue;
      ColSphereResultArray_K out;
      SphereVsPatch(sphere, const_cast<Vec4f*>(slot), out, L, 0);
      ++compared;
      ASSERT_EQ(out.GetSize(), static_cast<long>(expected.size())) << "sphere " << i << " patch " << p;
      for (std::size_t k = 0; k < expected.size(); ++k) {
        const std::string what = "sphere " + std::to_string(i) + " patch " + std::to_string(p);
        ExpectNear(out[static_cast<long>(k)].point, expected[k].point, 1e-3f, what.c_str());
        EXPECT_NEAR(out[static_cast<long>(k)].distance, expected[k].distance, 1e-3f) << what;
        ++contacts;
      }
    }
  }
  EXPECT_GT(compared, 1500) << contacts;
  EXPECT_GT(contacts, 1500) << compared;
}

TEST(PatchContactComparison, AMovingSphereStopsWhereItsCentreFirstComesWithinItsRadiusOfTheFaces) {
  HillWorld w(Vec3f(0, 0, 0), Quat(0, 0, 0, 1), 1);
  // The faces that may come within reach of the path being checked.
  std::vector<Fast::Triangle_3> faces;
  const auto near = [&](const Capsule_K& c) {
    faces.clear();
    for (const Face& f : w.local) {
      const Vec3f g = (f.a + f.b + f.c) / 3;
      const float reach = std::fmax((f.a - g).GetNorm(), std::fmax((f.b - g).GetNorm(), (f.c - g).GetNorm()));
      const float t = Clamp((g - c.origin) * c.direction, 0, c.length);
      if ((c.origin + c.direction * t - g).GetNorm() < reach + c.radius + 0.1f) faces.emplace_back(F(f.a), F(f.b), F(f.c));
    }
  };
  const auto distance = [&](const Vec3f& p) {
    double best = 1e30;
    for (const Fast::Triangle_3& t : faces) best = std::fmin(best, CGAL::to_double(CGAL::squared_distance(F(p), t)));
    return std::sqrt(best);
  };
  MathRandom rnd;
  int hits = 0;
  for (int i = 0; i < 40; ++i) {
    const float radius = rnd.Uniform(0.3f, 2);
    const Vec3f start(rnd.Uniform(-88, -52), rnd.Uniform(12, 16), rnd.Uniform(-88, -52));
    Vec3f d(rnd.Uniform(-0.6f, 0.6f), -1, rnd.Uniform(-0.6f, 0.6f));
    d.Normalize();
    const Capsule_K capsule(start, d, 25, radius);
    near(capsule);
    ColLineResult_K r;
    const long got = w.hill.surface->GetCollisionMovingSphere(w.hill.node, w.hill.datas, capsule, r, kFaces, 0);
    const float end = got ? r.distance : capsule.length;
    // Nothing nearer: the centre stays out of reach all the way before.
    for (int k = 0; k < 200; ++k) {
      const float t = end * k / 200.0f;
      if (t > end - 0.01f) break;
      ASSERT_GT(distance(start + d * t), radius - 1e-3) << "drop " << i << " at " << t;
    }
    if (!got) continue;
    ++hits;
    const Vec3f centre = start + d * r.distance;
    ExpectNear(r.point.Xyz(), centre, 1e-3f);
    EXPECT_NEAR(distance(centre), radius, 2e-3) << "drop " << i;
  }
  EXPECT_GT(hits, 30);
}

TEST(PatchContactComparison, ClingCrossingsAreTheClosestPointsOfTheQueryAndAPiece) {
  SurfaceNodeScope scope;
  const PlacedSurface p = scope.Place(DemoHill::Surface(), "HILL", Vec3f(3, 0, -2), Quat(0, 0.2f, 0, 0.9797959f), 1.3f);
  const Mat4x4& m = p.node->GetWorldMatrix();
  // The step's edge, a curve, cut at t = i / 4 by the Bernstein form.
  const Edge& edge = p.surface->GetEdges()[p.surface->GetClingEdge(0)->edge];
  const auto& vtx = p.surface->GetVertices();
  const Vec3f c[4] = {m.TransformPoint(vtx[edge.start]), m.TransformPoint(vtx[edge.ctrlStart]),
                      m.TransformPoint(vtx[edge.ctrlEnd]), m.TransformPoint(vtx[edge.end])};
  std::vector<Exact::Point_3> samples;
  for (int i = 0; i <= 4; ++i) {
    const double t = i / 4.0, u = 1 - t;
    const double b[4] = {u * u * u, 3 * t * u * u, 3 * t * t * u, t * t * t};
    double q[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
      q[0] += b[k] * c[k].x;
      q[1] += b[k] * c[k].y;
      q[2] += b[k] * c[k].z;
    }
    samples.emplace_back(q[0], q[1], q[2]);
  }
  MathRandom rnd;
  int compared = 0, found = 0;
  constexpr double kReach = 0.02282;
  for (int i = 0; i < 2000; ++i) {
    // Across the edge near a point of it, passing within a little of it.
    const int piece = static_cast<int>(rnd.Uniform(0, 3.999f));
    const float along = rnd.Uniform(-0.05f, 1.05f);
    const Vec3f onEdge = V(samples[piece]) + (V(samples[piece + 1]) - V(samples[piece])) * along;
    Vec3f d = rnd.Unit();
    // One draw after the other: within one expression their order is the
    // compiler's choice, and the queries would differ between compilers.
    const float aside = rnd.Uniform(0, 0.04f);
    const Vec3f mid = onEdge + rnd.Unit() * aside;
    const float before = rnd.Uniform(0.5f, 3), length = before + rnd.Uniform(0.5f, 3);
    const Segment_K seg(mid - d * before, d, length);
    // The reference: for each piece, the segments' closest points in exact
    // arithmetic, kept when they lie inside both and within reach; the one
    // nearest the query's origin wins.
    const Exact::Point_3 O = E(seg.origin), Q1 = E(seg.origin + d * length);
    bool unstable = false, expectFound = false;
    Exact::FT bestD2 = -1;
    Exact::Point_3 bestX;
    int bestPiece = -1;
    Exact::FT bestS = 0;
    for (int k = 0; k < 4; ++k) {
      const Exact::Point_3& P0 = samples[k];
      const Exact::Point_3& P1 = samples[k + 1];
      const Exact::Vector_3 e = P1 - P0, u = Q1 - O, w0 = P0 - O;
      const Exact::FT a = e * e, b = e * u, cc = u * u, dd = e * w0, ee = u * w0;
      const Exact::FT den = a * cc - b * b;
      if (den == 0) continue;
      // Nearly parallel lines leave their closest points to rounding.
      if (CGAL::to_double(den / (a * cc)) < 0.05) unstable = true;
      const Exact::FT s = (b * ee - cc * dd) / den, q = (a * ee - b * dd) / den;  // along the piece and the query
      const Exact::Point_3 X = P0 + e * s, Y = O + u * q;
      const double gap = std::sqrt(CGAL::to_double(CGAL::squared_distance(X, Y)));
      const double sl = CGAL::to_double(s), ql = CGAL::to_double(q);
      if (std::fabs(gap - kReach) < 1e-4 || std::fabs(sl) < 1e-4 || std::fabs(sl - 1) < 1e-4 || std::fabs(ql) < 1e-4 ||
          std::fabs(ql - 1) < 1e-4)
        unstable = true;
      if (sl < 0 || sl > 1 || ql < 0 || ql > 1 || !(gap < kReach)) continue;
      // Inside both, they are the closest points of the two segments.
      EXPECT_NEAR(gap * gap, CGAL::to_double(CGAL::squared_distance(Exact::Segment_3(P0, P1), Exact::Segment_3(O, Q1))),
                  1e-9);
      const Exact::FT d2 = CGAL::squared_distance(X, O);
      if (bestD2 < 0 || d2 < bestD2) {
        bestD2 = d2;
        bestX = X;
        bestPiece = k;
        bestS = s;
      }
      expectFound = true;
    }
    if (unstable) continue;
    ClingLineResult_K r;
    const long got = p.surface->GetClingLines(p.node, p.datas, seg, r);
    ++compared;
    ASSERT_EQ(got, expectFound ? 1 : 0) << "query " << i;
    if (!got) continue;
    ++found;
    ExpectNear(r.point, V(bestX), 1e-4f, ("query " + std::to_string(i)).c_str());
    EXPECT_NEAR(r.distance, std::sqrt(CGAL::to_double(bestD2)), 1e-4) << "query " << i;
    EXPECT_NEAR(r.parameter, (bestPiece + CGAL::to_double(bestS)) / 4, 1e-4) << "query " << i;
  }
  EXPECT_GT(compared, 1500);
  EXPECT_GT(found, 300);
}

}  // namespace patchcontactcomparisontest

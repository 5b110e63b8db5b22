// The mesh's queries on random triangle soups against independent answers:
// segment hits against Embree's ray caster (front faces only), sphere
// contacts against CGAL's distance from a point to a triangle, and the
// triangle listing against CGAL's sphere-triangle intersection test (made a
// test of the solid ball), each over every triangle of the mesh.
#include <gtest/gtest.h>

#include <CGAL/Simple_cartesian.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/geometry/CollisionFastTriangle_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/program/Globals.h"
#include "tests/support/MeshScope.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"

namespace meshcomparisontest {

namespace {

using K = CGAL::Simple_cartesian<double>;

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// A soup of n triangles of random size, place and winding within 12 of the
// origin, under a tree of leaves of at most 8 faces; the faces in the
// record's order are the mesh's.
MeshRecord Soup(int n, std::mt19937& rng) {
  std::uniform_real_distribution<float> place(-10, 10), size(-2.5f, 2.5f);
  MeshRecord m;
  m.materials = {Id("ROCK")};
  for (int i = 0; i < n; ++i) {
    const std::array<float, 3> c = {place(rng), place(rng), place(rng)};
    MeshFaceRecord f;
    for (int k = 0; k < 3; ++k) {
      // Corners are 16-bit indices and no vertex is shared, so a soup can hold at most 21845
      // triangles before they wrap; the tests use 1500, which makes 4500 vertices.
      f.corners[k] = static_cast<uint16_t>(m.colVertices.size());
      m.colVertices.push_back(ColVertex({c[0] + size(rng), c[1] + size(rng), c[2] + size(rng)}));
    }
    m.faces.push_back(f);
  }
  // The tests read the faces only after this call, so a position in m.faces can be compared with
  // the index a contact reports.
  BuildMeshTree(m, 8);
  return m;
}

std::array<Vec3f, 3> Corners(const MeshRecord& m, const MeshFaceRecord& f) {
  std::array<Vec3f, 3> out;
  for (int k = 0; k < 3; ++k) {
    const auto& v = m.colVertices[f.corners[k]];
    // Stored coordinates count in steps of 1/1024, so 1536 stands for 1.5. Reading them back from
    // the record, not from the random floats, gives the reference libraries the same geometry as
    // the mesh; dividing by a power of two adds no rounding.
    out[k] = Vec3f(v[0] / 1024.0f, v[1] / 1024.0f, v[2] / 1024.0f);
  }
  return out;
}

K::Triangle_3 Tri(const std::array<Vec3f, 3>& t) {
  auto p = [](const Vec3f& v) { return K::Point_3(v.x, v.y, v.z); };
  return K::Triangle_3(p(t[0]), p(t[1]), p(t[2]));
}

// Whether the triangle reaches the solid ball: CGAL's test is against the
// sphere's surface, which a triangle wholly inside the ball does not meet.
bool Touches(const K::Sphere_3& ball, const K::Triangle_3& t) {
  // When the surface misses the triangle, the whole triangle is on one side of it, so a single
  // corner tells inside from outside.
  return CGAL::do_intersect(ball, t) || ball.has_on_bounded_side(t.vertex(0));
}

// Builds a random soup, loads it as a mesh and hangs it on a node, ready for queries. The
// generator is a member because the tests go on drawing their segments and spheres from it after
// the soup, so one seed fixes the whole run.
struct SoupWorld {
  explicit SoupWorld(int n, unsigned seed) : rng(seed) {
    // The value 0x1 given to the material is the one the queries pass in their ColMask and the
    // segment test expects back in the result's flags.
    scope.AddMaterial("ROCK", 0x1);
    record = Soup(n, rng);
    const ObjectHeaderRecord header = MeshHeader(record, Id("SOUP"));
    mesh = scope.Load<Mesh_K>("Mesh_K", "SOUP", &header, WriteMeshRecord(record));
    node = scope.NewNode("SOUP_NODE");
    node->SetObject(mesh);
    node->Changed();
    node->Update(nullptr, nullptr);
  }
  std::mt19937 rng;
  MeshScope scope;
  MeshRecord record;
  Mesh_K* mesh = nullptr;
  Node_K* node = nullptr;
};

// Embree keeps the hits of front faces only: the ray must come from the
// side (b - a) x (c - a) points to.
struct FrontFaces {
  std::vector<std::array<Vec3f, 3>> tris;
  // Clearing valid[0] makes Embree drop this hit and go on to later ones, so a back face does not
  // hide a front face behind it. Reading a single ray and hit is right only for packets of one,
  // which is what rtcIntersect1 sends.
  static void Filter(const RTCFilterFunctionNArguments* args) {
    const auto* self = static_cast<const FrontFaces*>(args->geometryUserPtr);
    const RTCRay* ray = reinterpret_cast<const RTCRay*>(args->ray);
    const RTCHit* hit = reinterpret_cast<const RTCHit*>(args->hit);
    const auto& t = self->tris[hit->primID];
    const Vec3f n = (t[1] - t[0]) ^ (t[2] - t[0]);
    // With a normal of +y, a ray going down gives a negative product and is kept; one going up or
    // running parallel to the face is dropped.
    if (n * Vec3f(ray->dir_x, ray->dir_y, ray->dir_z) >= 0.0f) args->valid[0] = 0;
  }
};

// Whether the segment passes within eps (in barycentric terms) of an edge
// of a triangle it crosses: where the two casters may fairly disagree.
bool Grazes(const Segment_K& seg, const std::vector<std::array<Vec3f, 3>>& tris, float eps) {
  for (const auto& t : tris) {
    const Vec3f e1 = t[1] - t[0], e2 = t[2] - t[0];
    // Solves for the crossing point with the Moller-Trumbore method: u and v are the weights of
    // the second and third corners, d is the distance along the segment.
    const Vec3f p = seg.direction ^ e2;
    const float det = e1 * p;
    // A segment almost parallel to the triangle's plane, or a triangle almost without area, has no
    // stable crossing and would divide by nearly zero.
    if (std::fabs(det) < 1e-9f) continue;
    const Vec3f s = seg.origin - t[0];
    const float u = (s * p) / det;
    const Vec3f q = s ^ e1;
    const float v = (seg.direction * q) / det;
    const float d = (e2 * q) / det;
    // The slack of 0.01 at both ends keeps crossings near the segment's ends in play.
    if (d < -0.01f || d > seg.length + 0.01f) continue;
    const float w = 1 - u - v;
    if (std::fabs(u) < eps || std::fabs(v) < eps || std::fabs(w) < eps) return true;
  }
  return false;
}

}  // namespace

TEST(MeshComparisonTest, SegmentHitsEqualEmbreesFrontFaceHits) {
  SoupWorld w(1500, 35);
  ASSERT_NE(w.mesh, nullptr);
  // The geometry keeps a pointer to this object for the filter, so it must outlive the ray casts.
  FrontFaces front;
  for (const MeshFaceRecord& f : w.record.faces) front.tris.push_back(Corners(w.record, f));

  RTCDevice device = rtcNewDevice(nullptr);
  RTCScene scene = rtcNewScene(device);
  RTCGeometry geom = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
  auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                        3 * sizeof(float), 3 * front.tris.size()));
  auto* idx = static_cast<unsigned*>(rtcSetNewGeometryBuffer(geom, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                             3 * sizeof(unsigned), front.tris.size()));
  for (std::size_t i = 0; i < front.tris.size(); ++i)
    for (int k = 0; k < 3; ++k) {
      v[9 * i + 3 * k] = front.tris[i][k].x;
      v[9 * i + 3 * k + 1] = front.tris[i][k].y;
      v[9 * i + 3 * k + 2] = front.tris[i][k].z;
      // Each triangle has its own three vertices, in the order of front.tris, so primID indexes
      // that list directly.
      idx[3 * i + k] = static_cast<unsigned>(3 * i + k);
    }
  rtcSetGeometryUserData(geom, &front);
  rtcSetGeometryIntersectFilterFunction(geom, FrontFaces::Filter);
  rtcCommitGeometry(geom);
  rtcAttachGeometry(scene, geom);
  // The scene holds its own reference once the geometry is attached, so the local one can go.
  rtcReleaseGeometry(geom);
  rtcCommitScene(scene);

  std::uniform_real_distribution<float> place(-14, 14);
  int hits = 0, grazes = 0;
  const int kSegments = 3000;
  for (int k = 0; k < kSegments; ++k) {
    const Segment_K seg(Vec3f(place(w.rng), place(w.rng), place(w.rng)),
                        Vec3f(place(w.rng), place(w.rng), place(w.rng)));
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh{};
    rh.ray.org_x = seg.origin.x;
    rh.ray.org_y = seg.origin.y;
    rh.ray.org_z = seg.origin.z;
    rh.ray.dir_x = seg.direction.x;
    rh.ray.dir_y = seg.direction.y;
    rh.ray.dir_z = seg.direction.z;
    rh.ray.tnear = 0;
    // Limits the ray to the segment. On a hit Embree overwrites tfar with the hit distance, which
    // is what the comparison below reads.
    rh.ray.tfar = seg.length;
    rh.ray.mask = ~0u;
    // The zeroed struct would hold geometry 0, a valid id, and a miss would then look like a hit.
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(scene, &context, &rh);
    const bool embree = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;

    ColLineResult_K result;
    const bool mesh = w.mesh->GetCollisionLines(w.node, nullptr, seg, result, ColMask(0x20, 0x1), 0) != 0;
    // The casters disagree if only one hits or if their distances differ by more than 1e-3; that
    // is accepted only for a segment that grazes an edge.
    if (mesh != embree || (mesh && std::fabs(result.distance - rh.ray.tfar) > 1e-3f)) {
      ASSERT_TRUE(Grazes(seg, front.tris, 1e-4f)) << "segment " << k << ": mesh " << mesh << " at "
                                                 << result.distance << ", embree " << embree << " at "
                                                 << rh.ray.tfar;
      ++grazes;
      continue;
    }
    if (!mesh) continue;
    ++hits;
    EXPECT_EQ(result.flags, ColMask(0, 0x1));
    const auto& t = front.tris[rh.hit.primID];
    Vec3f n = (t[1] - t[0]) ^ (t[2] - t[0]);
    n /= std::sqrt(n.GetNorm2());
    EXPECT_NEAR((result.normal.Xyz() - n).GetNorm(), 0.0f, 1e-3f) << k;
  }
  // Guards against a run that proves little: at least 751 of the 3000 segments must hit, and fewer
  // than 15 may be excused as grazing.
  EXPECT_GT(hits, kSegments / 4);
  EXPECT_LT(grazes, kSegments / 200);
  rtcReleaseScene(scene);
  rtcReleaseDevice(device);
}

TEST(MeshComparisonTest, SphereContactsAreTheClosestPointsOfTheFrontTrianglesTheSphereTouches) {
  SoupWorld w(1500, 36);
  std::uniform_real_distribution<float> place(-12, 12);
  const float r = 1.5f;
  int contacts = 0;
  for (int k = 0; k < 300; ++k) {
    const Vec3f c(place(w.rng), place(w.rng), place(w.rng));
    const K::Point_3 cc(c.x, c.y, c.z);
    std::vector<long> expected;
    for (std::size_t i = 0; i < w.record.faces.size(); ++i) {
      const auto t = Corners(w.record, w.record.faces[i]);
      const Vec3f n = (t[1] - t[0]) ^ (t[2] - t[0]);
      // A triangle is expected only if the centre is strictly on its front side; one touched from
      // behind, or with the centre in its plane, must give no contact.
      if (n * (c - t[0]) > 0.0f && Touches(K::Sphere_3(cc, r * r), Tri(t)))
        expected.push_back(static_cast<long>(i));
    }
    ColSphereResultArray_K out;
    w.mesh->GetCollisionSphere(w.node, nullptr, Sphere_K(c, r), out, ColMask(0x20, 0x1), 0);
    std::vector<long> got;
    for (long i = 0; i < out.GetSize(); ++i) {
      got.push_back(out[i].index);
      const auto t = Corners(w.record, w.record.faces[out[i].index]);
      const double d2 = CGAL::squared_distance(cc, Tri(t));
      EXPECT_NEAR(out[i].distance, std::sqrt(d2), 1e-3) << k;
      const K::Point_3 p(out[i].point.x, out[i].point.y, out[i].point.z);
      // The bound is on the squared distance, so the point may be up to 1e-3 off the triangle.
      EXPECT_LT(CGAL::squared_distance(p, Tri(t)), 1e-6) << "the contact lies on its triangle, " << k;
    }
    // Sorting leaves the order of the contacts free, while a missing or repeated triangle still
    // fails.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << k;
    contacts += out.GetSize();
  }
  EXPECT_GT(contacts, 100);
}

TEST(MeshComparisonTest, TheTriangleListingIsEveryTriangleTheSphereTouches) {
  SoupWorld w(1500, 37);
  ColTriangleCache_K cache;
  cache.Flush();
  ColTriangleCache_K* oldCache = gData.ColTriangleCache;
  // The listing runs with this test's own cache and mode in place of the global ones. Both are
  // locals handed over by address, so the last two lines put the globals back before they go out
  // of scope. The checks in between are EXPECTs, which do not return early and skip that.
  gData.ColTriangleCache = &cache;
  uint32_t mode = 1;
  SetTriangleContactModeWord(&mode);
  std::uniform_real_distribution<float> place(-12, 12);
  const float r = 1.5f;
  int listed = 0;
  for (int k = 0; k < 200; ++k) {
    const Vec3f c(place(w.rng), place(w.rng), place(w.rng));
    const K::Point_3 cc(c.x, c.y, c.z);
    std::vector<std::array<float, 3>> expected, got;
    for (const MeshFaceRecord& f : w.record.faces) {
      const auto t = Corners(w.record, f);
      // There is no front-side condition here: the listing must hold triangles facing either way.
      // Each is identified by its first corner, compared exactly.
      if (Touches(K::Sphere_3(cc, r * r), Tri(t))) expected.push_back({t[0].x, t[0].y, t[0].z});
    }
    TriangleFlagArray_K tris;
    const long n = w.mesh->GetCollisionTriangles(w.node, nullptr, Sphere_K(c, r), tris, ColMask(0, 0x1), 0);
    EXPECT_EQ(n, tris.GetSize());
    for (long i = 0; i < tris.GetSize(); ++i) got.push_back({tris[i].T0.x, tris[i].T0.y, tris[i].T0.z});
    tris.Flush();
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << k;
    listed += static_cast<int>(got.size());
  }
  EXPECT_GT(listed, 100);
  gData.ColTriangleCache = oldCache;
  SetTriangleContactModeWord(&gData.ColMode);
}

}  // namespace meshcomparisontest

// The collision queries of patch surfaces on nodes, on the demo level's hill
// (a mound of 4 x 4 patches whose faces look up, with a step, collision edges
// along its north rim z = -50 and a voxel index), as it stands and as a copy
// scaled, turned and moved.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/PatchContact_K.h"
#include "engine/geometry/SeadIndex_K.h"
#include "tests/support/GeometryTestUtil.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/SurfaceNodeScope.h"
#include "tools/demodisc/DemoHill.h"

namespace surface_kcollisiontest {

using geomtest::ExpectNear;

namespace {

// A mask holds a high word of query and kind bits and a low word of material bits. This one wants
// every material but not the edges; the next adds the edge bit to the high word.
const uint64_t kFaces = ColMask(0, ~0u);
const uint64_t kEdges = ColMask(COLHI_SURFACE_EDGES, ~0u);
// The exact flags an edge hit carries: the edge bit and no material bits. Tests compare with
// equality to tell edge hits from face hits.
const uint64_t kEdgeKind = ColMask(COLHI_SURFACE_EDGES, 0);
const uint64_t kHillKind = ColMask(0, 7);  // the hill's material

uint64_t High(uint32_t high) { return ColMask(high, 0); }

// Patch (px, pz) of the hill: px along x, pz along z.
long At(int px, int pz) { return px * DemoHill::kPatches + pz; }

// A unit quaternion holds the sine and cosine of half the angle, hence the division by two here
// and below.
Quat AboutY(float angle) { return Quat(0, std::sin(angle / 2), 0, std::cos(angle / 2)); }
Quat AboutX(float angle) { return Quat(std::sin(angle / 2), 0, 0, std::cos(angle / 2)); }

// The hill on a node of its own that is neither moved, turned nor scaled, so coordinates in the
// tests can be read in the hill's frame and in the world's alike. The three helpers fill in the
// node and its datas and exclude nothing unless told to.
struct HillScene {
  SurfaceNodeScope scope;
  PlacedSurface hill;
  HillScene() {
    // Registered before the hill is loaded, with flags 7, which is why its face hits carry
    // kHillKind.
    scope.AddMaterial("DefaultMaterialAnim", 7);
    hill = scope.Place(DemoHill::Surface(), "HILL");
  }
  Surface_K& s() { return *hill.surface; }
  long Lines(const Segment_K& seg, ColLineResult_K& r, uint64_t wanted, uint64_t excluded = 0) {
    return s().GetCollisionLines(hill.node, hill.datas, seg, r, wanted, excluded);
  }
  long Spheres(const Sphere_K& sp, ColSphereResultArray_K& out, uint64_t wanted, uint64_t excluded = 0) {
    return s().GetCollisionSphere(hill.node, hill.datas, sp, out, wanted, excluded);
  }
  long Moving(const Capsule_K& c, ColLineResult_K& r, uint64_t wanted, uint64_t excluded = 0) {
    return s().GetCollisionMovingSphere(hill.node, hill.datas, c, r, wanted, excluded);
  }
};

long Count(const ColSphereResultArray_K& a, uint64_t kind) {
  long n = 0;
  // Equality and not a bit test: a contact counts only if its flags are exactly the kind asked
  // for.
  for (long i = 0; i < a.GetSize(); ++i) n += a[i].flags == kind;
  return n;
}

}  // namespace

TEST(Surface_KCollisionTest, ExcludingFacesAndEdgesAnswersNothingAndTouchesNoCache) {
  HillScene h;
  // The exclusion must win over the wanted mask, which asks for faces and edges in each of the
  // next three queries.
  const uint64_t both = High(COLHI_SURFACE_FACES | COLHI_SURFACE_EDGES);
  ColSphereResultArray_K contacts;
  EXPECT_EQ(h.Spheres(Sphere_K({-75, 3, -50.5f}, 2), contacts, kEdges, both), 0);
  EXPECT_EQ(contacts.GetSize(), 0);
  ColLineResult_K line;
  EXPECT_EQ(h.Lines(Segment_K({-75, 20, -70}, {0, -1, 0}, 40), line, kEdges, both), 0);
  EXPECT_EQ(h.Moving(Capsule_K({-75, 20, -70}, {0, -1, 0}, 40, 1), line, kEdges, both), 0);
  EXPECT_EQ(line.found, 0);
  TriangleFlagArray_K triangles;
  EXPECT_EQ(h.s().GetCollisionTriangles(h.hill.node, h.hill.datas, Sphere_K({-75, 3, -70}, 3), triangles, kFaces,
                                        High(COLHI_SURFACE_FACES)),
            0);
  // Nothing was tessellated or cut.
  for (long i = 0; i <= ColSurfaceCache_K::kTail; ++i) EXPECT_EQ(h.scope.cache().GetElement(i).patch, 0xFFFF) << i;
  // The whole pool of 1024 is still free. This has to be checked before the next query, which is
  // allowed to do work.
  EXPECT_EQ(h.scope.triangles().GetFreeCount(), 1024u);

  // With the faces alone left out, the rim's edges still answer.
  EXPECT_EQ(h.Spheres(Sphere_K({-75, 3, -50.5f}, 2), contacts, kEdges, High(COLHI_SURFACE_FACES)), 1);
  ASSERT_GT(contacts.GetSize(), 0);
  // Every contact must be an edge's, which shows that leaving out the faces really silenced the
  // ground under the sphere.
  EXPECT_EQ(Count(contacts, kEdgeKind), contacts.GetSize());
  EXPECT_EQ(contacts[0].node, h.hill.node);
}

TEST(Surface_KCollisionTest, EdgesAnswerOnlyWhenTheWantedHighWordHasTwo) {
  HillScene h;
  // Shapes near the rim's wall on the hill side, above the ground (about 3.2
  // high here): a segment and a moving sphere heading north into the wall,
  // and a sphere touching both the wall and the ground.
  const Segment_K into(Vec3f(-75, 4, -53), Vec3f(0, 0, 1), 10);
  const Capsule_K moving(Vec3f(-75, 4.5f, -53), Vec3f(0, 0, 1), 10, 0.5f);
  // The centre is 0.5 from the wall and about 0.3 above the ground, both well within the radius of
  // 1.2.
  const Sphere_K touching(Vec3f(-75, 3.5f, -50.5f), 1.2f);
  for (const bool edges : {false, true}) {
    SCOPED_TRACE(edges ? "with 0x2" : "without 0x2");
    const uint64_t wanted = edges ? kEdges : kFaces;
    ColLineResult_K r;
    EXPECT_EQ(h.Lines(into, r, wanted), edges ? 1 : 0);
    if (edges) {
      EXPECT_EQ(r.flags, kEdgeKind);
      EXPECT_EQ(r.index, 1);  // the rim's curve over x from -80 to -70
      EXPECT_NEAR(r.distance, 3, 1e-3);
      // The normal points back towards the side the segment came from, against its direction.
      ExpectNear(r.normal.Xyz(), Vec3f(0, 0, -1), 1e-4f);
    }
    ColLineResult_K m;
    EXPECT_EQ(h.Moving(moving, m, wanted), edges ? 1 : 0);
    if (edges) {
      EXPECT_EQ(m.flags, kEdgeKind);
      EXPECT_NEAR(m.distance, 2.5f, 1e-3);
    }
    ColSphereResultArray_K contacts;
    // The sphere query succeeds in both rounds because the ground answers either way; only the
    // presence of edge contacts tells the rounds apart.
    EXPECT_EQ(h.Spheres(touching, contacts, wanted), 1);
    EXPECT_GT(Count(contacts, kHillKind), 0);
    EXPECT_EQ(Count(contacts, kEdgeKind) > 0, edges);
  }
}

TEST(Surface_KCollisionTest, EdgesWithoutATreeAnswerEveryQueryAsWithOne) {
  // The hill as it stands, and a copy of it without the tree over its edges.
  SurfaceNodeScope scope;
  scope.AddMaterial("DefaultMaterialAnim", 7);
  const PlacedSurface treed = scope.Place(DemoHill::Surface(), "HILL");
  SurfaceRecord bare = DemoHill::Surface();
  // If the hill had no tree to begin with, the two surfaces would be alike and the comparison
  // would prove nothing.
  ASSERT_FALSE(bare.tree.empty());
  bare.tree.clear();
  const PlacedSurface untreed = scope.Place(bare, "BARE");
  ASSERT_NE(untreed.surface, nullptr);
  const Segment_K into(Vec3f(-75, 4, -53), Vec3f(0, 0, 1), 10);
  const Capsule_K moving(Vec3f(-75, 4.5f, -53), Vec3f(0, 0, 1), 10, 0.5f);
  const Sphere_K touching(Vec3f(-75, 3.5f, -50.5f), 1.2f);
  for (const PlacedSurface* p : {&treed, &untreed}) {
    SCOPED_TRACE(p == &treed ? "with the tree" : "without it");
    ColLineResult_K r;
    // The faces are excluded in all three queries, so each success has to come from the edges,
    // found through the tree or without it.
    EXPECT_EQ(p->surface->GetCollisionLines(p->node, p->datas, into, r, kEdges, High(COLHI_SURFACE_FACES)), 1);
    EXPECT_EQ(r.flags, kEdgeKind);
    EXPECT_NEAR(r.distance, 3, 1e-3);
    ColLineResult_K m;
    EXPECT_EQ(p->surface->GetCollisionMovingSphere(p->node, p->datas, moving, m, kEdges, High(COLHI_SURFACE_FACES)), 1);
    EXPECT_NEAR(m.distance, 2.5f, 1e-3);
    ColSphereResultArray_K contacts;
    EXPECT_EQ(p->surface->GetCollisionSphere(p->node, p->datas, touching, contacts, kEdges, High(COLHI_SURFACE_FACES)),
              1);
    EXPECT_GT(Count(contacts, kEdgeKind), 0);
  }
}

TEST(Surface_KCollisionTest, AVerticalWorldSegmentTestsNoEdgeEvenWhereTheNodeIsTilted) {
  SurfaceNodeScope scope;
  scope.AddMaterial("DefaultMaterialAnim", 7);
  // About 20 degrees around x: enough that a vertical line in the world is clearly slanted in the
  // node's frame and meets the wall there.
  const Quat tilt = AboutX(0.35f);
  const PlacedSurface p = scope.Place(DemoHill::Surface(), "TILTED", Vec3f(0, 0, 0), tilt);
  const Mat4x4& world = p.node->GetWorldMatrix();
  // A point of the wall over the rim, well above its curve; straight down in
  // the world crosses the wall in the node's frame.
  const Vec3f onWall = world.TransformPoint(Vec3f(-75, 6, -50));
  const auto hits = [&](const Vec3f& direction) {
    Vec3f d = direction;
    d.Normalize();
    // The segment starts 5 before the point on the wall and is 10 long, so the point lies at its
    // middle whatever the direction.
    ColLineResult_K r;
    const long got = p.surface->GetCollisionLines(p.node, p.datas, Segment_K(onWall - d * 5, d, 10), r, kEdges,
                                                  High(COLHI_SURFACE_FACES));
    // A face hit would also make the query succeed, so the flags must name an edge as well.
    return got && r.flags == kEdgeKind;
  };
  // Being vertical is judged by the direction in the world, not in the node's frame, where this
  // segment would cross the wall.
  EXPECT_FALSE(hits(Vec3f(0, -1, 0)));
  // The same point with a sideways lean of one thousandth is found, so the miss above is due to
  // the vertical direction and not to where the segment lies.
  EXPECT_TRUE(hits(Vec3f(0.001f, -1, 0)));
}

TEST(Surface_KCollisionTest, StopAtFirstEndsTheEdgesAndTheFacesAfterTheFirstPatchTested) {
  HillScene h;
  // Over the joint of the rim's curves 1 and 2, touching both and the ground.
  const Sphere_K sphere(Vec3f(-70, 3.2f, -50.4f), 2.0f);
  ColSphereResultArray_K all, first;
  ASSERT_EQ(h.Spheres(sphere, all, kEdges), 1);
  // Without at least two edge contacts here, the single one expected below would not show that
  // anything was cut short.
  ASSERT_GE(Count(all, kEdgeKind), 2);
  // The stop bit travels in the high word of the wanted mask, next to the edge bit.
  ASSERT_EQ(h.Spheres(sphere, first, ColMask(COLHI_SURFACE_EDGES | COLHI_STOP_AT_FIRST, ~0u)), 1);
  EXPECT_EQ(Count(first, kEdgeKind), 1);
  // The faces still test the first candidate that passes the box and the
  // masks, and then stop: its own contacts, no more.
  SeadIndex_K* index = h.s().GetIndex();
  ASSERT_NE(index, nullptr);
  // The zone has to be set before the list is read, because it decides which patches are listed.
  // Their order matters too: the first one that passes the box test is the one the query stops
  // after.
  index->SetZone(sphere);  // the node's frame is the world's
  long firstPatch = -1;
  for (long i = 0; i < index->GetNbIndexList() && firstPatch < 0; ++i) {
    const long p = index->GetIndexList()[i];
    if (SphereVsBox(sphere, h.s().GetPatches()[p].box)) firstPatch = p;
  }
  ASSERT_GE(firstPatch, 0);
  ColSphereResultArray_K own;
  // Testing that one patch directly gives the number of face contacts the stopped query should
  // have.
  SphereVsPatch(sphere, h.s().GetCollisionPtr(static_cast<unsigned short>(firstPatch)), own, 3, kHillKind);
  EXPECT_EQ(Count(first, kHillKind), own.GetSize());
  // The full query must find more than this patch's contacts, or stopping early would have made no
  // difference.
  EXPECT_GT(Count(all, kHillKind), own.GetSize());
}

TEST(Surface_KCollisionTest, LineHitsCarryTheFaceAndZeroSurfaceCoordinates) {
  HillScene h;
  ColLineResult_K r;
  // Filled with a value that cannot be mistaken for the answer, so the zeros below must have been
  // written by the query.
  r.u = r.v = 9;
  // Through the middle of patch (1, 1), on the diagonal its middle quad is
  // cut along: the seam of two faces, which must not let it through.
  ASSERT_EQ(h.Lines(Segment_K({-75, 30, -75}, {0, -1, 0}, 60), r, kFaces), 1);
  EXPECT_EQ(r.u, 0);
  EXPECT_EQ(r.v, 0);
  EXPECT_EQ(r.flags, kHillKind);
  // Patches are numbered along z first: with four to a side, (1, 1) is 1 * 4 + 1 = 5.
  EXPECT_EQ(r.index, At(1, 1));
  EXPECT_EQ(r.node, h.hill.node);
  EXPECT_EQ(r.object, &h.s());
  EXPECT_EQ(r.objectDatas, h.hill.datas);
  // The segment starts at y = 30 and goes straight down, so the distance is the drop in height to
  // the hit.
  EXPECT_NEAR(r.distance, 30 - r.point.y, 1e-4);
  EXPECT_GT(r.normal.y, 0.5f);
  // The faces are one-sided: from below the ray passes.
  ColLineResult_K below;
  EXPECT_EQ(h.Lines(Segment_K({-75, -10, -75}, {0, 1, 0}, 60), below, kFaces), 0);
}

TEST(Surface_KCollisionTest, AMovingSphereHitKeepsANearerStoredHitAndIsMeasuredInWorldTravel) {
  SurfaceNodeScope scope;
  scope.AddMaterial("DefaultMaterialAnim", 7);
  Surface_K* surface = scope.Load(DemoHill::Surface(), "HILL");
  const PlacedSurface plain = scope.Place(surface, "PLAIN");
  // The same surface at twice the size about the origin, so doubling a shape's coordinates, length
  // and radius gives the same query in the surface's own frame.
  const PlacedSurface big = scope.Place(surface, "BIG", Vec3f(0, 0, 0), Quat(0, 0, 0, 1), 2.0f);
  const Capsule_K local(Vec3f(-75, 20, -75), Vec3f(0, -1, 0), 30, 0.5f);
  ColLineResult_K r;
  ASSERT_EQ(surface->GetCollisionMovingSphere(plain.node, plain.datas, local, r, kFaces, 0), 1);
  const float travel = r.distance;
  const Capsule_K world(local.origin * 2, local.direction, local.length * 2, local.radius * 2);
  ColLineResult_K w;
  ASSERT_EQ(surface->GetCollisionMovingSphere(big.node, big.datas, world, w, kFaces, 0), 1);
  // The distance is travel in the world, twice that of the plain copy, and not the travel in the
  // node's frame.
  EXPECT_NEAR(w.distance, 2 * travel, 1e-3);
  ExpectNear(w.point.Xyz(), r.point.Xyz() * 2, 1e-3f);
  // A stored hit at that travel or nearer stays, untouched.
  for (const float stored : {2 * travel, travel}) {
    ColLineResult_K kept;
    kept.found = 1;
    kept.distance = stored;
    kept.point = Vec4f(1, 2, 3, 1);
    kept.index = 77;
    // The return value is 0 although the sphere does touch the hill: it reports whether this call
    // improved the result, not whether something was in the way.
    EXPECT_EQ(surface->GetCollisionMovingSphere(big.node, big.datas, world, kept, kFaces, 0), 0);
    EXPECT_EQ(kept.distance, stored);
    EXPECT_EQ(kept.index, 77);
    ExpectNear(kept.point.Xyz(), Vec3f(1, 2, 3), 0);
  }
}

TEST(Surface_KCollisionTest, AMovingSphereHitCarriesWhereOnThePatchItTouched) {
  HillScene h;
  MathRandom rnd;
  for (int i = 0; i < 40; ++i) {
    // The patches are 10 wide, so the hill covers -90 to -50 both ways; the drops are aimed from 1
    // inside that border.
    const float x = rnd.Uniform(-89, -51), z = rnd.Uniform(-89, -51), radius = rnd.Uniform(0.2f, 1.5f);
    Vec3f d(rnd.Uniform(-0.4f, 0.4f), -1, rnd.Uniform(-0.4f, 0.4f));
    d.Normalize();
    ColLineResult_K r;
    // A slanted drop can drift past the hill before it gets low enough. Such misses are passed
    // over, as there is no touching point to compare.
    if (!h.Moving(Capsule_K(Vec3f(x, 20, z) - d * 2, d, 40, radius), r, kFaces)) continue;
    // Where the sphere touches: its centre less the radius along the normal.
    const Vec3f touch = r.point.Xyz() - r.normal.Xyz() * radius;
    // The patch number, u and v are turned back into a point, which must agree with the touching
    // point worked out from the hit's centre and normal.
    const Vec3f read = h.s().GetLocalCoordFromPatchIdAndUV(h.hill.datas, static_cast<unsigned long>(r.index),
                                                            Vec2f(r.u, r.v));
    // Over the ground the grid is even; its height comes from the cache's
    // local point, which cuts the quads along the other diagonal.
    const std::string what = "drop " + std::to_string(i);
    EXPECT_NEAR(read.x, touch.x, 1e-3f) << what;
    EXPECT_NEAR(read.z, touch.z, 1e-3f) << what;
    EXPECT_NEAR(read.y, touch.y, 0.15f) << what;
  }
}

TEST(Surface_KCollisionTest, ACapsuleQueryAddsNothing) {
  HillScene h;
  ColCapsuleResultArray_K out;
  // The capsule goes down into the ground of patch (1, 1) with faces and edges wanted and nothing
  // excluded, so the empty answer is not a matter of position or mask.
  EXPECT_EQ(h.s().GetCollisionCapsule(h.hill.node, h.hill.datas, Capsule_K({-75, 5, -75}, {0, -1, 0}, 10, 2), out,
                                      kEdges, 0),
            0);
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(Surface_KCollisionTest, TrianglesComeFromOneCacheEntryPerNodeAndPatch) {
  SurfaceNodeScope scope;
  scope.AddMaterial("DefaultMaterialAnim", 7);
  Surface_K* surface = scope.Load(DemoHill::Surface(), "HILL");
  const PlacedSurface a = scope.Place(surface, "A");
  const Vec3f shift(100, 0, 0);
  const PlacedSurface b = scope.Place(surface, "B", shift, AboutY(0.5f), 1.5f);
  const Sphere_K sphere(Vec3f(-75, 4, -75), 3);
  TriangleFlagArray_K first, again;
  const long n = surface->GetCollisionTriangles(a.node, a.datas, sphere, first, kFaces, 0);
  ASSERT_GT(n, 0);
  EXPECT_EQ(first.GetSize(), n);
  // Taken after the first query has filled the cache. If it is the same after the second, no
  // further triangles were taken from the pool and the stored ones were reused.
  const uint32_t free = scope.triangles().GetFreeCount();
  EXPECT_EQ(surface->GetCollisionTriangles(a.node, a.datas, sphere, again, kFaces, 0), n);
  EXPECT_EQ(scope.triangles().GetFreeCount(), free);
  for (long i = 0; i < n; ++i) {
    // A tolerance of zero, because cached triangles must come back exactly as they were and not
    // computed anew with small differences.
    ExpectNear(again[i].T0.Xyz(), first[i].T0.Xyz(), 0);
    EXPECT_EQ(again[i].flags, 7u);
  }
  // The other node's triangles are its own, where it stands.
  const Mat4x4& m = b.node->GetWorldMatrix();
  TriangleFlagArray_K there;
  // The sphere is carried into the world by the node's matrix, so it touches the same part of the
  // surface and the same number of triangles must come back.
  ASSERT_EQ(surface->GetCollisionTriangles(b.node, b.datas, m * sphere, there, kFaces, 0), n);
  // The second key is the patch number times 176, here 5 * 176 = 880. The first is the node's
  // handle word, which keeps two nodes that share a surface from reading each other's triangles.
  const uint32_t key2 = static_cast<uint32_t>(At(1, 1)) * 176;
  EXPECT_NE(scope.triangles().Get(b.node->GetHandle().GetWord(), key2), nullptr);
  for (long i = 0; i < n; ++i) ExpectNear(there[i].T1.Xyz(), m.TransformPoint(first[i].T1.Xyz()), 1e-3f);
}

TEST(Surface_KCollisionTest, TheExcludedMaskFiltersTrianglesTheWantedDoesNot) {
  SurfaceNodeScope scope;
  scope.AddMaterial("ROCK", 0x5);
  PatchGridSpec spec;
  spec.nx = 2;
  spec.facesUp = true;
  // Only the first column is given a material; id 0 leaves the second one without any.
  spec.material = [](int px, int) { return px == 0 ? Name_K("ROCK").id : 0u; };
  const PlacedSurface p = scope.Place(MakePatchGrid(spec), "SLAB");
  // Patch 0 is rock; patch 1 has no material and collides with flags 0.
  struct Row {
    const char* what;
    uint64_t wanted, excluded;
    long rock, bare;
  } rows[] = {
      {"every bit wanted", kFaces, 0, 2, 2},
      {"no wanted bit shared", ColMask(0, 0x8), 0, 2, 2},
      {"a rock bit excluded", kFaces, ColMask(0, 0x4), 0, 2},
      {"faces excluded", kFaces, High(COLHI_SURFACE_FACES), 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TriangleFlagArray_K out;
    // The sphere sits on the seam at x = 3 with radius 2, so it reaches both patches and each can
    // give its two triangles.
    p.surface->GetCollisionTriangles(p.node, p.datas, Sphere_K({3, 0.5f, 1.5f}, 2), out, r.wanted, r.excluded);
    long rock = 0, bare = 0;
    for (long i = 0; i < out.GetSize(); ++i) (out[i].flags == 0x5 ? rock : bare) += 1;
    EXPECT_EQ(rock, r.rock);
    EXPECT_EQ(bare, r.bare);
  }
  // The bare patch lets every query through.
  ColLineResult_K line;
  // At x = 4.5 the segment meets the bare patch. Unlike the triangle query, this one needs a
  // shared bit with the wanted mask, and flags of 0 share none even with all bits wanted.
  EXPECT_EQ(p.surface->GetCollisionLines(p.node, p.datas, Segment_K({4.5f, 5, 1.5f}, {0, -1, 0}, 10), line, kFaces, 0),
            0);
  EXPECT_EQ(p.surface->GetCollisionLines(p.node, p.datas, Segment_K({1.5f, 5, 1.5f}, {0, -1, 0}, 10), line, kFaces, 0),
            1);
  EXPECT_EQ(line.flags, ColMask(0, 0x5));
}

TEST(Surface_KCollisionTest, AScaledTurnedCopyAnswersAsTheHillCarriedIntoTheWorld) {
  SurfaceNodeScope scope;
  scope.AddMaterial("DefaultMaterialAnim", 7);
  Surface_K* surface = scope.Load(DemoHill::Surface(), "HILL");
  const PlacedSurface plain = scope.Place(surface, "PLAIN");
  const float k = 2.5f;
  const PlacedSurface copy = scope.Place(surface, "COPY", Vec3f(40, -5, 120), AboutY(0.6f), k);
  const Mat4x4& m = copy.node->GetWorldMatrix();
  // The matrix scales as well as turns, so dividing by the scale gives back a vector of the
  // original length; directions and normals need this.
  const auto dir = [&](const Vec3f& v) { return m.RotateVector(v) / k; };
  // Compares a hit on the plain hill with one on the copy. Lengths and points grow with the scale,
  // and so do their tolerances, while the patch number, flags, u and v belong to the surface and
  // must not change. Two misses count as agreement.
  const auto expectSame = [&](const ColLineResult_K& l, const ColLineResult_K& w, const std::string& what) {
    ASSERT_EQ(w.found, l.found) << what;
    if (!l.found) return;
    EXPECT_NEAR(w.distance, l.distance * k, 2e-3f * k) << what;
    ExpectNear(w.point.Xyz(), m.TransformPoint(l.point.Xyz()), 2e-3f * k, what.c_str());
    ExpectNear(w.normal.Xyz(), dir(l.normal.Xyz()), 1e-3f, what.c_str());
    EXPECT_EQ(w.index, l.index) << what;
    EXPECT_EQ(w.flags, l.flags) << what;
    EXPECT_NEAR(w.u, l.u, 1e-3f) << what;
    EXPECT_NEAR(w.v, l.v, 1e-3f) << what;
  };
  struct Probe {
    const char* what;
    Vec3f origin, direction;
    float length, radius;
  } probes[] = {
      {"down onto the top", {-70, 20, -70}, {0, -1, 0}, 40, 0.5f},
      {"down onto the step", {-75, 20, -71}, {0, -1, 0}, 40, 0.3f},
      {"slanting across", {-95, 12, -88}, {1, -0.3f, 0.8f}, 60, 1.0f},
      {"into the rim's wall", {-62, 4.2f, -54}, {0, 0, 1}, 10, 0.5f},
      {"missing everything", {-95, 30, -95}, {-1, 0, 0}, 10, 0.5f},
  };
  for (const Probe& p : probes) {
    Vec3f d = p.direction;
    d.Normalize();
    // Only the origin takes the node's translation; the direction is turned and stays of unit
    // length, so the length and radius have to be multiplied by the scale separately.
    const Vec3f wo = m.TransformPoint(p.origin), wd = dir(d);
    ColLineResult_K l, w;
    surface->GetCollisionLines(plain.node, plain.datas, Segment_K(p.origin, d, p.length), l, kEdges, 0);
    surface->GetCollisionLines(copy.node, copy.datas, Segment_K(wo, wd, p.length * k), w, kEdges, 0);
    expectSame(l, w, std::string("segment ") + p.what);
    ColLineResult_K lm, wm;
    surface->GetCollisionMovingSphere(plain.node, plain.datas, Capsule_K(p.origin, d, p.length, p.radius), lm, kEdges,
                                      0);
    surface->GetCollisionMovingSphere(copy.node, copy.datas, Capsule_K(wo, wd, p.length * k, p.radius * k), wm,
                                      kEdges, 0);
    expectSame(lm, wm, std::string("moving sphere ") + p.what);
    // A resting sphere a quarter of the way along each probe, three times the moving one's radius.
    // For the rim's wall that is z = -54 + 2.5 = -51.5 with radius 1.5.
    const Vec3f centre = p.origin + d * (p.length * 0.25f);
    ColSphereResultArray_K lc, wc;
    surface->GetCollisionSphere(plain.node, plain.datas, Sphere_K(centre, 3 * p.radius), lc, kEdges, 0);
    surface->GetCollisionSphere(copy.node, copy.datas, Sphere_K(m.TransformPoint(centre), 3 * p.radius * k), wc, kEdges,
                                0);
    // The sizes must match before the loop, which indexes both lists together. Contacts are
    // compared pairwise, so their order has to be the same as well.
    ASSERT_EQ(wc.GetSize(), lc.GetSize()) << p.what;
    for (long i = 0; i < lc.GetSize(); ++i) {
      const std::string what = std::string("sphere ") + p.what + " contact " + std::to_string(i);
      ExpectNear(wc[i].point, m.TransformPoint(lc[i].point), 2e-3f * k, what.c_str());
      ExpectNear(wc[i].normal, dir(lc[i].normal), 1e-3f, what.c_str());
      EXPECT_NEAR(wc[i].distance, lc[i].distance * k, 2e-3f * k) << what;
      EXPECT_EQ(wc[i].flags, lc[i].flags) << what;
      EXPECT_EQ(wc[i].node, copy.node) << what;
    }
  }
}

}  // namespace surface_kcollisiontest

// The collision queries of meshes, asked on a node that is moved, turned a
// quarter about y and scaled by 2, so that every answer has to come back
// through the node's transform.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/geometry/ColPrimitives_K.h"
#include "engine/geometry/ColTriangleCache_K.h"
#include "engine/geometry/CollisionFastTriangle_K.h"
#include "engine/geometry/Mesh_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Material_K.h"
#include "tests/support/MeshScope.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/MeshRecordWriter.h"

namespace mesh_kcollisiontest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

constexpr uint32_t kStoneFlags = 0x3;

LodBoxRecord Box(float x, float y, float z, float h, uint32_t flags) {
  LodBoxRecord b;
  const float rows[16] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, h, h, h, 0};
  for (int i = 0; i < 16; ++i) b.box[i] = rows[i];
  b.flags = flags;
  return b;
}

// In the mesh's space: a unit box at the origin and a second one on it
// (flags 1 and 2), a unit sphere at z = 4 and a second one on it, an
// upright cylinder from (0, 0, -4) to (0, 2, -4), and a floor at y = -1 of
// two triangles facing up, in the material STONE. A last sphere at x = 11
// (flags 4) lies outside the bounding sphere of radius 10 on purpose.
MeshRecord World() {
  MeshRecord m;
  m.materials = {Id("STONE")};
  m.boxes = {Box(0, 0, 0, 1, 0x1), Box(0, 0, 0, 1, 0x2)};
  m.spheres = {{{0, 0, 4, 1}, 0x1, Id("S0")}, {{0, 0, 4, 1}, 0x2, Id("S1")}, {{11, 0, 0, 0.5f}, 0x4, Id("OUT")}};
  m.cylinders.push_back({{0, 0, -4, 2, 0, 1, 0, 0, 1}, 0x1, Id("C0")});
  m.colVertices = {ColVertex({-8, -1, -8}), ColVertex({8, -1, -8}), ColVertex({8, -1, 8}), ColVertex({-8, -1, 8})};
  // Wound so that (b - a) x (c - a) points up.
  m.faces = {{{0, 2, 1}, 0}, {{0, 3, 2}, 0}};
  BuildMeshTree(m, 1);
  return m;
}

struct MeshWorld {
  MeshWorld() {
    scope.AddMaterial("STONE", kStoneFlags);
    const MeshRecord r = World();
    ObjectHeaderRecord header = MeshHeader(r, Id("LEVEL"));
    header.sphere[0] = header.sphere[1] = header.sphere[2] = 0;
    header.sphere[3] = 10;
    mesh = scope.Load<Mesh_K>("Mesh_K", "LEVEL", &header, WriteMeshRecord(r));
    node = Place("LEVEL_NODE");
  }
  Node_K* Place(const char* name) {
    Node_K* n = scope.NewNode(name);
    n->SetObject(mesh);
    Quat q;
    q.SetEular(Vec3f(0, 1.5707964f, 0));
    n->SetRotation(q);
    n->SetTranslation(Vec3f(10, 0, -5));
    n->SetScale(2);
    n->Changed();
    n->Update(nullptr, nullptr);
    return n;
  }
  // The world point of a point of the mesh's space.
  Vec3f At(float x, float y, float z) const { return node->GetWorldMatrix().TransformPoint(Vec3f(x, y, z)); }
  // A world segment falling from 10 above the world point of (x, y, z) to 10 below it.
  Segment_K Down(float x, float z) const {
    const Vec3f p = At(x, 0, z);
    return Segment_K(p + Vec3f(0, 10, 0), p - Vec3f(0, 10, 0));
  }

  MeshScope scope;
  Mesh_K* mesh = nullptr;
  Node_K* node = nullptr;
};

}  // namespace

TEST(Mesh_KCollisionTest, SegmentQueriesAnswerTheNearestPrimitiveOfTheAskedFamilies) {
  MeshWorld w;
  ASSERT_NE(w.mesh, nullptr);
  struct Row {
    const char* what;
    float x, z;  // where the segment falls, in the mesh's space
    uint32_t high, low, excluded;
    bool found;
    uint32_t kind, flags;
    long index;
    float distance;  // in world units: the node scales by 2
  };
  const Row rows[] = {
      {"the box's top", 0, 0, 0x40, 0x1, 0, true, 0x40, 0x1, 0, 8},
      {"without boxes the floor under it", 0, 0, 0x20, 0x1, 0, true, 0, kStoneFlags, 0, 12},
      {"the sphere's top", 0, 4, 0x80, 0x1, 0, true, 0x80, 0x1, 0, 8},
      {"the cylinder's cap", 0, -4, 0x20, 0x1, 0, true, 0x20, 0x1, 0, 6},
      {"of two equal boxes the first", 0, 0, 0x40, 0x3, 0, true, 0x40, 0x1, 0, 8},
      {"of two equal spheres the later", 0, 4, 0x80, 0x3, 0, true, 0x80, 0x2, 1, 8},
      {"the excluded word wins over the wanted one", 0, 0, 0x40, 0x3, 0x1, true, 0x40, 0x2, 1, 8},
      {"no family of the mesh: not even the floor", 0, 0, 0x100, 0x1, 0, false, 0, 0, 0, 0},
      {"a floor whose material is excluded", 6, 6, 0xE0, 0x1, 0x2, false, 0, 0, 0, 0},
  };
  for (const Row& r : rows) {
    ColLineResult_K result;
    result.index = -1;
    const long said =
        w.mesh->GetCollisionLines(w.node, nullptr, w.Down(r.x, r.z), result, ColMask(r.high, r.low), r.excluded);
    ASSERT_EQ(said != 0, r.found) << r.what;
    if (!r.found) continue;
    EXPECT_EQ(result.flags, ColMask(r.kind, r.flags)) << r.what;
    // A triangle hit gives its index no meaning.
    if (r.kind != 0) {
      EXPECT_EQ(result.index, r.index) << r.what;
    }
    EXPECT_NEAR(result.distance, r.distance, 2e-3f) << r.what;
    EXPECT_NEAR(result.normal.y, 1.0f, 1e-4f) << r.what;
    EXPECT_EQ(result.node, w.node) << r.what;
    EXPECT_EQ(result.object, w.mesh) << r.what;
  }
}

TEST(Mesh_KCollisionTest, AHitKeepsAnEarlierObjectsEqualOrNearerHit) {
  MeshWorld w;
  // The floor, 12 away, is kept at 12 and given up for the box at 8.
  ColLineResult_K result;
  ASSERT_TRUE(w.mesh->GetCollisionLines(w.node, nullptr, w.Down(0, 0), result, ColMask(0x20, 0x1), 0));
  Object_K* first = result.object;
  result.object = nullptr;
  EXPECT_EQ(w.mesh->GetCollisionLines(w.node, nullptr, w.Down(0, 0), result, ColMask(0x20, 0x1), 0), 1)
      << "the found byte is the answer, also for a hit kept from before";
  EXPECT_EQ(result.object, nullptr) << "an equal hit does not replace the stored one";
  EXPECT_TRUE(w.mesh->GetCollisionLines(w.node, nullptr, w.Down(0, 0), result, ColMask(0x40, 0x1), 0));
  EXPECT_EQ(result.object, first);
  EXPECT_NEAR(result.distance, 8.0f, 2e-3f);
  // Nothing from behind: the floor seen from below.
  const Vec3f p = w.At(6, 0, 6);
  ColLineResult_K below;
  EXPECT_FALSE(w.mesh->GetCollisionLines(w.node, nullptr, Segment_K(p - Vec3f(0, 10, 0), p + Vec3f(0, 10, 0)), below,
                                         ColMask(0xE0, 0x1), 0));
}

TEST(Mesh_KCollisionTest, MovingSpheresStopOnPrimitivesAndTheFloorAndKeepTheResultsIndex) {
  MeshWorld w;
  const Vec3f p = w.At(0, 0, 4);
  // Radius 1 in the world, 0.5 in the mesh: the sphere (radius 1) stops it
  // 1.5 above its centre, 2.5 local units = 5 world units below the start 8 above.
  const Capsule_K fall(p + Vec3f(0, 8, 0), Vec3f(0, -1, 0), 16, 1);
  ColLineResult_K result;
  result.index = 77;
  EXPECT_EQ(w.mesh->GetCollisionMovingSphere(w.node, nullptr, fall, result, ColMask(0x80, 0x1), 0), 1);
  EXPECT_EQ(result.flags, ColMask(0x80, 0x1));
  EXPECT_EQ(result.index, 77);
  EXPECT_NEAR(result.distance, 5.0f, 2e-3f);
  // Without the spheres the floor (local y = -1, world y = -2) stops it 1 above.
  ColLineResult_K floor;
  EXPECT_EQ(w.mesh->GetCollisionMovingSphere(w.node, nullptr, fall, floor, ColMask(0x40, 0x1), 0), 1);
  EXPECT_EQ(floor.flags, ColMask(0, kStoneFlags));
  EXPECT_NEAR(floor.distance, 9.0f, 2e-3f);
  // An equal hit stored before stays, and the query says it stored nothing.
  EXPECT_EQ(w.mesh->GetCollisionMovingSphere(w.node, nullptr, fall, floor, ColMask(0x40, 0x1), 0), 0);
}

TEST(Mesh_KCollisionTest, MovingSpheresStopOnTheEdgesAndCornersOfTrianglesAsOnTheirFaces) {
  // A floor square from (0, 0, 0) to (2, 0, 2) of two triangles facing up,
  // on a node left where it stands; spheres of radius 0.5 fall on it from
  // y = 2.
  MeshScope scope;
  scope.AddMaterial("STONE", kStoneFlags);
  MeshRecord m;
  m.materials = {Id("STONE")};
  m.colVertices = {ColVertex({0, 0, 0}), ColVertex({0, 0, 2}), ColVertex({2, 0, 2}), ColVertex({2, 0, 0})};
  m.faces = {{{0, 1, 2}, 0}, {{0, 2, 3}, 0}};
  BuildMeshTree(m, 1);
  ObjectHeaderRecord header = MeshHeader(m, Id("FLOOR"));
  header.sphere[0] = header.sphere[1] = header.sphere[2] = 0;
  header.sphere[3] = 10;
  Mesh_K* mesh = scope.Load<Mesh_K>("Mesh_K", "FLOOR", &header, WriteMeshRecord(m));
  ASSERT_NE(mesh, nullptr);
  Node_K* node = scope.NewNode("FLOOR_NODE");
  node->SetObject(mesh);
  node->Changed();
  node->Update(nullptr, nullptr);
  const auto fall = [&](float x, float z, ColLineResult_K& result) {
    return mesh->GetCollisionMovingSphere(node, nullptr, Capsule_K(Vec3f(x, 2, z), Vec3f(0, -1, 0), 4, 0.5f), result,
                                          ColMask(0x20, 0x1), 0);
  };
  const float h = std::sqrt(0.25f - 0.18f);  // the height touching the corner from 0.3 beside it on x and z
  struct Row {
    const char* what;
    float x, z;
    bool hit;
    float travel;
    Vec3f normal;
  };
  const Row rows[] = {
      {"a face", 0.6f, 1.4f, true, 1.5f, Vec3f(0, 1, 0)},
      {"the inner edge between the faces", 1, 1, true, 1.5f, Vec3f(0, 1, 0)},
      {"the edge on z = 0 from 0.3 beside it", 1, -0.3f, true, 1.6f, Vec3f(0, 0.8f, -0.6f)},
      {"the corner at the origin", -0.3f, -0.3f, true, 2 - h, Vec3f(-0.6f, 2 * h, -0.6f)},
      {"0.6 beside the edge", 1, -0.6f, false, 0, Vec3f()},
  };
  for (const Row& r : rows) {
    ColLineResult_K result;
    ASSERT_EQ(fall(r.x, r.z, result) != 0, r.hit) << r.what;
    if (!r.hit) continue;
    EXPECT_EQ(result.flags, ColMask(0, kStoneFlags)) << r.what;
    EXPECT_NEAR(result.distance, r.travel, 1e-3f) << r.what;
    EXPECT_NEAR(result.normal.x, r.normal.x, 2e-3f) << r.what;
    EXPECT_NEAR(result.normal.y, r.normal.y, 2e-3f) << r.what;
    EXPECT_NEAR(result.normal.z, r.normal.z, 2e-3f) << r.what;
    EXPECT_EQ(fall(r.x, r.z, result), 0) << r.what << ": an equal hit stored before stays";
  }
  // From below, the one-sided faces stop nothing in the square's middle, not
  // even on the inner edge.
  ColLineResult_K below;
  EXPECT_EQ(mesh->GetCollisionMovingSphere(node, nullptr, Capsule_K(Vec3f(1, -2, 1), Vec3f(0, 1, 0), 4, 0.5f), below,
                                           ColMask(0x20, 0x1), 0),
            0);
}

TEST(Mesh_KCollisionTest, SphereContactsComeBackInTheWorld) {
  MeshWorld w;
  ColSphereResultArray_K out;
  // Centred on the box's centre: out through the first axis, sign +1.
  ASSERT_EQ(w.mesh->GetCollisionSphere(w.node, nullptr, Sphere_K(w.At(0, 0, 0), 0.5f), out, ColMask(0x40, 0x1), 0), 1);
  ASSERT_EQ(out.GetSize(), 1);
  const Vec3f axis = w.node->GetMatRotInWorld().Apply(Vec3f(1, 0, 0));
  EXPECT_NEAR((out[0].normal - axis).GetNorm(), 0.0f, 1e-4f);
  EXPECT_NEAR(out[0].distance, -2.0f, 1e-4f);
  EXPECT_EQ(out[0].flags, ColMask(0x40, 0x1));
  EXPECT_EQ(out[0].node, w.node);
  // Resting on the floor (world y = -2) from 0.5 above, radius 1: one
  // contact 0.5 away, normal up, kind 0 and the material's flags.
  out.Empty();
  const Vec3f rest = w.At(6, 0, 2);
  ASSERT_EQ(w.mesh->GetCollisionSphere(w.node, nullptr, Sphere_K(Vec3f(rest.x, -1.5f, rest.z), 1), out,
                                       ColMask(0x20, 0x1), 0),
            1);
  ASSERT_EQ(out.GetSize(), 1);
  EXPECT_EQ(out[0].flags, ColMask(0, kStoneFlags));
  EXPECT_NEAR(out[0].distance, 0.5f, 1e-3f);
  EXPECT_NEAR(out[0].normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR(out[0].point.y, -2.0f, 1e-3f);
  // The same sphere under the floor touches nothing.
  out.Empty();
  EXPECT_EQ(w.mesh->GetCollisionSphere(w.node, nullptr, Sphere_K(Vec3f(rest.x, -2.5f, rest.z), 1), out,
                                       ColMask(0x20, 0x1), 0),
            0);
  EXPECT_EQ(out.GetSize(), 0);
}

TEST(Mesh_KCollisionTest, TheBoundingSphereRejectsBeforeAnyPrimitiveIsTested) {
  // An unmoved node, so that the distances are exact: the sphere OUT lies
  // beyond the mesh's bounding sphere (radius 10 at the origin).
  MeshWorld w;
  Node_K* plain = w.scope.NewNode("PLAIN");
  plain->SetObject(w.mesh);
  plain->Changed();
  plain->Update(nullptr, nullptr);
  SphereFlagArray_K listed;
  ColSphereResultArray_K out;
  EXPECT_EQ(w.mesh->GetCollisionSpheres(plain, nullptr, Sphere_K(Vec3f(11, 0, 0), 1), listed, ColMask(0, 0x4), 0), 0)
      << "exactly touching the bounding sphere is not touching";
  EXPECT_EQ(w.mesh->GetCollisionSphere(plain, nullptr, Sphere_K(Vec3f(11, 0, 0), 1), out, ColMask(0x80, 0x4), 0), 0);
  EXPECT_EQ(w.mesh->GetCollisionSpheres(plain, nullptr, Sphere_K(Vec3f(10.9f, 0, 0), 1), listed, ColMask(0, 0x4), 0),
            1);
  listed.Flush();
}

TEST(Mesh_KCollisionTest, HiddenNodesAndSkinnedPiecesAnswerNoQueryButStillList) {
  MeshWorld w;
  TestDatas_K* hidden = w.scope.NewDatas("HIDDEN");
  hidden->SetFlags(ObjectDatas_K::DF_HIDDEN);
  uint32_t mode = 1;
  SetTriangleContactModeWord(&mode);
  ColTriangleCache_K cache;
  cache.Flush();
  ColTriangleCache_K* oldCache = gData.ColTriangleCache;
  gData.ColTriangleCache = &cache;
  for (int skinned = 0; skinned < 2; ++skinned) {
    ObjectDatas_K* datas = skinned ? nullptr : hidden;
    if (skinned) w.mesh->EnableFlags(Object_K::OF_SKIN_PIECE);
    const Vec3f c = w.At(0, 0, 0);
    ColLineResult_K line;
    ColSphereResultArray_K out;
    EXPECT_EQ(w.mesh->GetCollisionLines(w.node, datas, w.Down(0, 0), line, ColMask(0xE0, ~0u), 0), 0) << skinned;
    EXPECT_EQ(w.mesh->GetCollisionMovingSphere(w.node, datas, Capsule_K(c + Vec3f(0, 8, 0), Vec3f(0, -1, 0), 16, 1),
                                               line, ColMask(0xE0, ~0u), 0),
              0)
        << skinned;
    EXPECT_EQ(w.mesh->GetCollisionSphere(w.node, datas, Sphere_K(c, 1), out, ColMask(0xE0, ~0u), 0), 0) << skinned;
    EXPECT_EQ(out.GetSize(), 0);

    // The listings take no family and no excluded word: both boxes, with
    // the excluded mask naming them.
    BoxFlagArray_K boxes;
    SphereFlagArray_K spheres;
    TriangleFlagArray_K tris;
    EXPECT_EQ(w.mesh->GetCollisionBoxes(w.node, datas, Sphere_K(c, 1), boxes, ColMask(0, 0x3), 0x3), 2) << skinned;
    EXPECT_EQ(w.mesh->GetCollisionSpheres(w.node, datas, Sphere_K(w.At(0, 0, 4), 1), spheres, ColMask(0, 0x3), 0x3),
              2)
        << skinned;
    EXPECT_EQ(w.mesh->GetCollisionTriangles(w.node, datas, Sphere_K(w.At(6, -1, 2), 1), tris, ColMask(0, 0x1), 0), 1)
        << skinned;
    ASSERT_EQ(boxes.GetSize(), 2);
    EXPECT_NEAR((boxes[0].box.center.Xyz() - c).GetNorm(), 0.0f, 1e-4f);
    EXPECT_NEAR(boxes[0].box.half.x, 2.0f, 1e-4f);
    EXPECT_EQ(boxes[1].flags, 0x2u);
    EXPECT_NEAR(spheres[0].sphere.radius, 2.0f, 1e-4f);
    ASSERT_EQ(tris.GetSize(), 1);
    EXPECT_EQ(tris[0].flags, kStoneFlags);
    EXPECT_NEAR(tris[0].unitNormal.y, 1.0f, 1e-4f);
    boxes.Flush();
    spheres.Flush();
    tris.Flush();
  }
  gData.ColTriangleCache = oldCache;
  SetTriangleContactModeWord(&gData.ColMode);
}

TEST(Mesh_KCollisionTest, TrianglesAreListedOnlyInContactModeOneFromTheCacheOfTheirOwnNode) {
  MeshWorld w;
  ColTriangleCache_K cache;
  cache.Flush();
  ColTriangleCache_K* oldCache = gData.ColTriangleCache;
  gData.ColTriangleCache = &cache;
  uint32_t mode = 0;
  SetTriangleContactModeWord(&mode);
  TriangleFlagArray_K tris;
  const Sphere_K onFloor(w.At(6, -1, 2), 1);
  EXPECT_EQ(w.mesh->GetCollisionTriangles(w.node, nullptr, onFloor, tris, ColMask(0, 0x1), 0), 0);
  mode = 1;
  EXPECT_EQ(w.mesh->GetCollisionTriangles(w.node, nullptr, onFloor, tris, ColMask(0, 0x1), 0), 1);
  const uint32_t used = cache.GetFreeCount();
  EXPECT_LT(used, static_cast<uint32_t>(ColTriangleCache_K::kNbTriangles));
  // Asked again, the leaf's triangles come from the cache: none taken anew.
  EXPECT_EQ(w.mesh->GetCollisionTriangles(w.node, nullptr, onFloor, tris, ColMask(0, 0x1), 0), 1);
  EXPECT_EQ(cache.GetFreeCount(), used);
  // A second node of the same name elsewhere lists its own triangles, not
  // the first node's.
  Node_K* twin = w.Place("LEVEL_NODE");
  twin->SetTranslation(Vec3f(100, 7, 100));
  twin->Changed();
  twin->Update(nullptr, nullptr);
  tris.Flush();
  const Vec3f there = twin->GetWorldMatrix().TransformPoint(Vec3f(6, -1, 2));
  ASSERT_EQ(w.mesh->GetCollisionTriangles(twin, nullptr, Sphere_K(there, 1), tris, ColMask(0, 0x1), 0), 1);
  EXPECT_NEAR(tris[0].planeDist, tris[0].unitNormal.Xyz() * there, 1e-3f);
  // A material word the mask does not want lists nothing.
  EXPECT_EQ(w.mesh->GetCollisionTriangles(twin, nullptr, Sphere_K(there, 1), tris, ColMask(0, 0x4), 0), 0);
  tris.Flush();
  gData.ColTriangleCache = oldCache;
  SetTriangleContactModeWord(&gData.ColMode);
}

}  // namespace mesh_kcollisiontest

/*
 * Checks the volume that MeshData_K carries and the direction in which it is extruded. A box from
 * MakeBoxVolume is written to bytes, loaded through a MeshScope and compared with what went in;
 * spoiled copies of the same box must lose their volume and still be read to their end. A clone
 * must own separate arrays. The extrusion is tried first on plain lists of lights, then through a
 * DrawInfo_K with a turned node, and its w tells a direction won from lights (0) from the fallback
 * (1).
 */
#include "engine/geometry/MeshVolume_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry/BoundedCursor_K.h"
#include "engine/geometry/MeshData_K.h"
#include "engine/geometry/MeshServices_K.h"
#include "engine/render/DrawInfo_K.h"
#include "tests/support/MeshScope.h"
#include "tools/bigfile/MeshRecordWriter.h"

namespace meshvolume_ktest {

namespace {

const float kCentre[3] = {0, 1, 0};
const float kHalf[3] = {1, 1, 1};

// The box reaches from y = 0 to y = 2. Its 6 sides are cut into 12 triangles, and since two
// triangles meet at an edge there are 12 * 3 / 2 = 18 edges: the 12 of the box and 6 diagonals.
MeshDataRecord BoxData() {
  MeshDataRecord r;
  r.base.flags = 0x2;
  r.volume = MakeBoxVolume(kCentre, kHalf);
  return r;
}

// The weight at distance d is 1 - (d² - start2) * attenuation, which falls from 1 at start to 0 at
// end. With start 0 and end 10 the attenuation is 0.01. The two distances must differ, or the
// division has no finite result.
LocalOmni_K Light(const Vec3f& at, float start, float end) {
  LocalOmni_K o;
  o.position = at;
  o.start2 = start * start;
  o.attenuation = 1.0f / (end * end - start * start);
  return o;
}

}  // namespace

TEST(MeshVolume_KTest, AVolumeReadsItsCountsAndRecordsAndNamesOnlyItsOwnElements) {
  MeshScope scope;
  long consumed = 0;
  MeshData_K* empty = scope.Load<MeshData_K>("MeshData_K", "EMPTY", nullptr, WriteMeshDataRecord({}), &consumed);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(consumed, 20 + 16);

  const std::vector<uint8_t> bytes = WriteMeshDataRecord(BoxData());
  MeshData_K* box = scope.Load<MeshData_K>("MeshData_K", "BOX", nullptr, bytes, &consumed);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(consumed, static_cast<long>(bytes.size()));
  EXPECT_EQ(box->GetFlags(), 0x2u);
  const MeshVolume_K& v = box->GetVolume();
  ASSERT_EQ(v.GetPoints().GetSize(), 8);
  ASSERT_EQ(v.GetFaces().GetSize(), 12);
  ASSERT_EQ(v.GetEdges().GetSize(), 18);
  EXPECT_FLOAT_EQ(v.GetPoints()[7].y, 2.0f);
  // Every edge's faces share both its points.
  for (long e = 0; e < v.GetEdges().GetSize(); ++e)
    for (uint32_t f : v.GetEdges()[e].faces)
      for (uint32_t p : v.GetEdges()[e].points) {
        const auto& c = v.GetFaces()[f].points;
        EXPECT_TRUE(c[0] == p || c[1] == p || c[2] == p) << e;
      }

  // Each case moves one index past its array: the box has points 0 to 7 and faces 0 to 11. The
  // fault text serves both as the object's name and as the beginning of the expected console line.
  const struct Case {
    const char* fault;
    std::function<void(MeshVolumeRecord&)> spoil;
  } cases[] = {
      {"a volume face names a point beyond the points", [](MeshVolumeRecord& r) { r.faces[3].points[2] = 8; }},
      {"a volume edge names a face beyond the faces", [](MeshVolumeRecord& r) { r.edges[0].faces[1] = 12; }},
      {"a volume edge names a point beyond the points", [](MeshVolumeRecord& r) { r.edges[17].points[0] = 100; }},
  };
  for (const Case& c : cases) {
    MeshDataRecord r = BoxData();
    c.spoil(r.volume);
    const std::vector<uint8_t> bad = WriteMeshDataRecord(r);
    MeshData_K* d = scope.Load<MeshData_K>("MeshData_K", c.fault, nullptr, bad, &consumed);
    ASSERT_NE(d, nullptr) << c.fault;
    EXPECT_TRUE(scope.ConsoleSaid((std::string(c.fault) + ", dropped").c_str())) << c.fault;
    // Dropping the volume must not shorten the read, or whatever follows the record would be read
    // from the wrong place.
    EXPECT_EQ(consumed, static_cast<long>(bad.size())) << c.fault;
    // One bad index empties the whole volume, not only the element that holds it.
    EXPECT_EQ(d->GetVolume().GetFaces().GetSize(), 0) << c.fault;
    EXPECT_EQ(d->GetVolume().GetPoints().GetSize(), 0) << c.fault;
  }
  // A count beyond the record.
  std::vector<uint8_t> cut = bytes;
  // With one byte gone the 18 counted edges no longer fit, so it is the edge count that gets
  // reported.
  cut.resize(cut.size() - 1);
  MeshData_K* d = scope.Load<MeshData_K>("MeshData_K", "CUT", nullptr, cut, &consumed);
  EXPECT_TRUE(scope.ConsoleSaid("volume edge count beyond the record, dropped"));
  EXPECT_EQ(consumed, static_cast<long>(cut.size()));
  EXPECT_EQ(d->GetVolume().GetEdges().GetSize(), 0);
}

TEST(MeshVolume_KTest, ACloneOwnsItsArraysAndStartsItsFacingsAtZero) {
  MeshScope scope;
  MeshData_K* source = scope.Load<MeshData_K>("MeshData_K", "BOX", nullptr, WriteMeshDataRecord(BoxData()));
  ASSERT_NE(source, nullptr);
  source->SetDfltColorAlpha(0.5f);
  // Marks on one face of the source, so that a clone that copied these two fields would show it
  // below.
  source->GetVolume().GetFaces()[4].facing = 3.0f;
  source->GetVolume().GetFaces()[4].word = 9;
  ObjectDatas_KHdl target;
  source->Clone(target, Object_KHdl());
  auto* copy = dynamic_cast<MeshData_K*>(target.GetPtr());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy, source);
  EXPECT_EQ(copy->GetName(), source->GetName());
  EXPECT_EQ(copy->GetFlags(), 0x2u);  // as they are: no clone bit
  // The source's alpha of 0.5 is not taken over: the copy starts opaque.
  EXPECT_FLOAT_EQ(copy->GetDfltColor().a, 1.0f);
  const MeshVolume_K& a = source->GetVolume();
  const MeshVolume_K& b = copy->GetVolume();
  ASSERT_EQ(b.GetFaces().GetSize(), a.GetFaces().GetSize());
  ASSERT_EQ(b.GetEdges().GetSize(), a.GetEdges().GetSize());
  EXPECT_NE(b.GetPoints().GetArrayPtr(), a.GetPoints().GetArrayPtr());
  EXPECT_NE(b.GetFaces().GetArrayPtr(), a.GetFaces().GetArrayPtr());
  for (long f = 0; f < a.GetFaces().GetSize(); ++f)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(b.GetFaces()[f].points[k], a.GetFaces()[f].points[k]);
  EXPECT_FLOAT_EQ(b.GetFaces()[4].normal.y, a.GetFaces()[4].normal.y);
  EXPECT_FLOAT_EQ(b.GetFaces()[4].facing, 0.0f);
  EXPECT_EQ(b.GetFaces()[4].word, 0u);  // not copied
  // Changing the source leaves the copy as it was.
  source->GetVolume().GetFaces()[0].points[0] = 7;
  // The source has just been changed, so a newly built box supplies the index to compare with.
  EXPECT_EQ(b.GetFaces()[0].points[0], MakeBoxVolume(kCentre, kHalf).faces[0].points[0]);
}

TEST(MeshVolume_KTest, TheExtrusionPointsAwayFromTheLightsByTheirWeightOrFallsBackToLocalDown) {
  const Vec3f down(0, -1, 0);
  struct Case {
    const char* what;
    std::vector<LocalOmni_K> lights;
    Vec4f dir;
  };
  // The unit vectors away from the lights are added by weight and the sum is brought to length 1.
  // In the last case the sum is (-0.36, 0, -0.96), of squared length 0.1296 + 0.9216 = 1.0512. At
  // distance 20 the formula gives 1 - 4 = -3, which has to count as 0: a negative weight would
  // point the extrusion at the light.
  const Case cases[] = {
      {"no light", {}, {0, -1, 0, 1}},
      {"one light above", {Light({0, 5, 0}, 0, 10)}, {0, -1, 0, 0}},
      {"one light to the side", {Light({3, 0, 0}, 1, 10)}, {-1, 0, 0, 0}},
      {"beyond its end: weight 0", {Light({0, 20, 0}, 0, 10)}, {0, -1, 0, 1}},
      {"two equal lights opposite cancel", {Light({4, 0, 0}, 0, 10), Light({-4, 0, 0}, 0, 10)}, {0, -1, 0, 1}},
      // Weights 1 - d² / 100: 0.96 for the nearer light, 0.36 for the farther.
      {"two lights at right angles", {Light({0, 0, 2}, 0, 10), Light({8, 0, 0}, 0, 10)},
       {-0.36f / std::sqrt(1.0512f), 0, -0.96f / std::sqrt(1.0512f), 0}},
  };
  for (const Case& c : cases) {
    const Vec4f v = MeshVolume_K::GetExtrusionDir(c.lights.data(), static_cast<long>(c.lights.size()), down);
    EXPECT_NEAR(v.x, c.dir.x, 1e-4f) << c.what;
    EXPECT_NEAR(v.y, c.dir.y, 1e-4f) << c.what;
    EXPECT_NEAR(v.z, c.dir.z, 1e-4f) << c.what;
    EXPECT_FLOAT_EQ(v.w, c.dir.w) << c.what;
  }
}

TEST(MeshVolume_KTest, TheFallbackIsTheWorldsDownTurnedIntoTheDrawnNode) {
  MeshScope scope;
  Node_K* node = scope.NewNode("TURNED");
  // A quarter turn about z: the world's down lies along the node's x axis.
  const float s = std::sqrt(0.5f);
  node->SetRotation(Quat(0, 0, s, s));
  node->Changed();
  node->Update(nullptr, nullptr);
  DrawInfo_K info;
  info.node = node;
  // An empty volume will do, because the direction comes from the draw info and not from the
  // volume's points.
  MeshVolume_K volume;
  const Vec4f v = volume.GetExtrusionDir(info);
  const Vec3f expected = node->GetInverseMatRotInWorld().Apply(Vec3f(0, -1, 0));
  // The sign depends on which way the quarter turn goes; the next line settles it with the node's
  // own inverse rotation.
  EXPECT_NEAR(std::fabs(v.x), 1.0f, 1e-4f);
  EXPECT_NEAR(v.x, expected.x, 1e-5f);
  EXPECT_NEAR(v.y, 0.0f, 1e-4f);
  EXPECT_FLOAT_EQ(v.w, 1.0f);
  // The draw's omni records of the object, in its local space.
  info.omnis[0].localPos = Vec3f(0, 0, -3);
  info.omnis[0].start2 = 0;
  info.omnis[0].attenuation = 0.01f;
  info.nbOmnis = 1;
  // The weight is 1 - 9 * 0.01 = 0.91, which normalising takes out again. The node's turn plays no
  // part, as localPos is already in the node's space.
  const Vec4f lit = volume.GetExtrusionDir(info);
  EXPECT_NEAR(lit.z, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(lit.w, 0.0f);
}

}  // namespace meshvolume_ktest

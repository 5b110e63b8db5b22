/*
 * Checks that a Points_K rebuilds its vertex arrays and morph targets from a serialized record,
 * and that loading again replaces what it held. A PointsRecord is written to bytes, the object
 * reads them through a moving cursor, and the distance covered is compared with the record's size.
 * Meanwhile a scope puts its own animation manager in gData, since the mesh ids of the morph
 * targets come from there.
 */
#include "engine/geometry/Points_K.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/ObjectSystemScope.h"
#include "tools/bigfile/PointsRecordWriter.h"

namespace points_ktest {

namespace {

struct PointsScope {
  PointsScope() : old(gData.AnimationMgr) {
    scope.cm().RegisterClass("Points_K", "Object_K", NewObjectOf<Points_K>);
    gData.AnimationMgr = &animations;
  }
  // The body runs before the members are destroyed, so gData lets go of animations while it still
  // exists.
  ~PointsScope() { gData.AnimationMgr = old; }
  Points_K* New() {
    return dynamic_cast<Points_K*>(scope.cm().GetPtr(scope.cm().NewObject("Points_K")));
  }
  long Load(Points_K& p, const PointsRecord& r) {
    std::vector<uint8_t> bytes;
    WritePointsRecord(r, bytes);
    void* cursor = bytes.data();
    // The limit is the end of this local buffer, and is cleared after the load because the buffer
    // dies on return.
    scope.cm().SetLoadLimit(bytes.data() + bytes.size());
    p.Load(&cursor);
    scope.cm().SetLoadLimit(nullptr);
    return static_cast<uint8_t*>(cursor) - bytes.data();
  }
  ObjectSystemScope scope;
  AnimationManager_K animations;
  AnimationManager_K* old;
};

}  // namespace

TEST(Points_KTest, AVertexSetReadsItsVerticesRecordsAndMorphTargetsAndAReloadResizesThem) {
  PointsScope s;
  Points_K* p = s.New();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(s.Load(*p, PointsRecord()), 16);
  PointsRecord r;
  r.vertices = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  r.tbvtx = 2;
  r.morphBase = 1;
  r.targets = {{Name_K("SMILE").id, 2}, {Name_K("BLINK").id, 0}, {Name_K("SMILE").id, 1}};
  // 16 bytes to start, 3 vertices of 12, 2 tbvtx and 1 base value of 16, then 8 per target plus 16
  // per value (40, 8 and 24): 172.
  EXPECT_EQ(s.Load(*p, r), 16 + 36 + 32 + 16 + 8 + 32 + 8 + 8 + 16);
  ASSERT_EQ(p->GetVertices().GetSize(), 3);
  EXPECT_EQ(p->GetVertices()[2].z, 9);
  EXPECT_EQ(p->GetTBVtx().GetSize(), 2);
  EXPECT_EQ(p->GetMorpher().GetBaseValues().GetSize(), 1);
  const auto& targets = p->GetMorpher().GetTargets();
  ASSERT_EQ(targets.GetSize(), 3);
  EXPECT_EQ(targets[0].name, Name_K("SMILE"));
  EXPECT_EQ(targets[0].values.GetSize(), 2);
  EXPECT_EQ(targets[1].name, Name_K("BLINK"));
  // The animation manager numbers the names: one name, one mesh id.
  EXPECT_GE(targets[0].meshId, 0);
  EXPECT_EQ(targets[2].meshId, targets[0].meshId);
  EXPECT_NE(targets[1].meshId, targets[0].meshId);
  EXPECT_EQ(p->GetNbNormals(), 0);

  PointsRecord smaller;
  smaller.vertices = {{0, 0, 1}};
  s.Load(*p, smaller);
  EXPECT_EQ(p->GetVertices().GetSize(), 1);
  EXPECT_EQ(p->GetTBVtx().GetSize(), 0);
  EXPECT_EQ(p->GetTBVtx().GetArrayPtr(), nullptr);  // a count of 0 frees the buffer
  EXPECT_EQ(p->GetMorpher().GetTargets().GetSize(), 0);

  // A count beyond the record: reported, left empty, read to its end.
  PointsRecord bad = r;
  // The record claims 1000 vertices but still carries the data of three.
  bad.vertexCountOverride = 1000;
  std::vector<uint8_t> bytes;
  WritePointsRecord(bad, bytes);
  EXPECT_EQ(s.Load(*p, bad), static_cast<long>(bytes.size()));
  EXPECT_TRUE(s.scope.ConsoleSaid("vertex set refused"));
  EXPECT_EQ(p->GetVertices().GetSize(), 0);
}

}  // namespace points_ktest

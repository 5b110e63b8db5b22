/*
 * Checks how a contact moves from a report in an object's own space to a world-space result.
 * CollisionReport_K holds one local contact, and ColLineResult_K keeps the nearest line hit by
 * converting such reports through a node. Sphere contacts instead gather in a list of at most 256
 * entries, and each object converts its own after adding them, so the list size must be noted
 * before it adds any. The last test covers the 64-bit masks that choose which primitives take
 * part.
 */
#include "engine/geometry/CollisionReport_K.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/SceneScope.h"

namespace collisionreport_ktest {

namespace {

void ExpectNear(const Vec3f& a, const Vec3f& b, float tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A node at (10, 0, 0), turned a quarter about y, scaled by 2.
Node_K* PlacedNode(SceneScope& scene, const char* name) {
  Node_K* n = scene.NewNode(name);
  const float h = std::sqrt(0.5f);
  n->SetTranslation(Vec3f(10, 0, 0));
  // h is both sin 45° and cos 45°; a quaternion stores half the angle, so this turns by 90°.
  n->SetRotation(Quat(0, h, 0, h));
  n->SetScale(2.0f);
  n->Changed();
  n->Update(nullptr, nullptr);
  return n;
}

TEST(CollisionReport_KTest, StartsWithoutContactAndAcceptsTies) {
  CollisionReport_K r;
  EXPECT_EQ(r.distance, 1e10f);
  EXPECT_FALSE(r.IsIntersect());
  EXPECT_TRUE(r.Accepts(1e10f));
  r.Set(Vec4f(1, 2, 3, 1), Vec4f(0, 1, 0, 0), 4.0f);
  EXPECT_TRUE(r.IsIntersect());
  EXPECT_TRUE(r.Accepts(4.0f));
  EXPECT_FALSE(r.Accepts(4.0001f));
}

TEST(ColLineResult_KTest, ResetClearsWhatWasHitAndKeepsTheGeometry) {
  ColLineResult_K r;
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.node, nullptr);
  r.distance = 3.0f;
  r.index = 7;
  // Sets bit 34 and bit 0, one in each 32-bit half, so a Reset that cleared only one word would
  // fail.
  r.flags = 0x400000001ull;
  r.found = 1;
  // Only a non-null marker: the address is not a node, so Reset must drop the pointer without
  // following it.
  r.node = reinterpret_cast<Node_K*>(&r);
  r.Reset();
  EXPECT_EQ(r.found, 0);
  EXPECT_EQ(r.flags, 0u);
  EXPECT_EQ(r.node, nullptr);
  EXPECT_EQ(r.object, nullptr);
  EXPECT_EQ(r.objectDatas, nullptr);
  EXPECT_EQ(r.bone, nullptr);
  // The old distance may stay because found is 0, and SetFromLocal then takes the next hit
  // whatever its distance.
  EXPECT_EQ(r.distance, 3.0f);
  EXPECT_EQ(r.index, 7);
}

TEST(ColLineResult_KTest, LocalHitGoesToWorldSpaceAndATieKeepsTheEarlierHit) {
  SceneScope scene;
  Node_K* a = PlacedNode(scene, "a");
  Node_K* b = PlacedNode(scene, "b");
  CollisionReport_K report;
  report.Set(Vec4f(1, 0, 0, 1), Vec4f(1, 0, 0, 0), 1.5f);
  report.index = 4;
  report.flags = ColMask(COLHI_LOD_BOXES, 0x11);

  ColLineResult_K result;
  ASSERT_TRUE(result.SetFromLocal(report, a, nullptr, nullptr));
  EXPECT_EQ(result.found, 1);
  EXPECT_EQ(result.node, a);
  EXPECT_FLOAT_EQ(result.distance, 3.0f);  // times the world scale
  ExpectNear(result.point.Xyz(), a->GetWorldMatrix().TransformPoint(Vec3f(1, 0, 0)), 1e-5f);
  EXPECT_EQ(result.point.w, 1.0f);
  // The normal goes through the rotation alone, so neither the translation nor the scale of 2
  // changes its unit length.
  ExpectNear(result.normal.Xyz(), a->GetMatRotInWorld().Apply(Vec3f(1, 0, 0)), 1e-5f);
  EXPECT_NEAR(result.normal.Xyz().GetNorm(), 1.0f, 1e-5f);
  EXPECT_EQ(result.index, 4);
  EXPECT_EQ(result.flags, ColMask(COLHI_LOD_BOXES, 0x11));

  // Another object at the same world distance does not replace it; nearer does.
  EXPECT_FALSE(result.SetFromLocal(report, b, nullptr, nullptr));
  EXPECT_EQ(result.node, a);
  // 1.4 local becomes 2.8 in world space, below the 3.0 held. The comparison is between world
  // distances.
  report.distance = 1.4f;
  EXPECT_TRUE(result.SetFromLocal(report, b, nullptr, nullptr));
  EXPECT_EQ(result.node, b);
  // A cleared found byte takes any hit, even a farther one.
  result.found = 0;
  report.distance = 100.0f;
  EXPECT_TRUE(result.SetFromLocal(report, a, nullptr, nullptr));
}

TEST(ColLineResult_KTest, OnlyADriftedNormalIsDividedAgain) {
  SceneScope scene;
  Node_K* n = scene.NewNode("n");
  n->Update(nullptr, nullptr);
  CollisionReport_K report;
  ColLineResult_K result;
  // 1.00004 squared is about 1.00008, off by 8e-5, so the normal must come through unchanged,
  // which the exact comparison checks.
  report.Set(Vec4f(0, 0, 0, 1), Vec4f(0, 1.00004f, 0, 0), 1.0f);
  result.SetFromLocal(report, n, nullptr, nullptr);
  EXPECT_EQ(result.normal.y, 1.00004f);  // within 1e-4 of unit in squared length
  // The next report has the same distance of 1.0. Without this it would be refused as a tie and
  // the old normal would remain.
  result.found = 0;
  report.normal = Vec4f(0, 2, 0, 0);
  result.SetFromLocal(report, n, nullptr, nullptr);
  EXPECT_NEAR(result.normal.y, 1.0f, 1e-6f);
}

TEST(ColSphereResult_KTest, AFullListOverwritesItsLastEntry) {
  static ColSphereResultArray_K list;
  // The static list outlives the test, so a repeated run in the same process needs it emptied.
  list.Empty();
  for (int i = 0; i < 256; ++i) list.AddNew().distance = static_cast<float>(i);
  EXPECT_EQ(list.GetSize(), 256);
  // Marks the last slot, so the null node found below proves that AddNew rebuilt the entry and did
  // not just return it.
  list[255].node = reinterpret_cast<Node_K*>(&list);
  ColSphereResult_K& extra = list.AddNew();
  EXPECT_EQ(&extra, &list[255]);
  EXPECT_EQ(list.GetSize(), 256);
  EXPECT_EQ(extra.node, nullptr);  // built again
  EXPECT_EQ(extra.object, nullptr);
  EXPECT_EQ(list[254].distance, 254.0f);
}

TEST(ColSphereResult_KTest, ConversionTurnsOnlyTheObjectsOwnContacts) {
  SceneScope scene;
  Node_K* node = PlacedNode(scene, "node");
  static ColSphereResultArray_K list;
  list.Empty();
  ColSphereResult_K& earlier = list.AddNew();
  earlier.point = Vec3f(5, 5, 5);
  // Taken between the two additions: entry 0 lies below this index and stays as it is, entry 1 is
  // converted.
  const long before = list.GetSize();
  ColSphereResult_K& mine = list.AddNew();
  mine.point = Vec3f(0, 0, 1);
  mine.normal = Vec3f(0, 0, 1);
  mine.distance = 0.25f;
  EXPECT_TRUE(UpdateLocalCollisionSphereSA(list, before, node));
  EXPECT_EQ(list[0].point, Vec3f(5, 5, 5));
  EXPECT_EQ(list[0].node, nullptr);
  ExpectNear(list[1].point, node->GetWorldMatrix().TransformPoint(Vec3f(0, 0, 1)), 1e-5f);
  ExpectNear(list[1].normal, node->GetMatRotInWorld().Apply(Vec3f(0, 0, 1)), 1e-5f);
  EXPECT_FLOAT_EQ(list[1].distance, 0.5f);
  EXPECT_EQ(list[1].node, node);
  // Nothing added: nothing converted.
  EXPECT_FALSE(UpdateLocalCollisionSphereSA(list, list.GetSize(), node));
}

TEST(ColSphereResult_KTest, AFullListConvertsItsOverwrittenEntryOnce) {
  SceneScope scene;
  Node_K* first = PlacedNode(scene, "first");
  Node_K* second = PlacedNode(scene, "second");
  static ColSphereResultArray_K list;
  list.Empty();
  for (int i = 0; i < 256; ++i) list.AddNew().distance = 1.0f;
  EXPECT_TRUE(UpdateLocalCollisionSphereSA(list, 0, first));
  EXPECT_EQ(list[255].node, first);
  EXPECT_FLOAT_EQ(list[255].distance, 2.0f);

  // An object finding the list full and adding nothing converts nothing.
  EXPECT_FALSE(UpdateLocalCollisionSphereSA(list, 256, second));
  EXPECT_EQ(list[255].node, first);
  // One that overwrites the last entry (the 257th contact) converts it once.
  list.AddNew().distance = 1.0f;
  // The size is 256 whether or not the object added something, so the count cannot tell the cases
  // apart. What differs is the last entry: its node is null after AddNew and set once converted.
  EXPECT_TRUE(UpdateLocalCollisionSphereSA(list, 256, second));
  EXPECT_EQ(list[255].node, second);
  EXPECT_FLOAT_EQ(list[255].distance, 2.0f);
  EXPECT_FALSE(UpdateLocalCollisionSphereSA(list, 256, second));
  // A second conversion would have scaled the distance again, to 4.0.
  EXPECT_FLOAT_EQ(list[255].distance, 2.0f);
  EXPECT_EQ(list[254].node, first);
}

TEST(ColMaskTest, APrimitiveTakesPartByItsLowWordAlone) {
  struct Case {
    uint32_t flags;
    uint64_t wanted, excluded;
    bool pass;
  };
  const Case cases[] = {
      {0x1, ColMask(0, 0x1), 0, true},
      {0x3, ColMask(0, 0x2), ColMask(0, 0x4), true},
      {0x3, ColMask(0, 0x2), ColMask(0, 0x1), false},  // one excluded bit is enough to refuse
      {0x4, ColMask(0, 0x3), 0, false},
      {0x0, ColMask(0, 0xFFFFFFFF), 0, false},
      {0x1, ColMask(0xFFFFFFFF, 0), 0, false},             // high words do not count
      {0x1, ColMask(0, 0x1), ColMask(0xFFFFFFFF, 0), true},
  };
  // A primitive passes when it shares a low bit with wanted and none with excluded: 0x3 meets
  // wanted 0x2, but excluded 0x1 refuses it.
  for (const Case& c : cases)
    EXPECT_EQ(ColFlagsPass(c.flags, c.wanted, c.excluded), c.pass) << std::hex << c.flags << " " << c.wanted;
  EXPECT_EQ(ColMaskHigh(ColMask(COLHI_STOP_AT_FIRST, 5)), 0x10000u);
  EXPECT_EQ(ColMaskLow(ColMask(COLHI_STOP_AT_FIRST, 5)), 5u);
}

}  // namespace

}  // namespace collisionreport_ktest

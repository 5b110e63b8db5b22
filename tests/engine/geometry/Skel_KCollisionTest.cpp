// The skeleton's queries against the volumes its bones carry, on a node
// that is moved and turned, with a bone turned under its parent.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/geometry/CollisionTools_K.h"
#include "engine/geometry/Skel_K.h"
#include "tests/support/SkelScope.h"
#include "tools/bigfile/BigFileWriter.h"

namespace skel_kcollisiontest {

namespace {

uint32_t Id(const char* s) { return BigFileWriter::Id(s); }

// ROOT at the origin and ARM 2 along x under it, turned a quarter about z.
// The box (flags 1) sits on ARM; the named spheres N0 (flags 1, on ROOT)
// and N1 (flags 2, 1 along ARM's x); the contact sphere C0 (flags 1) 1 above
// ROOT.
SkelRecord Record() {
  SkelRecord r;
  const int root = r.AddBone(Id("ROOT"), -1);
  const int arm = r.AddBone(Id("ARM"), root, 2, 0, 0);
  const float s = std::sqrt(0.5f);
  // With z and w both sqrt(0.5), the unit quaternion turns ARM's x onto its parent's y. N1, 1
  // along ARM's x, therefore lies at (2, 1, 0) in the skeleton's space, straight above the box at
  // (2, 0, 0).
  r.bones[arm].rotation[2] = s;
  r.bones[arm].rotation[3] = s;
  SkelBoxRecord box;
  for (int i = 0; i < 3; ++i) box.box[12 + i] = 0.5f;
  box.box[15] = 0.87f;
  box.name = Id("B0");
  box.bone = Id("ARM");
  r.boxes.push_back(box);
  auto sphere = [](const char* name, const char* bone, float x, float y, float radius, uint32_t flags) {
    SkelSphereRecord v;
    v.sphere[0] = x;
    v.sphere[1] = y;
    v.sphere[3] = radius;
    v.flags = flags;
    v.name = Id(name);
    v.bone = Id(bone);
    return v;
  };
  r.namedSpheres = {sphere("N0", "ROOT", 0, 0, 0.5f, 0x1), sphere("N1", "ARM", 1, 0, 0.5f, 0x2)};
  r.contactSpheres = {sphere("C0", "ROOT", 0, 1, 0.3f, 0x1)};
  return r;
}

// Sets up both transforms a query has to pass through: bone to skeleton, brought up to date by
// skel->Update, and skeleton to world, by the node's Update. Both must have run before a test
// reads a matrix. The node turns by pi/4 about y only, so up in the world is also up in the
// skeleton, and the vertical segments and offsets of the tests rely on that.
struct SkelOnNode {
  SkelOnNode() {
    skel = scope.Load("BODY_SKEL", Record());
    skel->Update();
    node = scope.scene().NewNode("BODY_NODE");
    node->SetObjectDatas(skel->GetHandle());
    Quat q;
    q.SetEular(Vec3f(0, 0.7853982f, 0));
    node->SetRotation(q);
    node->SetTranslation(Vec3f(3, 0, 1));
    node->Changed();
    node->Update(nullptr, nullptr);
  }
  // The volume's bone space to the world.
  Mat4x4 ToWorld(const BoneNode_K* bone) const {
    Mat4x4 m;
    // A bone's world matrix ends at the skeleton, so the node's matrix goes on the outside: N1's
    // centre is taken to (2, 1, 0) first and from there to its place under the node.
    ConcatMat4x4(node->GetWorldMatrix(), *bone->GetWorldMatrixPtr(), m);
    return m;
  }
  SkelScope scope;
  Skel_K* skel = nullptr;
  Node_K* node = nullptr;
};

// 0x3800 is 0x800 | 0x1000 | 0x2000, the kinds of the boxes, named spheres and contact spheres;
// the low word ~0u lets every volume flag through.
const uint64_t kAllLists = ColMask(0x3800, ~0u);

}  // namespace

// Checks the query against a plain loop over all volumes, each moved to the world first. The seed
// is fixed, so a failing k can be met again on the next run.
TEST(Skel_KCollisionTest, SegmentHitsEqualTheTestsOnVolumesMovedToTheWorld) {
  SkelOnNode s;
  ASSERT_NE(s.skel, nullptr);
  std::mt19937 rng(35);
  std::uniform_real_distribution<float> around(-4, 4);
  int hits = 0;
  for (int k = 0; k < 400; ++k) {
    const Vec3f a = s.node->GetWorldMatrix().TransformPoint(Vec3f(around(rng), around(rng), around(rng)));
    const Vec3f b = s.node->GetWorldMatrix().TransformPoint(Vec3f(around(rng), around(rng), around(rng)));
    const Segment_K seg(a, b);
    // The reference: every volume in the world, in the query's order.
    CollisionReport_K ref;
    uint64_t refFlags = 0;
    long refIndex = -1;
    for (long i = 0; i < s.skel->GetBoxes().GetSize(); ++i) {
      const BoxColBone_K& v = s.skel->GetBoxes()[i];
      // The tests share ref, and a later volume takes over flags and index only when its test
      // returns true. The reference therefore leans on these tests accepting a hit only if it
      // beats the one ref already holds.
      if (SegmentVsBox(seg, v.box * s.ToWorld(v.bone), ref)) refFlags = ColMask(0x800, v.flags), refIndex = i;
    }
    for (auto* list : {&s.skel->GetNamedSpheres(), &s.skel->GetContactSpheres()}) {
      // Both lists have the same type, so the list's address decides the kind.
      const uint32_t kind = list == &s.skel->GetNamedSpheres() ? 0x1000 : 0x2000;
      for (long i = 0; i < list->GetSize(); ++i) {
        const SphereColBone_K& v = (*list)[i];
        if (SegmentVsSphere(seg, s.ToWorld(v.bone) * v.sphere, ref)) refFlags = ColMask(kind, v.flags), refIndex = i;
      }
    }
    ColLineResult_K result;
    const bool found = s.skel->GetCollisionLines(s.node, nullptr, seg, result, kAllLists, 0) != 0;
    ASSERT_EQ(found, ref.IsIntersect()) << k;
    if (!found) continue;
    ++hits;
    EXPECT_NEAR(result.distance, ref.distance, 1e-3f) << k;
    EXPECT_NEAR((result.point.Xyz() - ref.point.Xyz()).GetNorm(), 0.0f, 1e-3f) << k;
    EXPECT_NEAR((result.normal.Xyz() - ref.normal.Xyz()).GetNorm(), 0.0f, 1e-3f) << k;
    EXPECT_EQ(result.flags, refFlags) << k;
    EXPECT_EQ(result.index, refIndex) << k;
    EXPECT_EQ(result.objectDatas, s.skel);
    EXPECT_NE(result.bone, nullptr);
  }
  // Without a floor on hits the test would pass even if neither side ever found anything.
  EXPECT_GT(hits, 20);
}

TEST(Skel_KCollisionTest, MasksAndBoneFlagsChooseTheVolumes) {
  SkelOnNode s;
  const Vec3f root = s.node->GetWorldMatrix().TransformPoint(Vec3f(0, 0, 0));
  const Vec3f box = s.ToWorld(s.skel->GetBoxes()[0].bone).TransformPoint(Vec3f(0, 0, 0));
  // Falling through the box, which also lies over N1's bone-space place.
  const Segment_K onBox(box + Vec3f(0, 5, 0), box - Vec3f(0, 5, 0));
  // Coming down this line, C0 is met first, its top at 1 + 0.3 = 1.3 above the root, then N0 with
  // its top at 0.5; with one family wanted, the mask decides which of them answers.
  const Segment_K onRoot(root + Vec3f(0, 5, 0), root - Vec3f(0, 5, 0));
  struct Row {
    const char* what;
    const Segment_K* seg;
    uint64_t wanted, excluded;
    bool armOff;
    bool found;
    uint32_t kind;
    long index;
  };
  // onBox also runs through N1, which spans 0.5 to 1.5 above the box's centre, so the rows that
  // ask for 0x800 alone show that the other families stay out. In the last row C0 and N0 both
  // match the wanted 0x1, yet the excluded 0x1 removes both.
  const Row rows[] = {
      {"no family of the skeleton", &onBox, ColMask(0x700, ~0u), 0, false, false, 0, 0},
      {"the box", &onBox, ColMask(0x800, ~0u), 0, false, true, 0x800, 0},
      {"the box's bone carries 0x20", &onBox, ColMask(0x800, ~0u), 0, true, false, 0, 0},
      {"the contact sphere over the root", &onRoot, ColMask(0x2000, ~0u), 0, false, true, 0x2000, 0},
      {"the named sphere under it", &onRoot, ColMask(0x1000, ~0u), 0, false, true, 0x1000, 0},
      {"the excluded word wins", &onRoot, ColMask(0x3000, 0x1), 0x1, false, false, 0, 0},
  };
  for (const Row& r : rows) {
    // The rows share one skeleton, so the flag is set or cleared each time and no row inherits it
    // from the one before.
    BoneNode_K* arm = s.skel->FindNodeByName(Name_K("ARM"));
    if (r.armOff)
      arm->EnableBoneFlag(BoneNode_K::NO_COLLISION);
    else
      arm->DisableBoneFlag(BoneNode_K::NO_COLLISION, false);
    ColLineResult_K result;
    ASSERT_EQ(s.skel->GetCollisionLines(s.node, nullptr, *r.seg, result, r.wanted, r.excluded) != 0, r.found)
        << r.what;
    if (!r.found) continue;
    EXPECT_EQ(ColMaskHigh(result.flags), r.kind) << r.what;
    EXPECT_EQ(result.index, r.index) << r.what;
  }
}

// A result that is passed in already filled acts as the limit to beat: only a strictly nearer hit
// overwrites it. The index 99, which no volume has, shows whether it was written.
TEST(Skel_KCollisionTest, AHitAtTheStoredDistanceKeepsTheStoredHit) {
  SkelOnNode s;
  const Vec3f root = s.node->GetWorldMatrix().TransformPoint(Vec3f(0, 0, 0));
  const Segment_K seg(root + Vec3f(0, 5, 0), root - Vec3f(0, 5, 0));
  ColLineResult_K first;
  ASSERT_TRUE(s.skel->GetCollisionLines(s.node, nullptr, seg, first, kAllLists, 0));
  ColLineResult_K held = first;
  held.index = 99;
  EXPECT_FALSE(s.skel->GetCollisionLines(s.node, nullptr, seg, held, kAllLists, 0));
  EXPECT_EQ(held.index, 99);
  held.distance += 0.01f;
  EXPECT_TRUE(s.skel->GetCollisionLines(s.node, nullptr, seg, held, kAllLists, 0));
  EXPECT_EQ(held.index, first.index);
}

TEST(Skel_KCollisionTest, SphereContactsCarryTheirListsKindAndIndex) {
  SkelOnNode s;
  // On N1 (named, index 1), 1 along ARM's x: its world place.
  const SphereColBone_K& n1 = s.skel->GetNamedSpheres()[1];
  const Vec3f at = s.ToWorld(n1.bone).TransformPoint(n1.sphere.center);
  ColSphereResultArray_K out;
  // The centres are 0.6 apart and the radii add up to 0.5 + 0.2 = 0.7, so the spheres overlap by
  // 0.1. That overlap is the expected distance, the normal points up from N1 to the probe, and the
  // point lies on N1's surface, 0.5 above its centre.
  EXPECT_TRUE(s.skel->GetCollisionSphere(s.node, nullptr, Sphere_K(at + Vec3f(0, 0.6f, 0), 0.2f), out,
                                         ColMask(0x1000, ~0u), 0));
  ASSERT_EQ(out.GetSize(), 1);
  EXPECT_EQ(out[0].flags, ColMask(0x1000, 0x2));
  EXPECT_EQ(out[0].index, 1);
  EXPECT_NEAR(out[0].distance, 0.1f, 1e-4f);
  EXPECT_NEAR(out[0].normal.y, 1.0f, 1e-4f);
  EXPECT_NEAR((out[0].point - (at + Vec3f(0, 0.5f, 0))).GetNorm(), 0.0f, 1e-4f);
  EXPECT_EQ(out[0].node, s.node);
  // Over the root: the contact sphere C0 at 1 above, index 0 of its list.
  const Vec3f root = s.node->GetWorldMatrix().TransformPoint(Vec3f(0, 1, 0));
  out.Empty();
  EXPECT_TRUE(s.skel->GetCollisionSphere(s.node, nullptr, Sphere_K(root, 0.1f), out, ColMask(0x2000, ~0u), 0));
  ASSERT_EQ(out.GetSize(), 1);
  EXPECT_EQ(out[0].flags, ColMask(0x2000, 0x1));
  EXPECT_EQ(out[0].index, 0);
  // No family: nothing added.
  out.Empty();
  // A radius of 5 reaches volumes of all three families, so only the mask can keep them out.
  EXPECT_FALSE(s.skel->GetCollisionSphere(s.node, nullptr, Sphere_K(root, 5), out, ColMask(0x4, ~0u), 0));
  EXPECT_EQ(out.GetSize(), 0);
}

}  // namespace skel_kcollisiontest

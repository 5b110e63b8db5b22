// Skeletons read from writer-made records: what a good record gives, how a
// bad one is refused, and what registration with the animation manager does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/geometry/Skel_K.h"
#include "engine/geometry/UserDefine_K.h"
#include "engine/program/ClassTables_K.h"
#include "engine/render/Material_K.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/SkelScope.h"

namespace skel_kloadtest {

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Id(const char* s) { return Name_K(s).id; }

// SOL, with HIPS under it; MILDOS and PIEDRO under HIPS; TETE under MILDOS.
// All five are fixed names, so their node ids are known.
SkelRecord FiveBones() {
  // Bones take record indices in the order they are added: SOL 0, HIPS 1, MILDOS 2, TETE 3, PIEDRO
  // 4. The tests below edit r.bones by these, which are not the node ids a loaded skeleton is
  // asked by; TETE is record bone 3 but node id 0.
  SkelRecord r;
  const int sol = r.AddBone(Id("SOL"), -1, 0, 0.1f, 0);
  const int hips = r.AddBone(Id("HIPS"), sol, 0, 1, 0);
  const int back = r.AddBone(Id("MILDOS"), hips, 0, 0.5f, 0);
  r.AddBone(Id("TETE"), back, 0, 0.4f, 0);
  r.AddBone(Id("PIEDRO"), hips, -0.2f, -0.9f, 0);
  return r;
}
const char* const kFiveNames[] = {"SOL", "HIPS", "MILDOS", "TETE", "PIEDRO"};
const long kFiveIds[] = {15, 25, 21, 0, 11};

// The allowed error grows with the largest element but never drops below 1e-4: a matrix with an 8
// in it may be off by 8e-4.
float Tol(const glm::mat4& m) {
  float big = 1.0f;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) big = std::max(big, std::abs(m[c][r]));
  return 1e-4f * big;
}

void ExpectNear(const Mat4x4& a, const glm::mat4& b, const std::string& what) {
  const Mat4x4 k = K(b);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a[r][c], k[r][c], Tol(b)) << what << " [" << r << "][" << c << "]";
}

// A dropped skeleton still exists as an object, but has no root, nodes, bones or registration; a
// null pointer does not count as dropped.
bool Dropped(const Skel_K* k) {
  return k && !k->GetRoot() && k->GetNbNodes() == 0 && k->GetSkelId() < 0 && k->GetBones().GetSize() == 0;
}

}  // namespace

// The stored transforms are random, and loading must work the world values out from them, so the
// results are compared with GLM's own composition. Scales may differ by axis because matrices are
// compared element by element, while the rotations are chained on their own, without scale.
TEST(Skel_KLoadTest, AFiveBoneSkeletonsWorldMatricesAreTheCompositionOfItsStoredTransforms) {
  SkelScope s;
  SkelRecord r = FiveBones();
  MathRandom rnd;
  for (SkelBoneRecord& b : r.bones) {
    const Quat q = rnd.Rot();
    const float rot[4] = {q.x, q.y, q.z, q.w};
    for (int i = 0; i < 4; ++i) b.rotation[i] = rot[i];
    for (float& f : b.scale) f = rnd.Uniform(0.5f, 2.0f);
    const Vec3f t = rnd.Vec(3.0f);
    b.translation[0] = t.x;
    b.translation[1] = t.y;
    b.translation[2] = t.z;
    // What registration replaces, and the words that held console pointers.
    for (float& f : b.world) f = 7.0f;
    // A valid but wrong rotation, a half turn about x: should it survive loading, the dot product
    // below would fall away from 1.
    b.worldRotation[0] = 1;
    b.worldRotation[3] = 0;
    for (uint32_t& w : b.spare) w = 0xDEADBEEF;
    b.flags = 0x1000;
  }
  Skel_K* k = s.Load("HERO", r);
  ASSERT_NE(k, nullptr);
  ASSERT_NE(k->GetRoot(), nullptr);
  EXPECT_EQ(k->GetRoot()->GetName(), Name_K("SOL"));

  // GLM's composition of the stored transforms, parents first.
  std::vector<glm::mat4> world(r.bones.size());
  std::vector<glm::quat> rot(r.bones.size());
  // A parent's entry must be filled before its sons', which holds because FiveBones adds parents
  // first. GLM's quaternion constructor takes w first, while the record stores it last.
  for (std::size_t i = 0; i < r.bones.size(); ++i) {
    const SkelBoneRecord& b = r.bones[i];
    const glm::quat q(b.rotation[3], b.rotation[0], b.rotation[1], b.rotation[2]);
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), {b.translation[0], b.translation[1], b.translation[2]}) *
                            glm::mat4_cast(q) * glm::scale(glm::mat4(1.0f), {b.scale[0], b.scale[1], b.scale[2]});
    world[i] = b.parent < 0 ? local : world[static_cast<std::size_t>(b.parent)] * local;
    rot[i] = b.parent < 0 ? q : rot[static_cast<std::size_t>(b.parent)] * q;
  }
  for (std::size_t i = 0; i < r.bones.size(); ++i) {
    BoneNode_K* b = k->GetBoneNode(kFiveIds[i]);
    ASSERT_NE(b, nullptr) << kFiveNames[i];
    EXPECT_EQ(b->GetName(), Name_K(kFiveNames[i]));
    EXPECT_EQ(k->FindNodeByName(Name_K(kFiveNames[i])), b);
    EXPECT_EQ(k->GetNodeIndex(b), kFiveIds[i]);
    ExpectNear(*b->GetWorldMatrixPtr(), world[i], kFiveNames[i]);
    // q and -q are the same rotation, so the absolute value of the dot product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(G(b->GetRotInWorld()), rot[i])), 1.0f, 1e-4f) << kFiveNames[i];
    EXPECT_EQ(b->GetBoneFlag() & 0xFF00, 0x1000u) << "stored flags kept";
    EXPECT_TRUE(b->GetBoneFlag() & BoneNode_K::INV_STALE);
  }
  // The walk recomposes every bone below the root and leaves the root as is.
  const Mat4x4 rootWorld = *k->GetRoot()->GetWorldMatrixPtr();
  k->GetBoneNode(25)->SetTranslation(Vec3f(0, 5, 0));
  k->Update();
  EXPECT_EQ(std::memcmp(&rootWorld, k->GetRoot()->GetWorldMatrixPtr(), sizeof rootWorld), 0);
  Mat4x4 m;
  // GetLocalMatrix takes a node id, and 0 is TETE, a descendant of the moved HIPS. An id without a
  // bone, one equal to the node count and, for GetLocalRot, -1 are answered with false.
  ASSERT_TRUE(k->GetLocalMatrix(0, m));
  EXPECT_NE(m[3][1], K(world[3])[3][1]) << "the head moved with the hips";
  EXPECT_FALSE(k->GetLocalMatrix(1, m)) << "no bone of node id 1";
  EXPECT_FALSE(k->GetLocalMatrix(k->GetNbNodes(), m));
  Quat q;
  EXPECT_FALSE(k->GetLocalRot(-1, q));
  EXPECT_FALSE(s.ConsoleSaid("dropped"));
}

// Every list in the record holds at least one entry, so a wrong size in any reader would shift the
// rest and show up in the consumed count or in the values of a later section. The resources are
// made first, because loading links the record's names to objects that exist by then.
TEST(Skel_KLoadTest, ARecordWithEverySectionIsReadToItsLastByteAndLinked) {
  SkelScope s;
  s.Resource("TestDatas_K", "BODY");
  s.Resource("TestDatas_K", "HEAD");
  s.Resource("Material_K", "SKIN");
  auto* text = static_cast<UserDefine_K*>(s.Resource("UserDefine_K", "HEAD_TEXT"));
  text->GetCmd().SetText("LOOK", 4);
  SkelRecord r = FiveBones();
  r.bones[3].userDefine = Id("HEAD_TEXT");
  r.sphere[3] = 3.0f;
  r.materials = {Id("SKIN"), Id("NOT_LOADED")};
  r.subObjects = {Id("BODY"), Id("HEAD")};
  r.boneLists = {{Id("HIPS"), Id("PIEDRO")}, {Id("TETE")}};
  r.morphTargets = {Id("HEAD_SMILE")};
  SkelSphereRecord contact;
  contact.bone = Id("HIPS");
  r.contactSpheres = {contact};
  SkelSphereRecord kick;
  kick.name = Id("KICK");
  kick.bone = Id("PIEDRO");
  SkelSphereRecord lost;
  lost.name = Id("LOST");
  // A bone name that matches nothing does not spoil the record. The sphere stays in its list with
  // a null bone, so whoever walks the list has to check for it.
  lost.bone = Id("NO_SUCH_BONE");
  r.namedSpheres = {kick, lost};
  SkelBoxRecord box;
  box.bone = Id("TETE");
  box.flags = 0x40;
  r.boxes = {box};
  const Bytes data = WriteSkelRecord(r);

  long consumed = 0;
  Skel_K* k = s.LoadDirect("HERO", data, &consumed);
  EXPECT_EQ(consumed, static_cast<long>(data.size()));
  ASSERT_NE(k->GetRoot(), nullptr);
  EXPECT_FLOAT_EQ(k->GetBSphere().radius, 3.0f);
  EXPECT_EQ(k->GetBoneNode(0)->GetUserDefine(), s.cm().GetObjectByName(Name_K("HEAD_TEXT")));
  ASSERT_EQ(k->GetSubObjects().GetSize(), 2);
  EXPECT_EQ(k->GetSubObjects()[1].GetPtr()->GetName(), Name_K("HEAD"));
  ASSERT_EQ(k->GetBoneLists().GetSize(), 2);
  EXPECT_EQ(k->GetBoneLists()[0].GetSize(), 2);
  // Lists come out as node ids: PIEDRO is 11. GetOtherDatasLinkNode goes the other way, from a
  // bone's node id to the sub-object whose list has it: TETE, id 0, is in the list of sub-object
  // 1, while MILDOS, id 21, is in none and gives -1.
  EXPECT_EQ(k->GetBoneLists()[0][1], 11);
  EXPECT_EQ(k->GetOtherDatasLinkNode(0), 1);
  EXPECT_EQ(k->GetOtherDatasLinkNode(21), -1);
  EXPECT_EQ(k->GetMaterials()[0], s.cm().GetObjectByName(Name_K("SKIN"))) << "SKIN is material id 0";
  EXPECT_EQ(k->GetContactSpheres()[0].bone, k->GetBoneNode(25));
  EXPECT_EQ(k->GetNamedSpheres()[0].bone, k->GetBoneNode(11));
  EXPECT_EQ(k->GetNamedSpheres()[1].bone, nullptr) << "a bone name that names no bone";
  EXPECT_EQ(k->GetBoxes()[0].bone, k->GetBoneNode(0));
  EXPECT_EQ(k->GetBoxes()[0].flags, 0x40u);
  EXPECT_EQ(k->GetNbMorphTarget(), 1);
  EXPECT_EQ(k->GetMorphTarget(0).name, Name_K("HEAD_SMILE"));

  // Through a big file the class manager finds the same byte count.
  s.Load("OTHER", data);
  EXPECT_FALSE(s.ConsoleSaid("did not read the declared data size"));
  EXPECT_FALSE(s.ConsoleSaid("dropped"));
}

// Each case spoils one good record, either by an edit before it is written or by cutting the bytes
// afterwards, and must be refused with its own message on the console.
TEST(Skel_KLoadTest, BadRecordsAreReportedAndDropped) {
  struct Case {
    const char* what;
    std::function<void(SkelRecord&)> edit;
    std::size_t cut;  // bytes kept, 0 for all
    const char* said;
  };
  // The bytes ahead of the first bone: 36 of instance data and a 4-byte bone count. So a cut at 30
  // falls inside the instance data, and one at 36 just before the count.
  constexpr std::size_t kHead = 20 + 16 + 4;
  // Good links make MILDOS a son of HIPS and PIEDRO the next brother of MILDOS, so next = 2 on
  // bone 4 closes a ring and next = -1 on bone 2 loses PIEDRO. A parent of 5 is the first index
  // out of range. A bone takes 248 bytes and a sphere 28: the 34 bytes kept after the contact
  // count are one sphere and 6 bytes of the second. In the last row 4 + 56 passes both spheres and
  // the further 4 passes the count of the empty named list.
  const Case cases[] = {
      {"no bones", [](SkelRecord& r) { r.bones.clear(); }, 0, "without bones is refused"},
      {"a son beyond the bones", [](SkelRecord& r) { r.bones[1].headSon = 9; }, 0, "bone 1 links bone 9 of 5"},
      {"a parent beyond the bones", [](SkelRecord& r) { r.bones[4].parent = 5; }, 0, "links bone 5 of 5"},
      {"brothers in a ring", [](SkelRecord& r) { r.bones[4].next = 2; }, 0, "do not form one tree"},
      {"a bone under two parents", [](SkelRecord& r) { r.bones[3].headSon = 4; }, 0, "do not form one tree"},
      {"a bone no link reaches", [](SkelRecord& r) { r.bones[2].next = -1; }, 0, "do not form one tree"},
      {"a root with a parent", [](SkelRecord& r) { r.bones[0].parent = 1; }, 0, "do not form one tree"},
      {"a root with a brother", [](SkelRecord& r) { r.bones[0].next = 1; }, 0, "do not form one tree"},
      {"a parent link that disagrees", [](SkelRecord& r) { r.bones[3].parent = 0; }, 0, "do not form one tree"},
      {"more bones than bytes", [](SkelRecord& r) { r.boneCountOverride = 100000; }, 0, "bones do not fit"},
      {"cut inside the bones", nullptr, kHead + 248 * 2 + 100, "bones do not fit"},
      {"cut inside the instance data", nullptr, 30, "shorter than its instance data"},
      {"cut before the bone count", nullptr, kHead - 4, "bone count is cut off"},
      {"cut inside the contact spheres", nullptr, kHead + 248 * 5 + 16 + 4 + 34, "2 contact spheres do not fit"},
      {"cut before the box count", nullptr, kHead + 248 * 5 + 16 + (4 + 56) + 4, "boxes count is cut off"},
  };
  for (const Case& c : cases) {
    // A fresh scope for each case, so ConsoleSaid cannot match a message left by an earlier one.
    SkelScope s;
    SkelRecord r = FiveBones();
    r.contactSpheres.resize(2);
    if (c.edit) c.edit(r);
    Bytes data = WriteSkelRecord(r);
    if (c.cut) data.resize(c.cut);
    Skel_K* k = s.Load("BAD", data);
    EXPECT_TRUE(Dropped(k)) << c.what;
    EXPECT_TRUE(s.ConsoleSaid("bad record, dropped")) << c.what;
    EXPECT_TRUE(s.ConsoleSaid(c.said)) << c.what;
    // The skeleton of no bones answers every question with nothing.
    if (!k) continue;
    long cursor = 0;
    EXPECT_EQ(k->ItSphere(cursor, Name_K("KICK")), nullptr);
    EXPECT_FALSE(k->UpdateBSphere());
    EXPECT_FALSE(k->InsertNode(Name_K("NEW"), Name_K("SOL")));
    k->Update();
    k->Reset();
    ObjectDatas_KHdl copy;
    k->Clone(copy, Object_KHdl());
    EXPECT_TRUE(Dropped(dynamic_cast<Skel_K*>(copy.GetPtr()))) << c.what;
  }
}

// Too few lists leave the later sub-objects with empty ones; surplus lists are read and thrown
// away, so that the sections behind them still start at the right byte. The morph target stored
// after the lists proves it.
TEST(Skel_KLoadTest, BoneListsThatDoNotMatchTheSubObjectsAreReportedAndTheRestReadOn) {
  struct Case {
    std::size_t subObjects, lists;
    long firstListSize, secondListSize;
  };
  for (const Case& c : {Case{2, 1, 1, 0}, Case{1, 3, 1, -1}}) {
    SkelScope s;
    SkelRecord r = FiveBones();
    r.subObjects.assign(c.subObjects, Id("PIECE"));
    for (std::size_t i = 0; i < c.lists; ++i) r.boneLists.push_back({Id("TETE")});
    r.morphTargets = {Id("AFTER_THE_LISTS")};
    const Bytes data = WriteSkelRecord(r);
    long consumed = 0;
    Skel_K* k = s.LoadDirect("HERO", data, &consumed);
    EXPECT_EQ(consumed, static_cast<long>(data.size())) << c.lists;
    ASSERT_NE(k->GetRoot(), nullptr);
    char said[64];
    std::snprintf(said, sizeof said, "%zu bone lists for %zu sub-objects", c.lists, c.subObjects);
    EXPECT_TRUE(s.ConsoleSaid(said)) << said;
    ASSERT_EQ(k->GetBoneLists().GetSize(), static_cast<long>(c.subObjects));
    EXPECT_EQ(k->GetBoneLists()[0].GetSize(), c.firstListSize);
    // -1 marks the case with a single sub-object, where there is no second list to look at.
    if (c.secondListSize >= 0) {
      EXPECT_EQ(k->GetBoneLists()[1].GetSize(), c.secondListSize);
    }
    EXPECT_EQ(k->GetMorphTarget(0).name, Name_K("AFTER_THE_LISTS"));
  }
}

// The map goes from mesh id to target index. SMILE is listed as targets 0 and 2 and the later one
// wins, so its entry is 2; BLINK gives 1. UNUSED was asked for last, and its id lies past the end
// of the map.
TEST(Skel_KLoadTest, TheMorphMapKeepsTheLaterTargetOfAMeshAndEndsAtItsLastTarget) {
  SkelScope s;
  const long smile = s.anim().GetMeshByName(Name_K("SMILE"));
  const long blink = s.anim().GetMeshByName(Name_K("BLINK"));
  const long unused = s.anim().GetMeshByName(Name_K("UNUSED"));
  SkelRecord r = FiveBones();
  r.morphTargets = {Id("SMILE"), Id("BLINK"), Id("SMILE")};
  Skel_K* k = s.Load("FACE", r);
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(k->GetMorphMap().GetSize(), blink + 1) << "cut after the last mesh with a target";
  EXPECT_EQ(k->GetMorphMap()[smile], 2);
  EXPECT_EQ(k->GetMorphMap()[blink], 1);
  k->GetMorphTarget(2).weight = 0.5f;
  EXPECT_FLOAT_EQ(k->GetMorphTargetObject(static_cast<short>(smile)).weight, 0.5f);
  for (long id : {unused, -1L, 300L}) {
    // Ids without a target share one static target, returned by reference. Its weight must be zero
    // again at each call, so the 1 written in one round has to be gone in the next, and the call
    // after the loop checks the last write.
    MorphTarget_K& none = k->GetMorphTargetObject(static_cast<short>(id));
    EXPECT_EQ(&none, &Skel_K::DfltMorphTarget) << id;
    EXPECT_FLOAT_EQ(none.weight, 0.0f);
    none.weight = 1.0f;  // a caller's write does not stick
  }
  EXPECT_FLOAT_EQ(k->GetMorphTargetObject(static_cast<short>(unused)).weight, 0.0f);

  SkelRecord plain = FiveBones();
  EXPECT_EQ(s.Load("PLAIN", plain)->GetMorphMap().GetSize(), 0);
}

TEST(Skel_KLoadTest, SkeletonsOfOneNameShareTheBindPoseOfTheFirst) {
  SkelScope s;
  SkelRecord r = FiveBones();
  // 0.6 and 0.8 make a unit quaternion unlike that of the second record's unturned HIPS, so the
  // shared pose can be recognised as the first one's.
  r.bones[1].rotation[2] = 0.6f;
  r.bones[1].rotation[3] = 0.8f;
  Skel_K* first = s.LoadDirect("HERO", WriteSkelRecord(r));
  const long size = first->GetNbNodes();
  EXPECT_EQ(size, 70) << "the manager's node count when the first registered";
  // Adds a node name after the first registration, so the manager's count and the bind pose's size
  // are no longer equal when the second skeleton loads.
  s.anim().GetNodeByName(Name_K("LATE_NAME"));
  ASSERT_GE(first->GetSkelId(), 0);
  const SkelNodeArray* entry = s.anim().GetSkelEntry(first->GetSkelId());
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->BonesArrayPtr, nullptr);
  EXPECT_EQ(entry->root->GetName(), Name_K("SOL"));

  // The bind pose: initialised copies, linked by name among themselves.
  for (long id : kFiveIds) {
    BoneNode_K* org = first->GetOrgBoneNode(id);
    ASSERT_NE(org, nullptr) << id;
    EXPECT_NE(org, first->GetBoneNode(id));
    EXPECT_EQ(org->GetName(), first->GetBoneNode(id)->GetName());
    EXPECT_EQ(std::memcmp(org->GetWorldMatrixPtr(), first->GetBoneNode(id)->GetWorldMatrixPtr(), sizeof(Mat4x4)), 0);
  }
  EXPECT_EQ(first->GetOrgBoneNode(0)->GetParent(), first->GetOrgBoneNode(21));
  EXPECT_EQ(first->GetOrgBoneNode(1), nullptr);

  Skel_K* second = s.LoadDirect("HERO", WriteSkelRecord(FiveBones()));
  EXPECT_EQ(second->GetSkelId(), first->GetSkelId());
  EXPECT_EQ(second->GetNbNodes(), size) << "sized like the bind pose, not the grown name count";
  EXPECT_EQ(entry->refCount, 2);
  EXPECT_EQ(second->GetOrgBoneNode(25), first->GetOrgBoneNode(25));
  EXPECT_FLOAT_EQ(second->GetOrgBoneNode(25)->GetRotation().z, 0.6f) << "the first one's pose";

  // A later one with a bone the bind pose lacks keeps it, without a pose.
  SkelRecord more = FiveBones();
  // EXTRA hangs under record bone 2, MILDOS. Its id lies past the bind pose, so the third skeleton
  // is sized to extra + 1, and asking for the pose of that bone must give null, though the index
  // is beyond the shared pose.
  more.AddBone(Id("EXTRA"), 2);
  Skel_K* third = s.LoadDirect("HERO", WriteSkelRecord(more));
  const long extra = s.anim().GetNodeByName(Name_K("EXTRA"));
  ASSERT_GE(extra, size);
  EXPECT_EQ(third->GetNbNodes(), extra + 1);
  ASSERT_NE(third->GetBoneNode(extra), nullptr);
  EXPECT_EQ(third->GetBoneNode(extra)->GetParent(), third->GetBoneNode(21));
  EXPECT_EQ(third->GetOrgBoneNode(extra), nullptr);
  EXPECT_NE(third->GetOrgBoneNode(21), nullptr);
  third->ResetBoneNodes();  // passes over the bone without a pose
}

// Two ways lead to the dynamic mark: the bone's node id, as for DYN2, and the word DYNAMICON in
// its text, as for TETE. The mark does not pass to sons: DYN2_TIP under DYN2 stays plain.
TEST(Skel_KLoadTest, RegistrationMarksTheDynamicBonesAndIndexesTheMaterials) {
  SkelScope s;
  auto* text = static_cast<UserDefine_K*>(s.Resource("UserDefine_K", "SWING"));
  text->GetCmd().SetText("MASS 2;DYNAMICON", 16);
  s.Resource("Material_K", "FACE");
  s.Resource("Material_K", "FUR");
  SkelRecord r = FiveBones();
  r.bones[3].userDefine = Id("SWING");
  const int dyn = r.AddBone(Id("DYN2"), 1);
  r.AddBone(Id("DYN2_TIP"), dyn);
  r.materials = {Id("FUR"), Id("GONE"), Id("FACE")};
  Skel_K* k = s.Load("TAIL", r);
  ASSERT_NE(k, nullptr);
  const uint32_t kMark = BoneNode_K::DYNAMIC | BoneNode_K::DYNAMIC_REG;
  EXPECT_EQ(k->FindNodeByName(Name_K("DYN2"))->GetBoneFlag() & kMark, kMark) << "node id 39";
  EXPECT_EQ(k->FindNodeByName(Name_K("TETE"))->GetBoneFlag() & kMark, kMark) << "its text says so";
  for (const char* plain : {"SOL", "HIPS", "DYN2_TIP"})
    EXPECT_EQ(k->FindNodeByName(Name_K(plain))->GetBoneFlag() & kMark, 0u) << plain;

  // Material slots follow the manager's ids, not the record's order: FUR is listed first and sits
  // at 6, FACE is listed last and sits at 5. The array reaches to the highest id, so it has 7
  // slots, and those that no loaded material claims stay null.
  const long fur = s.anim().GetMaterialByName(Name_K("FUR"));
  EXPECT_EQ(fur, 6);
  ASSERT_EQ(k->GetMaterials().GetSize(), 7);
  EXPECT_EQ(k->GetMaterials()[5], s.cm().GetObjectByName(Name_K("FACE")));
  EXPECT_EQ(k->GetMaterials()[6], s.cm().GetObjectByName(Name_K("FUR")));
  for (long i = 0; i < 5; ++i) EXPECT_TRUE(k->GetMaterials()[i].IsNull()) << i;
}

// Works on a bare object system instead of a SkelScope, so that the factory used to make a Skel_K
// by name is the one RegisterClasses supplies.
TEST(Skel_KLoadTest, TheEngineTablesGiveTheSkeletonItsFactory) {
  ObjectSystemScope fresh;
  RegisterClasses();
  EXPECT_NE(dynamic_cast<Skel_K*>(fresh.cm().GetPtr(fresh.cm().NewObject("Skel_K"))), nullptr);
}

}  // namespace skel_kloadtest

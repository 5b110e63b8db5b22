/*
 * Drives loaded skeletons through what callers do with them: find spheres by name, hide and show
 * pieces, reset a pose, grow the bounding sphere, insert a bone, copy and release. FiveBones makes
 * the basic record, to which a test adds spheres, boxes, pieces or materials before SkelScope
 * loads it. Pieces and materials must exist as resources before the load that names them. World
 * matrices follow a changed bone only after Update, so the order of setter, Update and check
 * matters. Each test has its own SkelScope, so names, handles and reference counts start anew.
 */
#include "engine/geometry/Skel_K.h"

#include <CGAL/Cartesian.h>
#include <CGAL/Min_sphere_of_spheres_d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/Material_K.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/SkelScope.h"

namespace skel_ktest {

namespace {

uint32_t Id(const char* s) { return Name_K(s).id; }

// SOL; HIPS under it; MILDOS and PIEDRO under HIPS; TETE under MILDOS.
SkelRecord FiveBones() {
  SkelRecord r;
  const int sol = r.AddBone(Id("SOL"), -1, 0, 0.1f, 0);
  const int hips = r.AddBone(Id("HIPS"), sol, 0, 1, 0);
  const int back = r.AddBone(Id("MILDOS"), hips, 0, 0.5f, 0);
  r.AddBone(Id("TETE"), back, 0, 0.4f, 0);
  r.AddBone(Id("PIEDRO"), hips, -0.2f, -0.9f, 0);
  return r;
}

SkelSphereRecord SphereOn(const char* bone, const char* name, float radius, float x = 0) {
  SkelSphereRecord s;
  s.sphere[0] = x;
  s.sphere[3] = radius;
  s.name = Id(name);
  s.bone = Id(bone);
  return s;
}

// A skeleton whose pieces are named as given, each carried by the bones of
// its list; the pieces are loaded resources.
Skel_K* WithPieces(SkelScope& s, const std::vector<const char*>& pieces,
                   const std::vector<std::vector<const char*>>& bones) {
  // pieces and bones pair up by index. A list is pushed even when it is empty, as the loader
  // reports a record whose lists and sub-objects differ in number.
  SkelRecord r = FiveBones();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    s.Resource("TestDatas_K", pieces[i]);
    r.subObjects.push_back(Id(pieces[i]));
    std::vector<uint32_t> list;
    for (const char* b : bones[i]) list.push_back(Id(b));
    r.boneLists.push_back(list);
  }
  return s.Load("PIECES", r);
}

ObjectDatas_K* Piece(Skel_K* k, long i) { return k->GetSubObjects()[i].GetPtr(); }

}  // namespace

// The cursor is both input and output: a hit at index i leaves it at i + 1. For KICK it goes from
// 0 to 1 after sphere 0, passes over LOD, goes to 3 after sphere 2 and stays there when null ends
// the walk. A start below zero, or at or past the list's size of 3, gives null.
TEST(Skel_KTest, ItSphereWalksTheNamedSpheresOfOneNameAndEndsWithNull) {
  SkelScope s;
  SkelRecord r = FiveBones();
  r.namedSpheres = {SphereOn("PIEDRO", "KICK", 0.2f), SphereOn("HIPS", "LOD", 2), SphereOn("TETE", "KICK", 0.3f)};
  Skel_K* k = s.Load("HERO", r);
  ASSERT_NE(k, nullptr);
  for (long start : {-1L, 3L, 4L}) {
    long cursor = start;
    EXPECT_EQ(k->ItSphere(cursor, Name_K("KICK")), nullptr) << start;
  }
  long cursor = 0;
  std::vector<SphereColBone_K*> kicks;
  while (SphereColBone_K* v = k->ItSphere(cursor, Name_K("KICK"))) kicks.push_back(v);
  ASSERT_EQ(kicks.size(), 2u);
  EXPECT_EQ(kicks[0]->bone, k->FindNodeByName(Name_K("PIEDRO")));
  EXPECT_EQ(kicks[1]->bone, k->FindNodeByName(Name_K("TETE")));
  EXPECT_EQ(cursor, 3);
  cursor = 0;
  EXPECT_EQ(k->ItSphere(cursor, Name_K("FADE")), nullptr);
}

// 0x2 is the hidden bit and 0x4 the lock. A forced hide sets both, and while the lock is on only
// forced calls change the hidden bit. A forced unhide shows the piece but leaves a lock that is
// already there, 0x6 to 0x4, and sets none of its own, 0x2 to 0x0. Of the calls tried here only
// Reset takes the lock off, and it keeps the hidden bit, 0x6 to 0x2.
TEST(Skel_KTest, AForcedHideLocksThePieceUntilReset) {
  SkelScope s;
  Skel_K* k = WithPieces(s, {"CAPE"}, {{"HIPS", "MILDOS"}});
  ASSERT_NE(k, nullptr);
  ObjectDatas_K* cape = Piece(k, 0);
  ASSERT_NE(cape, nullptr);
  // A bit that no step touches, to show that the calls leave other flags alone.
  cape->SetFlags(0x100);
  enum Op { HIDE, UNHIDE, RESET };
  struct Step {
    Op op;
    bool forced;
    uint32_t flags;  // the piece's flags after the step, beside 0x100
    bool changed;
  };
  const Step steps[] = {
      {HIDE, true, 0x6, true},     {UNHIDE, false, 0x6, false}, {HIDE, false, 0x6, false},
      {UNHIDE, true, 0x4, true},   {HIDE, false, 0x4, false},   {UNHIDE, false, 0x4, false},
      {UNHIDE, true, 0x4, false},  {HIDE, true, 0x6, true},     {RESET, false, 0x2, true},
      {UNHIDE, false, 0x0, true},  {HIDE, false, 0x2, true},    {HIDE, false, 0x2, false},
      {UNHIDE, true, 0x0, true},   {UNHIDE, true, 0x0, false},
  };
  BoneNode_K* hips = k->FindNodeByName(Name_K("HIPS"));
  BoneNode_K* tete = k->FindNodeByName(Name_K("TETE"));
  int n = 0;
  for (const Step& st : steps) {
    ++n;
    // A changed piece clears the collision mark of the bones that carry it.
    hips->EnableBoneFlag(BoneNode_K::NO_COLLISION);
    tete->EnableBoneFlag(BoneNode_K::NO_COLLISION);
    if (st.op == HIDE) {
      // The count is of pieces found by name, not of pieces changed: it is 1 even when the lock
      // keeps an unforced call from doing anything.
      EXPECT_EQ(k->HideObjectNamed(Name_K("CAPE"), st.forced), 1) << n;
    } else if (st.op == UNHIDE) {
      EXPECT_EQ(k->UnhideObjectNamed(Name_K("CAPE"), st.forced), 1) << n;
    } else {
      // Reset has to clear 0x3000 as well, since the check below expects nothing beside 0x100 and
      // the step's own flags.
      cape->SetFlags(cape->GetFlags() | 0x3000);
      k->Reset();
    }
    EXPECT_EQ(cape->GetFlags(), 0x100 | st.flags) << "step " << n;
    EXPECT_EQ((hips->GetBoneFlag() & BoneNode_K::NO_COLLISION) == 0, st.changed) << "step " << n;
    EXPECT_TRUE(tete->GetBoneFlag() & BoneNode_K::NO_COLLISION) << "not a bone of the piece, step " << n;
  }
  EXPECT_EQ(k->HideObjectNamed(Name_K("NO_PIECE"), true), 0);
  EXPECT_EQ(k->UnhideObjectNamed(Name_K("NO_PIECE"), true), 0);
}

TEST(Skel_KTest, HideObjectsTakesThePrefixThenItsNumberedNamesUpToTheFirstGap) {
  SkelScope s;
  Skel_K* k = WithPieces(s, {"A", "A01", "A03", "B01"}, {{}, {}, {}, {}});
  ASSERT_NE(k, nullptr);
  // A and A01 are taken, A02 is missing, and the walk ends there, so A03 stays as it was. A
  // missing bare prefix does not end it, which is how B01 is found further down without a B.
  EXPECT_EQ(k->HideObjects("A", false), 2);
  EXPECT_TRUE(Piece(k, 0)->GetFlags() & ObjectDatas_K::DF_HIDDEN);
  EXPECT_TRUE(Piece(k, 1)->GetFlags() & ObjectDatas_K::DF_HIDDEN);
  EXPECT_FALSE(Piece(k, 2)->GetFlags() & ObjectDatas_K::DF_HIDDEN);
  EXPECT_EQ(k->UnhideObjects("A", false), 2);
  EXPECT_FALSE(Piece(k, 1)->GetFlags() & ObjectDatas_K::DF_HIDDEN);
  EXPECT_EQ(k->HideObjects("B", true), 1) << "no B itself, but B01";
  EXPECT_EQ(Piece(k, 3)->GetFlags() & 0x6, 0x6u);
  EXPECT_EQ(k->HideObjects("C", false), 0);
  EXPECT_EQ(k->HideObjects(std::string(300, 'A').c_str(), false), 0) << "a prefix too long to number ends";
}

// Moving, turning and scaling HIPS carries TETE along. Reset restores only the local transforms,
// so the head keeps its moved matrix until Update walks the bones; then the same inputs go through
// the same arithmetic and the bytes match exactly.
TEST(Skel_KTest, ResetPutsTheBonesBackInTheBindPoseAndTheWeightsToZero) {
  SkelScope s;
  SkelRecord r = FiveBones();
  r.morphTargets = {Id("SMILE")};
  Skel_K* k = s.Load("HERO", r);
  ASSERT_NE(k, nullptr);
  BoneNode_K* hips = k->FindNodeByName(Name_K("HIPS"));
  const Mat4x4 before = *k->FindNodeByName(Name_K("TETE"))->GetWorldMatrixPtr();
  hips->SetTranslation(Vec3f(4, 5, 6));
  hips->SetRotation(Quat(0, 0.6f, 0, 0.8f));
  hips->SetScale(Vec3f(2, 2, 2));
  hips->EnableBoneFlag(BoneNode_K::INSERTED | BoneNode_K::DYNAMIC);
  k->GetMorphTarget(0).weight = 0.7f;
  k->Update();
  const Mat4x4 moved = *k->FindNodeByName(Name_K("TETE"))->GetWorldMatrixPtr();
  k->Reset();
  EXPECT_FLOAT_EQ(hips->GetTranslation().y, 1.0f);
  EXPECT_FLOAT_EQ(hips->GetRotation().w, 1.0f);
  EXPECT_FLOAT_EQ(hips->GetScale().x, 1.0f);
  EXPECT_EQ(hips->GetBoneFlag() & (BoneNode_K::INSERTED | BoneNode_K::DYNAMIC), uint32_t{BoneNode_K::DYNAMIC});
  EXPECT_FLOAT_EQ(k->GetMorphTarget(0).weight, 0.0f);
  EXPECT_EQ(std::memcmp(&moved, k->FindNodeByName(Name_K("TETE"))->GetWorldMatrixPtr(), sizeof moved), 0)
      << "nothing recomposed until the next walk";
  k->Update();
  EXPECT_EQ(std::memcmp(&before, k->FindNodeByName(Name_K("TETE"))->GetWorldMatrixPtr(), sizeof before), 0);
}

// CGAL's smallest enclosing sphere serves as the lower bound: a radius below it cannot hold all
// the spheres. No upper bound is checked, since merging spheres one after another may end larger
// than the least.
TEST(Skel_KTest, TheBoundingSphereGrowsToHoldEverySphereTakenAndNoLess) {
  using Traits = CGAL::Min_sphere_of_spheres_d_traits_3<CGAL::Cartesian<double>, double, CGAL::Tag_true>;
  using MinSphere = CGAL::Min_sphere_of_spheres_d<Traits>;
  SkelScope s;

  // Spheres that stand for something else, or hang on no bone, are not taken.
  SkelRecord shadowOnly = FiveBones();
  // Which spheres count depends on the list: named ones called LOD, SHADOW, KICK, NFADE or FADE
  // are passed over, while a contact sphere counts under any name as long as its bone was found.
  // With none left, UpdateBSphere returns false and leaves the stored sphere untouched.
  shadowOnly.namedSpheres = {SphereOn("HIPS", "SHADOW", 5)};
  Skel_K* k = s.Load("SHADOWED", shadowOnly);
  const Sphere_K start = k->GetBSphere();
  EXPECT_FALSE(k->UpdateBSphere());
  EXPECT_EQ(std::memcmp(&start, &k->GetBSphere(), sizeof start), 0);
  SkelRecord boneless = FiveBones();
  boneless.contactSpheres = {SphereOn("NO_BONE", "BALL", 50)};
  EXPECT_FALSE(s.Load("BONELESS", boneless)->UpdateBSphere());
  EXPECT_FALSE(s.Load("BARE", FiveBones())->UpdateBSphere());

  MathRandom rnd;
  const char* bones[] = {"SOL", "HIPS", "MILDOS", "TETE", "PIEDRO"};
  const char* names[] = {"BALL", "LOD", "SHADOW", "KICK", "NFADE", "FADE", "HAND"};
  for (int trial = 0; trial < 20; ++trial) {
    SkelRecord r = FiveBones();
    for (SkelBoneRecord& b : r.bones) {
      const Quat q = rnd.Rot();
      b.rotation[0] = q.x, b.rotation[1] = q.y, b.rotation[2] = q.z, b.rotation[3] = q.w;
      // One factor for all three axes, since an uneven scale would turn a sphere into an
      // ellipsoid, which a centre and a radius cannot describe.
      const float sc = rnd.Uniform(0.5f, 1.5f);
      for (float& f : b.scale) f = sc;
    }
    const int count = 1 + trial % 9;
    for (int i = 0; i < count; ++i) {
      // Even i go to the contact list and odd i to the named one. Sphere 0 is therefore a contact
      // sphere on SOL, taken whatever its name, so each trial has at least one.
      SkelSphereRecord v = SphereOn(bones[i % 5], names[(i + trial) % 7], rnd.Uniform(0.01f, 2.0f));
      const Vec3f c = rnd.Vec(3.0f);
      v.sphere[0] = c.x, v.sphere[1] = c.y, v.sphere[2] = c.z;
      (i % 2 ? r.namedSpheres : r.contactSpheres).push_back(v);
    }
    // With this flag the first sphere taken replaces the stored one instead of being merged with
    // it. The update clears the flag, so a second call starts from the result of the first.
    r.base.flags = Skel_K::DF_BSPHERE_AFRESH;
    Skel_K* k = s.Load(("GROWN" + std::to_string(trial)).c_str(), r);
    ASSERT_NE(k, nullptr);
    std::vector<Sphere_K> taken;
    auto gather = [&](DynArray_K<SphereColBone_K, 8, 1, 1, 4>& list, bool named) {
      for (long i = 0; i < list.GetSize(); ++i) {
        const Name_K& n = list[i].name;
        if (named && (n == Name_K("LOD") || n == Name_K("SHADOW") || n == Name_K("KICK") || n == Name_K("NFADE") ||
                      n == Name_K("FADE")))
          continue;
        taken.push_back(*list[i].bone->GetWorldMatrixPtr() * list[i].sphere);
      }
    };
    gather(k->GetContactSpheres(), false);
    gather(k->GetNamedSpheres(), true);
    EXPECT_EQ(k->UpdateBSphere(), !taken.empty()) << trial;
    if (taken.empty()) continue;
    EXPECT_FALSE(k->GetFlags() & Skel_K::DF_BSPHERE_AFRESH);
    const Sphere_K b = k->GetBSphere();
    std::vector<Traits::Sphere> cgal;
    for (const Sphere_K& t : taken) {
      EXPECT_LE((t.center - b.center).GetNorm() + t.radius, b.radius * (1 + 1e-5f) + 1e-5f) << trial;
      cgal.emplace_back(CGAL::Cartesian<double>::Point_3(t.center.x, t.center.y, t.center.z), t.radius);
    }
    MinSphere least(cgal.begin(), cgal.end());
    EXPECT_GE(b.radius, least.radius() * (1 - 1e-5)) << trial;

    // Without the fresh start it only grows.
    k->UpdateBSphere();
    EXPECT_GE(k->GetBSphere().radius, b.radius * (1 - 1e-6f));
  }
}

TEST(Skel_KTest, TheBoundingSphereMergesBySmallestEnclosingOfTwo) {
  // Two contact spheres on the root bone (at y = 0.1): the first makes the
  // sphere afresh, the second is merged into it.
  SkelScope s;
  // For centres d apart with neither sphere inside the other, the radius is (d + r1 + r2) / 2 and
  // the centre lies radius - r1 from the first towards the second. The last row gives (4 + 1 + 2)
  // / 2 = 3.5 and x = 3.5 - 1 = 2.5. If d plus one radius is at most the other radius, the larger
  // sphere stays, as with 1 + 1 <= 5. Coincident centres have d = 0, hence no direction to move
  // in, and must not lead to a division by it.
  struct Row {
    const char* what;
    float x1, r1, x2, r2;
    float x, radius;
  } rows[] = {
      {"coincident centres keep the larger radius", 0, 1, 0, 2, 0, 2},
      {"coincident centres, the larger first", 0, 2, 0, 1, 0, 2},
      {"the first holds the second", 0, 5, 1, 1, 0, 5},
      {"the second holds the first", 0, 1, 1, 5, 1, 5},
      {"apart: between them", 0, 1, 3, 1, 1.5f, 2.5f},
      {"apart, unequal", 0, 1, 4, 2, 2.5f, 3.5f},
  };
  int n = 0;
  for (const Row& r : rows) {
    SkelRecord rec = FiveBones();
    rec.contactSpheres = {SphereOn("SOL", "A", r.r1, r.x1), SphereOn("SOL", "B", r.r2, r.x2)};
    rec.base.flags = Skel_K::DF_BSPHERE_AFRESH;
    Skel_K* k = s.Load(("MERGED" + std::to_string(n++)).c_str(), rec);
    ASSERT_NE(k, nullptr) << r.what;
    ASSERT_TRUE(k->UpdateBSphere()) << r.what;
    const Sphere_K b = k->GetBSphere();
    EXPECT_NEAR(b.center.x, r.x, 1e-5f) << r.what;
    EXPECT_NEAR(b.center.y, 0.1f, 1e-5f) << r.what;
    EXPECT_NEAR(b.center.z, 0, 1e-5f) << r.what;
    EXPECT_NEAR(b.radius, r.radius, 1e-5f) << r.what;
  }
}

// InsertNode puts the new bone between a parent and all its sons, and refuses a parent without
// sons. Success moves the bones to another block, raises the stamp by one and makes earlier bone
// pointers stale, which is why the test looks bones up by name again afterwards. A refusal keeps
// the block, and pointers into it stay good.
TEST(Skel_KTest, InsertNodeTakesANewBlockAndBindsTheVolumesAgain) {
  SkelScope s;
  SkelRecord r = FiveBones();
  r.namedSpheres = {SphereOn("TETE", "HAT", 0.3f), SphereOn("NO_BONE", "LOST", 1)};
  r.contactSpheres = {SphereOn("PIEDRO", "FOOT", 0.2f)};
  SkelBoxRecord box;
  box.bone = Id("MILDOS");
  r.boxes = {box};
  Skel_K* k = s.Load("HERO", r);
  ASSERT_NE(k, nullptr);

  // Refused: a parent without sons, a parent nobody is called.
  BoneNode_K* const oldRoot = k->GetRoot();
  const uint32_t stamp = k->GetBlockStamp();
  EXPECT_FALSE(k->InsertNode(Name_K("CHIN"), Name_K("TETE")));
  EXPECT_FALSE(k->InsertNode(Name_K("CHIN"), Name_K("NOBODY")));
  EXPECT_EQ(k->GetRoot(), oldRoot);
  EXPECT_EQ(k->GetBlockStamp(), stamp);
  EXPECT_EQ(k->GetNamedSpheres()[0].bone, k->FindNodeByName(Name_K("TETE")));

  const Mat4x4 head = *k->FindNodeByName(Name_K("TETE"))->GetWorldMatrixPtr();
  ASSERT_TRUE(k->InsertNode(Name_K("PELVIS"), Name_K("HIPS")));
  EXPECT_NE(k->GetRoot(), oldRoot);
  EXPECT_EQ(k->GetBlockStamp(), stamp + 1);
  const long pelvisId = s.anim().GetNodeByName(Name_K("PELVIS"));
  EXPECT_EQ(k->GetNbNodes(), s.anim().GetNbNodes());
  BoneNode_K* pelvis = k->GetBoneNode(pelvisId);
  ASSERT_NE(pelvis, nullptr);
  EXPECT_TRUE(pelvis->GetBoneFlag() & BoneNode_K::INSERTED);
  EXPECT_EQ(pelvis->GetParent(), k->FindNodeByName(Name_K("HIPS")));
  EXPECT_EQ(k->FindNodeByName(Name_K("HIPS"))->GetHeadSon(), pelvis);
  EXPECT_EQ(k->FindNodeByName(Name_K("MILDOS"))->GetParent(), pelvis);
  EXPECT_EQ(k->FindNodeByName(Name_K("PIEDRO"))->GetParent(), pelvis);
  EXPECT_EQ(k->GetOrgBoneNode(pelvisId), nullptr) << "the bind pose has no such bone";

  // Every volume leads into the new block (ASan would see a read of the old).
  EXPECT_EQ(k->GetNamedSpheres()[0].bone, k->FindNodeByName(Name_K("TETE")));
  EXPECT_EQ(k->GetNamedSpheres()[1].bone, nullptr);
  EXPECT_EQ(k->GetContactSpheres()[0].bone, k->FindNodeByName(Name_K("PIEDRO")));
  EXPECT_EQ(k->GetBoxes()[0].bone, k->FindNodeByName(Name_K("MILDOS")));
  // Ids without a bone are null and passed over; each remaining bone, PELVIS included, must report
  // the root of the new block.
  for (long i = 0; i < k->GetNbNodes(); ++i) {
    if (BoneNode_K* b = k->GetBoneNode(i)) {
      EXPECT_EQ(b->GetRoot(), k->GetRoot()) << i;
    }
  }
  EXPECT_EQ(std::memcmp(&head, k->FindNodeByName(Name_K("TETE"))->GetWorldMatrixPtr(), sizeof head), 0)
      << "an identity bone moves nothing";
  k->Update();
  EXPECT_TRUE(k->UpdateBSphere());
  // Reset now meets a bone that has no bind pose to go back to, and the copy made after it must
  // still take PELVIS along.
  k->Reset();
  ObjectDatas_KHdl copy;
  k->Clone(copy, Object_KHdl());
  auto* c = dynamic_cast<Skel_K*>(copy.GetPtr());
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->GetBoneNode(pelvisId), nullptr);
  EXPECT_EQ(c->GetNamedSpheres()[0].bone, c->FindNodeByName(Name_K("TETE")));
}

TEST(Skel_KTest, EachNodeThatShowsTheSkeletonGetsACopyWithItsOwnBonesAndPieces) {
  SkelScope s;
  auto* body = static_cast<TestDatas_K*>(s.Resource("TestDatas_K", "BODY"));
  auto* skin = static_cast<Material_K*>(s.Resource("Material_K", "SKIN"));
  skin->SetDiffuse(Vec3f(0.9f, 0.2f, 0.1f));
  SkelRecord r = FiveBones();
  r.subObjects = {Id("BODY")};
  r.boneLists = {{Id("HIPS")}};
  r.materials = {Id("SKIN")};
  r.morphTargets = {Id("SMILE")};
  r.namedSpheres = {SphereOn("TETE", "HAT", 0.3f), SphereOn("NO_BONE", "LOST", 1)};
  SkelBoxRecord box;
  box.bone = Id("PIEDRO");
  r.boxes = {box};
  r.sphere[3] = 2.5f;
  Skel_K* tmpl = s.Load("HERO", r);
  ASSERT_NE(tmpl, nullptr);

  // The object is given the template as its non-shared data, and BuildNonShared then makes a copy
  // for each node. Bones, pieces and materials are the copy's own; the bind pose is shared, so its
  // count becomes 3, for the template and two copies.
  TestObject_K* object = s.scene().NewObject("HERO_SKIN");
  object->SetNonShared(tmpl->GetHandle());
  std::vector<Skel_K*> copies;
  for (const char* name : {"GUARD1", "GUARD2"}) {
    Node_K* node = s.scene().NewNode(name);
    node->SetObject(object);
    node->BuildNonShared(false, false);
    auto* copy = dynamic_cast<Skel_K*>(node->GetObjectDatas());
    ASSERT_NE(copy, nullptr) << name;
    copies.push_back(copy);
  }
  ASSERT_NE(copies[0], copies[1]);
  EXPECT_EQ(s.anim().GetSkelEntry(tmpl->GetSkelId())->refCount, 3);
  EXPECT_EQ(body->clones, 2);

  for (Skel_K* c : copies) {
    EXPECT_EQ(c->GetName(), Name_K("HERO"));
    EXPECT_TRUE(c->GetFlags() & ObjectDatas_K::DF_CLONED);
    EXPECT_EQ(c->GetSkelId(), tmpl->GetSkelId());
    EXPECT_EQ(c->GetNbNodes(), tmpl->GetNbNodes());
    EXPECT_FLOAT_EQ(c->GetBSphere().radius, 2.5f);
    for (long i = 0; i < tmpl->GetNbNodes(); ++i) {
      BoneNode_K* b = tmpl->GetBoneNode(i);
      BoneNode_K* cb = c->GetBoneNode(i);
      ASSERT_EQ(b == nullptr, cb == nullptr) << i;
      if (!b) continue;
      EXPECT_NE(b, cb);
      EXPECT_EQ(cb->GetName(), b->GetName());
      EXPECT_EQ(cb->GetRoot(), c->GetRoot());
      EXPECT_EQ(std::memcmp(b->GetWorldMatrixPtr(), cb->GetWorldMatrixPtr(), sizeof(Mat4x4)), 0) << i;
      EXPECT_EQ(c->GetOrgBoneNode(i), tmpl->GetOrgBoneNode(i)) << "one bind pose";
    }
    EXPECT_EQ(c->GetNamedSpheres()[0].bone, c->FindNodeByName(Name_K("TETE")));
    EXPECT_EQ(c->GetNamedSpheres()[1].bone, nullptr);
    EXPECT_EQ(c->GetBoxes()[0].bone, c->FindNodeByName(Name_K("PIEDRO")));
    ObjectDatas_K* piece = c->GetSubObjects()[0].GetPtr();
    ASSERT_NE(piece, nullptr);
    EXPECT_NE(piece, body);
    EXPECT_EQ(piece->GetName(), Name_K("BODY"));
    EXPECT_EQ(c->GetBoneLists()[0][0], 25);
    const Material_K* m = Material_KHdl(c->GetMaterials()[0]).GetPtr();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, skin);
    EXPECT_EQ(m->GetName(), Name_K("SKIN"));
    EXPECT_FLOAT_EQ(m->GetDiffuse().x, 0.9f);
    EXPECT_EQ(c->GetMorphTarget(0).name, Name_K("SMILE"));
    EXPECT_EQ(c->GetMorphMap().GetSize(), tmpl->GetMorphMap().GetSize());
  }
  // One copy's pose is its own.
  copies[0]->FindNodeByName(Name_K("HIPS"))->SetTranslation(Vec3f(0, 3, 0));
  copies[0]->Update();
  EXPECT_NE(copies[0]->GetBoneNode(0)->GetWorldTranslation().y, copies[1]->GetBoneNode(0)->GetWorldTranslation().y);
  EXPECT_EQ(copies[1]->GetBoneNode(0)->GetWorldTranslation().y, tmpl->GetBoneNode(0)->GetWorldTranslation().y);
  // Hiding a piece of one copy leaves the other's shown.
  copies[0]->HideObjectNamed(Name_K("BODY"), false);
  EXPECT_FALSE(copies[1]->GetSubObjects()[0].GetPtr()->GetFlags() & ObjectDatas_K::DF_HIDDEN);
}

// The template and each copy hold one reference to the entry, three in all. Deleting a copy gives
// one back, 3 to 2, and when the last holder goes the entry goes with it, so its id leads to null.
TEST(Skel_KTest, CopiesGiveTheirShareOfTheBindPoseBackAsTheyGo) {
  SkelScope s;
  Skel_K* tmpl = s.Load("HERO", FiveBones());
  ASSERT_NE(tmpl, nullptr);
  const long id = tmpl->GetSkelId();
  ObjectDatas_KHdl a, b;
  tmpl->Clone(a, Object_KHdl());
  tmpl->Clone(b, Object_KHdl());
  EXPECT_EQ(s.anim().GetSkelEntry(id)->refCount, 3);
  s.cm().DeleteHandle(a);
  EXPECT_EQ(s.anim().GetSkelEntry(id)->refCount, 2);
  s.cm().DeleteHandle(b);
  s.cm().DeleteHandle(tmpl->GetHandle());
  EXPECT_EQ(s.anim().GetSkelEntry(id), nullptr) << "the last one frees the entry and its bind pose";
}

// CheckHandles drops resources that nothing refers to. The local handles do not count as
// references, as STRAY shows: its handle is still in scope when the object goes. The other three
// survive through the skeleton, TEXT by way of record bone 3, TETE, so the load has to come before
// the collection.
TEST(Skel_KTest, ACollectionKeepsWhatTheSkeletonHolds) {
  SkelScope s;
  ClassManager_K& cm = s.cm();
  // Held only by the skeleton: a piece, a material and a bone's text.
  const BaseObject_KHdl piece = cm.NewResource(Name_K("TestDatas_K"), Name_K("BODY"));
  const BaseObject_KHdl material = cm.NewResource(Name_K("Material_K"), Name_K("SKIN"));
  const BaseObject_KHdl text = cm.NewResource(Name_K("UserDefine_K"), Name_K("TEXT"));
  const BaseObject_KHdl stray = cm.NewResource(Name_K("Material_K"), Name_K("STRAY"));
  SkelRecord r = FiveBones();
  r.subObjects = {Id("BODY")};
  r.materials = {Id("SKIN")};
  r.bones[3].userDefine = Id("TEXT");
  ASSERT_NE(s.Load("HERO", r), nullptr);
  cm.CheckHandles();
  EXPECT_NE(cm.GetPtr(piece), nullptr);
  EXPECT_NE(cm.GetPtr(material), nullptr);
  EXPECT_NE(cm.GetPtr(text), nullptr);
  EXPECT_EQ(cm.GetPtr(stray), nullptr) << "what nothing holds goes";
}

}  // namespace skel_ktest

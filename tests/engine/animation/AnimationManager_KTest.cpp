/*
 * Exercises the registry that turns node, material and mesh names into ids, shares bind-pose
 * skeletons by reference count and passes messages from one frame to the next. Names are looked up
 * or registered by the same call, so the order of calls decides the ids that new names get.
 * Skeleton bones take their matrices from a global pool, which the fixture replaces for the length
 * of a test. Messages are written into one array and become readable after a swap.
 */
#include "engine/animation/AnimationManager_K.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Exception_K.h"
#include "engine/program/Globals.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "tests/support/ObjectSystemScope.h"

namespace animationmanager_ktest {

namespace {

class AnimationManager_KTest : public ::testing::Test {
 protected:
  // The private pool must be in gData before a test creates bones, and the previous one is kept so
  // the destructor can put it back.
  AnimationManager_KTest() : savedPool_(gData.MatrixBuffer), pool_(new Mat4x4Buffer_K(2000)) {
    gData.MatrixBuffer = pool_;
    mgr = new AnimationManager_K();
  }
  ~AnimationManager_KTest() override {
    // The manager goes first because bones it still owns give their matrices back to the pool. The
    // object system, a member, outlives both since members are destroyed after this body.
    delete mgr;
    delete pool_;
    gData.MatrixBuffer = savedPool_;
  }
  // A bind-pose block of two bones, the first under the second.
  static BoneNode_K* TwoBones() {
    // The root is deliberately the second element, so code that took the first bone of the array
    // for the root would fail the registry test.
    BoneNode_K* b = BoneNode_K::NewBlock(2);
    b[0].SetName(Name_K("A"));
    b[1].SetName(Name_K("R"));
    b[1].AddSon(&b[0], false);
    return b;
  }
  unsigned long PoolUsed() const {
    CacheState_K s{};
    pool_->GetState(s);
    return s.used;
  }

  ObjectSystemScope objects;
  Mat4x4Buffer_K* savedPool_;
  Mat4x4Buffer_K* pool_;
  AnimationManager_K* mgr;
};

TEST_F(AnimationManager_KTest, FixedNamesHaveTheirIdsAndNewNamesFollow) {
  struct Case {
    const char* name;
    long id;
  };
  // The table covers both ends of the numbered runs, DYN1 to DYN16 at 38 to 53 and HIDE_01 to
  // HIDE_16 at 54 to 69, and "tete" shows that case does not matter.
  const Case nodes[] = {{"TETE", 0},  {"tete", 0},     {"POIDRO", 1},   {"HIPS", 25},    {"CERVO", 32},
                        {"ARME05", 36}, {"ECLAIR", 37}, {"DYN1", 38},    {"DYN16", 53},   {"HIDE_01", 54},
                        {"HIDE_16", 69}};
  for (const Case& c : nodes) EXPECT_EQ(mgr->GetNodeByName(Name_K(c.name)), c.id) << c.name;
  EXPECT_EQ(mgr->GetNbNodes(), 70);
  // Asking for an unknown name registers it under the next id. With ids 0 to 69 taken, TAIL gets
  // 70, and the second spelling finds that same entry.
  EXPECT_EQ(mgr->GetNodeByName(Name_K("TAIL")), 70);
  EXPECT_EQ(mgr->GetNodeByName(Name_K("Tail")), 70);
  EXPECT_EQ(mgr->GetNbNodes(), 71);
  EXPECT_EQ(mgr->GetNodeByID(12), 12);

  EXPECT_EQ(mgr->GetMaterialByName(Name_K("SKIN")), 0);
  EXPECT_EQ(mgr->GetMaterialByName(Name_K("FACE")), 5);
  EXPECT_EQ(mgr->GetMaterialByName(Name_K("FUR")), 6);
  EXPECT_EQ(mgr->GetNbMaterials(), 7);
  EXPECT_EQ(mgr->GetMeshByName(Name_K("SMILE")), 0);
  EXPECT_EQ(mgr->GetMeshByName(Name_K("BLINK")), 1);
  EXPECT_EQ(mgr->GetMeshByName(Name_K("SMILE")), 0);
  EXPECT_EQ(mgr->GetNbMeshs(), 2);

  // Many more names, then a collection's shrink: every id stays.
  char text[32];
  // With TAIL at 70 these names run from 71 to 370, so the first new name after the shrink must
  // get 371.
  for (int i = 0; i < 300; ++i) {
    std::snprintf(text, sizeof text, "BONE%d", i);
    EXPECT_EQ(mgr->GetNodeByName(Name_K(text)), 71 + i);
  }
  mgr->Minimize();
  for (int i = 0; i < 300; i += 37) {
    std::snprintf(text, sizeof text, "BONE%d", i);
    EXPECT_EQ(mgr->GetNodeByName(Name_K(text)), 71 + i);
  }
  EXPECT_EQ(mgr->GetNodeByName(Name_K("HIDE_16")), 69);
  EXPECT_EQ(mgr->GetNodeByName(Name_K("LAST")), 371);
}

TEST_F(AnimationManager_KTest, AFixedIdOutOfTurnIsReportedWithTheNameAndBothIds) {
  // The game layer registers its fixed names from 70 on.
  mgr->SetNodeId(Name_K("GAME0"), 70);
  // Ids are handed out in sequence: after GAME0 at 70 the next is 71, whatever id is asked for.
  // The name is still registered, under the id it could get.
  mgr->SetNodeId(Name_K("GAME1"), 75);
  EXPECT_TRUE(objects.ConsoleSaid("node name 0x"));
  EXPECT_TRUE(objects.ConsoleSaid("asked for id 75 but takes id 71"));
  EXPECT_EQ(mgr->GetNodeByName(Name_K("GAME1")), 71);
  mgr->SetNodeId(Name_K("TETE"), 3);
  EXPECT_TRUE(objects.ConsoleSaid("already has id 0, not 3"));
  EXPECT_EQ(mgr->GetNodeByName(Name_K("TETE")), 0);
  // The refused request for TETE adds nothing: 70 fixed names plus GAME0 and GAME1 make 72.
  EXPECT_EQ(mgr->GetNbNodes(), 72);
}

TEST_F(AnimationManager_KTest, SkeletonsOfOneNameShareARegistryEntry) {
  const unsigned long before = PoolUsed();
  const long a = mgr->AddSkelId(Name_K("HERO.SKL"));
  EXPECT_EQ(mgr->AddSkelId(Name_K("HERO.SKL")), a);
  ASSERT_NE(mgr->GetSkelEntry(a), nullptr);
  EXPECT_EQ(mgr->GetSkelEntry(a)->refCount, 2);
  const long other = mgr->AddSkelId(Name_K("GUARD.SKL"));
  EXPECT_NE(other, a);

  BoneNode_K* bones = TwoBones();
  mgr->SetOriginalArray(a, bones);
  EXPECT_EQ(mgr->GetSkelEntry(a)->root, bones + 1) << "the root of the array's hierarchy";
  mgr->GetOriginalNode(a)->Add(bones);
  mgr->GetOriginalNode(a)->Add(bones + 1);

  // Two AddSkelId calls need two removals; the first just lowers the count from 2 to 1, and the
  // second destroys the entry with its bones.
  mgr->RemoveSkelNodes(a);
  ASSERT_NE(mgr->GetSkelEntry(a), nullptr);
  EXPECT_EQ(mgr->GetSkelEntry(a)->refCount, 1);
  mgr->RemoveSkelNodes(a);
  EXPECT_EQ(mgr->GetSkelEntry(a), nullptr);
  EXPECT_EQ(mgr->GetOriginalNode(a), nullptr);
  EXPECT_EQ(PoolUsed(), before) << "the bind-pose bones gave their matrices back";
  EXPECT_EQ(mgr->AddSkelId(Name_K("CAT.SKL")), a) << "the freed entry is reused";

  // An entry with a list but no bones is reported and destroyed all the same.
  mgr->GetOriginalNode(other)->Add(nullptr);
  const long reports = ExceptionLog_K::Count();
  mgr->RemoveSkelNodes(other);
  EXPECT_EQ(ExceptionLog_K::Count(), reports + 1);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "SkelNodes.GetSize()==0&&BonesArrayPtr==0");
  EXPECT_EQ(mgr->GetSkelEntry(other), nullptr);
  mgr->RemoveSkelNodes(other);
  EXPECT_EQ(ExceptionLog_K::Count(), reports + 2) << "an index without an entry is refused";
}

TEST_F(AnimationManager_KTest, RegisteredMessagesAreReadInTheNextFrame) {
  // Nothing is registered yet, so this is the shared empty record. Its address is what the later
  // checks compare with to tell a refused index.
  const RegMessage_K& empty = mgr->GetRegMessage(0);
  EXPECT_EQ(empty.message.id, 0);
  EXPECT_EQ(mgr->GetMaxRegMessage(), 512);

  int32_t* nb = mgr->GetRegMessageNb();
  RegMessage_K* cur = mgr->GetRegMessage();
  // A sender writes at the current count and then advances the count itself; the manager takes no
  // part until the swap.
  cur[*nb].message.id = 12;
  cur[*nb + 1].message.id = 13;
  *nb += 2;
  SkelMessage_K* skel = mgr->GetSkelMessage();
  skel[0].hitId = 4;
  *mgr->GetSkelMessageNb() = 1;
  EXPECT_EQ(&mgr->GetRegMessage(0), &empty) << "not before the swap";

  mgr->SwapMsgArray();
  EXPECT_EQ(mgr->GetRegMessage(0).message.id, 12);
  EXPECT_EQ(mgr->GetRegMessage(1).message.id, 13);
  EXPECT_EQ(mgr->GetPrevSkelMessage(0).hitId, 4);
  EXPECT_EQ(*mgr->GetRegMessageNb(), 0);
  EXPECT_NE(mgr->GetRegMessage(), cur);
  // Two messages are readable, so 2 is the first index past them; the others lie below zero, at
  // the array's last slot and beyond its 512 slots.
  for (long i : {-1L, 2L, 511L, 512L, 100000L}) EXPECT_EQ(&mgr->GetRegMessage(i), &empty) << i;

  mgr->SwapMsgArray();
  EXPECT_EQ(mgr->GetPrevRegMessageNb(), 0);
  EXPECT_EQ(&mgr->GetRegMessage(0), &empty);
  EXPECT_EQ(mgr->GetRegMessage(), cur) << "the arrays alternate";

  // A count at the array's end is reported when it is fetched.
  *mgr->GetRegMessageNb() = 511;
  const long reports = ExceptionLog_K::Count();
  mgr->GetRegMessageNb();
  EXPECT_EQ(ExceptionLog_K::Count(), reports);
  *mgr->GetRegMessageNb() = 512;
  // The store through the pointer goes unnoticed; the check runs inside this fetch, which finds
  // 512 and reports it.
  mgr->GetRegMessageNb();
  EXPECT_EQ(ExceptionLog_K::Count(), reports + 1);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Increase MAX_REGMSG_ARRAY_SIZE");
}

TEST_F(AnimationManager_KTest, MarkHandlesReachesTheBindPoseUserDefines) {
  objects.cm().RegisterClass("TestLinked_K", "ResourceObject_K", TestLinked_K::NewObject);
  const BaseObject_KHdl text = objects.cm().NewObject(Name_K("TestLinked_K"), Name_K("ud"));
  const long i = mgr->AddSkelId(Name_K("HERO.SKL"));
  BoneNode_K* bones = TwoBones();
  // The handle hangs on the child bone, so marking has to go past the root. Marks are cleared
  // below, which leaves MarkHandles as the one source of the mark.
  bones[0].SetUserDefine(text);
  mgr->SetOriginalArray(i, bones);
  objects.cm().ClearMark();
  EXPECT_TRUE(mgr->MarkHandles());
  EXPECT_EQ(objects.cm().IsMarked(text), HandleRec_K::MARKED);
}

}  // namespace

}  // namespace animationmanager_ktest

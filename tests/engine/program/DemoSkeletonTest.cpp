// The player's skeleton on the demo disc, played in-process: it loads with
// the level's big file, registers with the animation manager and shows in
// the matrix pool's usage report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoSkeleton.h"

namespace demoskeletontest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoSkeletonTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300; ++f) _CoreMainLoop();
    ASSERT_TRUE(gData.Cons->InterpCommand("GetMatrixUsage"));
    said = testing::internal::GetCapturedStdout();
  }
  Skel_K* Skeleton() const {
    return dynamic_cast<Skel_K*>(
        gData.ClassMgr->GetPtr(gData.ClassMgr->GetObjectByName(Name_K(DemoSkeleton::kSkeleton))));
  }

  TempDisc disc;
  std::string said;
};

}  // namespace

TEST_F(DemoSkeletonTest, ThePlayersSkeletonLoadsAndShowsInTheMatrixUsage) {
  // The resource and a copy for each node that shows the player's skin (the
  // library's player node, the game's and the intro cut-scene's character,
  // and the four creatures of the enemy's body: CREATURE01, CREATURE02,
  // GUARD01 and TRAP01), beside the breakable vase's skeleton and its node's
  // copy (5 bones each).
  const std::string usage = "10 Skel - " + std::to_string(8 * DemoSkeleton::kBones + 10) + " Bones";
  EXPECT_NE(said.find(usage), std::string::npos) << said;
  Skel_K* k = Skeleton();
  ASSERT_NE(k, nullptr);
  ASSERT_NE(k->GetRoot(), nullptr);
  EXPECT_EQ(k->GetRoot()->GetName(), Name_K("SOL"));
  EXPECT_EQ(k->GetRoot()->GetNodeCount(0), DemoSkeleton::kBones);
  AnimationManager_K* anim = gData.AnimationMgr;
  EXPECT_EQ(k->GetNbNodes(), anim->GetNbNodes());
  EXPECT_EQ(k->GetBoneNode(0)->GetName(), Name_K("TETE"));
  EXPECT_GE(k->GetSkelId(), 0);
  ASSERT_NE(anim->GetSkelEntry(k->GetSkelId()), nullptr);
  EXPECT_EQ(anim->GetSkelEntry(k->GetSkelId())->root->GetName(), Name_K("SOL"));

  // The tail DYN1 to DYN3 is dynamic, the rest is not.
  const uint32_t kMark = BoneNode_K::DYNAMIC | BoneNode_K::DYNAMIC_REG;
  for (long id = 0; id < k->GetNbNodes(); ++id) {
    if (const BoneNode_K* b = k->GetBoneNode(id)) {
      EXPECT_EQ((b->GetBoneFlag() & kMark) == kMark, id >= 38 && id <= 40) << id;
    }
  }

  // Two pieces with their bones, a morph target, the box on the head.
  ASSERT_EQ(k->GetSubObjects().GetSize(), 2);
  ASSERT_EQ(k->GetBoneLists().GetSize(), 2);
  EXPECT_EQ(k->GetOtherDatasLinkNode(0), 1) << "the head carries HEAD";
  EXPECT_EQ(k->GetOtherDatasLinkNode(38), 0) << "the tail carries BODY";
  EXPECT_EQ(k->GetNbMorphTarget(), 1);
  const long smile = anim->GetMeshByName(Name_K(DemoSkeleton::kSmile));
  EXPECT_EQ(&k->GetMorphTargetObject(static_cast<short>(smile)), &k->GetMorphTarget(0));
  ASSERT_EQ(k->GetBoxes().GetSize(), 1);
  EXPECT_EQ(k->GetBoxes()[0].bone, k->GetBoneNode(0));
  for (const char* name : {"LOD", "SHADOW", "KICK"}) {
    long cursor = 0;
    SphereColBone_K* v = k->ItSphere(cursor, Name_K(name));
    ASSERT_NE(v, nullptr) << name;
    EXPECT_NE(v->bone, nullptr) << name;
  }

  // Only the contact sphere counts for the bounding sphere: the 2-unit LOD
  // sphere stays out of it.
  EXPECT_TRUE(k->UpdateBSphere());
  EXPECT_LT(k->GetBSphere().radius, 2.0f);

  // The walk recomposes everything below the root and never the root.
  BoneNode_K* sol = k->GetRoot();
  const Mat4x4 solWorld = *sol->GetWorldMatrixPtr();
  sol->SetTranslation(Vec3f(5, 0, 0));
  k->FindNodeByName(Name_K("HIPS"))->SetTranslation(Vec3f(0, 2, 0));
  k->Update();
  EXPECT_EQ(std::memcmp(&solWorld, sol->GetWorldMatrixPtr(), sizeof solWorld), 0);
  EXPECT_NEAR(k->FindNodeByName(Name_K("HIPS"))->GetWorldTranslation().y, 2.05f, 1e-5f);
}

}  // namespace demoskeletontest

// The bone manipulator on a small skeleton (a root, the hips, a back bone
// whose bind pose is turned, the head): the bones it refuses, changes that
// compose within a frame and the update that puts the animation's rotation
// back, the blend against GLM's slerp, and records taken after a bone was
// inserted.
#include "game/creatures/CreaturesBoneManip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "engine/geometry/BoneNode_K.h"
#include "engine/geometry/Skel_K.h"
#include "tests/support/GlmBridge.h"
#include "tests/support/SkelScope.h"
#include "tools/bigfile/BigFileWriter.h"

namespace creaturesbonemaniptest {

namespace {

constexpr long kHips = 25, kBack = 21, kHead = 0;

// A manipulator whose skeleton the test gives.
class TestManip : public CreaturesBoneManip {
 public:
  Skel_K* Skeleton() const override { return skel; }
  Skel_K* skel = nullptr;
};

Quat Turn(float x, float y, float z) {
  Quat q;
  q = Vec3f(x, y, z);
  return q;
}

void ExpectRotNear(Quat got, Quat want, const char* what, float tol = 1e-4f) {
  // q and -q are the same rotation; the engine's turns are of table
  // trigonometry, not quite of unit length.
  got.Normalize();
  want.Normalize();
  const float d = std::fabs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w);
  EXPECT_NEAR(d, 1.0f, tol) << what << ": " << got.x << " " << got.y << " " << got.z << " " << got.w;
}

class BoneManip : public testing::Test {
 protected:
  void SetUp() override {
    const auto id = [](const char* s) { return BigFileWriter::Id(s); };
    SkelRecord r;
    const int sol = r.AddBone(id("SOL"), -1);
    const int hips = r.AddBone(id("HIPS"), sol, 0, 1, 0);
    const int back = r.AddBone(id("MILDOS"), hips, 0, 0.4f, 0);
    const float s = std::sin(0.25f), c = std::cos(0.25f);
    r.bones[back].rotation[2] = s;
    r.bones[back].rotation[3] = c;
    r.AddBone(id("TETE"), back, 0, 0.4f, 0);
    skel = skels.Load("SMALL_SKEL", r);
    ASSERT_NE(skel, nullptr);
    ASSERT_NE(skel->GetBoneNode(kBack), nullptr);
    manip.skel = skel;
  }
  BoneNode_K* Bone(long i) const { return skel->GetBoneNode(i); }

  SkelScope skels;
  Skel_K* skel = nullptr;
  TestManip manip;
};

}  // namespace

TEST_F(BoneManip, OnlyBonesOfTheSkeletonAreAddedAndOnlyAddedOnesChange) {
  manip.Update(0.1f);  // nothing added: nothing to do
  for (long outside : {-1L, skel->GetNbNodes(), 5000L}) manip.AddBone(outside);
  manip.AddBone(1);  // POIDRO: an id the skeleton has no bone for
  EXPECT_EQ(manip.bones.GetSize(), 0);
  const Quat before = Bone(kBack)->GetRotation();
  manip.ChangeBoneRotation(kBack, Turn(0.3f, 0, 0), 1.0f);
  EXPECT_EQ(manip.GetBoneInfo(kBack), nullptr);
  EXPECT_EQ(std::memcmp(&before, &Bone(kBack)->GetRotation(), sizeof before), 0);
  manip.AddBone(kBack);
  manip.AddBone(kBack);
  ASSERT_EQ(manip.bones.GetSize(), 2) << "a second record of the same bone";
  EXPECT_EQ(manip.GetBoneInfo(kBack), &manip.bones[0]);
  EXPECT_EQ(manip.GetBoneInfo(kBack)->bone, Bone(kBack));
  ExpectRotNear(manip.GetBoneInfo(kBack)->savedRot, QUAT_NULL, "identity until changed");
}

TEST_F(BoneManip, ChangesInAFrameComposeAndTheUpdatePutsTheAnimationsRotationBack) {
  manip.AddBone(kBack);
  manip.AddBone(kHead);
  // The animation's pose of the back.
  const Quat animated = Turn(0.1f, 0.2f, 0.3f);
  Bone(kBack)->SetRotation(animated);
  skel->Update();
  BoneManipInfo* info = manip.GetBoneInfo(kBack);
  const glm::quat r0 = G(manip.GetBoneOrgRotInSkel(info));
  const Quat a = Turn(0, 0.5f, 0), b = Turn(0.4f, 0, 0);
  manip.ChangeBoneRotation(kBack, a, 1.0f);
  ExpectRotNear(manip.GetBoneOrgRotInSkel(info), K(glm::normalize(r0 * G(a))), "first change");
  manip.ChangeBoneRotation(kBack, b, 1.0f);
  ExpectRotNear(manip.GetBoneOrgRotInSkel(info), K(glm::normalize(r0 * G(a) * G(b))), "the second on the first");
  // The head, a son, follows its parent at once.
  const Quat headWorld = Bone(kHead)->GetRotInWorld();
  ExpectRotNear(headWorld, K(G(Bone(kBack)->GetRotInWorld()) * G(Bone(kHead)->GetRotation())), "son recomposed");
  EXPECT_TRUE(info->changed);
  manip.Update(0.1f);
  EXPECT_FALSE(info->changed);
  EXPECT_EQ(std::memcmp(&animated, &Bone(kBack)->GetRotation(), sizeof animated), 0) << "the first save";

  // A blend of 0 turns nothing but still marks the bone: the update puts the
  // saved rotation back over whatever the frame left. (The animation's pass
  // recomposes the skeleton first, as each frame.)
  skel->Update();
  manip.ChangeBoneRotation(kBack, a, 0.0f);
  ExpectRotNear(manip.GetBoneOrgRotInSkel(info), K(r0), "blend 0 keeps the pose");
  EXPECT_TRUE(info->changed);
  Bone(kBack)->SetRotation(Turn(1, 0, 0));
  manip.Update(0.1f);
  EXPECT_EQ(std::memcmp(&animated, &Bone(kBack)->GetRotation(), sizeof animated), 0);
}

TEST_F(BoneManip, TheBlendIsGlmsSlerpWithinTableTrigonometry) {
  std::mt19937 rng(89);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int i = 0; i < 200; ++i) {
    const glm::quat a = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)));
    const glm::quat b = glm::normalize(glm::quat(u(rng), u(rng), u(rng), u(rng)));
    for (float t : {0.1f, 0.5f, 0.9f}) {
      // GLM's slerp takes the shorter arc too.
      const Quat got = BoneManipSlerp(K(a), K(b), t);
      ExpectRotNear(got, K(glm::slerp(a, b, t)), "slerp", 2e-3f);
    }
  }
  // Through the bone: a blend of 0.3 of a turn.
  manip.AddBone(kBack);
  BoneManipInfo* info = manip.GetBoneInfo(kBack);
  const glm::quat r0 = G(manip.GetBoneOrgRotInSkel(info));
  const Quat turn = Turn(0, 1.2f, 0.3f);
  manip.ChangeBoneRotation(kBack, turn, 0.3f);
  ExpectRotNear(manip.GetBoneOrgRotInSkel(info), K(glm::slerp(r0, glm::normalize(r0 * G(turn)), 0.3f)), "blended",
                2e-3f);
}

TEST_F(BoneManip, ABoneInsertedBeforeItIsAddedIsTheOneTurned) {
  // The node's own bones are inserted first (a new bone block), then the
  // creature's registration adds them: the records hold the live block.
  ASSERT_TRUE(skel->InsertNode(Name_K("TONCUL"), Name_K("HIPS")));
  BoneNode_K* tail = skel->FindNodeByName(Name_K("TONCUL"));
  ASSERT_NE(tail, nullptr);
  const long index = skel->GetNodeIndex(tail);
  manip.AddBone(index);
  manip.AddBone(kBack);
  ASSERT_EQ(manip.bones.GetSize(), 2);
  EXPECT_EQ(manip.bones[0].bone, tail);
  EXPECT_EQ(manip.bones[1].bone, skel->GetBoneNode(kBack));
  const Quat before = tail->GetRotation();
  manip.ChangeBoneRotation(index, Turn(0, 0.7f, 0), 1.0f);
  manip.Update(0.0f);
  EXPECT_EQ(std::memcmp(&before, &tail->GetRotation(), sizeof before), 0);
}

}  // namespace creaturesbonemaniptest

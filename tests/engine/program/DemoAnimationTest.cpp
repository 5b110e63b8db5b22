// The player's animations on the demo disc, played in-process: they load
// with the level's big file, the player's skinned level of detail finds them
// by id in its animation class table, and the idle pose puts the hips where
// its keys say; the tail swings under the dynamic bones.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/animation/AnimationManager_K.h"
#include "engine/animation/Animation_K.h"
#include "engine/animation/DynamicAnim2_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Lod_K.h"
#include "engine/scene/Node_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoAnimations.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoSkeleton.h"

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoAnimationTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(DemoLevel::WriteDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    for (int f = 0; f < 300; ++f) _CoreMainLoop();
  }
  template <class T>
  T* Named(const char* name) const {
    return dynamic_cast<T*>(gData.ClassMgr->GetPtr(gData.ClassMgr->GetObjectByName(Name_K(name))));
  }
  Animation_K* FromTable(int32_t id) const {
    long row = -1;
    if (!gData.AnimationMgr->GetClassID(Name_K(DemoAnimations::kLod), Name_K(DemoAnimations::kLod), row, false))
      return nullptr;
    return Animation_KHdl(gData.AnimationMgr->GetObjectInClass(row, id)).GetPtr();
  }

  TempDisc disc;
};

}  // namespace

TEST_F(DemoAnimationTest, ThePlayersIdlePutsTheHipsWhereItsKeysSay) {
  Node_K* player = Named<Node_K>(DemoLevel::kPlayer);
  ASSERT_NE(player, nullptr);
  Lod_K* lod = Named<Lod_K>(DemoAnimations::kLod);
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(player->GetObject(), lod);
  Animation_K* idle = FromTable(DemoAnimations::kIdleId);
  Animation_K* wave = FromTable(DemoAnimations::kWaveId);
  ASSERT_NE(idle, nullptr);
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(idle, Named<Animation_K>(DemoAnimations::kIdle));
  EXPECT_FLOAT_EQ(idle->GetDuration(), 2.0f);
  EXPECT_TRUE(idle->GetFlags() & Animation_K::AF_LOOP);
  EXPECT_FLOAT_EQ(wave->GetDuration(), 1.0f);

  Skel_K* skel = Named<Skel_K>(DemoSkeleton::kSkeleton);
  ASSERT_NE(skel, nullptr);
  const BindPoseList_K* bind = gData.AnimationMgr->GetOriginalNode(skel->GetSkelId());
  BoneNode_K* hips = skel->FindNodeByName(Name_K("HIPS"));
  const float sol = skel->GetRoot()->GetWorldTranslation().y;
  for (const auto& [t, up] : {std::pair{0.5f, DemoAnimations::kHipsDown}, std::pair{1.0f, DemoAnimations::kHipsUp}}) {
    idle->GetNodeCct(Vec3f(0, t, 2), bind, skel->GetBones(), Animation_K::Modifiers());
    skel->Update();
    EXPECT_NEAR(hips->GetWorldTranslation().y, sol + up, 1e-3f) << t;
    EXPECT_NEAR(hips->GetWorldTranslation().x, 0, 1e-4f) << t;
  }
  EXPECT_FLOAT_EQ(idle->GetTimeFromMessage(DemoAnimations::kFootstep, -1, 0), 0.5f);
  EXPECT_FLOAT_EQ(idle->GetTimeFromMessage(DemoAnimations::kFootstep, -1, 0.6f), 1.5f);

  // The wave raises the right arm and leaves the rest of the pose alone.
  BoneNode_K* shoulder = skel->FindNodeByName(Name_K("EPADRO"));
  wave->GetNodeCct(Vec3f(0, 0.5f, 1), bind, skel->GetBones(), Animation_K::Modifiers());
  skel->Update();
  EXPECT_NEAR(shoulder->GetRotation().z, std::sin(-0.7f), 1e-3f);
  EXPECT_NEAR(hips->GetWorldTranslation().y, sol + DemoAnimations::kHipsUp, 1e-3f);

  // The tail is dynamic and swings without leaving the numbers.
  ASSERT_TRUE(DynamicAnim2_K::IsSkelDynamic(skel));
  const BaseObject_KHdl h = gData.ClassMgr->NewObject(Name_K("DynamicAnim2_K"), Name_K("PLAYER_DYN"));
  auto* dyn = dynamic_cast<DynamicAnim2_K*>(gData.ClassMgr->GetPtr(h));
  ASSERT_NE(dyn, nullptr);
  dyn->SetNode(player);
  dyn->SetSkel(skel);
  dyn->Activate();
  EXPECT_EQ(dyn->GetNbDynamicNodes(), 3);
  for (int f = 0; f < 60; ++f) _CoreMainLoop();
  const Quat q = skel->FindNodeByName(Name_K("DYN3"))->GetRotation();
  EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
  dyn->Deactivate();
}

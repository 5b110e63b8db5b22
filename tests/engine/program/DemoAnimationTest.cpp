// The player's animations on the demo disc, played in-process: they load
// with the level's big file, the player's skinned level of detail finds them
// by id in its animation class table, the idle pose puts the hips where its
// keys say, and the player's agent plays the idle on its own skeleton.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/AnimatedAgent_K.h"
#include "engine/animation/PlayAnim_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Game_K.h"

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

namespace demoanimationtest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoAnimationTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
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

// (id, parameter) of the messages waiting for an agent.
std::vector<std::pair<int, float>> Incoming(const ABC_Agent* agent) {
  std::vector<std::pair<int, float>> out;
  for (const ABC_Message* m = agent->GetIncomingMessages(); m; m = m->next) out.emplace_back(m->id, m->param);
  return out;
}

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

TEST_F(DemoAnimationTest, ThePlayersAgentPlaysItsIdleWithFootstepsAndASwingingTail) {
  Game_K* game = gData.GameMgr->GetGame(0);
  ASSERT_NE(game, nullptr);
  auto* agent = dynamic_cast<AnimatedAgent_K*>(game->GetPlayer(0).GetPtr());
  ASSERT_NE(agent, nullptr);
  PlayAnim_K* player = agent->GetPlayAnim().GetPtr();
  ASSERT_NE(player, nullptr) << "the node is animated";
  EXPECT_TRUE(player->IsActive());
  EXPECT_EQ(player->GetSlot(0).animation.GetPtr(), FromTable(DemoAnimations::kIdleId));
  Skel_K* skel = player->GetSkel().GetPtr();
  ASSERT_NE(skel, nullptr);
  EXPECT_NE(skel, Named<Skel_K>(DemoSkeleton::kSkeleton)) << "the clone's own bones";
  ASSERT_FALSE(player->GetDynamicAnim().IsNull());
  BoneNode_K* hips = skel->FindNodeByName(Name_K("HIPS"));
  BoneNode_K* tail = skel->FindNodeByName(Name_K("DYN3"));

  // Frames of 1/60 s each, as the console's fixed frames make them.
  gData.FixedFrames = 1.0f;
  gData.LastTime = 0;
  _CoreMainLoop();
  constexpr int kFrames = 120;  // two seconds: one period of the idle
  std::vector<float> height, swing, times;
  long steps = 0, heard = 0;
  float pending = -1;  // the parameter of a footstep raised last frame
  for (int f = 0; f < kFrames; ++f) {
    _CoreMainLoop();
    times.push_back(player->GetCurTime(0));
    height.push_back(hips->GetTranslation().y);
    swing.push_back(tail->GetRotation().y);
    if (pending >= 0) {
      // The frame after, a behaviour of the agent matches the message and
      // reads its record: the agent took it in this frame's pass, after the
      // arrays were swapped. The same reading, done here between frames.
      agent->Receive(DemoAnimations::kFootstep, player->GetHandle(), pending);
      agent->SwapMessageList();
      ASSERT_TRUE(agent->Message(DemoAnimations::kFootstep)) << f;
      const RegMessage_K& m = agent->GetMessage();
      EXPECT_EQ(m.message.id, DemoAnimations::kFootstep) << f;
      EXPECT_TRUE(m.message.name == Name_K("PIEDRO") || m.message.name == Name_K("PIEGAU")) << f;
      EXPECT_EQ(m.node, player->GetNode().GetPtr());
      ++heard;
      pending = -1;
    }
    for (const auto& [id, param] : Incoming(agent))
      if (id == DemoAnimations::kFootstep) {
        pending = param;
        ++steps;
      }
  }
  EXPECT_EQ(steps, 2) << "one footstep of each foot per period";
  EXPECT_GE(heard, 1);

  // The hips bob once a second, between the heights of the keys.
  const auto [lo, hi] = std::minmax_element(height.begin(), height.end());
  EXPECT_NEAR(*lo, DemoAnimations::kHipsDown, 0.01f);
  EXPECT_NEAR(*hi, DemoAnimations::kHipsUp, 0.01f);
  for (int f = 0; f + 60 < kFrames; ++f) EXPECT_NEAR(height[f], height[f + 60], 2e-3f) << f;
  // The tail swings both ways and stays finite.
  const auto [left, right] = std::minmax_element(swing.begin(), swing.end());
  EXPECT_TRUE(std::isfinite(*left) && std::isfinite(*right));
  EXPECT_GT(*right - *left, 0.05f);
}

}  // namespace demoanimationtest

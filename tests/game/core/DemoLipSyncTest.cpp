// The demo disc's cut-scene "INTRO" as the start-up script plays it
// ("StackPlayRtc DEMO INTRO"): its character's jaw opens while it says its
// line and closes after, the cut-scene's camera keeps its field of view, its
// walker reaches its goal, and the skip button, held through the cut-scene's
// input context, ends it once its first second is over.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/animation/AnimationManager_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Camera_K.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/RtcScripted_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/menus/GameLayer_G.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoRtc.h"
#include "tools/demodisc/DemoSkeleton.h"

namespace demolipsynctest {

namespace {

class DemoLipSyncTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    gData.FixedFrames = 1.0f;
    StartDemo();
    for (int f = 0; f < 400 && !(Agent() && Agent()->IsScriptPlaying()); ++f) _CoreMainLoop();
    EndCapture();
    ASSERT_NE(Agent(), nullptr) << said;
    ASSERT_TRUE(Agent()->IsScriptPlaying());
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }
  static Game_K* GameOf() { return gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr; }
  static RtcScriptAgent_G* Agent() {
    Game_K* g = GameOf();
    return g ? dynamic_cast<RtcScriptAgent_G*>(g->GetRtcAgent(0).GetPtr()) : nullptr;
  }
  // The speaking character's jaw: its opening from the bind pose (radians),
  // -1 without the bone.
  static float JawOpening() {
    RtcScripted_G* p = Agent()->GetScripted();
    const long jaw = gData.AnimationMgr->GetNodeByName(Name_K(DemoSkeleton::kJaw));
    for (long i = 0; p && i < p->GetNbPlayer(); ++i) {
      const PlayAnim_K* anim = p->GetPlayer(i);
      Skel_K* skel = anim ? anim->GetSkel().GetPtr() : nullptr;
      const BoneNode_K* bone = skel ? skel->GetBoneNode(jaw) : nullptr;
      const BoneNode_K* org = skel ? skel->GetOrgBoneNode(jaw) : nullptr;
      if (!bone || !org) continue;
      const Quat a = bone->GetRotation(), b = org->GetRotation();
      const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
      return 2.0f * std::acos(dot > 1.0f ? 1.0f : dot);
    }
    return -1.0f;
  }

 private:
  GameLayer_K saved_;
};

}  // namespace

TEST_F(DemoLipSyncTest, TheJawOpensWhileTheLineIsSpokenAndClosesAfter) {
  RtcScriptAgent_G* agent = Agent();
  ASSERT_GE(JawOpening(), 0.0f) << "the character has its jaw";
  float widest = 0.0f;
  for (int f = 0; f < 36; ++f) {
    _CoreMainLoop();
    widest = std::fmax(widest, JawOpening());
  }
  EXPECT_GT(widest, 0.05f) << "open while \"TT 1\" plays";
  for (int f = 0; f < 60; ++f) _CoreMainLoop();
  EXPECT_LT(JawOpening(), 0.01f) << "closed once the line is over";
  // The cut-scene's camera is kept at 78 degrees.
  const Node_K* camera = agent->GetScripted()->GetNode(agent->GetScripted()->GetCameraIndex()).GetPtr();
  ASSERT_NE(camera, nullptr);
  EXPECT_FLOAT_EQ(dynamic_cast<Camera_K*>(camera->GetObject())->GetFovEdition(), RtcScripted_G::kRtcFov);
  // The walker reaches its goal, and the script's wait for it ends there.
  const Node_K* walker = GameOf()->GetWorldPtr()->GetNodeByName(Name_K(DemoRtc::kWalker)).GetPtr();
  const Node_K* goal = agent->RetrieveNodeRtcNode(Name_K(DemoRtc::kWalkTarget), true).GetPtr();
  ASSERT_NE(walker, nullptr);
  ASSERT_NE(goal, nullptr);
  float nearest = 1e9f;
  for (int f = 0; f < 180; ++f) {
    _CoreMainLoop();
    const Vec3f w = walker->GetWorldTranslation(), t = goal->GetWorldTranslation();
    nearest = std::fmin(nearest, std::hypot(w.x - t.x, w.z - t.z));
  }
  EXPECT_LT(nearest, 0.5f);
  EXPECT_NE(agent->GetQueued(agent->GetCurrentCommand()).kind, RTC_CMD_WAIT_GOTO) << "past its wait for the walk";
  EXPECT_FALSE(agent->IsEnded());
}

TEST_F(DemoLipSyncTest, TheSkipButtonEndsTheIntroOnceASecondHasPassed) {
  RtcScriptAgent_G* agent = Agent();
  RtcScripted_G* p = agent->GetScripted();
  const long context = p->GetInputContext();
  ASSERT_GE(context, 0);
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  const long skip = sm->GetCTFGameMgr().GetInputDef().GetAction(RtcScripted_G::kSkipActionRow);
  InputAction_K& button = gData.InputMgr->GetInputAction(context, skip);
  button.forced = 1;
  button.forcedValue = 1.0f;
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  EXPECT_FALSE(agent->IsEnded()) << "not in the first second";
  button.forced = 0;
  button.forcedValue = 0.0f;
  for (int f = 0; f < 60; ++f) _CoreMainLoop();
  button.forced = 1;
  button.forcedValue = 1.0f;
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  EXPECT_TRUE(!Agent() || Agent()->IsEnded()) << "skipped";
  EXPECT_FALSE(RtcScriptAgent_G::IsPlayingRtc());
}

}  // namespace demolipsynctest

// The demo disc's cut-scene "INTRO" played in-process from the start-up
// script: its camera takes viewport 0, its bars open and close, its loop
// plays twice, and at its end the game's camera comes back.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/animation/RtcPlayer_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/Camera_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoAnimations.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoRtc.h"

namespace demortctest {

namespace {

// Writes the demo disc into a temporary directory, runs its start-up script and steps the main
// loop until the cut-scene agent reports that it is playing. The test then takes its handles,
// samples the player, the viewport and the program flags after each frame, and checks the gathered
// values once the agent has stopped. The sampling has to begin while the cut-scene still runs,
// because the camera cut, the loop and the bars can only be seen as it plays.
const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoRtcTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    gData.FixedFrames = 1.0f;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    // Leaves on the first frame that shows the agent playing, so that the test misses as little of
    // the cut-scene as possible; 300 frames bound the wait.
    for (int f = 0; f < 300 && !(Agent() && Agent()->IsPlaying()); ++f) _CoreMainLoop();
    said = testing::internal::GetCapturedStdout();
    ASSERT_NE(Agent(), nullptr) << said;
  }
  static Game_K* GameOf() { return gData.GameMgr && gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr; }
  // Looked up afresh at each call, since the game appears only some frames into the start-up; null
  // until then, or if the agent is of another class.
  static RtcAgent_K* Agent() {
    Game_K* g = GameOf();
    return g ? dynamic_cast<RtcAgent_K*>(g->GetRtcAgent(0).GetPtr()) : nullptr;
  }

  TempDisc disc;
  std::string said;
};

TEST_F(DemoRtcTest, TheIntroTakesViewportZerosCameraDrawsItsBarsLoopsOnceAndGivesTheCameraBack) {
  EXPECT_NE(said.find("BigFile RTC\\INTRO.DRV loaded"), std::string::npos) << said;
  RtcAgent_K* agent = Agent();
  RtcPlayer_K* player = agent->GetPlayer();
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(agent->IsPlaying());
  const Game_K* game = GameOf();
  const Viewport_K& vp = gData.MainRdr->viewports[0];
  const BaseObject_KHdl gameCamera = game->GetCameraNode(0);
  const Node_KHdl rtcCamera = player->GetNode(0);
  ASSERT_TRUE(rtcCamera.IsValid());
  auto* camera = dynamic_cast<Camera_K*>(rtcCamera.GetPtr()->GetObject());
  ASSERT_NE(camera, nullptr);
  // The character wears the skin and waves.
  ASSERT_EQ(player->GetNbPlayer(), 1);
  EXPECT_EQ(player->GetPlayer(0)->GetSlot(0).animation.GetPtr(),
            Animation_KHdl(gData.ClassMgr->GetHandleByName(Name_K(DemoAnimations::kWave))).GetPtr());

  const float started = gData.TotalTime;
  bool onRtcCamera = false, occlusionOff = false, loopedBack = false;
  float lastTime = 0.0f, widest = 0.0f, fullBars = 0.0f;
  long top = 0;
  int frames = 0;
  for (; frames < 900 && agent->IsPlaying(); ++frames) {
    _CoreMainLoop();
    // The frame that ends the cut-scene is not sampled, so the values below come from frames in
    // which it still played.
    if (!agent->IsPlaying()) break;
    if (vp.GetCamera() == rtcCamera) onRtcCamera = true;
    if (!(gData.ProgramFlags & PF_OCCLUSION)) occlusionOff = true;
    // Within one playback the time only falls when the player jumps back to the loop's start.
    if (player->GetCurTime() < lastTime) loopedBack = true;
    lastTime = player->GetCurTime();
    if (player->GetBarFactor() > widest) widest = player->GetBarFactor();
    // Zero means not seen yet: only the first time at full bars is kept.
    if (player->GetBarFactor() == 1.0f && fullBars == 0.0f) fullBars = player->GetCurTime();
    top = player->GetTopBar();
  }
  ASSERT_FALSE(agent->IsPlaying()) << "ended at " << player->GetCurTime();
  EXPECT_TRUE(onRtcCamera) << "the camera cut";
  EXPECT_TRUE(occlusionOff);
  EXPECT_TRUE(gData.ProgramFlags & PF_OCCLUSION) << "and on again";
  EXPECT_TRUE(loopedBack) << "the loop 1.0 to 2.0";
  // The looped stretch plays twice, so one loop length is added to the duration: one second for a
  // loop from 1.0 to 2.0.
  EXPECT_NEAR(gData.TotalTime - started, DemoRtc::kDuration + (DemoRtc::kLoopEnd - DemoRtc::kLoopStart), 0.1f);
  // Whole-number division drops the fraction: 12 percent of 448 rows would give 53.
  EXPECT_EQ(top, static_cast<long>(DemoRtc::kBarsPercent) * vp.GetSizeY() / 100);
  EXPECT_EQ(widest, 1.0f) << "the bars opened fully";
  // Ten frames at 60 a second put the full bars about 0.167 seconds after they start to open.
  EXPECT_NEAR(fullBars, DemoRtc::kBarsOpen + DemoRtc::kBarsFrames / 60.0f, 0.05f) << "over 10 drawn frames";
  EXPECT_LT(player->GetBarFactor(), 0.2f) << "and closed";
  EXPECT_NEAR(camera->GetFov(), DemoRtc::kFovTo, 1e-2f) << "the camera's track ran to its end";
  EXPECT_EQ(vp.GetCamera(), gameCamera) << "the game's camera comes back";
  EXPECT_EQ(RtcPlayer_K::gRtcCurTime, -1.0f);
}

}  // namespace

}  // namespace demortctest

// The demo disc on the GL device with the shared display: its fade darkens
// the whole frame by its cover, and its cinema strips black out the top and
// bottom of the frame, as the screen shots show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "game/core/RtcScriptAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/hud/BaseInGameDatas_G.h"
#include "game/menus/GameLayer_G.h"
#include "tests/support/DemoCutScene.h"
#include "tests/support/GlDemoFixture.h"

namespace demofadedrawtest {

namespace {

class DemoFadeDrawTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    StartOnGl("fades", false);
    if (HasFatalFailure()) return;
    // Made before the script's lines run: the game shows it.
    ASSERT_TRUE(gData.Cons->InterpCommand("CreatGlobalInGameDatas"));
    gData.FixedFrames = 1.0f;
    RunUntilShown();
    if (HasFatalFailure()) return;
    EndDemoCutScene();
    for (int f = 0; f < 200 && (gData.Cons->NbPushedCommand() > 0 || RtcScriptAgent_G::IsPlayingRtc()); ++f)
      _CoreMainLoop();
    auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
    hud = sm ? dynamic_cast<BaseInGameDatas_G*>(sm->GetHud()) : nullptr;
    ASSERT_NE(hud, nullptr);
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }
  static void Frames(int n) {
    for (int f = 0; f < n; ++f) _CoreMainLoop();
  }
  // The mean grey (0 to 1) of a band of rows of the shot, and the shot kept
  // as a PNG when KALVU_KEEP_SHOTS names a folder.
  float Mean(const std::string& tga, int y, int h) {
    const std::string band = "640x" + std::to_string(h) + "+0+" + std::to_string(y);
    return std::strtof(Capture("convert '" + tga + "' -crop " + band + " -colorspace Gray -format '%[fx:mean]' info:")
                           .c_str(),
                       nullptr);
  }
  void Keep(const std::string& tga, const char* name) {
    if (const char* dir = std::getenv("KALVU_KEEP_SHOTS"))
      Capture("convert '" + tga + "' '" + std::string(dir) + "/" + name + ".png'");
  }

  BaseInGameDatas_G* hud = nullptr;

 private:
  GameLayer_K saved_;
};

}  // namespace

TEST_F(DemoFadeDrawTest, AFadeDarkensTheFrameByItsCoverAndTheStripsBlackItsEdges) {
  // The cut-scene's fade from black lifted the display's black start; a
  // black screen then covers the whole frame.
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_NONE);
  hud->SetBlackScreen();
  Frames(2);
  EXPECT_EQ(hud->GetFadeState(), HudLink_G::FADE_BLACK);
  std::string tga = Shot();
  EXPECT_LT(Mean(tga, 0, 480), 0.01f);

  hud->DisableFade(false);
  Frames(2);
  tga = Shot();
  Keep(tga, "clear");
  const float clear = Mean(tga, 0, 480);
  ASSERT_GT(clear, 0.1f);

  // Half way out of a fade from black the cover is 0.6: 0.4 of the picture.
  hud->StartFadeFromBlack(1.0f, Agent_KHdl(), 0, 0, true, false, false);
  Frames(34);
  ASSERT_NEAR(hud->GetFadeLevel(), 0.5f, 0.02f);
  tga = Shot();
  Keep(tga, "midfade");
  EXPECT_NEAR(Mean(tga, 0, 480) / clear, 0.4f, 0.08f);

  // Strips of 0.15 of the height: 72 rows at the top and the bottom.
  hud->DisableFade(false);
  hud->StartStripOn(0.0f, 0.15f, nullptr, 0, 0);
  Frames(2);
  tga = Shot();
  Keep(tga, "strips");
  EXPECT_LT(Mean(tga, 0, 72), 0.01f);
  EXPECT_LT(Mean(tga, 408, 72), 0.01f);
  EXPECT_GT(Mean(tga, 74, 332), 0.1f);
  // Half way out, half as high.
  hud->StartStripOff(1.0f, 0.15f, nullptr, 0, 0);
  Frames(31);
  tga = Shot();
  Keep(tga, "midstrip");
  EXPECT_LT(Mean(tga, 0, 34), 0.01f);
  EXPECT_GT(Mean(tga, 40, 30), 0.05f);
}

}  // namespace demofadedrawtest

// The Home Button Menu in the real program on the GL device: with the menu
// unlocked, HOME during the story video opens the panel at the end of the
// frame; while it shows every sound is muted and the video paused; B goes
// back to the game, which gets its mute mask and its video back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/platform/HomeButtonMgr_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/homemenu/HomeMenu.h"
#include "host/input/Input.h"
#include "host/os/Os.h"
#include "tests/support/GlDemoFixture.h"

namespace demohomemenutest {

namespace {

namespace hi = host::input;

// Remote 0, one sample a frame (the game's and the menu's passes alike).
class ScriptedRemote : public hi::Source {
 public:
  ScriptedRemote() { hi::SetSource(this); }
  ~ScriptedRemote() override { hi::SetSource(nullptr); }
  void BeginFrame() override {
    ++frame;
    if (onFrame) onFrame(frame, sample);
  }
  int Read(int channel, hi::Sample* out, int) override {
    if (channel != 0) return 0;
    *out = sample;
    return 1;
  }
  int frame = 0;
  hi::Sample sample;
  std::function<void(int, hi::Sample&)> onFrame;
};

class DemoHomeMenuTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("homemenu", false);
    RunUntilShown();
    PlayVideos(true);
  }
  // Opens the menu (unlocked, HOME) and runs frames until it hands the
  // console over or 120 frames have gone; act runs at each menu pass.
  int OpenAndRun(const std::function<void(int, hi::Sample&)>& act) {
    LockHomeButtonMgr(0.0f);
    ScriptedRemote remote;
    int passes = 0;
    remote.onFrame = [&](int frame, hi::Sample& s) {
      if (GetHomeButtonMgrState().state == 4) return act(++passes, s);
      s.held = frame >= 2 && frame < 4 ? static_cast<uint32_t>(hi::kHome) : 0u;
    };
    for (int f = 0; f < 120; ++f) {
      _CoreMainLoop();
      if (EndFrame() != 0) break;
    }
    return passes;
  }
  // A with the cursor on a button of the menu; the hand-over that follows.
  host::os::HandOver Choose(int button) {
    float x = 0, y = 0;
    host::homemenu::ButtonCentre(button, &x, &y);
    OpenAndRun([=](int pass, hi::Sample& s) {
      s.pointerValid = true;
      s.pointer[0] = x;
      s.pointer[1] = y;
      s.held = pass >= 3 ? static_cast<uint32_t>(hi::kA) : 0u;
      if (pass > 200) s.held = hi::kB;
    });
    const host::os::HandOver h = host::os::GetHandOver();
    host::os::ClearHandOver();
    return h;
  }
  static bool Pixel(const std::string& tga, int x, int y, int rgb[3]) {
    const std::string out = Capture("convert '" + tga + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                                    std::to_string(y) + "}]' info: 2>&1");
    return std::sscanf(out.c_str(), "srgb(%d,%d,%d)", &rgb[0], &rgb[1], &rgb[2]) == 3;
  }
};

}  // namespace

// The power button (SIGTERM) while the menu shows fades it out and shuts the
// console down; the system menu and reset hand it over with their codes.
TEST_F(DemoHomeMenuTest, APowerPressInTheMenuShutsDown) {
  // The program's button callbacks, as its entry sets them (a signal is
  // polled into such a press at the next pass).
  host::os::SetPowerCallback(CallBack_WiiShutDownPressed);
  const int passes = OpenAndRun([](int pass, hi::Sample& s) {
    if (pass == 3) host::os::PressPower();
    // Should the press be lost, B ends the menu rather than the test hang.
    s.held = pass > 200 ? static_cast<uint32_t>(hi::kB) : 0u;
  });
  host::os::SetPowerCallback(nullptr);
  EXPECT_EQ(passes, 3 + host::homemenu::kBlackOutPasses) << "faded out from the next pass on";
  EXPECT_EQ(host::os::GetHandOver(), host::os::HandOver::Shutdown);
  host::os::ClearHandOver();
}

TEST_F(DemoHomeMenuTest, TheSystemMenuHandsOverToTheSystem) {
  EXPECT_EQ(Choose(host::homemenu::kSystemMenuButton), host::os::HandOver::ReturnToMenu);
}

TEST_F(DemoHomeMenuTest, ResetRestarts) { EXPECT_EQ(Choose(host::homemenu::kResetButton), host::os::HandOver::Restart); }

TEST_F(DemoHomeMenuTest, HomePausesTheGameMutedAndBGivesItBack) {
  ASSERT_NE(gData.SoundMgr, nullptr);
  ASSERT_NE(gData.MovieMgr, nullptr);
  // The game's own unlock comes with its movie chooser; here the test's.
  LockHomeButtonMgr(0.0f);
  gData.SoundMgr->SetMuteState(0x4);
  ASSERT_TRUE(gData.Cons->InterpCommand("PlayMOVie STRAP"));
  ScriptedRemote remote;
  for (int f = 0; f < 5; ++f) {
    _CoreMainLoop();
    ASSERT_EQ(EndFrame(), 0);
  }
  ASSERT_TRUE(gData.MovieMgr->IsPlaying());
  ASSERT_EQ(GetHomeButtonMgrState().state, 2);

  // HOME for three frames, then (in the menu) released, a shot, then B.
  int homeAt = remote.frame + 1, menuPasses = 0;
  uint32_t muteInMenu = 0;
  bool pausedInMenu = false;
  std::string shot;
  remote.onFrame = [&](int frame, hi::Sample& s) {
    const int k = frame - homeAt;
    if (GetHomeButtonMgrState().state == 4) {
      ++menuPasses;
      muteInMenu = gData.SoundMgr->GetMuteState();
      pausedInMenu = GetHomeButtonMgrState().pausedMovie;
      if (menuPasses == 6) shot = Shot();
      s.held = menuPasses >= 8 ? static_cast<uint32_t>(hi::kB) : 0u;
      s.pointerValid = true;
      s.pointer[0] = 0.0f;
      s.pointer[1] = -0.26f;  // over Resume
      return;
    }
    s.held = k >= 0 && k < 3 ? static_cast<uint32_t>(hi::kHome) : 0u;
  };
  const float videoTime = gData.MovieMgr->GetMovie(nullptr).GetPtr()->GetCurTime();
  for (int f = 0; f < 6; ++f) {
    _CoreMainLoop();
    ASSERT_EQ(EndFrame(), 0);
  }
  EXPECT_EQ(menuPasses, 8) << "the menu closed on the pass B was pressed";
  EXPECT_EQ(muteInMenu, 15u);
  EXPECT_TRUE(pausedInMenu);
  EXPECT_EQ(gData.SoundMgr->GetMuteState(), 0x4u) << "the game's mute mask is back";
  ASSERT_FALSE(shot.empty());
  int rgb[3];
  // A button's face, away from its label, and the title bar.
  ASSERT_TRUE(Pixel(shot, 170, 177, rgb)) << shot;
  EXPECT_EQ(rgb[0], 215) << "Resume, lit under the cursor";
  EXPECT_EQ(rgb[1], 240);
  EXPECT_EQ(rgb[2], 255);
  ASSERT_TRUE(Pixel(shot, 20, 10, rgb));
  EXPECT_LT(rgb[0], 60);
  EXPECT_GT(rgb[2], 80);
  if (const char* keep = std::getenv("KALVU_HOMEMENU_SHOT")) std::system(("cp '" + shot + "' '" + keep + "'").c_str());

  // The video goes on from where it was paused.
  ASSERT_TRUE(gData.MovieMgr->IsPlaying());
  EXPECT_FALSE(GetHomeButtonMgrState().pausedMovie);
  GCMovieManipulator_K* v = gData.MovieMgr->GetMovie(nullptr).GetPtr();
  ASSERT_NE(v, nullptr);
  EXPECT_LE(v->GetCurTime() - videoTime, 6.0f / 30.0f + 0.01f) << "six game frames; the menu's passes are no video time";
  for (int f = 0; f < 90 && gData.MovieMgr->IsPlaying(); ++f) {
    _CoreMainLoop();
    EndFrame();
  }
  EXPECT_FALSE(gData.MovieMgr->IsPlaying()) << "and ends";
}

}  // namespace demohomemenutest

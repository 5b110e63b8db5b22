// The Home Button Menu manager: locked from start-up (HOME then only shows
// the unavailable icon, once, with its fades), ready once every file's open
// has completed, found or not; the modal loop mutes everything and pauses a
// playing video, and closing it gives both back; the choices hand the
// console over through the program's hooks; the classic cross moves the
// cursor.
#include "engine/platform/HomeButtonMgr_K.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/platform/AramManager_K.h"
#include "engine/platform/GCMovie_K.h"
#include "engine/platform/MovieDecoder_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/program/Globals.h"
#include "host/disc/Disc.h"
#include "host/homemenu/HomeMenu.h"
#include "host/input/Input.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/StreamSoundFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/audio/StreamWriters.h"

namespace homebuttonmgr_ktest {

namespace {

namespace hi = host::input;
namespace hm = host::homemenu;

bool gPaused = false;

// A video that never ends, whose pause the test sees.
class EndlessDecoder : public MovieDecoder_K {
 public:
  long Width() const override { return 64; }
  long Height() const override { return 48; }
  long FrameCount() const override { return 100000; }
  long FrameNumber() const override { return frame_; }
  long FrameRate() const override { return 16; }
  long FrameRateDiv() const override { return 1; }
  long SoundTracks() const override { return 1; }
  void Advance(float) override {}
  bool FrameDue() const override { return true; }
  bool DoFrame() override { return ++frame_ > 0; }
  bool ReadError() const override { return false; }
  bool Goto(long f) override { return (frame_ = f) >= 0; }
  void Pause(bool p) override { gPaused = p; }
  void SetVolume(long, long) override {}

 private:
  long frame_ = 0;
};

MovieDecoder_K* OpenEndless(const char*) { return K_NEW("test") EndlessDecoder(); }

// Remote 0 as the menu's loop reads it, one pass a frame: onPass sets the
// sample of each pass (from 1).
class MenuRemote : public hi::Source {
 public:
  MenuRemote() { hi::SetSource(this); }
  ~MenuRemote() override { hi::SetSource(nullptr); }
  void BeginFrame() override {
    ++pass;
    if (onPass) onPass(pass, sample);
  }
  int Read(int channel, hi::Sample* out, int) override {
    if (channel != 0) return 0;
    *out = sample;
    return 1;
  }
  int pass = 0;
  hi::Sample sample;
  std::function<void(int, hi::Sample&)> onPass;
};

// What the program's hooks were asked.
struct Asked {
  bool power = false, reset = false;
  int returnToMenu = 0, resets = 0, endFrames = 0;
};
Asked gAsked;

class HomeButtonMgr_KTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ExceptionLog_K::SetEcho(false);
    disc = std::make_unique<TempDisc>();
    objects = std::make_unique<ObjectSystemScope>();
    storage.resize(4u << 20);
    arena.Init(storage.data(), storage.data() + storage.size());
    oldXRam = gData.XRamMgr;
    gData.XRamMgr = &arena;
    oldStream = gData.StreamMgr;
    gData.StreamMgr = nullptr;
    gData.SoundMgr = &sound;
    gAsked = Asked();
    HomeButtonHooks_K hooks;
    hooks.PowerPressed = [] { return gAsked.power; };
    hooks.ResetPressed = [] { return gAsked.reset; };
    hooks.ReturnToMenu = [] { ++gAsked.returnToMenu; };
    hooks.Reset = [] { ++gAsked.resets; };
    hooks.EndFrame = [] { return ++gAsked.endFrames, 1; };
    SetHomeButtonMgrHooks(hooks);
    KillHomeButtonMgr();
    InitHomeButtonMgr();
  }
  void TearDown() override {
    KillHomeButtonMgr();
    SetHomeButtonMgrHooks(HomeButtonHooks_K());
    if (player) {
      delete player;
      gData.MovieMgr = nullptr;
      MovieDecoder_K::SetOpener(nullptr);
    }
    gData.SoundMgr = nullptr;
    gData.StreamMgr = oldStream;
    gData.XRamMgr = oldXRam;
    objects.reset();
    disc.reset();
    ExceptionLog_K::SetEcho(true);
    CoreFixture::TearDown();
  }
  // Unlocked and ready.
  void Ready() {
    LockHomeButtonMgr(0.0f);
    UpdateHomeButtonMgr(0.0f);
    ASSERT_EQ(GetHomeButtonMgrState().state, 2);
  }
  // Opens the menu (HOME, then the frame that launches it and the one that
  // runs it) with the remote's passes scripted.
  void RunMenu() {
    LaunchHomeButtonMgr();
    ASSERT_TRUE(IsLaunchHomeButtonMgr());
    DrawHomeButtonMgr();
    ASSERT_EQ(GetHomeButtonMgrState().state, 4);
    DrawHomeButtonMgr();
  }
  // HOME held as the menu opens, released, then press held over button.
  void Choose(uint32_t press, int button) {
    float x = 0.9f, y = 0.9f;
    if (button != hm::kNoButton) hm::ButtonCentre(button, &x, &y);
    remote.onPass = [=](int pass, hi::Sample& s) {
      s.pointerValid = true;
      s.pointer[0] = x;
      s.pointer[1] = y;
      s.held = pass == 1 ? hi::kHome : pass >= 3 ? press : 0;
    };
  }
  GCMovie_K* PlayEndlessVideo() {
    objects->cm().RegisterClass("MovieManipulator_K", nullptr, GCMovieManipulator_K::NewObject);
    MovieDecoder_K::SetOpener(OpenEndless);
    gPaused = false;
    player = new GCMovie_K();
    gData.MovieMgr = player;
    player->Init();
    player->Play("STRAP", 0);
    return player;
  }

  std::unique_ptr<TempDisc> disc;
  std::unique_ptr<ObjectSystemScope> objects;
  std::vector<uint8_t> storage;
  AramManager_K arena;
  SoundManager_K sound;
  MenuRemote remote;
  GCMovie_K* player = nullptr;
  XRamManager_K* oldXRam = nullptr;
  StreamManager_K* oldStream = nullptr;
};

// The console's sound manager playing music while the menu opens: the
// headless mix stands for the output, which runs on while the menu shows.
class HomeMenuMusicTest : public StreamSoundFixture {
 protected:
  HomeMenuMusicTest() { arenaBytes = 4u << 20; }
  void SetUp() override {
    StreamSoundFixture::SetUp();
    gAsked = Asked();
    HomeButtonHooks_K hooks;
    hooks.EndFrame = [] { return ++gAsked.endFrames, 1; };
    SetHomeButtonMgrHooks(hooks);
    KillHomeButtonMgr();
    InitHomeButtonMgr();
    LockHomeButtonMgr(0.0f);
    UpdateHomeButtonMgr(0.0f);
  }
  void TearDown() override {
    KillHomeButtonMgr();
    SetHomeButtonMgrHooks(HomeButtonHooks_K());
    StreamSoundFixture::TearDown();
  }
  static std::vector<int16_t> Tone(std::size_t n, double hz) {
    std::vector<int16_t> t(n);
    for (std::size_t i = 0; i < n; ++i)
      t[i] = static_cast<int16_t>(12000 * std::sin(6.283185307 * hz * double(i) / 32000.0));
    return t;
  }
  static double Energy(const std::vector<int16_t>& out) {
    double e = 0;
    for (int16_t v : out) e += double(v) * v;
    return e;
  }
  MenuRemote remote;
};

}  // namespace

// The menu mutes everything at once: while it shows the mix is silent, and
// once it closes the music goes on from where it was.
TEST_F(HomeMenuMusicTest, TheMenuSilencesTheMusicWhichThenGoesOnWhereItWas) {
  const std::size_t n = 4 * kVaiBlockSamples;  // 3.58 s
  disc.Write("MUSIC/THEME.VAI", WriteVai(Tone(n, 250), Tone(n, 375), 32000));
  mgr->PlayMusic("MUSIC\\THEME", 0, 0.0f, 0.0f);
  for (int f = 0; f < 38; ++f) Frame(0.02f);
  const float before = mgr->GetMusicTime();
  ASSERT_GT(before, 0.6f);
  ASSERT_GT(Energy(host::audio::TakeOutput()), 1e10);
  // A second of menu, the output mixing on, then Resume.
  float x = 0, y = 0;
  hm::ButtonCentre(hm::kResume, &x, &y);
  remote.onPass = [&](int pass, hi::Sample& smp) {
    host::audio::Advance(1.0 / 60.0);
    smp.pointerValid = true;
    smp.pointer[0] = x;
    smp.pointer[1] = y;
    smp.held = pass == 1 ? static_cast<uint32_t>(hi::kHome) : pass >= 60 ? static_cast<uint32_t>(hi::kA) : 0u;
  };
  LaunchHomeButtonMgr();
  DrawHomeButtonMgr();
  ASSERT_EQ(GetHomeButtonMgrState().state, 4);
  DrawHomeButtonMgr();
  ASSERT_EQ(GetHomeButtonMgrState().state, 5);
  EXPECT_EQ(mgr->GetMuteState(), 0u);
  const std::vector<int16_t> inMenu = host::audio::TakeOutput();
  EXPECT_GT(inMenu.size(), 2u * 31000);
  EXPECT_LT(Energy(inMenu), 1e4) << "silent while the menu shows";
  EXPECT_NEAR(mgr->GetMusicTime(), before, 0.02f);
  DrawHomeButtonMgr();
  for (int f = 0; f < 25; ++f) Frame(0.02f);
  EXPECT_NEAR(mgr->GetMusicTime() - before, 0.5f, 0.04f) << "resumed, not restarted";
  EXPECT_GT(Energy(host::audio::TakeOutput()), 1e10);
}

// From start-up HOME only shows the icon, for 1.5 s and not renewed while it
// shows; LockHomeButtonMgr(1.5) refuses HOME for 1.5 s and then accepts it.
TEST_F(HomeButtonMgr_KTest, LockedHomeShowsTheIconOnceThenTheLockRunsOut) {
  UpdateHomeButtonMgr(0.0f);
  ASSERT_EQ(GetHomeButtonMgrState().state, 2) << "no stream service: every file counts as missing";
  LaunchHomeButtonMgr();
  EXPECT_FALSE(IsLaunchHomeButtonMgr()) << "locked until the game first unlocks";
  EXPECT_FLOAT_EQ(GetHomeButtonMgrState().banIcon, 1.5f);
  UpdateHomeButtonMgr(0.5f);
  LaunchHomeButtonMgr();
  EXPECT_FLOAT_EQ(GetHomeButtonMgrState().banIcon, 1.0f) << "a second press shows the same icon";
  for (int i = 0; i < 5; ++i) UpdateHomeButtonMgr(0.25f);
  EXPECT_LT(GetHomeButtonMgrState().banIcon, 0.0f);

  LockHomeButtonMgr(1.5f);
  LaunchHomeButtonMgr();
  EXPECT_FALSE(IsLaunchHomeButtonMgr());
  for (int i = 0; i < 5; ++i) UpdateHomeButtonMgr(0.25f);  // 1.25 s
  LaunchHomeButtonMgr();
  EXPECT_FALSE(IsLaunchHomeButtonMgr());
  EXPECT_FLOAT_EQ(GetHomeButtonMgrState().banIcon, 0.25f);
  UpdateHomeButtonMgr(0.25f);
  UpdateHomeButtonMgr(0.25f);  // 1.75 s: the lock and the icon are over
  EXPECT_EQ(GetHomeButtonMgrState().timeLocked, 0.0f);
  LaunchHomeButtonMgr();
  EXPECT_TRUE(IsLaunchHomeButtonMgr());
  EXPECT_EQ(GetHomeButtonMgrLaunches(), 5);
}

TEST_F(HomeButtonMgr_KTest, TheIconFadesInAndOutOverAFifthOfASecond) {
  const struct {
    float t, alpha;
  } cases[] = {{1.5f, 0.0f}, {1.45f, 0.25f}, {1.3f, 1.0f}, {0.7f, 1.0f}, {0.1f, 0.5f}, {0.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_NEAR(BanIconAlpha(c.t), c.alpha, 1e-5f) << c.t;
}

TEST_F(HomeButtonMgr_KTest, TheClassicCrossMovesTheCursorWithinTheScreen) {
  constexpr unsigned long kUp = 0x1, kLeft = 0x2, kDown = 0x4000, kRight = 0x8000;
  const struct {
    unsigned long buttons;
    Vec2 from;
    bool moved;
    Vec2 to;
  } cases[] = {
      {kUp | kRight, {0.0f, 0.0f}, true, {0.024858983f, -0.024858983f}},
      {kDown | kLeft, {0.0f, 0.0f}, true, {-0.024858983f, 0.024858983f}},
      {kUp | kDown, {0.2f, 0.2f}, false, {0.2f, 0.2f}},
      {kLeft, {0.0f, 0.0f}, true, {-0.03515625f, 0.0f}},
      {kRight, {0.99f, 0.5f}, true, {1.0f, 0.5f}},
      {kUp, {0.0f, -0.99f}, true, {0.0f, -1.0f}},
      {kUp | kLeft | kRight, {0.0f, 0.0f}, false, {0.0f, 0.0f}},
      {0, {0.0f, 0.0f}, false, {0.0f, 0.0f}},
  };
  for (const auto& c : cases) {
    Vec2 p = c.from;
    EXPECT_EQ(calcDigitalCursorPos(c.buttons, &p), c.moved) << c.buttons;
    EXPECT_FLOAT_EQ(p.x, c.to.x) << c.buttons;
    EXPECT_FLOAT_EQ(p.y, c.to.y) << c.buttons;
  }
}

// Files missing from the disc still let the menu come up once every open
// has completed; the ones there are read whole; Kill frees them and the
// menu's sound memory.
TEST_F(HomeButtonMgr_KTest, MissingFilesDoNotHoldTheMenuBack) {
  disc->Write("HBMDatas/config.txt", std::string("config"));
  disc->Write("HBMDatas/home_nosave.csv", std::string("a;b\n"));
  StreamManager_K sm;
  gData.StreamMgr = &sm;
  KillHomeButtonMgr();
  InitHomeButtonMgr();
  EXPECT_TRUE(GetHomeButtonMgrState().soundDatas);
  UpdateHomeButtonMgr(0.0f);
  EXPECT_EQ(GetHomeButtonMgrState().state, 1) << "the opens have not completed yet";
  for (int i = 0; i < 6; ++i) {
    sm.Thread();
    sm.Update(0.016f);
  }
  UpdateHomeButtonMgr(0.0f);
  EXPECT_EQ(GetHomeButtonMgrState().state, 2);
  EXPECT_EQ(GetHomeButtonMgrState().filesLoaded, 2);
  const long used = arena.GetAllocated();
  EXPECT_GT(used, 0);
  KillHomeButtonMgr();
  EXPECT_EQ(GetHomeButtonMgrState().state, 0);
  EXPECT_FALSE(GetHomeButtonMgrState().soundDatas);
  EXPECT_EQ(arena.GetAllocated(), 0);
  gData.StreamMgr = nullptr;
}

// While the menu shows everything is muted and the video paused; going back
// to the game gives the mute mask back at once and the video on the frame
// after the disc check.
TEST_F(HomeButtonMgr_KTest, ResumeGivesBackTheMuteMaskAndTheVideo) {
  Ready();
  PlayEndlessVideo();
  ASSERT_TRUE(player->IsPlaying());
  sound.SetMuteState(0x2);
  uint32_t muteInMenu = 0;
  bool pausedInMenu = false;
  Choose(hi::kA, hm::kResume);
  auto script = remote.onPass;
  remote.onPass = [&](int pass, hi::Sample& s) {
    script(pass, s);
    muteInMenu = sound.GetMuteState();
    pausedInMenu = gPaused;
  };
  RunMenu();
  EXPECT_EQ(remote.pass, 3) << "closed on the pass A was pressed";
  EXPECT_EQ(muteInMenu, 15u);
  EXPECT_TRUE(pausedInMenu);
  EXPECT_EQ(sound.GetMuteState(), 0x2u);
  EXPECT_EQ(GetHomeButtonMgrState().state, 5);
  EXPECT_TRUE(gPaused) << "the video waits for the disc check";
  DrawHomeButtonMgr();
  EXPECT_EQ(GetHomeButtonMgrState().state, 2);
  EXPECT_EQ(GetHomeButtonMgrState().checkingError, -1);
  DrawHomeButtonMgr();
  EXPECT_FALSE(gPaused);
  EXPECT_EQ(gAsked.endFrames, 0);
  EXPECT_FALSE(IsLaunchHomeButtonMgr());
}

// A disc that does not read once the menu has closed is reported until it
// reads again, and the video the menu paused waits for it.
TEST_F(HomeButtonMgr_KTest, ADiscErrorAfterTheMenuHoldsThePausedVideo) {
  Ready();
  PlayEndlessVideo();
  Choose(hi::kB, hm::kNoButton);
  RunMenu();
  ASSERT_EQ(GetHomeButtonMgrState().state, 5);
  // The file the disc check reads.
  disc->Write("USER.TSC", std::string("// start-up\n"));
  host::disc::FailPath("", host::disc::Fault::NoDisc);
  DrawHomeButtonMgr();
  EXPECT_EQ(GetHomeButtonMgrState().checkingError, 0);
  EXPECT_EQ(GetHomeButtonMgrDiskError(), 2);
  for (int i = 0; i < 3; ++i) DrawHomeButtonMgr();
  EXPECT_TRUE(gPaused);
  host::disc::ClearFaults();
  EXPECT_EQ(GetHomeButtonMgrDiskError(), 0);
  EXPECT_FALSE(gPaused);
  EXPECT_EQ(GetHomeButtonMgrState().checkingError, -1);
}

// Reset and the system menu hand over through the program; a power press
// while the menu shows fades it out and ends the frame (a shut-down).
TEST_F(HomeButtonMgr_KTest, ChoicesHandTheConsoleOver) {
  struct Case {
    const char* name;
    int button;
    bool power;
    int returnToMenu, resets;
  } cases[] = {
      {"system menu", hm::kSystemMenuButton, false, 1, 0},
      {"reset", hm::kResetButton, false, 0, 1},
      {"power", hm::kNoButton, true, 0, 0},
  };
  for (const Case& c : cases) {
    Ready();
    gAsked = Asked();
    remote.pass = 0;
    Choose(c.power ? 0u : static_cast<uint32_t>(hi::kA), c.button);
    if (c.power) {
      auto script = remote.onPass;
      remote.onPass = [=](int pass, hi::Sample& s) {
        script(pass, s);
        if (pass == 5) gAsked.power = true;
      };
    }
    RunMenu();
    EXPECT_EQ(gAsked.returnToMenu, c.returnToMenu) << c.name;
    EXPECT_EQ(gAsked.resets, c.resets) << c.name;
    EXPECT_EQ(gAsked.endFrames, 1) << c.name;
    if (c.power) {
      EXPECT_EQ(remote.pass, 5 + hm::kBlackOutPasses) << c.name << ": closed by the black-out";
    }
    DrawHomeButtonMgr();
  }
}

}  // namespace homebuttonmgr_ktest

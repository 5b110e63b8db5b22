// The demo disc's videos in the real program on the GL device: the caution
// video plays first, heard on the English track, while the start-up waits;
// "PlayMOVie STRAP" draws its 16:9 picture over the whole width of the 4:3
// frame, letterboxed between black bars, in the picture's own colour; when
// it ends the level shows again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/GCMovieManipulator_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/audio/Audio.h"
#include "tests/support/GlDemoFixture.h"
#include "tools/demodisc/DemoMovies.h"

namespace demomovietest {

namespace {

// BT.601 in video range, as the picture is shown at full colour.
void Rgb(const uint8_t yuv[3], int rgb[3]) {
  const double y = 1.1643836 * (yuv[0] / 255.0 - 0.0627451), u = yuv[1] / 255.0 - 0.5, v = yuv[2] / 255.0 - 0.5;
  const double c[3] = {y + 1.5960268 * v, y - 0.3917623 * u - 0.8129676 * v, y + 2.0172321 * u};
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<int>(std::lround(255.0 * std::fmin(1.0, std::fmax(0.0, c[i]))));
}

class DemoMovieTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartOnGl("movie", false);
    RunUntilShown();
    PlayVideos(true);
  }
  static bool Pixel(const std::string& tga, int x, int y, int rgb[3]);
};

// The pixel ImageMagick reads at (x, y) of the shot.
bool DemoMovieTest_Pixel(const std::string& tga, int x, int y, int rgb[3]) {
  std::string out;
  const std::string command = "convert '" + tga + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                              std::to_string(y) + "}]' info: 2>&1";
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return std::sscanf(out.c_str(), "srgb(%d,%d,%d)", &rgb[0], &rgb[1], &rgb[2]) == 3;
}

bool DemoMovieTest::Pixel(const std::string& tga, int x, int y, int rgb[3]) { return DemoMovieTest_Pixel(tga, x, y, rgb); }

TEST_F(DemoMovieTest, AStoryVideoIsLetterboxedInItsOwnColourAndTheLevelReturns) {
  ASSERT_TRUE(gData.Cons->InterpCommand("PlayMOVie STRAP"));
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  ASSERT_NE(gData.MovieMgr, nullptr);
  ASSERT_TRUE(gData.MovieMgr->IsPlaying());
  const std::string tga = Shot();
  int want[3], got[3];
  Rgb(DemoMovies::kStrapYuv, want);
  // 640 wide at 16:9 is 360 high: rows 60 to 420.
  for (const int y : {70, 240, 410}) {
    ASSERT_TRUE(Pixel(tga, 320, y, got)) << tga;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 6) << "row " << y << " component " << i;
  }
  for (const int y : {10, 50, 430, 470}) {
    ASSERT_TRUE(Pixel(tga, 320, y, got));
    EXPECT_EQ(got[0] + got[1] + got[2], 0) << "row " << y;
  }
  // One second of video, then the level again.
  for (int f = 0; f < 90 && gData.MovieMgr->IsPlaying(); ++f) _CoreMainLoop();
  EXPECT_FALSE(gData.MovieMgr->IsPlaying());
  _CoreMainLoop();
  ASSERT_TRUE(Pixel(Shot(), 320, 240, got));
  EXPECT_GT(std::abs(got[0] - want[0]) + std::abs(got[1] - want[1]) + std::abs(got[2] - want[2]), 30);
}

class DemoCautionTest : public GlDemoFixture {};

// The start-up's first line plays the caution video: the level waits for
// it, its picture fills the 4:3 frame and its track of the movie language
// (English, 440 Hz; the other is 330 Hz) is what the mix plays meanwhile.
TEST_F(DemoCautionTest, TheCautionVideoPlaysFirstWithItsSoundThenTheLevel) {
  playVideos = true;
  SetLanguage(LANG_ENGLISH, LANG_ENGLISH, LANG_ENGLISH, LANG_ENGLISH);
  StartOnGl("caution", false);
  EndCapture();
  auto shown = [] { return gData.GameMgr->GetGameCount() > 0 && gData.GameMgr->GetGame(0)->IsActive(); };
  int f = 0;
  for (; f < 400 && !(gData.MovieMgr && gData.MovieMgr->IsPlaying()); ++f) _CoreMainLoop();
  ASSERT_TRUE(gData.MovieMgr->IsPlaying()) << "the caution video plays";
  host::audio::TakeOutput();
  for (int k = 0; k < 20; ++k, ++f) _CoreMainLoop();
  ASSERT_TRUE(gData.MovieMgr->IsPlaying());
  EXPECT_FALSE(shown()) << "the level waits";
  const std::vector<int16_t> out = host::audio::TakeOutput();
  // The pitch is read where the track sounds: on a loaded machine a long frame
  // can mix ahead of the video's decoded sound, and those stretches are silent.
  constexpr std::size_t kSilentRun = 16;
  std::vector<bool> silent(out.size() / 2, false);
  for (std::size_t i = 0, run = 0; i <= silent.size(); ++i) {
    if (i < silent.size() && out[2 * i] == 0) { ++run; continue; }
    if (run >= kSilentRun) std::fill(silent.begin() + static_cast<long>(i - run), silent.begin() + static_cast<long>(i), true);
    run = 0;
  }
  long crossings = 0, voiced = 0;
  for (std::size_t i = 0; i < silent.size(); ++i) {
    if (silent[i]) continue;
    ++voiced;
    crossings += i > 0 && !silent[i - 1] && out[2 * (i - 1)] < 0 && out[2 * i] >= 0;
  }
  const double seconds = static_cast<double>(voiced) / host::audio::kMixRate;
  ASSERT_GT(seconds, 0.1) << "the track sounds";
  EXPECT_NEAR(crossings / seconds, 440.0, 25.0) << "the English track is heard";
  int got[3], want[3];
  Rgb(DemoMovies::kCautionYuv, want);
  const std::string tga = Shot();
  for (const int y : {10, 240, 470}) {
    ASSERT_TRUE(DemoMovieTest_Pixel(tga, 320, y, got)) << tga;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 6) << "row " << y << " component " << i;
  }
  for (; f < 3000 && !shown(); ++f) _CoreMainLoop();
  EXPECT_TRUE(shown());
  EXPECT_FALSE(gData.MovieMgr->IsPlaying());
}

}  // namespace

}  // namespace demomovietest

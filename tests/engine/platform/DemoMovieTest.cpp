// The demo disc's story video in the real program on the GL device: "PlayMOVie
// STRAP" draws its 16:9 picture over the whole width of the 4:3 frame,
// letterboxed between black bars, in the picture's own colour; when it ends
// the level shows again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/platform/GCMovieManipulator_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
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
  }
  // The pixel ImageMagick reads at (x, y) of the shot.
  static bool Pixel(const std::string& tga, int x, int y, int rgb[3]) {
    const std::string out = Capture("convert '" + tga + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                                    std::to_string(y) + "}]' info: 2>&1");
    return std::sscanf(out.c_str(), "srgb(%d,%d,%d)", &rgb[0], &rgb[1], &rgb[2]) == 3;
  }
};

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

}  // namespace

}  // namespace demomovietest

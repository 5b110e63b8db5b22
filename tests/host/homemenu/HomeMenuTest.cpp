// The home menu panel: the buttons held when it opens are no press, HOME or
// B goes back to the game, A picks the button under the cursor, a black-out
// closes it with a reset; drawn on the GL device, the button under a cursor
// is lit over the dimmed game frame.
#include "host/homemenu/HomeMenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "host/gfx/Gfx.h"
#include "host/input/Input.h"
#include "tests/support/GfxTestUtil.h"

namespace homemenutest {

namespace {

namespace hm = host::homemenu;
namespace hi = host::input;

class HomeMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hm::Create(hm::Info());
    hm::SetAdjustFlag(false);
    hm::Init();
  }
  void TearDown() override { hm::Delete(); }
  // One pass with Remote 0 at (x, y) holding held.
  int Pass(uint32_t held, float x = 0.9f, float y = 0.9f) {
    hm::Controller c[hm::kNbControllers];
    c[0].use = true;
    c[0].held = held;
    c[0].x = x;
    c[0].y = y;
    return hm::Calc(c);
  }
};

TEST_F(HomeMenuTest, ChoicesAndTheirResults) {
  struct Case {
    const char* name;
    uint32_t press;
    int button;  // where the cursor is, kNoButton off the buttons
    int result;
  } cases[] = {
      {"HOME", hi::kHome, hm::kNoButton, hm::kBackToGame},
      {"B", hi::kB, hm::kResume, hm::kBackToGame},
      {"A on Resume", hi::kA, hm::kResume, hm::kBackToGame},
      {"A on Reset", hi::kA, hm::kResetButton, hm::kReset},
      {"A on System menu", hi::kA, hm::kSystemMenuButton, hm::kSystemMenu},
      {"A off the buttons", hi::kA, hm::kNoButton, hm::kOpen},
  };
  for (const Case& c : cases) {
    hm::Init();
    float x = 0.9f, y = 0.9f;
    if (c.button != hm::kNoButton) hm::ButtonCentre(c.button, &x, &y);
    ASSERT_EQ(hm::ButtonAt(x, y), c.button) << c.name;
    // Held as the menu opens: not a press until released and pressed again.
    EXPECT_EQ(Pass(c.press, x, y), hm::kOpen) << c.name;
    EXPECT_EQ(Pass(c.press, x, y), hm::kOpen) << c.name;
    EXPECT_EQ(Pass(0, x, y), hm::kOpen) << c.name;
    EXPECT_EQ(hm::Focused(), c.button) << c.name;
    EXPECT_EQ(Pass(c.press, x, y), c.result) << c.name;
  }
}

TEST_F(HomeMenuTest, ABlackOutClosesWithAResetAfterHalfASecond) {
  hm::StartBlackOut();
  hm::StartBlackOut();  // once only
  int passes = 1;
  while (Pass(0) == hm::kOpen && passes < 100) ++passes;
  EXPECT_EQ(passes, hm::kBlackOutPasses);
  EXPECT_EQ(Pass(hi::kHome), hm::kReset) << "a closed menu keeps its result";
}

TEST_F(HomeMenuTest, WideLayoutNarrowsTheButtonsInCursorUnits) {
  const float x = 150.0f / 304.0f;  // inside the 4:3 button, outside the wide one
  float cx = 0, cy = 0;
  hm::ButtonCentre(hm::kResume, &cx, &cy);
  EXPECT_EQ(hm::ButtonAt(x, cy), hm::kResume);
  hm::SetAdjustFlag(true);
  EXPECT_EQ(hm::ButtonAt(x, cy), hm::kNoButton);
  EXPECT_EQ(hm::ButtonAt(160.0f / 416.0f, cy), hm::kResume);
  hm::SetAdjustFlag(false);
}

TEST_F(HomeMenuTest, DrawnOverTheDimmedFrameWithTheFocusedButtonLit) {
  auto device = gfxtest::OpenDevice(host::gfx::Kind::Headless, 640, 480);
  ASSERT_NE(device, nullptr);
  host::gfx::Device& d = *device;
  // The game's last frame: white.
  d.SetCopyClear(host::gfx::Rgba8{255, 255, 255, 255}, 0xFFFFFF);
  d.ClearFrame();
  d.CopyDisp(false);
  d.SetCopyClear(host::gfx::Rgba8{0, 0, 0, 255}, 0xFFFFFF);
  d.ClearFrame();
  float x = 0, y = 0;
  hm::ButtonCentre(hm::kResetButton, &x, &y);
  Pass(0, x, y);
  hm::Draw(d);
  d.DrawDone();
  auto at = [&](long px, long py) {
    std::vector<uint8_t> p(4);
    EXPECT_TRUE(d.ReadPixels(px, py, 1, 1, p.data()));
    return p;
  };
  // The frame, dimmed, beside the buttons; the panel's buttons: the focused
  // one lit blue-white (a pixel of its face away from its label).
  const std::vector<uint8_t> side = at(20, 240);
  EXPECT_NEAR(side[0], 110, 3);
  EXPECT_NEAR(side[1], 110, 3);
  EXPECT_NEAR(side[2], 110, 3);
  const long rowOf[3] = {240 - 60 * 480 / 456, 240 + 30 * 480 / 456, 240 + 120 * 480 / 456};
  const std::vector<uint8_t> resume = at(320 - 150, rowOf[0]), reset = at(320 - 150, rowOf[1]);
  EXPECT_EQ(resume[0], 235);
  EXPECT_EQ(reset[0], 215);
  EXPECT_EQ(reset[2], 255);
  if (const char* dump = std::getenv("KALVU_HOMEMENU_SHOT")) {
    // For a look at the panel: the frame as a binary PPM.
    if (FILE* f = std::fopen(dump, "wb")) {
      std::fprintf(f, "P6 640 480 255\n");
      std::vector<uint8_t> row(640 * 4);
      for (long r = 0; r < 480; ++r) {
        d.ReadPixels(0, r, 640, 1, row.data());
        for (long i = 0; i < 640; ++i) std::fwrite(&row[i * 4], 1, 3, f);
      }
      std::fclose(f);
    }
  }
}

}  // namespace

}  // namespace homemenutest

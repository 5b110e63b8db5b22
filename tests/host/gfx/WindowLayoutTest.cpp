// The window's first size on a desktop, and the rectangle the console's frame
// is scaled into inside a window of any shape, with the screen's aspect kept.
#include "host/gfx/WindowLayout.h"

#include <gtest/gtest.h>

namespace windowlayouttest {

namespace {

using host::gfx::WindowRect;

TEST(WindowLayout, TheWindowIsTheLargestWholeMultipleOfTheFrameThatFitsTheDesktop) {
  struct Case {
    long desktopW, desktopH;
    long w, h;
  };
  const Case cases[] = {
      {1920, 1080, 1280, 960},  // the height decides
      {1920, 1040, 1280, 960},  // a panel takes some of it
      {2560, 1440, 1920, 1440},
      {3840, 2160, 2560, 1920},
      {1280, 959, 640, 480},    // one row short of twice
      {1366, 768, 640, 480},
      {800, 400, 640, 480},     // smaller than a frame: one frame all the same
      {0, 0, 640, 480},         // the desktop is not known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.desktopW << "x" << c.desktopH);
    EXPECT_EQ(host::gfx::FitWindow(c.desktopW, c.desktopH), (WindowRect{0, 0, c.w, c.h}));
  }
}

TEST(WindowLayout, TheFrameFillsTheWindowWithItsAspectKeptAndBarsOnTheRest) {
  struct Case {
    long w, h;
    bool wide;
    WindowRect frame;
  };
  const Case cases[] = {
      {1280, 960, false, {0, 0, 1280, 960}},    // a whole multiple: no bars
      {1920, 1080, false, {240, 0, 1440, 1080}}, // full screen on a wide monitor: bars left and right
      {1920, 1080, true, {0, 0, 1920, 1080}},
      {1280, 960, true, {0, 120, 1280, 720}},   // 16:9 in a 4:3 window: bars above and below
      {1000, 500, false, {166, 0, 667, 500}},   // 666.7 wide, rounded
      {400, 700, false, {0, 200, 400, 300}},    // a tall window
      {641, 480, false, {0, 0, 640, 480}},      // one column over: the odd pixel is a bar
      {1, 1, false, {0, 0, 1, 1}},
      {0, 480, false, {}},                      // a minimised window shows nothing
      {640, -1, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.wide ? " 16:9" : " 4:3"));
    EXPECT_EQ(host::gfx::Letterbox(c.w, c.h, c.wide), c.frame);
  }
}

}  // namespace

}  // namespace windowlayouttest

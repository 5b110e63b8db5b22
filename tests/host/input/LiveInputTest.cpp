// The mouse as the Remote's pointer: it spans the letterboxed frame inside
// the window, and the bars beside or above the frame are off the screen.
#include "host/input/LiveInput.h"

#include <gtest/gtest.h>

namespace liveinputtest {

namespace {

namespace hi = host::input;

struct PointerCase {
  long x, y, w, h;
  bool wide;
  bool inFrame;
  float px, py;
};

}  // namespace

TEST(LiveInput, TheMousePointerSpansTheLetterboxedFrameNotTheWindow) {
  const PointerCase cases[] = {
      // A 4:3 window: the frame fills it.
      {0, 0, 640, 480, false, true, -1.0f, -1.0f},
      {320, 240, 640, 480, false, true, 0.0f, 0.0f},
      // A 16:9 window showing a 4:3 frame: 160-pixel bars left and right.
      {100, 360, 1280, 720, false, false, 0.0f, 0.0f},
      {160, 360, 1280, 720, false, true, -1.0f, 0.0f},
      {640, 360, 1280, 720, false, true, 0.0f, 0.0f},
      {1120, 360, 1280, 720, false, false, 0.0f, 0.0f},
      // A 4:3 window showing a 16:9 frame: 60-pixel bars above and below.
      {320, 30, 640, 480, true, false, 0.0f, 0.0f},
      {320, 60, 640, 480, true, true, 0.0f, -1.0f},
      {320, 240, 640, 480, true, true, 0.0f, 0.0f},
      // No drawable: no pointer.
      {0, 0, 0, 0, false, false, 0.0f, 0.0f},
  };
  for (const PointerCase& c : cases) {
    float p[2] = {7.0f, 7.0f};
    const bool in = hi::LiveInput::PointerInFrame(c.x, c.y, c.w, c.h, c.wide, p);
    EXPECT_EQ(in, c.inFrame) << c.x << "," << c.y << " in " << c.w << "x" << c.h;
    if (in && c.inFrame) {
      EXPECT_NEAR(p[0], c.px, 1e-6) << c.x << "," << c.y << " in " << c.w << "x" << c.h;
      EXPECT_NEAR(p[1], c.py, 1e-6) << c.x << "," << c.y << " in " << c.w << "x" << c.h;
    }
  }
}

}  // namespace liveinputtest

#include "host/gfx/WindowLayout.h"

#include <algorithm>

namespace host::gfx {

WindowRect FitWindow(long desktopWidth, long desktopHeight) {
  const long times = std::max(1L, std::min(desktopWidth / kFrameWidth, desktopHeight / kFrameHeight));
  return {0, 0, times * kFrameWidth, times * kFrameHeight};
}

WindowRect Letterbox(long width, long height, bool wide) {
  if (width <= 0 || height <= 0) return {};
  const long num = wide ? 16 : 4, den = wide ? 9 : 3;
  WindowRect r;
  // The side that runs out first takes the whole drawable; the other is
  // rounded to the nearest pixel.
  if (width * den > height * num) {
    r.h = height;
    r.w = std::max(1L, (2 * height * num + den) / (2 * den));
  } else {
    r.w = width;
    r.h = std::max(1L, (2 * width * den + num) / (2 * num));
  }
  r.x = (width - r.w) / 2;
  r.y = (height - r.h) / 2;
  return r;
}

}  // namespace host::gfx

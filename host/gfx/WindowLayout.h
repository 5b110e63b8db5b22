#pragma once
// Where the console's frame goes on a desktop: the window's first size, and
// the rectangle the frame is scaled into inside a window of any size.
namespace host::gfx {

struct WindowRect {
  long x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect&) const = default;
};

// The console's frame, which every window size is a multiple of.
constexpr long kFrameWidth = 640;
constexpr long kFrameHeight = 480;

// The largest whole multiple of the console's frame that fits a desktop's
// usable area; one frame when none fits (or the desktop is unknown).
WindowRect FitWindow(long desktopWidth, long desktopHeight);

// The frame's rectangle inside a drawable of width × height (top-left
// origin): as large as fits with the screen's aspect (4:3, or 16:9 when wide),
// centred, the rest left as bars. Empty for an empty drawable.
WindowRect Letterbox(long width, long height, bool wide);

}  // namespace host::gfx

#pragma once
// What the core asks of the renderer: the drawing manipulators registered
// with its viewports, the viewport of a draw record, the width of the frame
// for the debug bars, and the wait for the vertical retrace, which is off
// while a big file loads. The renderer installs its link when it is created;
// until then (and in programs made of the lower folders alone) there is no
// viewport, no retrace wait and the frame is 640 wide.
#include "engine/core/Handle_K.h"

class DrawInfo_K;
class Viewport_K;

class RendererLink_K {
 public:
  virtual ~RendererLink_K() = default;
  // False when there is no such viewport.
  virtual bool RegisterManip(long viewport, const BaseObject_KHdl& manip) = 0;
  virtual bool UnregisterManip(long viewport, const BaseObject_KHdl& manip) = 0;
  virtual const Viewport_K* GetViewport(const DrawInfo_K& info) const = 0;
  virtual float GetFrameWidth() const = 0;
  // Sets the retrace wait and returns whether it was on.
  virtual bool SetVSync(bool on) = 0;

  // The installed link; the stand-in described above when none is.
  static RendererLink_K& Get();
  // Null puts the stand-in back.
  static void Install(RendererLink_K* link);
};

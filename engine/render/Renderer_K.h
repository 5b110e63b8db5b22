#pragma once
// The renderer: begins, draws and ends each frame over its viewports and waits
// for the vertical retrace. The generic class draws nothing.
#include <cstdint>

#include "engine/core/Memory_K.h"

class Renderer_K : public MemObject_K {
 public:
  static constexpr int kViewports = 7;
  // Bit of flags: frames wait for the vertical retrace.
  static constexpr uint32_t kVSync = 0x20;

  virtual ~Renderer_K() = default;
  virtual bool Init(long width, long height);
  virtual void InitViewport(unsigned long count);
  virtual void BeginRender() {}
  // Draws every viewport, then the permanent overlay.
  virtual void Draw(float dt) {
    if (permanentDraw) permanentDraw(dt);
  }
  virtual void EndRender(float) {}
  virtual void WaitForRetrace(float);
  virtual void WaitEndFrame() {}
  virtual void CleanAllDatas() {}
  virtual void Shut() {}

  long width = 0;
  long height = 0;
  int8_t nbViewports = 0;
  uint32_t frameFlags = 0;
  uint32_t flags = kVSync;
  // The overlay drawn over everything every frame, supplied by the game layer.
  void (*permanentDraw)(float dt) = nullptr;

 private:
  double nextRetrace_ = 0.0;
};

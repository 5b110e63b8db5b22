#pragma once
// The input manager: reads the pads and Remotes once a frame.
#include "engine/core/Memory_K.h"

class InputPlatForm_K : public MemObject_K {
 public:
  virtual ~InputPlatForm_K() = default;
  virtual bool Init() { return true; }
  virtual void UpdateInput(float) {}
  virtual void AddDevice() {}
  virtual void ResetPads() {}
  virtual void Shut() {}
  bool paused = false;
};

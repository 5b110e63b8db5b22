#pragma once
// The platform's cache of drawn patch surfaces, aged once a frame.
#include "engine/core/Memory_K.h"

class SurfaceCache_K : public MemObject_K {
 public:
  virtual ~SurfaceCache_K() = default;
  void Reset() {}
  void Age() {}
};

#pragma once
// Least-recently-used cache of patch-surface collision points.
#include "engine/core/Memory_K.h"

class SurfaceColCache_K : public MemObject_K {
 public:
  virtual ~SurfaceColCache_K() = default;
};

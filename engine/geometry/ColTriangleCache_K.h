#pragma once
// Triangles gathered by the patch-surface and box-tree collision queries.
#include "engine/core/Memory_K.h"

class ColTriangleCache_K : public MemObject_K {
 public:
  virtual ~ColTriangleCache_K() = default;
  void Flush() {}
};

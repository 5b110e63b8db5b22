#pragma once
// A ground-plane (x, z) area that chooses a streamed piece of a level: a
// bounding rectangle and an outline polygon. The record also carries boxes,
// which the loader skips.
#include <cstdint>

#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"

class SubWorldRange_K : public MemObject_K {
 public:
  // Rectangle and 8 reserved bytes, then the polygon and the boxes, which are
  // skipped. False when the record ends early; the range is then emptied.
  bool Load(void** cursor);
  // In the rectangle (edges included) and in the polygon by crossing count.
  bool Inside(const Vec2f& p) const;

  Vec2fRect_K rect{{0, 0}, {0, 0}};
  uint8_t reserved[8] = {};
  DynArray_K<Vec2f, 32, 1, 1, 32> polygon;
  DynArray_K<Box_K, 32> boxes;
};

#pragma once
// A streamed piece of a level and the ground-plane range that chooses it.
// For now the range reads its record and answers Inside; the piece itself is
// a resource that the sub-world table points at, and its record, leaves and
// joining a game come later.
#include "engine/core/BaseObject_K.h"
#include "engine/core/BoundingVolume_K.h"
#include "engine/core/DynArray_K.h"

// A ground-plane (x, z) area: a bounding rectangle and an outline polygon.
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

class SubWorld_K;

class SubWorld_KHdl : public BaseObject_KHdl {
 public:
  SubWorld_KHdl() = default;
  SubWorld_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  SubWorld_K* GetPtr() const;
};

class SubWorld_K : public ResourceObject_K {
 public:
  // The debug map of the world's sub-worlds: the entry shown as selected,
  // whether its range boxes are outlined, and the map's scale.
  static inline long SubWorldDisplayID = 0;
  static inline bool SubWorldDisplaySelection = false;
  static inline float SubWorldDisplayScale = 1.0f;
  static BaseObject_K* NewObject();
};

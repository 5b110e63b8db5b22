#pragma once
// The answer of a cling query: the crossing of the query segment with a cling
// edge of a patch surface (a ledge a mover can hang from) nearest to the
// segment's origin, in world space, with the edge it lies on and its curve
// parameter there, from which a mover walks along the edge.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"

class Node_K;
class Surface_K;

class ClingLineResult_K {
 public:
  Vec3f point{0, 0, 0};
  // From the query segment's origin to the point.
  float distance = 0.0f;
  // Horizontal, across the edge, on the side the edge's flag 0x1 chooses;
  // as long as the edge's piece is horizontally (not unit).
  Vec3f normal{0, 0, 0};
  // The curve parameter of the crossing: 0 at the edge's start, 1 at its end.
  float parameter = 0.0f;
  Node_K* node = nullptr;
  Surface_K* object = nullptr;
  // The edge's number in its surface's cling edges.
  uint32_t clingEdge = 0;
  uint8_t found = 0;
};

#pragma once
// What one viewport's draw passes down to the objects it draws. For now it
// holds the camera's occlusion state; the renderer fills in the rest.
#include <cstdint>

#include "engine/core/BitArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/scene/Occluder_K.h"

class DrawInfo_K : public MemObject_K {
 public:
  uint8_t occluded = 0;
  Occluder_KHdl occluder;
  // The cells the occluder left visible; copied only when there is an occluder.
  BitArray_K visibleCells;
};

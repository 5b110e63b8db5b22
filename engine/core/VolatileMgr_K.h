#pragma once
// Memory blocks that free themselves after a time: aged once a frame.
#include "engine/core/Memory_K.h"

class VolatileMgr_K : public MemObject_K {
 public:
  virtual ~VolatileMgr_K() = default;
  virtual void UpdateVolatileBlocks(float) {}
};

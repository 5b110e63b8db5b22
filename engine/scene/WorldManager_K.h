#pragma once
// Hands out world ids and keeps the worlds of the program.
#include "engine/core/Memory_K.h"

class WorldManager_K : public MemObject_K {
 public:
  virtual ~WorldManager_K() = default;
};

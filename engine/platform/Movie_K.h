#pragma once
// The movie player.
#include "engine/core/Memory_K.h"

class Movie_K : public MemObject_K {
 public:
  virtual ~Movie_K() = default;
  virtual bool Init() { return true; }
  virtual void Shut() {}
  // A movie holds no engine objects while none plays.
  virtual bool MarkHandles() { return true; }
};

#pragma once
// The pool of world matrices in which nodes, bones and cameras keep a slot.
#include "engine/core/Memory_K.h"

class Mat4x4Buffer_K : public MemObject_K {
 public:
  virtual ~Mat4x4Buffer_K() = default;
};

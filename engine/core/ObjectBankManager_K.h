#pragma once
// The pool of nodes and object data lent to the multi-piece movers.
#include "engine/core/Memory_K.h"

class ObjectBankManager_K : public MemObject_K {
 public:
  virtual ~ObjectBankManager_K() = default;
};

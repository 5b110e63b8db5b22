#pragma once
// Class registry, handle table and resource loader. For now only the per-frame update and the collected-this-frame flag that the frame loop reads.
#include "engine/core/Memory_K.h"

class ClassManager_K : public MemObject_K {
 public:
  virtual ~ClassManager_K() = default;
  virtual void Update() {}
  // Set at the end of every handle collection; the frame loop reads and clears it.
  bool collectedThisFrame = false;
};

#pragma once
// Owner and scheduler of every agent, timed message and pool.
#include "engine/core/Memory_K.h"

class ABC_ScriptManager : public MemObject_K {
 public:
  virtual ~ABC_ScriptManager() = default;
  virtual bool Init() { return true; }
  virtual void Update(float) {}
  bool paused = false;
};

#pragma once
// Asynchronous file operations served by the stream thread; owners are called back on the main thread. For now: its start-up and per-frame entry points.
#include "engine/core/Memory_K.h"

class StreamManager_K : public MemObject_K {
 public:
  virtual ~StreamManager_K() = default;
  virtual bool Init() { return true; }
  virtual void Update(float) {}
  virtual void Shut() {}
};

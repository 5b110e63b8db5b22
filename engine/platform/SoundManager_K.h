#pragma once
// The sound manager: voices, banks, music and streamed sounds.
#include "engine/core/Memory_K.h"

class SoundManager_K : public MemObject_K {
 public:
  virtual ~SoundManager_K() = default;
  virtual bool Init() { return true; }
  virtual void CloseFrame() {}
  virtual void Update(float) {}
  virtual void Shut() {}
};

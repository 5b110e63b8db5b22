#pragma once
// The games of the program: updated each frame after the material manager.
#include "engine/core/Memory_K.h"

class GameManager_K : public MemObject_K {
 public:
  virtual ~GameManager_K() = default;
  virtual void Update(float dt);
  bool paused = false;
};

#pragma once
// The games of the program: updated each frame after the material manager.
#include <cstdint>

#include "engine/core/Memory_K.h"

class GameManager_K : public MemObject_K {
 public:
  virtual ~GameManager_K() = default;
  virtual void Update(float dt);
  bool paused = false;
  // Viewport i shows its user camera instead of the game camera.
  uint8_t userCameraOn[4] = {};
};

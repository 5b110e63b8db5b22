#pragma once
// Owns the textures on the graphics processor.
#include "engine/core/Memory_K.h"

class TextureManager_K : public MemObject_K {
 public:
  virtual ~TextureManager_K() = default;
  virtual bool Init() { return true; }
};

#pragma once
// The engine-wide data: default materials, textures and lights and the libraries of named nodes, materials, fonts and system cut-scenes.
#include "engine/core/Memory_K.h"

class SystemDatas_K : public MemObject_K {
 public:
  virtual ~SystemDatas_K() = default;
};

#pragma once
// The console's renderer over the host graphics layer. Its construction
// reserves the block of the renderer's auxiliary allocator.
#include "engine/render/Renderer_K.h"

class GCRenderer_K : public Renderer_K {
 public:
  GCRenderer_K();
  ~GCRenderer_K() override;
  bool Init(long width, long height) override;

 private:
  void* auxBlock_ = nullptr;
};

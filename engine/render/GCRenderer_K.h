#pragma once
// The console's renderer over the host graphics device: Init opens the device
// (off-screen when headless, a window otherwise), each frame ends by copying
// the drawn frame to the displayed one and presenting it, and screen shots
// read the displayed frame back. Its construction reserves the block of the
// renderer's auxiliary allocator.
#include <memory>

#include "engine/render/Renderer_K.h"
#include "host/gfx/Gfx.h"

class GCRenderer_K : public Renderer_K {
 public:
  GCRenderer_K();
  ~GCRenderer_K() override;
  bool Init(long width, long height) override;
  void EndRender(float dt) override;
  void ReadFrameRow(long y, uint8_t* bgr) override;
  void FreeTexture(short id) override;

  host::gfx::Device* GetDevice() const { return device_.get(); }

 private:
  void* auxBlock_ = nullptr;
  std::unique_ptr<host::gfx::Device> device_;
  uint32_t frameCounter_ = 0;
  bool black_ = true;  // the video shows nothing until the second frame
};

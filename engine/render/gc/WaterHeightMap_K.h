#pragma once
// The animated water field shared by every patch of a water material: once a
// frame, a 9 × 9 grid of heights and normals computed from time and the
// material's effect parameters, written into the other of two vertex buffers
// so that readers always find the one written last. Water patches add its
// heights to their tessellated vertices point for point. The field repeats
// every 8 steps, so neighbouring patches meet without seams.
#include <cstdint>

#include "engine/render/MaterialManager_K.h"

class Renderer_K;
class VertexBuffer_K;

// One point of the field.
struct WaterHeightRecord_K {
  float normal[3];
  float height;
};
static_assert(sizeof(WaterHeightRecord_K) == 16);

class WaterHeightMap_K : public MaterialUser_K {
 public:
  static constexpr long kSide = 9;
  static constexpr long kNbRecords = kSide * kSide;
  static constexpr long kBufferSize = kNbRecords * sizeof(WaterHeightRecord_K);

  static MaterialUser_K* NewObject();

  // Two buffers from the program's renderer, both holding a flat field
  // (height 0, normals up) until the first update.
  WaterHeightMap_K();
  // Gives both buffers back to the renderer that made them, while it lives.
  void Release() override;
  // Computes the field at most once per program frame.
  void Update(Material_K* material) override;
  // The buffer written last; null without a renderer.
  VertexBuffer_K* GetVertexBuffer() const { return buffers_[current_]; }

  long GetCurrent() const { return current_; }
  int64_t GetLastFrame() const { return lastFrame_; }

 private:
  static void Flatten(VertexBuffer_K* buffer);

  int64_t lastFrame_ = -1;
  VertexBuffer_K* buffers_[2] = {nullptr, nullptr};
  long current_ = 0;
  Renderer_K* owner_ = nullptr;
};

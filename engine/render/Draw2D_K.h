#pragma once
// The batcher of screen-space quads: consecutive requests with the same
// material, draw state and flags share one display list of up to 32
// vertices, joined into one strip by degenerate triangles, with one state
// set-up when the batches are flushed (at the end of each transparent pass
// and of the frame). Callers write their vertices in host order where
// Request points; the flush writes the lists' big-endian bytes.
#include <cstdint>

#include "engine/core/BnkDynArray_K.h"
#include "engine/core/DynArray_K.h"

class GCRenderer_K;
class Material_K;

class Draw2D_K {
 public:
  static constexpr long kListVertices = 32;
  static constexpr long kMaxRequest = 30;
  static constexpr long kListBytes = 800;  // 3 + 32 x 24 rounded up to 32

  // A screen vertex: x, y, -z, colour bytes, texture coordinates.
  struct Vertex2D {
    float x = 0, y = 0, z = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
    float u = 0, v = 0;
  };

  struct GCListVertex2D {
    Vertex2D vtx[kListVertices];
    uint16_t count = 0;
    uint32_t size = 0;  // the bytes sent
    alignas(32) uint8_t data[kListBytes] = {};
    // Writes the list's bytes for its vertices; the size sent.
    uint32_t Encode();
  };

  struct Primitive2DList_K {
    Material_K* material = nullptr;
    uint32_t list = 0;
    uint16_t drawState = 0;
    uint32_t flags = 0;  // also the blend-op word
  };

  Draw2D_K() = default;
  Draw2D_K(const Draw2D_K&) = delete;
  Draw2D_K& operator=(const Draw2D_K&) = delete;

  void Init();
  void Shut();
  // Start of frame: no open batch, no batches, every list empty.
  void Begin();
  // Room for k vertices; where the caller writes them, or null for a request
  // of more than 30 (reported).
  Vertex2D* Request(Material_K* m, bool translucent, long k);
  // The joining protocol: after writing the k vertices at at, when the
  // request continued a batch, the two slots before at repeat the previous
  // request's last vertex and this one's first.
  void Join(Vertex2D* at);
  // Draws the batches in order through the renderer, then empties them.
  void End(GCRenderer_K& r);
  void Minimize();

  long GetNbBatches() const { return batches_.GetSize(); }
  const Primitive2DList_K& GetBatch(long i) const { return batches_[i]; }
  // The list of a running index, or null.
  GCListVertex2D* GetList(uint32_t index);

 private:
  using Lists = BnkDynArray_K<GCListVertex2D, 16, 0, 1, 32>;
  void EmptyLists();

  Vertex2D* cursor_ = nullptr;
  Vertex2D* continuation_ = nullptr;
  Material_K* material_ = nullptr;
  uint16_t drawState_ = 0;
  uint32_t flags_ = 0;
  long listIndex_ = -1;
  long room_ = -1;
  DynArray_K<Primitive2DList_K, 8> batches_;
  Lists lists_;
};

#pragma once
// Stream lists: where the vertex attributes of a piece of geometry live and
// how the graphics processor fetches them. One is set before a display list
// that indexes those arrays is called, at once or when a deferred draw record
// is replayed. Each array is held with its size in bytes, so that the device
// refuses an index past it.
#include <cstddef>

// One attribute array: its data (host order) and what it holds.
struct StreamArray_K {
  const void* data = nullptr;
  std::size_t bytes = 0;
  void Set(const void* d, std::size_t n) {
    data = d;
    bytes = d ? n : 0;
  }
};

class StreamList_K {
 public:
  virtual ~StreamList_K() = default;
  // Points each attribute at its array; always invalidates the vertex cache
  // first.
  virtual void SetStream() = 0;
  // Declares the attributes the display lists index, after clearing all.
  virtual void SetVtxDesc() = 0;
};

// Meshes: positions, normals, colours (held, not bound), two texture sets.
class MeshStreamList_K : public StreamList_K {
 public:
  void SetStream() override;
  void SetVtxDesc() override;
  StreamArray_K positions, normals, colors, tex0, tex1;
};

// Skins: positions, normals and one texture set.
class SkinStreamList_K : public StreamList_K {
 public:
  void SetStream() override;
  void SetVtxDesc() override;
  StreamArray_K positions, normals, tex0;
};

// Rotating shapes: positions, colours and one texture set, by 8-bit index.
class RotShapeStreamList_K : public StreamList_K {
 public:
  void SetStream() override;
  void SetVtxDesc() override;
  StreamArray_K positions, colors, tex0;
};

// Shadow volumes: float positions only.
class StencilStreamList_K : public StreamList_K {
 public:
  void SetStream() override;
  void SetVtxDesc() override;
  StreamArray_K positions;
};

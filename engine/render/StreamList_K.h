#pragma once
// Where the vertex attributes of a piece of geometry live and how the
// graphics processor fetches them, set before a display list that indexes
// into them. Stand-in: the interface and the rotating shapes' list; the
// display-list work fills in the others.
#include <cstddef>
#include <cstdint>

#include "engine/core/Memory_K.h"

class StreamList_K : public MemObject_K {
 public:
  virtual ~StreamList_K() = default;
  virtual void SetStream() = 0;
  virtual void SetVtxDesc() = 0;
};

// Positions (three signed 16-bit values), colours (R, G, B, A bytes) and
// texture coordinates (two signed 16-bit values), each 8-bit indexed.
class RotShapeStreamList_K : public StreamList_K {
 public:
  void Set(const void* positions, std::size_t nbPositions, const void* colors, std::size_t nbColors,
           const void* uvs, std::size_t nbUvs) {
    positions_ = positions, nbPositions_ = nbPositions;
    colors_ = colors, nbColors_ = nbColors;
    uvs_ = uvs, nbUvs_ = nbUvs;
  }
  void SetStream() override;
  void SetVtxDesc() override;
  const void* GetPositions() const { return positions_; }
  const void* GetColors() const { return colors_; }
  const void* GetUVs() const { return uvs_; }

 private:
  const void* positions_ = nullptr;
  const void* colors_ = nullptr;
  const void* uvs_ = nullptr;
  std::size_t nbPositions_ = 0, nbColors_ = 0, nbUvs_ = 0;  // entries
};

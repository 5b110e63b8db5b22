#pragma once
// The display lists of immediate camera-space strips: taken from a banked
// pool (lists never move once taken, since deferred records point at them)
// and recycled at the end of every frame.
#include <cstdint>

#include "engine/core/BnkDynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/render/StreamList_K.h"

class Draw3D_K {
 public:
  static constexpr long kVertices = 128;
  static constexpr long kListBytes = 3104;  // 3 + 128 x 24 rounded up to 32

  // A strip: command 0x9C, a 16-bit count, 24-byte vertices, zero padding.
  class GCDisplayListVertex3D : public BaseDisplayList_K {
   public:
    long GetCurSize() const override { return curSize; }
    const uint8_t* GetData() const override { return data; }
    alignas(32) uint8_t data[kListBytes] = {};
    long curSize = 0;
  };

  // Declares position, colour 0 and texture coordinate 0 as direct data.
  class Draw3DStreamList_K : public StreamList_K {
   public:
    void SetStream() override {}
    void SetVtxDesc() override;
  };

  Draw3D_K() = default;
  Draw3D_K(const Draw3D_K&) = delete;
  Draw3D_K& operator=(const Draw3D_K&) = delete;

  // The next free list of bank 0 (a new bank node when every one is full).
  GCDisplayListVertex3D* TakeList();
  // Forgets the current list.
  void End();
  // End of frame: every list is free again (capacity kept).
  void EndRender();
  long GetNbLists() const;

 private:
  using Bank = BnkDynArray_K<GCDisplayListVertex3D, 16, 0, 1, 32>;
  long bank_ = 0;
  GCDisplayListVertex3D* current_ = nullptr;
  Bank banks_[2];
};

extern Draw3D_K::Draw3DStreamList_K gDraw3DStreamList;
extern const Mat4x4 gDraw3DIdentityMat;

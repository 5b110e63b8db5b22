#pragma once
// The console's skeleton, bound to "Skel_K" at start-up: beside the engine's
// skeleton it keeps one skinning matrix per bone that moves vertices (the
// bones the reference pose holds), which Draw computes at most once a frame
// however many views draw the skin, and one stream list per piece of the
// skin, which points at that frame's deformed vertex blocks.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/render/StreamList_K.h"

// Three rows of four: each output coordinate is a row dotted with (x, y, z, 1).
struct SkinMatrix_K {
  float m[3][4];
};

class SkelGC_K : public Skel_K {
 public:
  static BaseObject_K* NewObject();
  SkelGC_K();
  ~SkelGC_K() override;

  // Sizes the stream lists and bone slots; each bone the reference pose
  // holds gets the next skinning matrix. A reference pose of another size
  // than the bone list is reported and the bones past it take no slot.
  void InitConstant();
  void AfterEndLoad() override;
  void Clone(ObjectDatas_KHdl& target, const Object_KHdl& object) override;
  // Computes the skinning matrices, once a frame.
  void Draw(DrawInfo_K& info) override;
  // The matrices again, whatever frame it is.
  void ComputeMatrices();

  // The bone's matrix slot, -1 for a bone that moves nothing or is not there.
  int16_t GetSlot(long bone) const { return bone >= 0 && bone < slots_.GetSize() ? slots_[bone] : -1; }
  const SkinMatrix_K* GetMatrix(long slot) const {
    return slot >= 0 && slot < matrices_.GetSize() ? &matrices_[slot] : nullptr;
  }
  long GetNbMatrices() const { return matrices_.GetSize(); }
  // The stream list of piece i; a skin of more pieces than the skeleton has
  // sub-objects grows the list.
  SkinStreamList_K* GetStreamList(long i);
  uint32_t GetLastFrame() const { return lastFrame_; }
  // How often the matrices were computed, for the tests and statistics.
  uint32_t GetNbComputes() const { return computes_; }
  // The transform taking a point of the reference pose of bone i to its
  // current pose (row vectors); false when either bone is missing.
  bool GetSkinTransform(long i, Mat4x4& out) const;

 private:
  DynArray_K<SkinMatrix_K, 32, 0, 0, 32> matrices_;
  DynArray_K<int16_t, 32, 0, 0, 4> slots_;
  uint32_t lastFrame_ = 0;
  DynArray_K<SkinStreamList_K, 8, 1, 1, 4> streams_;
  uint32_t computes_ = 0;
};

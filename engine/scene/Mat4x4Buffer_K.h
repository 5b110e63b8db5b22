#pragma once
// The engine-wide pool of world matrices. Nodes, bones and viewport cameras
// keep only a 16-bit slot of two matrix entries; a matrix is attached to an
// entry when it is first needed. Taking or returning a matrix is a push or
// pop of a 16-bit index.
//
// Index 0 means "no matrix" in a slot entry, so matrix 0 is never handed out,
// and slot 0 belongs to the pool itself, so no owner ever holds it. A slot or
// matrix request that the pool cannot serve is reported and answered with 0
// (no slot, no matrix), or a null matrix pointer.
#include "engine/core/DynArray_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"

// The size of the pool, fixed for the whole program.
constexpr unsigned short User_NbMatrix = 14000;

struct CacheState_K {
  unsigned long total;
  unsigned long used;
  unsigned long peak;
};

class Mat4x4Buffer_K : public MemObject_K {
 public:
  struct Slot {
    unsigned short entry[2];
  };

  Mat4x4Buffer_K() : Mat4x4Buffer_K(User_NbMatrix) {}
  // A pool of another size (at least 3 matrices), for tests and tools.
  explicit Mat4x4Buffer_K(unsigned short nbMatrix);
  ~Mat4x4Buffer_K();

  // A free matrix set to identity, or 0 when none is left.
  unsigned short GetAMatrix();
  // A free slot with a matrix on its current entry, or 0 when no matrix is left.
  unsigned short GetNewMatrix();
  // The matrix of an entry; an empty entry first gets a matrix. Null for slot
  // 0, an unknown slot or when no matrix is left.
  Mat4x4* GetMatrix(unsigned short slot, short entry);
  Mat4x4* GetMatrix(unsigned short slot) { return GetMatrix(slot, static_cast<short>(curEntry_)); }
  // The matrix of an entry, or null when the entry is empty; takes nothing.
  Mat4x4* PeekMatrix(unsigned short slot, short entry);
  void RemoveMatrix(unsigned short slot);
  long GetMatrixEntryNb(unsigned short slot) const;
  void GetState(CacheState_K& state) const;
  long GetCurrentEntry() const { return curEntry_; }
  long GetSlotCount() const { return slots_.GetSize(); }

  // Console command "GetMatrixUsage": prints how the pool is used.
  static bool GetMatrixUsage();

 private:
  bool HasFreeMatrix();
  void GrowSlots();

  DynArray_K<Mat4x4, 32, 0, 0, 32> matrices_;
  DynArray_K<Slot, 32, 0, 0, 4> slots_;
  long curEntry_ = 0;
  unsigned short nbMatrix_ = 0;
  unsigned short peak_ = 0;
  unsigned short freeMatNb_ = 0;
  DynArray_K<unsigned short, 32, 0, 0, 4> freeMatrices_;
  unsigned short freeSlotNb_ = 0;
  DynArray_K<unsigned short, 32, 0, 0, 4> freeSlots_;
};

#pragma once
// The shared matrix pool as bones reach it. The pool belongs to the scene
// layer above this folder; it fills these operations in when it is built,
// and they always act on the program's current pool. Until then bones hold
// no matrices (their cached pointers lead to a scratch matrix).
#include "engine/core/Math3D_K.h"

struct BonePool_K {
  // A new slot with a matrix on its current entry; 0 when none is left.
  unsigned short (*NewSlot)();
  // The matrix of the slot's current entry, taking one on first use; null
  // when the pool has none left.
  Mat4x4* (*Matrix)(unsigned short slot);
  // 2 when both entries of the slot hold a matrix, else 1.
  long (*EntryNb)(unsigned short slot);
  // Gives the slot and its matrices back.
  void (*Remove)(unsigned short slot);
  // Whether there is a current pool at all.
  bool (*Exists)();
};

// The operations in use, or null before any pool was built.
const BonePool_K* GetBonePool();
void SetBonePool(const BonePool_K* pool);

/*
 * Hands out a fixed set of tessellation slots to surface patches and recycles the least recently
 * used one. GetFreeEntry takes the element before the tail, clears the evicted patch's slot field
 * through its owner, and has Touch move the element to the front. The owner pointer is followed
 * there, so a surface has to release its slots before it is destroyed.
 */
#include "engine/geometry/ColSurfaceCache_K.h"

#include "engine/geometry/Surface_K.h"

ColSurfaceCache_K::ColSurfaceCache_K(long lod) : BaseColSurfaceCache_K(lod < 1 ? 1 : lod) {
  const long n = kTail + 1;
  list_.SetSize(n, false);
  for (long i = 0; i < n; ++i) {
    Element& e = list_[i];
    e.owner = nullptr;
    e.patch = kNone;
    // The head and tail point to themselves at the outer ends; they stand for no slot, so Unlink
    // and InsertFront need no end cases.
    e.prev = static_cast<uint16_t>(i == kHead ? kHead : i - 1);
    e.next = static_cast<uint16_t>(i == kTail ? kTail : i + 1);
  }
  // With a level of 3 this is 4 * 16 + 3 * 9 + 8 = 99 vectors, or 4,950 for the 50 slots.
  perSlot_ = 4 * (lod_ + 1) * (lod_ + 1) + 3 * lod_ * lod_ + 8;
  storage_.SetSize(kNbSlots * perSlot_, false);
  for (long i = 0; i < storage_.GetSize(); ++i) storage_[i] = Vec4f(0, 0, 0, 0);
}

void ColSurfaceCache_K::Unlink(long e) {
  Element& x = list_[e];
  list_[x.prev].next = x.next;
  list_[x.next].prev = x.prev;
}

void ColSurfaceCache_K::InsertFront(long e) {
  const uint16_t first = list_[kHead].next;
  list_[e].prev = kHead;
  list_[e].next = first;
  list_[first].prev = static_cast<uint16_t>(e);
  list_[kHead].next = static_cast<uint16_t>(e);
}

void ColSurfaceCache_K::Touch(uint16_t slot) {
  if (slot >= kNbSlots) return;
  const long e = slot + 1;
  if (list_[kHead].next == e) return;
  Unlink(e);
  InsertFront(e);
}

uint16_t ColSurfaceCache_K::GetFreeEntry(Surface_K* surface, uint16_t patch) {
  const long e = list_[kTail].prev;
  Element& x = list_[e];
  if (x.patch != kNone && x.owner) {
    auto& patches = x.owner->GetPatches();
    if (x.patch < patches.GetSize()) patches[x.patch].colSlot = kNone;
  }
  x.owner = surface;
  x.patch = patch;
  const uint16_t slot = static_cast<uint16_t>(e - 1);
  Touch(slot);
  return slot;
}

void ColSurfaceCache_K::Release(const Surface_K* surface, uint16_t slot) {
  if (slot >= kNbSlots) return;
  Element& x = list_[slot + 1];
  // A slot since taken by another surface is left alone.
  if (x.owner != surface) return;
  x.patch = kNone;
  x.owner = nullptr;
}

bool ColSurfaceCache_K::Holds(uint16_t slot, const Surface_K* surface, uint16_t patch) const {
  if (slot >= kNbSlots) return false;
  const Element& x = list_[slot + 1];
  return x.owner == surface && x.patch == patch;
}

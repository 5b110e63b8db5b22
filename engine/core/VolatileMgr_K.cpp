/*
 * Keeps a fixed table of slots threaded on a free and a live list by indices stored in the slots.
 * NewVolatileBlock moves a slot from free to live and returns its index and key as the id;
 * UpdateVolatileBlocks ages the live slots and sends the expired ones back with a new key, so that
 * GetVolatileBlock refuses the old id.
 */
#include "engine/core/VolatileMgr_K.h"

#include <new>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"

VolatileMgr_K::VolatileMgr_K() {
  HandleManager_K::SetStage(HandleManager_K::kShrinkVolatile, [] {
    if (gCore->VolatileMgr) gCore->VolatileMgr->Minimize();
  });
  blocks_ = static_cast<VolatileBlock*>(
      K_Alloc(sizeof(VolatileBlock) * kNbSlots, "VolatileMgr_K slots", __FILE__, __LINE__, 4));
  // Without slots size_ stays 0 and freeHead_ -1, so requests return 0 and look-ups null.
  if (!blocks_) return;
  for (int i = 0; i < kNbSlots; ++i) {
    new (&blocks_[i]) VolatileBlock();
    ++size_;
    Push(freeHead_, i, 0);
  }
}

VolatileMgr_K::~VolatileMgr_K() {
  // Blocks still alive at shut-down go back with the slots.
  for (int i = liveHead_; i >= 0; i = blocks_[i].next) K_Free(blocks_[i].memory);
  K_Free(blocks_);
}

void VolatileMgr_K::Push(int16_t& head, int i, int16_t list) {
  VolatileBlock& b = blocks_[i];
  b.list = list;
  b.next = head;
  b.prev = -1;
  if (head >= 0) blocks_[head].prev = static_cast<int16_t>(i);
  head = static_cast<int16_t>(i);
}

void VolatileMgr_K::Unlink(int16_t& head, int i) {
  VolatileBlock& b = blocks_[i];
  if (b.prev >= 0)
    blocks_[b.prev].next = b.next;
  else
    head = b.next;
  if (b.next >= 0) blocks_[b.next].prev = b.prev;
  b.next = b.prev = -1;
  b.list = -1;
}

long VolatileMgr_K::Count(int head) const {
  long n = 0;
  // The bound on n ends the count even if the links formed a loop.
  for (int i = head; i >= 0 && n <= size_; i = blocks_[i].next) ++n;
  return n;
}

void VolatileMgr_K::UpdateVolatileBlocks(float dt) {
  const float step = dt > kMaxStep ? kMaxStep : dt;
  for (int i = liveHead_; i >= 0;) {
    VolatileBlock& b = blocks_[i];
    // Read before the slot changes lists, as Unlink and Push overwrite next.
    const int next = b.next;
    b.age += step;
    if (b.age > b.lifetime && i < size_) {
      K_Free(b.memory);
      b.memory = nullptr;
      b.data = 0;
      b.key = (b.key + 1) & 0xFFFF;
      // Slot 0 with key 0 would make id 0, which means failure; 0xFFFF is therefore followed by 1.
      if (b.key == 0) b.key = 1;
      Unlink(liveHead_, i);
      Push(freeHead_, i, 0);
    }
    i = next;
  }
}

uint32_t VolatileMgr_K::NewVolatileBlock(unsigned long size, float lifetime, const char* comment) {
  if (freeHead_ < 0) return 0;
  // The memory is taken before the slot, so a failed allocation leaves the free list as it was.
  void* memory = K_Alloc(size, comment, __FILE__, __LINE__, 4);
  if (!memory) return 0;
  const int i = freeHead_;
  Unlink(freeHead_, i);
  VolatileBlock& b = blocks_[i];
  b.memory = memory;
  b.data = 0;
  b.lifetime = lifetime;
  b.age = 0.0f;
  Push(liveHead_, i, 1);
  // Slot 3 with key 2 gives 0x00030002.
  return (static_cast<uint32_t>(i) << 16) | b.key;
}

void* VolatileMgr_K::GetVolatileBlock(uint32_t id) const {
  const int i = static_cast<int>(id >> 16);
  if (i >= size_) return nullptr;
  const VolatileBlock& b = blocks_[i];
  return b.list == 1 && b.key == (id & 0xFFFF) ? b.memory : nullptr;
}

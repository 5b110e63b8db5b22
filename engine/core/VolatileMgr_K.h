#pragma once
// Short-lived memory blocks that free themselves: each block carries a
// lifetime, the first phase of every frame ages the live blocks by the frame's
// step (at most 0.05 s), and a block older than its lifetime is freed and its
// slot recycled. A block is reached through its id (slot and key), which stops
// answering once the block is freed.
#include <cstdint>

#include "engine/core/Memory_K.h"

class VolatileMgr_K : public MemObject_K {
 public:
  static constexpr int kNbSlots = 1280;
  static constexpr float kMaxStep = 0.05f;

  struct VolatileBlock {
    void* memory = nullptr;
    uint32_t key = 1;  // changes each time the slot's block is freed; never 0
    uint32_t data = 0;  // the owner's word, cleared with the block
    float lifetime = 0.0f;
    float age = 0.0f;
    int16_t next = -1;
    int16_t prev = -1;
    int16_t list = -1;  // 0 free list, 1 live list, -1 none
  };

  VolatileMgr_K();
  virtual ~VolatileMgr_K();
  VolatileMgr_K(const VolatileMgr_K&) = delete;
  VolatileMgr_K& operator=(const VolatileMgr_K&) = delete;

  virtual void UpdateVolatileBlocks(float dt);
  virtual void Minimize() {}

  // Takes a free slot and gives it a block of size bytes living lifetime
  // seconds. Returns the block's id, 0 when no slot or no memory is left.
  uint32_t NewVolatileBlock(unsigned long size, float lifetime, const char* comment = "Volatile Block");
  // The block's memory, null once it has been freed.
  void* GetVolatileBlock(uint32_t id) const;

  long GetNbLive() const { return Count(liveHead_); }
  long GetNbFreeSlots() const { return Count(freeHead_); }
  const VolatileBlock* GetSlot(int i) const { return i >= 0 && i < size_ ? &blocks_[i] : nullptr; }

 private:
  void Push(int16_t& head, int i, int16_t list);
  void Unlink(int16_t& head, int i);
  long Count(int head) const;

  VolatileBlock* blocks_ = nullptr;
  int size_ = 0;
  int16_t freeHead_ = -1;
  int16_t liveHead_ = -1;
};

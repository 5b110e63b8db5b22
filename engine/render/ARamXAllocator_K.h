#pragma once
// A first-fit block allocator over one pool of bytes, with a fixed number of
// block descriptors: used blocks form one list in address order, unused
// descriptors a free list. The renderer's scratch pool (per-pass vertex data
// of shadows and skins) is one; it is emptied whole at the end of every
// transparent pass. A pool size of 0 takes the size with the storage (the
// second memory bank is one, its blocks dated and owned by resources).
#include <cstdint>

#include "engine/core/Exception_K.h"

template <int NbAllocMax, int Granularity, long PoolSize>
class ARamXAllocator_K {
 public:
  static constexpr uint32_t BLOCK_USED = 1;
  // A block handed out as a plain allocation: never aged.
  static constexpr uint32_t BLOCK_LOCKED = 2;
  static constexpr int kNbBlocks = NbAllocMax;

  struct Block {
    int32_t date = -1;   // frame of the last access, -1 when not dated
    int32_t owner = -1;  // handle word of the owning resource, -1 when none
    int32_t value = -1;  // kept for the caller
    long start = 0;      // offset in the pool
    long size = 0;   // a multiple of the granularity
    uint32_t flags = 0;
    int16_t prev = -1, next = -1;
  };

  // The pool is storage, which the caller owns and keeps alive.
  explicit ARamXAllocator_K(uint8_t* storage = nullptr, long size = PoolSize) : pool_(storage), poolSize_(size) {
    Reset();
  }

  void SetStorage(uint8_t* storage, long size = PoolSize) {
    pool_ = storage;
    poolSize_ = storage ? size : 0;
    Reset();
  }
  uint8_t* GetStorage() const { return pool_; }

  // A block of at least size bytes; its index, or -1 when the size is 0, no
  // descriptor is left or no gap is large enough (the pool is unchanged).
  int16_t AllocBlock(long size, long owner = -1, long value = -1) {
    if (size <= 0 || freeHead_ < 0 || !pool_) return -1;
    if (size > poolSize_) return -1;
    size = (size + Granularity - 1) / Granularity * Granularity;
    if (size > poolSize_) return -1;
    long start = 0;
    int16_t before = -1;  // the used block the new one goes before, -1 for the end
    int16_t after = -1;   // the used block it goes after
    if (usedHead_ >= 0) {
      // Every gap before the mark of the request's size class is smaller
      // than the class's least size, so no request of the class fits there:
      // the walk starts at the mark, and moves it on over the gaps it passes
      // that are too small for the whole class.
      const int c = SizeClass(size);
      int16_t& mark = scanFrom_[c];
      int16_t b = mark == kScanTail ? -1 : (mark >= 0 ? mark : usedHead_);
      after = b >= 0 ? blocks_[b].prev : usedTail_;
      long gapStart = after >= 0 ? blocks_[after].start + blocks_[after].size : 0;
      bool gapless = true;
      bool found = false;
      for (; b >= 0; b = blocks_[b].next) {
        const long gap = blocks_[b].start - gapStart;
        if (gap >= size) {
          start = gapStart;
          before = b;
          found = true;
          break;
        }
        if (gapless && gap < (long{Granularity} << c))
          mark = blocks_[b].next >= 0 ? blocks_[b].next : kScanTail;
        else
          gapless = false;
        gapStart = blocks_[b].start + blocks_[b].size;
        after = b;
      }
      if (!found) {
        if (poolSize_ - gapStart < size) return -1;
        start = gapStart;
        before = -1;
      }
    }
    const int16_t i = freeHead_;
    freeHead_ = blocks_[i].next;
    Block& nb = blocks_[i];
    nb.start = start;
    nb.size = size;
    nb.flags = BLOCK_USED;
    nb.owner = static_cast<int32_t>(owner);
    nb.value = static_cast<int32_t>(value);
    nb.date = -1;
    nb.prev = after;
    nb.next = before;
    if (after >= 0)
      blocks_[after].next = i;
    else
      usedHead_ = i;
    if (before >= 0)
      blocks_[before].prev = i;
    else
      usedTail_ = i;
    inUse_ += size;
    if (peak_ < inUse_) peak_ = inUse_;
    return i;
  }

  // Gives a block back; -1 (or no block in use) does nothing, another index
  // that is not a used block is reported and ignored (freeing it anyway would
  // corrupt both lists).
  void FreeBlock(int16_t h) {
    if (h == -1 || usedHead_ < 0) return;
    if (!Valid(h)) return;
    Block& b = blocks_[h];
    inUse_ -= b.size;
    // The freed room widens the gap before the successor (or joins the room
    // at the end): no walk may start later than there.
    for (int16_t& mark : scanFrom_)
      if (mark == h || mark == kScanTail || (mark >= 0 && blocks_[mark].start > b.start))
        mark = b.next >= 0 ? b.next : kScanTail;
    if (b.prev >= 0)
      blocks_[b.prev].next = b.next;
    else
      usedHead_ = b.next;
    if (b.next >= 0)
      blocks_[b.next].prev = b.prev;
    else
      usedTail_ = b.prev;
    if (usedHead_ < 0)
      for (int16_t& mark : scanFrom_) mark = -1;
    b.flags = 0;
    b.prev = -1;
    b.next = freeHead_;
    freeHead_ = h;
  }

  // The block's address; null for a negative index or one not in use.
  void* GetBlockPtr(int16_t h) const {
    if (h < 0 || !Valid(h)) return nullptr;
    return pool_ + blocks_[h].start;
  }

  // The used block of an index, or null (reported) for an index that is not
  // one; a negative index is answered null without a report.
  Block* GetUsedBlock(int16_t h) {
    if (h < 0 || !Valid(h)) return nullptr;
    return &blocks_[h];
  }
  // The used block that starts at an address, -1 when none does.
  int16_t FindBlockAt(const void* p) const {
    for (int16_t b = usedHead_; b >= 0; b = blocks_[b].next)
      if (pool_ + blocks_[b].start == p) return b;
    return -1;
  }

  // No block in use; every descriptor free, chained in index order.
  void Reset() {
    for (int i = 0; i < NbAllocMax; ++i) {
      blocks_[i] = Block();
      blocks_[i].next = static_cast<int16_t>(i + 1 < NbAllocMax ? i + 1 : -1);
    }
    freeHead_ = 0;
    usedHead_ = -1;
    usedTail_ = -1;
    for (int16_t& mark : scanFrom_) mark = -1;
    inUse_ = peak_ = 0;
  }

  long GetBytesInUse() const { return inUse_; }
  // The most GetBytesInUse has been since the allocator was laid out.
  long GetPeakBytesInUse() const { return peak_; }
  int16_t GetUsedHead() const { return usedHead_; }
  const Block& GetBlock(int16_t h) const { return blocks_[h]; }
  static constexpr long GetPoolSize() { return PoolSize; }
  long GetStorageSize() const { return poolSize_; }
  int16_t GetFreeHead() const { return freeHead_; }

 private:
  bool Valid(int16_t h) const {
    if (h >= 0 && h < NbAllocMax && (blocks_[h].flags & BLOCK_USED)) return true;
    ExceptionFonc_K("BlockHdl<NbAllocMax && _block[BlockHdl].flags&Block::BLOCK_USED", "ARamXAllocator_K", __LINE__,
                    "bad block index", static_cast<unsigned long>(static_cast<uint16_t>(h)));
    return false;
  }

  // Where the walk for a size class starts: a used block, -1 for the head,
  // kScanTail for the room after the last block. Class c holds the sizes of
  // 2^c to 2^(c+1) - 1 granules (the last class all larger ones).
  static constexpr int16_t kScanTail = -2;
  static constexpr int kSizeClasses = 16;
  static int SizeClass(long size) {
    int c = 0;
    for (long g = size / Granularity; g > 1 && c < kSizeClasses - 1; g >>= 1) ++c;
    return c;
  }

  uint8_t* pool_;
  long poolSize_;
  Block blocks_[NbAllocMax];
  int16_t freeHead_ = 0, usedHead_ = -1, usedTail_ = -1;
  int16_t scanFrom_[kSizeClasses];
  long inUse_ = 0;
  long peak_ = 0;
};

#pragma once
// The block heap under the memory manager: one contiguous range cut into a
// chain of blocks with 8-byte headers. Free blocks are indexed in ten size
// classes, each row sorted by span, so a request finds the smallest sufficient
// block by binary search. Best fit below four fifths of the range, lowest
// address fit above; top-end allocation for long-lived buffers; neighbouring
// free blocks are always merged.
//
// Links in the headers are offsets from the start of the range in 4-byte
// units biased by 1,024 (1,024 alone means "no block"), so the 29/30-bit
// fields hold any range below 2 GiB whatever the width of an address. An
// entry of the free table is 8 bytes, the size of a pointer here, and holds
// the block's offset with its span: the searches then never leave the row.
//
// Not thread safe: see Memory_K.h.
#include <cstddef>
#include <cstdint>

class BlockHeap_K {
 public:
  static constexpr int kNbClass = 10;
  static constexpr unsigned long kHeaderSize = 8;
  // The free table header at the start of the range.
  static constexpr unsigned long kTableSize = 48;
  static constexpr unsigned long kFirstCapacity = 16;
  static constexpr unsigned long kMaxAlign = 512;
  // Largest range the link fields can address.
  static constexpr unsigned long kMaxRange = (((1ul << 29) - 1) - 1024) * 4;

  // The two header words of a block.
  struct s_MEM_BLOCK {
    uint32_t word0;  // bit 31 free, bit 30 mark, bits 0-29 link to the previous block
    uint32_t word1;  // bits 29-31 alignment exponent, bits 0-28 link to the next block
  };

  // The free table header, kept in the first 48 bytes of the range. The entry
  // array is a byte offset into the range, or 0 for the built-in first array.
  struct s_FREE_MEM_BUCKETS {
    uint32_t entries;
    uint32_t capacity;
    uint32_t counts[kNbClass];
  };
  static_assert(sizeof(s_FREE_MEM_BUCKETS) == kTableSize);

  BlockHeap_K() = default;
  BlockHeap_K(const BlockHeap_K&) = delete;
  BlockHeap_K& operator=(const BlockHeap_K&) = delete;

  // Takes over a range (start 4-byte aligned; rounded up otherwise). False
  // when the range is too small to hold the table and one block.
  bool s_Init(void* start, unsigned long size);
  bool IsReady() const { return StartOfMemory != nullptr; }

  void* s_malloc(unsigned long size, unsigned long align);
  void* s_malloc_end(unsigned long size, unsigned long align);
  void* s_realloc(void* p, unsigned long size);
  // False when nothing was freed (null or an invalid block).
  bool s_free(void* p);

  void s_MarkMem(long mark);
  long s_ShowUnMarkedMem();
  void s_ShowMostNbMalloc() {}
  long s_getnbfindalloc(const void* low, const void* high);
  // Text must hold at least 64 characters.
  void s_getfindalloc(long index, char* text, const void* low, const void* high);
  void s_findalloc(const void* low, const void* high);

  int s_VerifyMem();

  unsigned long s_GetFreeMem() const;
  unsigned long s_GetNbFreeBlocks() const;
  unsigned long s_GetLargestFree() const;
  unsigned long s_GetAllocatedMem() const { return RealAllocatedMem; }
  // The most s_GetAllocatedMem has been since s_Init.
  unsigned long s_GetPeakAllocatedMem() const { return PeakAllocatedMem; }

  // The size class of a block of this span.
  static int ClassOfSpan(unsigned long span);

  // Inspection, for diagnostics and tests.
  unsigned char* GetStart() const { return StartOfMemory; }
  unsigned char* GetEnd() const { return EndOfMemory; }
  unsigned char* GetBestFitLimit() const { return BestFitLimit; }
  unsigned long GetCapacity() const { return FreeBuckets ? FreeBuckets->capacity : 0; }
  unsigned long GetCount(int c) const { return FreeBuckets ? FreeBuckets->counts[c] : 0; }
  unsigned long GetLostBlocks() const { return LostBlocks; }
  // The rows of the free table (the usable area of a heap block once grown).
  const void* GetRows() const { return Rows; }
  // The header address of entry i of row c.
  const void* GetEntry(int c, unsigned long i) const;
  // Usable size and span of the allocated block behind p; 0 when p is not one.
  unsigned long GetUsableSize(const void* p);
  unsigned long GetSpan(const void* p);
  // GetUsableSize for the hot path of the memory manager's kept blocks: only
  // the block's own header is read, not its neighbours' (two cache lines
  // fewer); the full check runs when the block goes back to the heap.
  unsigned long GetUsableSizeNear(const void* p);
  // The header address of the allocated block behind p, null when p is not one.
  const void* GetHeader(const void* p);

 private:
  using Off = uint32_t;  // byte offset from StartOfMemory; 0 means no block
  static constexpr uint32_t kFree = 0x80000000u;
  static constexpr uint32_t kMark = 0x40000000u;
  static constexpr uint32_t kPrevMask = 0x3FFFFFFFu;
  static constexpr uint32_t kNextMask = 0x1FFFFFFFu;
  static constexpr uint32_t kNone = 1024;

  s_MEM_BLOCK* Hdr(Off b) const { return reinterpret_cast<s_MEM_BLOCK*>(StartOfMemory + b); }
  static uint32_t Encode(Off b) { return b ? b / 4 + kNone : kNone; }
  static Off Decode(uint32_t link) { return link > kNone ? (link - kNone) * 4 : 0; }
  Off Prev(Off b) const { return Decode(Hdr(b)->word0 & kPrevMask); }
  Off Next(Off b) const { return Decode(Hdr(b)->word1 & kNextMask); }
  void SetPrev(Off b, Off p) { Hdr(b)->word0 = (Hdr(b)->word0 & ~kPrevMask) | Encode(p); }
  void SetNext(Off b, Off n) { Hdr(b)->word1 = (Hdr(b)->word1 & ~kNextMask) | Encode(n); }
  bool IsFree(Off b) const { return (Hdr(b)->word0 & kFree) != 0; }
  unsigned Exp(Off b) const { return Hdr(b)->word1 >> 29; }
  void SetExp(Off b, unsigned e) { Hdr(b)->word1 = (Hdr(b)->word1 & kNextMask) | (e << 29); }
  Off EndOf(Off b) const {
    Off n = Next(b);
    return n ? n : Size;
  }
  unsigned long Span(Off b) const { return EndOf(b) - b; }
  Off Usable(Off b) const;
  void MakeHeader(Off b, Off prev, Off next, unsigned e);

  // An entry: the span inverted in the high word, the offset in the low one,
  // so ascending entries run by span descending, then by address.
  using Entry = uint64_t;
  static Entry MakeEntry(unsigned long span, Off b) {
    return (static_cast<Entry>(~static_cast<uint32_t>(span)) << 32) | b;
  }
  static Off EntryOff(Entry e) { return static_cast<Off>(e); }
  static unsigned long EntrySpan(Entry e) { return ~static_cast<uint32_t>(e >> 32); }
  Entry* Row(int c) const { return Rows + static_cast<unsigned long>(c) * FreeBuckets->capacity; }
  // Index of the first entry of the row that does not come before (span, b):
  // the insertion place of b, or its own place when it is there.
  static unsigned long s_Dicho_RecAfter(const Entry* row, unsigned long count, unsigned long span, Off b);
  // Index of the last entry whose span is at least span (the smallest
  // sufficient one), -1 when there is none.
  static long s_Dicho_RecBigger(const Entry* row, unsigned long count, unsigned long span);
  bool HasRoom(int c) const { return FreeBuckets->counts[c] < FreeBuckets->capacity; }
  bool AddBlockToBucket(int c, Off b);
  void TakeOut(Off b);
  // Gives the entry of block oldB (of span oldSpan, in row c) to block newB of
  // span newSpan, of the same class, moving only the entries between the two
  // places. False when oldB is not in the row.
  bool ReplaceInBucket(int c, Off oldB, unsigned long oldSpan, Off newB, unsigned long newSpan);
  long s_GetInBucket(int c, Off b) const;
  Off FindBlock(int c, unsigned long span) const;
  Off FindFirstBlock(unsigned long span) const;
  Off GetLargestFreeBlock() const;
  Off BestFit(unsigned long span) const;
  void Extend();
  void Reclaim();
  void s_SplitToAllocAndFreeBlock(Off b, unsigned long keep);

  bool CheckBlock(Off b) const;
  bool s_TestIntegrity(Off b) const;
  // The header behind a user pointer, 0 when the pointer is not a live block.
  Off FromPointer(const void* p) const;
  Off FromPointerNear(const void* p) const;
  // The header a user pointer names by the word before it, unchecked; 0 when
  // it would lie outside the range.
  Off HeaderBefore(const void* p) const;
  Off EntryBlock() const;
  void Describe(Off b, char* text) const;
  // Visits the entry block, the blocks below it from the highest down, then
  // the blocks above it from the lowest up.
  template <class F>
  void Walk(F visit) const;

  unsigned char* StartOfMemory = nullptr;
  unsigned char* EndOfMemory = nullptr;
  unsigned char* BestFitLimit = nullptr;
  Off Size = 0;
  Off LimitOff = 0;
  s_FREE_MEM_BUCKETS* FreeBuckets = nullptr;
  Entry* Rows = nullptr;
  unsigned long RealAllocatedMem = 0;
  unsigned long PeakAllocatedMem = 0;
  void NotePeak() {
    if (PeakAllocatedMem < RealAllocatedMem) PeakAllocatedMem = RealAllocatedMem;
  }
  bool NeedToExtend = false;
  bool IsReallocating = false;
  bool HasAllocatedFreeBlock = false;
  bool ExtendFailed = false;
  // Free blocks that found their row full while the table could not grow:
  // free-flagged but out of the table until a neighbour merges with them or
  // the table grows again.
  unsigned long LostBlocks = 0;
  unsigned long LostMem = 0;
  uint64_t TMPmem[kNbClass * kFirstCapacity];
};

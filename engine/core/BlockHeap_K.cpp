/*
 * Serves allocations from one contiguous memory range given to s_Init. Blocks lie back to back,
 * each behind a header that links it to its neighbours by offset, so a block's span runs to the
 * next header or the end of the range. Free blocks are normally also listed in one of several size
 * class rows, sorted by falling span and then by rising address. s_malloc picks a listed block and
 * splits it, s_free merges a block with its free neighbours, and both finish by letting Extend
 * enlarge the rows when they are nearly full. Offset 0 means no block.
 */
#include "engine/core/BlockHeap_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Exception_K.h"

namespace {

// As the offset of a search key, this sorts behind the real blocks of the same span.
constexpr uint32_t kNoOffset = 0xFFFFFFFFu;

inline unsigned long Round4(unsigned long v) { return (v + 3) & ~3ul; }

// Alignment a (a multiple of 4) as the exponent e of 4 << e.
inline unsigned AlignExp(unsigned long a) {
  unsigned long q = a / 4;
  // An alignment of 16 gives q = 4 and exponent 2, and 4 << 2 is 16 again.
  return q ? static_cast<unsigned>(__builtin_ctzl(q)) : 0;
}

void ReportBlock(long line, const char* message) {
  ExceptionFonc_K("s_QuickTestIntegrity(block)", "S_MALLOC", line, message);
}

}  // namespace

int BlockHeap_K::ClassOfSpan(unsigned long span) {
  // The class is the power of two of the span without its header, less 4. A remainder of 100 lies
  // between 64 and 128, so it gives 6 - 4 = 2. Remainders below 32 share class 0, and those from
  // 8192 up share class 9.
  unsigned long n = span > kHeaderSize ? span - kHeaderSize : 0;
  if (n >= 65536) return 9;
  if (n == 0) return 0;
  int c = (63 - __builtin_clzl(n)) - 4;
  return c < 0 ? 0 : (c > 9 ? 9 : c);
}

bool BlockHeap_K::s_Init(void* start, unsigned long size) {
  // The state is reset before the arguments are checked, so a refused range leaves a heap whose
  // StartOfMemory is null, and the public calls test for that.
  StartOfMemory = EndOfMemory = BestFitLimit = nullptr;
  FreeBuckets = nullptr;
  Rows = nullptr;
  Size = LimitOff = 0;
  RealAllocatedMem = PeakAllocatedMem = 0;
  NeedToExtend = IsReallocating = HasAllocatedFreeBlock = ExtendFailed = false;
  LostBlocks = LostMem = 0;
  if (!start) return false;
  auto raw = reinterpret_cast<uintptr_t>(start);
  // The start is rounded up to a multiple of 4 and the bytes skipped are taken off the size, which
  // is then rounded down to a multiple of 4.
  uintptr_t aligned = (raw + 3) & ~uintptr_t{3};
  if (size < aligned - raw) return false;
  size -= aligned - raw;
  size &= ~3ul;
  if (size > kMaxRange) size = kMaxRange;
  if (size < kTableSize + 32) return false;

  StartOfMemory = reinterpret_cast<unsigned char*>(aligned);
  EndOfMemory = StartOfMemory + size;
  Size = static_cast<Off>(size);
  // The limit lies at four fifths of the range, rounded down to a multiple of 8: a size of 1000004
  // gives 800003 and then 800000. s_malloc looks for a lower block when its best fit starts at or
  // above it.
  LimitOff = static_cast<Off>((static_cast<uint64_t>(size) * 4 / 5) & ~uint64_t{7});
  BestFitLimit = StartOfMemory + LimitOff;

  FreeBuckets = reinterpret_cast<s_FREE_MEM_BUCKETS*>(StartOfMemory);
  // An entries offset of 0 means that the rows are in TMPmem and not in a block of the heap.
  FreeBuckets->entries = 0;
  FreeBuckets->capacity = kFirstCapacity;
  for (uint32_t& n : FreeBuckets->counts) n = 0;
  Rows = TMPmem;

  // All memory behind the table starts as one free block without neighbours. Its header must be
  // written first, because the span and the class are read from it.
  MakeHeader(kTableSize, 0, 0, 0);
  AddBlockToBucket(ClassOfSpan(Span(kTableSize)), kTableSize);
  return true;
}

void BlockHeap_K::MakeHeader(Off b, Off prev, Off next, unsigned e) {
  // Writing word0 whole also clears the free and mark flags. AddBlockToBucket sets the free flag
  // later, when the block enters a row.
  Hdr(b)->word0 = Encode(prev);
  Hdr(b)->word1 = Encode(next) | (static_cast<uint32_t>(e) << 29);
}

BlockHeap_K::Off BlockHeap_K::Usable(Off b) const {
  // The rounding works on the real address and not on the offset, since the range itself may be
  // aligned to 4 bytes only. If the header ends at address 1012 and the alignment is 16, the user
  // bytes start at 1024.
  uintptr_t addr = reinterpret_cast<uintptr_t>(StartOfMemory) + b + kHeaderSize;
  uintptr_t al = uintptr_t{4} << Exp(b);
  uintptr_t up = (addr + al - 1) & ~(al - 1);
  return static_cast<Off>(up - reinterpret_cast<uintptr_t>(StartOfMemory));
}

// ---- the free table ----

unsigned long BlockHeap_K::s_Dicho_RecAfter(const Entry* row, unsigned long count, unsigned long span, Off b) {
  // Returns how many entries sort before the key made of span and b, which is also the index where
  // that key stands or would be inserted.
  if (!count) return 0;
  const Entry key = MakeEntry(span, b);
  // Branch-free halving: the rows are short and the comparisons unpredictable.
  const Entry* base = row;
  unsigned long len = count;
  while (len > 1) {
    const unsigned long half = len / 2;
    // Entries before base are smaller than the key. With keys 10, 20, 30, 40 and a search for 25,
    // 30 is not smaller so base stays, then 20 is smaller so base moves to index 1, and the final
    // comparison gives 2.
    base = base[half] < key ? base + half : base;
    len -= half;
  }
  return static_cast<unsigned long>(base - row) + (*base < key);
}

long BlockHeap_K::s_Dicho_RecBigger(const Entry* row, unsigned long count, unsigned long span) {
  // Entries with at least the requested span come first, so the last of them is the tightest fit.
  // For spans 96, 64, 64, 40 and a request of 64, three entries sort before the key and the result
  // is 2. It is -1 when no entry is large enough.
  return static_cast<long>(s_Dicho_RecAfter(row, count, span, kNoOffset)) - 1;
}

bool BlockHeap_K::AddBlockToBucket(int c, Off b) {
  uint32_t& count = FreeBuckets->counts[c];
  // A full row refuses the block without setting its free flag, so the caller has to deal with it.
  if (count >= FreeBuckets->capacity) return false;
  // Growth is requested while places are left, because allocating the larger table changes the
  // rows too. With a capacity of 32, the 27th entry triggers it. The growth itself waits for
  // Extend, when no row is being edited.
  if (count + 6 >= FreeBuckets->capacity) NeedToExtend = true;
  Entry* row = Row(c);
  const unsigned long span = Span(b);
  // The key uses the span given by the header, so the block's links must be final before this
  // call.
  unsigned long i = s_Dicho_RecAfter(row, count, span, b);
  std::memmove(row + i + 1, row + i, (count - i) * sizeof(Entry));
  row[i] = MakeEntry(span, b);
  Hdr(b)->word0 |= kFree;
  ++count;
  return true;
}

long BlockHeap_K::s_GetInBucket(int c, Off b) const {
  const uint32_t count = FreeBuckets->counts[c];
  const Entry* row = Row(c);
  const unsigned long span = Span(b);
  // The search needs the exact span under which the block was entered. Once the block's next link
  // has changed, its entry can no longer be found this way.
  unsigned long i = s_Dicho_RecAfter(row, count, span, b);
  return i < count && row[i] == MakeEntry(span, b) ? static_cast<long>(i) : -1;
}

void BlockHeap_K::TakeOut(Off b) {
  const unsigned long span = Span(b);
  const int c = ClassOfSpan(span);
  const bool wasFree = IsFree(b);
  Hdr(b)->word0 &= ~kFree;
  long i = s_GetInBucket(c, b);
  if (i < 0) {
    // A free block without an entry is one that a full row had turned away, so it leaves the lost
    // totals instead of a row.
    if (wasFree && LostBlocks) {
      --LostBlocks;
      LostMem -= span;
    }
    return;
  }
  uint32_t& count = FreeBuckets->counts[c];
  Entry* row = Row(c);
  --count;
  // count is already reduced, so exactly the entries behind position i move down by one.
  std::memmove(row + i, row + i + 1, (count - static_cast<unsigned long>(i)) * sizeof(Entry));
}

// Changes one entry's key and moves it to its new place in the same row, shifting just the entries
// between the two places. The old span is a parameter because callers have already changed the
// headers. If the old entry is missing, it returns false and leaves row and flags as they were.
bool BlockHeap_K::ReplaceInBucket(int c, Off oldB, unsigned long oldSpan, Off newB, unsigned long newSpan) {
  const uint32_t count = FreeBuckets->counts[c];
  Entry* row = Row(c);
  const Entry oldKey = MakeEntry(oldSpan, oldB), newKey = MakeEntry(newSpan, newB);
  const unsigned long i = s_Dicho_RecAfter(row, count, oldSpan, oldB);
  if (i >= count || row[i] != oldKey) return false;
  const unsigned long j = s_Dicho_RecAfter(row, count, newSpan, newB);
  // j was counted with the old entry still in the row, so a move to the right ends at j - 1. With
  // i = 1 and j = 4, entries 2 and 3 move to 1 and 2, and the new key goes to 3.
  if (j > i) {
    std::memmove(row + i, row + i + 1, (j - 1 - i) * sizeof(Entry));
    row[j - 1] = newKey;
  } else {
    std::memmove(row + j + 1, row + j, (i - j) * sizeof(Entry));
    row[j] = newKey;
  }
  if (oldB != newB) Hdr(oldB)->word0 &= ~kFree;
  Hdr(newB)->word0 |= kFree;
  return true;
}

BlockHeap_K::Off BlockHeap_K::FindBlock(int c, unsigned long span) const {
  const uint32_t count = FreeBuckets->counts[c];
  if (!count) return 0;
  const Entry* row = Row(c);
  // Above the class of the request every entry is sufficient: the smallest is the last.
  const long i = EntrySpan(row[count - 1]) >= span ? static_cast<long>(count) - 1 : s_Dicho_RecBigger(row, count, span);
  if (i < 0) return 0;
  if (i == 0 || EntrySpan(row[i - 1]) != EntrySpan(row[i])) return EntryOff(row[i]);
  // Equal spans stand in address order: the first of the run is the lowest.
  return EntryOff(row[s_Dicho_RecAfter(row, count, EntrySpan(row[i]), 0)]);
}

BlockHeap_K::Off BlockHeap_K::FindFirstBlock(unsigned long span) const {
  Off best = 0;
  for (int c = ClassOfSpan(span); c < kNbClass; ++c) {
    const uint32_t count = FreeBuckets->counts[c];
    if (!count) continue;
    const Entry* row = Row(c);
    // Sufficient entries fill the front of the row, so the scan for the lowest address stops after
    // n of them.
    unsigned long n = s_Dicho_RecAfter(row, count, span, kNoOffset);
    for (unsigned long i = 0; i < n; ++i)
      if (!best || EntryOff(row[i]) < best) best = EntryOff(row[i]);
  }
  return best;
}

BlockHeap_K::Off BlockHeap_K::GetLargestFreeBlock() const {
  // Classes do not overlap and rows start with their largest span, so the first entry of the
  // highest row in use is the largest listed block.
  for (int c = kNbClass - 1; c >= 0; --c)
    if (FreeBuckets->counts[c]) return EntryOff(Row(c)[0]);
  return 0;
}

BlockHeap_K::Off BlockHeap_K::BestFit(unsigned long span) const {
  // The class of the request may hold only blocks that are too small, so the search goes on to the
  // higher classes.
  for (int c = ClassOfSpan(span); c < kNbClass; ++c) {
    if (!FreeBuckets->counts[c]) continue;
    if (Off b = FindBlock(c, span)) return b;
  }
  return 0;
}

void BlockHeap_K::Extend() {
  // The s_malloc and s_free calls below end in Extend themselves, and this flag stops them from
  // growing the table again inside the growth.
  if (IsReallocating || !NeedToExtend) return;
  IsReallocating = true;
  const uint32_t oldCap = FreeBuckets->capacity;
  // The capacity grows by half, for example from 32 to 48 entries per row.
  const uint32_t newCap = oldCap * 3 / 2;
  auto* rows = static_cast<Entry*>(s_malloc(static_cast<unsigned long>(kNbClass) * newCap * sizeof(Entry), 8));
  if (!rows) {
    // The old table stays in use; rows that fill up keep their blocks out of
    // the table (see AddBlockToBucket's callers) and growth is tried again.
    if (!ExtendFailed)
      ExceptionFonc_K("Extend()", "S_MALLOC", __LINE__, "Memory error: the free table cannot grow !");
    // The failure is reported once, until a later growth succeeds. NeedToExtend stays set, so the
    // next operation tries again.
    ExtendFailed = true;
    IsReallocating = false;
    return;
  }
  // The allocation above may have changed the old rows; copy them now.
  for (int c = 0; c < kNbClass; ++c)
    std::memcpy(rows + static_cast<unsigned long>(c) * newCap, Row(c), FreeBuckets->counts[c] * sizeof(Entry));
  Entry* old = Rows;
  FreeBuckets->entries = static_cast<uint32_t>(reinterpret_cast<unsigned char*>(rows) - StartOfMemory);
  FreeBuckets->capacity = newCap;
  Rows = rows;
  // The new rows must be in use before the old ones are freed, because s_free enters the freed
  // block into the current rows. Rows in TMPmem are not a heap block and are not freed.
  if (HasAllocatedFreeBlock) s_free(old);
  HasAllocatedFreeBlock = true;
  IsReallocating = false;
  NeedToExtend = false;
  ExtendFailed = false;
  if (LostBlocks) Reclaim();
}

// Puts the free blocks that were kept out of a full row back into the table.
void BlockHeap_K::Reclaim() {
  // Blocks are visited in address order until no lost block remains. Those whose row is still full
  // stay lost.
  for (Off b = kTableSize; b && LostBlocks; b = Next(b)) {
    if (!IsFree(b)) continue;
    const unsigned long span = Span(b);
    const int c = ClassOfSpan(span);
    if (s_GetInBucket(c, b) >= 0 || !HasRoom(c)) continue;
    AddBlockToBucket(c, b);
    --LostBlocks;
    LostMem -= span;
  }
}

// ---- blocks ----

void BlockHeap_K::s_SplitToAllocAndFreeBlock(Off b, unsigned long keep) {
  // Cuts block b down to keep bytes and makes the rest a free block. The tail is checked for a
  // place in its row first. Without one, b simply stays larger than asked for.
  const unsigned long span = Span(b);
  const Off next = Next(b);
  const Off tail = static_cast<Off>(b + keep);
  if (next && IsFree(next)) {
    if (span <= keep) return;
    const Off after = Next(next);
    const Off end = after ? after : Size;
    const int c = ClassOfSpan(end - tail);
    const int nextClass = ClassOfSpan(Span(next));
    // A full row still has room when next gives up its own entry in that same row.
    const bool roomAfterTakeOut = c == nextClass && s_GetInBucket(nextClass, next) >= 0;
    if (!HasRoom(c) && !roomAfterTakeOut) return;  // the tail stays in the block
    // next must leave its row before the tail's header is written, since a tail of 4 bytes makes
    // that header overlap the one of next.
    TakeOut(next);
    MakeHeader(tail, b, after, 0);
    SetNext(b, tail);
    if (after) SetPrev(after, tail);
    AddBlockToBucket(c, tail);
    return;
  }
  // Without a free neighbour to join, a tail below 32 bytes is not split off: a span of 100 with
  // keep = 72 leaves 28 bytes inside the block.
  if (span < keep + 32) return;
  const int c = ClassOfSpan(span - keep);
  if (!HasRoom(c)) return;
  MakeHeader(tail, b, next, 0);
  SetNext(b, tail);
  if (next) SetPrev(next, tail);
  AddBlockToBucket(c, tail);
}

void* BlockHeap_K::s_malloc(unsigned long size, unsigned long align) {
  // Refusing sizes above the heap size here also keeps the sums below from overflowing.
  if (!StartOfMemory || size > Size) return nullptr;
  if (align > kMaxAlign) {
    ExceptionFonc_K("align<=512", "S_MALLOC", __LINE__, "Memory error: alignment above 512 bytes !");
    return nullptr;
  }
  size = Round4(size);
  const unsigned long a = align < 4 ? 4 : Round4(align);
  // The extra bytes cover the header and the alignment padding. A size of 10 with alignment 16
  // becomes 12 and needs 12 + 16 + 4 = 32.
  const unsigned long need = size + a + 4;
  Off b = BestFit(need);
  if (!b) return nullptr;
  // When the best fit is also the largest free block, every sufficient block
  // has its span and the lowest of them is the best fit itself: no scan.
  if (b >= LimitOff && Span(b) != s_GetLargestFree()) b = FindFirstBlock(need);
  if (!CheckBlock(b)) {
    ReportBlock(__LINE__, "Memory Integrity Error (Alloc) !");
    return nullptr;
  }
  const unsigned long span = Span(b);
  const int c = ClassOfSpan(span);
  // The exponent must be stored before Usable is called, since Usable reads the alignment from the
  // header.
  SetExp(b, AlignExp(a));
  const Off use = Usable(b);
  const Off pad = use - (b + kHeaderSize);
  const unsigned long keep = size + pad + kHeaderSize;
  const Off next = Next(b);
  // The padding length is stored right before the user bytes so that HeaderBefore can step back
  // over it. Without padding, that place holds the header's second word.
  if (pad) *reinterpret_cast<uint32_t*>(StartOfMemory + use - 4) = pad;
  if ((!next || !IsFree(next)) && span >= keep + 32 && ClassOfSpan(span - keep) == c) {
    // The tail stays in the block's class: it takes the block's entry over.
    const Off tail = static_cast<Off>(b + keep);
    MakeHeader(tail, b, next, 0);
    // This changes the span of b, which is why the saved span is passed to ReplaceInBucket.
    SetNext(b, tail);
    if (next) SetPrev(next, tail);
    if (!ReplaceInBucket(c, b, span, tail, span - keep)) AddBlockToBucket(c, tail);
    Hdr(b)->word0 &= ~kFree;
  } else {
    TakeOut(b);
    s_SplitToAllocAndFreeBlock(b, keep);
  }
  // A new block starts unmarked, so s_ShowUnMarkedMem counts the blocks allocated after a call to
  // s_MarkMem.
  Hdr(b)->word0 &= ~kMark;
  // Usable bytes are counted, including a tail that was not split off, but neither header nor
  // padding.
  RealAllocatedMem += EndOf(b) - use;
  NotePeak();
  // Extend comes last, when blocks and rows agree again, because it allocates and frees in this
  // same heap.
  Extend();
  return StartOfMemory + use;
}

void* BlockHeap_K::s_malloc_end(unsigned long size, unsigned long align) {
  if (!StartOfMemory || size > Size) return nullptr;
  if (align > kMaxAlign) {
    ExceptionFonc_K("align<=512", "S_MALLOC", __LINE__, "Memory error: alignment above 512 bytes !");
    return nullptr;
  }
  size = Round4(size);
  const unsigned long a = align < 4 ? 4 : Round4(align);
  const unsigned long need = size + a + 4;
  // Takes the memory from the high end of the largest free block, so that the lower part remains
  // free.
  const Off cand = GetLargestFreeBlock();
  if (!cand || Span(cand) < need) return nullptr;
  if (!CheckBlock(cand)) {
    ReportBlock(__LINE__, "Memory Integrity Error (Alloc End)!");
    return nullptr;
  }
  const unsigned long span = Span(cand);
  const int candClass = ClassOfSpan(span);
  Off block = cand;
  Off use = 0;
  if (span > need + 32) {
    const uintptr_t base = reinterpret_cast<uintptr_t>(StartOfMemory);
    const uintptr_t top = base + EndOf(cand) - size;
    // The user address is rounded down to the alignment: a top of 1030 with alignment 16 gives
    // 1024, and the 6 bytes behind are part of the block. The header goes directly in front, so no
    // padding is needed.
    const Off u = static_cast<Off>(top - top % a - base);
    const Off hdr = u - kHeaderSize;
    const int lowClass = ClassOfSpan(hdr - cand);
    // If the lower part would need a place in another row that is full, the split is given up and
    // the whole candidate is used below.
    if (lowClass == candClass || HasRoom(lowClass)) {
      const bool sameClass = lowClass == candClass;
      // The entry is removed while the header still gives the old span, by which it is looked up.
      if (!sameClass) TakeOut(cand);
      const Off after = Next(cand);
      MakeHeader(hdr, cand, after, AlignExp(a));
      if (after) SetPrev(after, hdr);
      SetNext(cand, hdr);
      // The lower part keeps the candidate's entry when it stays in its class.
      if (!sameClass || !ReplaceInBucket(candClass, cand, span, cand, hdr - cand)) AddBlockToBucket(lowClass, cand);
      block = hdr;
      use = u;
    }
  }
  if (block == cand) {
    TakeOut(cand);
    SetExp(cand, AlignExp(a));
    use = Usable(cand);
    const Off pad = use - (cand + kHeaderSize);
    if (pad) *reinterpret_cast<uint32_t*>(StartOfMemory + use - 4) = pad;
  }
  Hdr(block)->word0 &= ~kMark;
  RealAllocatedMem += EndOf(block) - use;
  NotePeak();
  Extend();
  return StartOfMemory + use;
}

void* BlockHeap_K::s_realloc(void* p, unsigned long size) {
  // A null pointer gives null here, unlike in the C library, where realloc would allocate.
  if (!p || !StartOfMemory) return nullptr;
  const Off b = FromPointer(p);
  if (!b) {
    ReportBlock(__LINE__, "Memory Integrity Error (Realloc) !");
    return nullptr;
  }
  if (size > Size) return nullptr;
  size = Round4(size);
  const Off use = Usable(b);
  const unsigned long oldUsable = EndOf(b) - use;
  // Moving to a new block of the same alignment is tried first, even when shrinking. The block is
  // resized in place only when that allocation fails.
  if (void* q = s_malloc(size, 4ul << Exp(b))) {
    std::memcpy(q, p, oldUsable < size ? oldUsable : size);
    s_free(p);
    return q;
  }
  const unsigned long pad = use - (b + kHeaderSize);
  const unsigned long keep = size + pad + kHeaderSize;
  const unsigned long span = Span(b);
  if (keep <= span) {
    s_SplitToAllocAndFreeBlock(b, keep);
  } else {
    const Off next = Next(b);
    // The only way to grow in place is into a free block that follows directly. On failure the old
    // block is left unchanged and remains valid.
    if (!next || !IsFree(next) || span + Span(next) < keep) return nullptr;
    const Off after = Next(next);
    TakeOut(next);
    SetNext(b, after);
    if (after) SetPrev(after, b);
    // The block has now absorbed all of next, and the split gives back what is not needed if at
    // least 32 bytes remain and a row has room.
    s_SplitToAllocAndFreeBlock(b, keep);
  }
  Hdr(b)->word0 &= ~kMark;
  RealAllocatedMem = RealAllocatedMem - oldUsable + (EndOf(b) - use);
  NotePeak();
  Extend();
  return p;
}

bool BlockHeap_K::s_free(void* p) {
  if (!p) return false;
  Off b = StartOfMemory ? FromPointer(p) : 0;
  if (!b) {
    ReportBlock(__LINE__, "Memory error: Free of an invalid block !");
    return false;
  }
  // The usable size is taken before the exponent is cleared, because the start of the user bytes
  // depends on it.
  const unsigned long usable = EndOf(b) - Usable(b);
  RealAllocatedMem = RealAllocatedMem >= usable ? RealAllocatedMem - usable : 0;
  SetExp(b, 0);
  const Off prev = Prev(b), next = Next(b);
  const bool prevFree = prev && IsFree(prev), nextFree = next && IsFree(next);
  const Off start = prevFree ? prev : b;
  const Off after = nextFree ? Next(next) : next;
  // With a free block at 1000, b at 1100, a free next at 1200 and the block after it at 1400, the
  // merged block starts at 1000 and spans 400.
  const unsigned long span = (after ? after : Size) - start;
  const int c = ClassOfSpan(span);
  // A free neighbour of the merged block's class hands its entry over, so the
  // row moves only between the two places.
  Off heir = 0;
  unsigned long heirSpan = 0;
  if (prevFree && ClassOfSpan(b - prev) == c) {
    heir = prev;
    heirSpan = b - prev;
  } else if (nextFree && ClassOfSpan(Span(next)) == c) {
    heir = next;
    heirSpan = Span(next);
  }
  // Neighbours that do not pass on their entry leave their rows now, before the links that give
  // their spans change.
  if (prevFree && heir != prev) TakeOut(prev);
  if (nextFree && heir != next) TakeOut(next);
  if (prevFree) {
    SetNext(prev, next);
    if (next) SetPrev(next, prev);
    // The absorbed header stays inside the free block: flag it free, so a
    // second free of the same pointer is refused without reading anything
    // but the header itself.
    Hdr(b)->word0 |= kFree;
    b = prev;
  }
  if (nextFree) {
    SetNext(b, after);
    if (after) SetPrev(after, b);
  }
  Hdr(b)->word0 &= ~kMark;
  if (heir && !ReplaceInBucket(c, heir, heirSpan, b, span)) {
    // The heir had been kept out of a full row; it is part of this block now.
    if (LostBlocks) {
      --LostBlocks;
      LostMem -= heirSpan;
    }
    heir = 0;
  }
  if (!heir && !AddBlockToBucket(c, b)) {
    // The row is full and could not grow: rather than overrun the row the
    // block stays free outside the table until it can be put back.
    Hdr(b)->word0 |= kFree;
    ++LostBlocks;
    LostMem += Span(b);
    ExceptionFonc_K("AddBlockToBucket()", "S_MALLOC", __LINE__, "Memory error: free table full, block lost !");
  }
  Extend();
  return true;
}

// ---- checks ----

bool BlockHeap_K::CheckBlock(Off b) const {
  // A block is accepted when its offset and links are in range, both neighbours link back to it,
  // and only the first block lacks a predecessor. A last block must still have room for its
  // header.
  if (b < kTableSize || b >= Size || (b & 3)) return false;
  const uint32_t pl = Hdr(b)->word0 & kPrevMask;
  const uint32_t nl = Hdr(b)->word1 & kNextMask;
  if (pl < kNone || nl < kNone) return false;
  const Off p = Decode(pl), n = Decode(nl);
  if (p) {
    if (p < kTableSize || p + kHeaderSize > b || (p & 3)) return false;
    if ((Hdr(p)->word1 & kNextMask) != Encode(b)) return false;
  } else if (b != kTableSize) {
    return false;
  }
  if (n) {
    if (n < b + kHeaderSize || n >= Size || (n & 3)) return false;
    if ((Hdr(n)->word0 & kPrevMask) != Encode(b)) return false;
  } else if (Size - b < kHeaderSize) {
    return false;
  }
  return true;
}

BlockHeap_K::Off BlockHeap_K::HeaderBefore(const void* p) const {
  const auto u = reinterpret_cast<uintptr_t>(p);
  const auto s = reinterpret_cast<uintptr_t>(StartOfMemory);
  if (u < s + kTableSize + kHeaderSize || u > s + Size || (u & 3)) return 0;
  // The word before the user bytes is either the header's second word, which is at least kNone, or
  // a padding length, which is a multiple of 4 below the maximum alignment. With a padding of 12,
  // the header ends 12 bytes before p. The result is a candidate that callers still have to check.
  const uint32_t w = *reinterpret_cast<const uint32_t*>(u - 4);
  if (w >= kNone) return static_cast<Off>(u - kHeaderSize - s);
  if (w < 4 || w > kMaxAlign - 4 || (w & 3) || u - s < kTableSize + kHeaderSize + w) return 0;
  return static_cast<Off>(u - kHeaderSize - w - s);
}

BlockHeap_K::Off BlockHeap_K::FromPointer(const void* p) const {
  const Off b = HeaderBefore(p);
  // The pointer must be exactly the start of the user bytes of an allocated block, so free blocks
  // and addresses inside a block are refused.
  if (!b || !CheckBlock(b) || IsFree(b) || StartOfMemory + Usable(b) != p) return 0;
  return b;
}

// CheckBlock with one neighbour: the block's own header and links in range,
// and its successor's link back (its predecessor's for the last block). A
// header left inside a free block by a merge, or bytes inside a block that
// copy a header, fail here since no neighbour links back to them.
BlockHeap_K::Off BlockHeap_K::FromPointerNear(const void* p) const {
  const Off b = HeaderBefore(p);
  if (!b) return 0;
  const uint32_t w0 = Hdr(b)->word0;
  const uint32_t pl = w0 & kPrevMask, nl = Hdr(b)->word1 & kNextMask;
  if ((w0 & kFree) || pl < kNone || nl < kNone) return 0;
  const Off pv = Decode(pl), n = Decode(nl);
  if (pv ? (pv < kTableSize || pv + kHeaderSize > b || (pv & 3)) : b != kTableSize) return 0;
  if (n) {
    if (n < b + kHeaderSize || n >= Size || (n & 3)) return 0;
    if ((Hdr(n)->word0 & kPrevMask) != Encode(b)) return 0;
  } else if (Size - b < kHeaderSize) {
    return 0;
  } else if (pv && (Hdr(pv)->word1 & kNextMask) != Encode(b)) {
    return 0;
  }
  if (StartOfMemory + Usable(b) != p) return 0;
  return b;
}

unsigned long BlockHeap_K::GetUsableSizeNear(const void* p) {
  const Off b = StartOfMemory ? FromPointerNear(p) : 0;
  return b ? EndOf(b) - Usable(b) : 0;
}

bool BlockHeap_K::s_TestIntegrity(Off entry) const {
  // Checks the rows first and then walks the blocks both ways from entry, comparing what the two
  // show.
  if (!CheckBlock(entry)) return false;
  const uint32_t cap = FreeBuckets->capacity;
  if (FreeBuckets->entries ? Rows != reinterpret_cast<Entry*>(StartOfMemory + FreeBuckets->entries)
                           : Rows != TMPmem)
    return false;
  unsigned long inTable = 0;
  for (int c = 0; c < kNbClass; ++c) {
    const uint32_t count = FreeBuckets->counts[c];
    if (count > cap) return false;
    const Entry* row = Row(c);
    for (uint32_t i = 0; i < count; ++i) {
      const Off b = EntryOff(row[i]);
      if (!CheckBlock(b) || !IsFree(b) || EntrySpan(row[i]) != Span(b) || ClassOfSpan(Span(b)) != c) return false;
      // Keys must rise strictly, which also rules out a block listed twice.
      if (i && row[i - 1] >= row[i]) return false;
    }
    inTable += count;
  }
  unsigned long freeSeen = 0, lostSeen = 0;
  auto sound = [&](Off b) {
    if (!CheckBlock(b)) return false;
    const bool inRow = s_GetInBucket(ClassOfSpan(Span(b)), b) >= 0;
    if (inRow && !IsFree(b)) return false;
    freeSeen += inRow;
    lostSeen += IsFree(b) && !inRow;
    return true;
  };
  if (!sound(entry)) return false;
  for (Off last = entry, b = Prev(entry); b; last = b, b = Prev(b)) {
    // Offsets must keep falling, so damaged links cannot make the walk endless. Two free blocks
    // side by side are an error, since s_free merges them.
    if (b >= last || !sound(b) || (IsFree(b) && IsFree(last))) return false;
  }
  for (Off last = entry, b = Next(entry); b; last = b, b = Next(b)) {
    if (b <= last || !sound(b) || (IsFree(b) && IsFree(last))) return false;
  }
  // Equal totals show that the listed blocks were all met on the walks and that the unlisted free
  // blocks match the lost count.
  return freeSeen == inTable && lostSeen == LostBlocks;
}

int BlockHeap_K::s_VerifyMem() {
  // A heap that was not set up counts as intact.
  if (!StartOfMemory) return 1;
  const Off entry = EntryBlock();
  if (!entry) return 0;
  return s_TestIntegrity(entry) ? 1 : 0;
}

// ---- walks ----

// The walks start from the smallest large free block (the lowest one when it
// lies above the best-fit limit); a heap with no large free block left is
// walked from its first block instead, so a full heap can still be checked.
BlockHeap_K::Off BlockHeap_K::EntryBlock() const {
  if (const uint32_t count = FreeBuckets->counts[9]) {
    // Every entry of the row suffices for so small a request, so this returns the smallest span
    // and, among equals, the lowest address.
    Off b = FindBlock(9, kHeaderSize);
    if (b >= LimitOff) {
      const Entry* row = Row(9);
      for (uint32_t i = 0; i < count; ++i)
        if (EntryOff(row[i]) < b) b = EntryOff(row[i]);
    }
    if (CheckBlock(b)) return b;
  }
  return CheckBlock(kTableSize) ? kTableSize : 0;
}

template <class F>
void BlockHeap_K::Walk(F visit) const {
  // Visits the entry block, then the blocks below it downwards, then those above it upwards. Each
  // direction ends silently at the first block that fails its check.
  const Off entry = EntryBlock();
  if (!entry) return;
  visit(entry);
  for (Off last = entry, b = Prev(entry); b && b < last && CheckBlock(b); last = b, b = Prev(b)) visit(b);
  for (Off last = entry, b = Next(entry); b && b > last && CheckBlock(b); last = b, b = Next(b)) visit(b);
}

void BlockHeap_K::Describe(Off b, char* text) const {
  // The text buffer must hold 64 bytes. The first number is the usable size, the second the whole
  // span.
  std::snprintf(text, 64, "| Size : %lu/%lu |\n", static_cast<unsigned long>(EndOf(b) - Usable(b)), Span(b));
}

void BlockHeap_K::s_MarkMem(long mark) {
  if (!StartOfMemory) return;
  // Only the lowest bit of mark counts: 3 sets the marks and 2 clears them.
  const bool set = (mark & 1) != 0;
  Walk([&](Off b) {
    if (IsFree(b)) return;
    if (set)
      Hdr(b)->word0 |= kMark;
    else
      Hdr(b)->word0 &= ~kMark;
  });
}

long BlockHeap_K::s_ShowUnMarkedMem() {
  if (!StartOfMemory) return 0;
  long n = 0;
  Walk([&](Off b) {
    if (!IsFree(b) && !(Hdr(b)->word0 & kMark)) ++n;
  });
  return n;
}

long BlockHeap_K::s_getnbfindalloc(const void* low, const void* high) {
  if (!StartOfMemory) return 0;
  const auto lo = reinterpret_cast<uintptr_t>(low), hi = reinterpret_cast<uintptr_t>(high);
  const auto s = reinterpret_cast<uintptr_t>(StartOfMemory);
  long n = 0;
  Walk([&](Off b) {
    // Both ends are inclusive, so a block ending exactly at low is counted.
    if (!IsFree(b) && s + b <= hi && s + EndOf(b) >= lo) ++n;
  });
  return n;
}

void BlockHeap_K::s_getfindalloc(long index, char* text, const void* low, const void* high) {
  if (!StartOfMemory || !text) return;
  const auto lo = reinterpret_cast<uintptr_t>(low), hi = reinterpret_cast<uintptr_t>(high);
  const auto s = reinterpret_cast<uintptr_t>(StartOfMemory);
  long n = 0;
  Walk([&](Off b) {
    // The index follows the order of the walk, not of addresses, and advances only on matching
    // blocks. If it is too high, text is left untouched.
    if (!IsFree(b) && s + b <= hi && s + EndOf(b) >= lo && n++ == index) Describe(b, text);
  });
}

void BlockHeap_K::s_findalloc(const void* low, const void* high) {
  if (!StartOfMemory) return;
  const auto lo = reinterpret_cast<uintptr_t>(low), hi = reinterpret_cast<uintptr_t>(high);
  const auto s = reinterpret_cast<uintptr_t>(StartOfMemory);
  char scratch[64];
  Walk([&](Off b) {
    if (!IsFree(b) && s + b <= hi && s + EndOf(b) >= lo) Describe(b, scratch);
  });
}

// ---- statistics ----

unsigned long BlockHeap_K::s_GetFreeMem() const {
  if (!StartOfMemory) return 0;
  unsigned long total = 0;
  for (int c = 0; c < kNbClass; ++c) {
    const Entry* row = Row(c);
    for (uint32_t i = 0; i < FreeBuckets->counts[c]; ++i) total += EntrySpan(row[i]);
  }
  // Spans include the headers, so this is more than can be allocated. Lost blocks are added
  // because no row lists them.
  return total + LostMem;
}

unsigned long BlockHeap_K::s_GetNbFreeBlocks() const {
  if (!StartOfMemory) return 0;
  unsigned long n = 0;
  // Lost blocks are not included in this count.
  for (uint32_t count : FreeBuckets->counts) n += count;
  return n;
}

unsigned long BlockHeap_K::s_GetLargestFree() const {
  if (!StartOfMemory) return 0;
  const Off b = GetLargestFreeBlock();
  return b ? Span(b) : 0;
}

const void* BlockHeap_K::GetEntry(int c, unsigned long i) const {
  if (!StartOfMemory || c < 0 || c >= kNbClass || i >= FreeBuckets->counts[c]) return nullptr;
  // The result is the address of the block's header, not of user bytes, and index 0 is the largest
  // block of the class.
  return StartOfMemory + EntryOff(Row(c)[i]);
}

unsigned long BlockHeap_K::GetUsableSize(const void* p) {
  const Off b = StartOfMemory ? FromPointer(p) : 0;
  // A pointer that FromPointer refuses, such as one already freed, gives 0.
  return b ? EndOf(b) - Usable(b) : 0;
}

unsigned long BlockHeap_K::GetSpan(const void* p) {
  const Off b = StartOfMemory ? FromPointer(p) : 0;
  return b ? Span(b) : 0;
}

const void* BlockHeap_K::GetHeader(const void* p) {
  const Off b = StartOfMemory ? FromPointer(p) : 0;
  return b ? StartOfMemory + b : nullptr;
}

/*
 * Exercises a heap that hands out blocks from one caller-supplied buffer, checking placement,
 * merging, alignment, reallocation, error reports and bookkeeping. The fixture owns the buffer and
 * the heap object; a test calls Init to lay the heap over a fresh buffer, allocates and frees
 * through it, then compares the memory figures and runs s_VerifyMem. Refused calls return null or
 * false, and errors land in the global ExceptionLog_K, which SetUp clears so counts start at zero.
 * The expected sizes rest on two facts: a block's span is an 8-byte header, a possible alignment
 * pad and the usable bytes, and the first header lies 48 bytes into the buffer.
 */
#include "engine/core/BlockHeap_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"

namespace blockheap_ktest {

namespace {

// A heap over a buffer of the test's own.
class BlockHeapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
  }
  // Echo is global state, so it is switched back on for tests that run later. A test that never
  // called Init leaves mem_ null, which std::free accepts.
  void TearDown() override {
    ExceptionLog_K::SetEcho(true);
    std::free(mem_);
  }
  // May be called repeatedly in one test: the old buffer is dropped and the same heap_ starts
  // over, so pointers from the earlier round are dead. The size must be a multiple of 32 for
  // aligned_alloc. The 0xCD fill keeps a test from passing just because fresh memory happened to
  // be zero. A failed ASSERT here returns from Init only, not from the calling test.
  void Init(unsigned long size) {
    std::free(mem_);
    mem_ = static_cast<unsigned char*>(std::aligned_alloc(32, size));
    std::memset(mem_, 0xCD, size);
    size_ = size;
    ASSERT_TRUE(heap_.s_Init(mem_, size));
  }
  unsigned char* Start() const { return mem_; }
  unsigned char* End() const { return mem_ + size_; }
  static uintptr_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
  // Reads the 32 bits just below a user pointer: the pad length for a padded block, or the second
  // header word when the block has no pad.
  static uint32_t WordBefore(const void* p) { return *reinterpret_cast<const uint32_t*>(Addr(p) - 4); }
  // Allocates the whole largest free block from its top end.
  void* TakeLargest() { return heap_.s_malloc_end(heap_.s_GetLargestFree() - 8, 4); }

  BlockHeap_K heap_;
  unsigned char* mem_ = nullptr;
  unsigned long size_ = 0;
};

TEST_F(BlockHeapTest, FreshHeapIsOneFreeBlockBehindTheTable) {
  Init(8u << 20);
  EXPECT_EQ(heap_.s_GetFreeMem(), (8u << 20) - 48);
  EXPECT_EQ(heap_.s_GetNbFreeBlocks(), 1u);
  EXPECT_EQ(heap_.s_GetLargestFree(), heap_.s_GetFreeMem());
  // The limit lies just under four fifths of the buffer: 0.8 * 8388608 is 6710886.4.
  EXPECT_EQ(heap_.GetBestFitLimit(), Start() + 6710880);
  // Class 9 is the top row of the free table, and its entry 0 is the one big free block, whose
  // header sits at offset 48.
  EXPECT_EQ(heap_.GetEntry(9, 0), Start() + 48);
  EXPECT_EQ(heap_.s_GetAllocatedMem(), 0u);
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
}

// Init is deliberately not called, so heap_ is as its constructor left it.
TEST_F(BlockHeapTest, UnsetHeapAllocatesNothingAndIsSound) {
  EXPECT_EQ(heap_.s_malloc(16, 4), nullptr);
  EXPECT_EQ(heap_.s_malloc_end(16, 4), nullptr);
  EXPECT_EQ(heap_.s_GetFreeMem(), 0u);
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
  int x = 0;
  EXPECT_FALSE(heap_.s_free(&x));
}

TEST_F(BlockHeapTest, LeftoverShorterThan32BytesStaysInTheBlock) {
  struct Case {
    // fragments counts the free blocks of the whole heap, so the big one at the end is included: 1
    // means the hole was used up, 2 means a piece of it remains.
    unsigned long asked, usable, fragments;
  };
  // The hole is a block of 200 usable bytes (span 208) between two live ones.
  const Case cases[] = {{160, 160, 2}, {168, 168, 2}, {172, 200, 1}, {200, 200, 1}};
  // Asking 168 takes a span of 176 and leaves 208 - 176 = 32 bytes, just enough for a free block.
  // Asking 172 takes 180 and would leave 28, so the caller gets all 200 usable bytes instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    Init(64 << 10);
    void* a = heap_.s_malloc(100, 4);
    void* hole = heap_.s_malloc(200, 4);
    void* b = heap_.s_malloc(100, 4);
    ASSERT_TRUE(a && hole && b);
    heap_.s_free(hole);
    void* p = heap_.s_malloc(c.asked, 4);
    EXPECT_EQ(p, hole);
    EXPECT_EQ(heap_.GetUsableSize(p), c.usable);
    EXPECT_EQ(heap_.s_GetNbFreeBlocks(), c.fragments);
    EXPECT_EQ(heap_.s_VerifyMem(), 1);
  }
}

// Below the best-fit limit the smallest sufficient hole is taken even when a
// larger one lies lower; once the best fit lies above the limit, the
// lowest-address sufficient block is taken instead.
TEST_F(BlockHeapTest, PlacementIsBestFitBelowTheLimitAndLowestAddressAboveIt) {
  // The blocks of 1000 and 200 bytes stay allocated as walls. Without them the freed holes would
  // merge with each other or with the free tail, and the sizes below would no longer hold.
  Init(64 << 10);
  auto* limit = static_cast<unsigned char*>(heap_.GetBestFitLimit());
  ASSERT_TRUE(heap_.s_malloc(1000, 4));
  void* wideLow = heap_.s_malloc(504, 4);  // a hole of 512, low
  ASSERT_TRUE(heap_.s_malloc(1000, 4));
  void* exactLow = heap_.s_malloc(120, 4);  // a hole of 128, higher
  auto* filler = static_cast<unsigned char*>(heap_.s_malloc(1000, 4));
  ASSERT_TRUE(wideLow && exactLow && filler);
  // Fill up to past the limit.
  ASSERT_TRUE(heap_.s_malloc(static_cast<unsigned long>(limit - filler), 4));
  // The filling block starts 1008 bytes after filler and is limit - filler bytes long, so it ends
  // about 1000 bytes past the limit and the next blocks lie wholly above it.
  void* wideHigh = heap_.s_malloc(504, 4);
  ASSERT_TRUE(heap_.s_malloc(200, 4));
  void* exactHigh = heap_.s_malloc(120, 4);
  ASSERT_TRUE(heap_.s_malloc(200, 4));
  ASSERT_TRUE(wideHigh && exactHigh);
  ASSERT_GE(static_cast<unsigned char*>(wideHigh), limit);
  for (void* hole : {wideLow, exactLow, wideHigh, exactHigh}) ASSERT_TRUE(heap_.s_free(hole));

  // Best fit, not first fit: the 128-byte hole, above the lower 512-byte one.
  EXPECT_EQ(heap_.s_malloc(100, 4), exactLow);
  // The best fit left is the 128-byte hole above the limit: the lowest
  // sufficient block wins, the 512-byte hole below.
  EXPECT_EQ(heap_.s_malloc(100, 4), wideLow);
  // And again, from what that split left behind.
  EXPECT_EQ(heap_.s_malloc(100, 4), static_cast<unsigned char*>(wideLow) + 108);
  // A request for 100 takes a span of 108. From the 128-byte hole that would leave 20 bytes, so
  // the hole goes whole; from the 512-byte one it leaves a free block of 404, which starts 108
  // bytes further on and serves the third request.
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
}

// The six orders cover a block freed with a free neighbour below, above, on both sides or on
// neither. The third block also borders the free tail, so merging must reach that too.
TEST_F(BlockHeapTest, FreeingNeighboursInAnyOrderLeavesOneFreeBlock) {
  const std::array<std::array<int, 3>, 6> orders = {
      {{1, 0, 2}, {1, 2, 0}, {0, 1, 2}, {0, 2, 1}, {2, 0, 1}, {2, 1, 0}}};
  for (const auto& order : orders) {
    SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
    Init(64 << 10);
    void* blocks[3];
    for (void*& p : blocks) p = heap_.s_malloc(64, 4);
    for (int i : order) {
      // The span has to be read while the block is still live. Free memory counts whole spans, so
      // a 64-byte block gives back 72.
      const unsigned long before = heap_.s_GetFreeMem(), span = heap_.GetSpan(blocks[i]);
      ASSERT_TRUE(heap_.s_free(blocks[i]));
      EXPECT_EQ(heap_.s_GetFreeMem(), before + span);
      ASSERT_EQ(heap_.s_VerifyMem(), 1);
    }
    EXPECT_EQ(heap_.s_GetNbFreeBlocks(), 1u);
    EXPECT_EQ(heap_.GetEntry(9, 0), Start() + 48);
    // Merged blocks give their headers back as well, so the figure returns exactly to that of a
    // fresh heap.
    EXPECT_EQ(heap_.s_GetFreeMem(), size_ - 48);
  }
}

TEST_F(BlockHeapTest, AlignedBlocksAreFoundAgainThroughTheirPadWord) {
  for (unsigned long align : {4ul, 8ul, 16ul, 32ul, 64ul, 128ul, 256ul, 512ul}) {
    SCOPED_TRACE(align);
    Init(64 << 10);
    // This block takes 12 bytes from offset 48, so the next usable start would be offset 68.
    // Alignment 8 then needs a pad of 4 to reach 72, and alignment 16 a pad of 12 to reach 80.
    ASSERT_NE(heap_.s_malloc(4, 4), nullptr);  // puts the next block off any alignment above 4
    const unsigned long freeBefore = heap_.s_GetFreeMem();
    void* p = heap_.s_malloc(40, align);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Addr(p) % align, 0u);
    EXPECT_GE(heap_.GetUsableSize(p), 40u);
    const uintptr_t header = Addr(heap_.GetHeader(p));
    // What lies between the end of the 8-byte header and the user pointer is the pad.
    const unsigned long pad = Addr(p) - header - 8;
    if (align == 4) {
      EXPECT_EQ(pad, 0u);
      EXPECT_GE(WordBefore(p), 1024u);  // the header's own second word, no pad word
    } else {
      ASSERT_GT(pad, 0u);
      // The pad length is stored right below the user pointer, which is how the header is found
      // from the pointer alone. Pads for alignments up to 512 stay below 1024, while the header
      // word checked above is at least 1024, so the two cannot be confused.
      EXPECT_EQ(WordBefore(p), pad);
    }
    ASSERT_TRUE(heap_.s_free(p));
    EXPECT_EQ(heap_.s_GetFreeMem(), freeBefore);
    EXPECT_EQ(heap_.s_VerifyMem(), 1);
  }
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
}

TEST_F(BlockHeapTest, AlignmentAbove512IsRefused) {
  Init(64 << 10);
  EXPECT_EQ(heap_.s_malloc(16, 1024), nullptr);
  EXPECT_EQ(heap_.s_malloc_end(16, 1024), nullptr);
  // Each refusal is logged once. A request that merely finds no room logs nothing, as the top-end
  // failure test shows.
  EXPECT_EQ(ExceptionLog_K::Count(), 2);
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
}

TEST_F(BlockHeapTest, TopEndAllocationTakesTheEndOfTheLargestBlock) {
  Init(64 << 10);
  void* p = heap_.s_malloc_end(100, 32);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(Addr(p) % 32, 0u);
  EXPECT_EQ(static_cast<unsigned char*>(p) + heap_.GetUsableSize(p), End());
  // The pointer is rounded down to the alignment and the slack stays usable behind it. The
  // buffer's end is a multiple of 32, so 100 bytes become 128.
  EXPECT_LT(heap_.GetUsableSize(p), 100u + 32);
  EXPECT_EQ(heap_.s_GetNbFreeBlocks(), 1u);
  heap_.s_free(p);
  EXPECT_EQ(heap_.s_GetFreeMem(), size_ - 48);
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
}

TEST_F(BlockHeapTest, TopEndAllocationFailsWhenTheLargestBlockIsTooSmall) {
  Init(64 << 10);
  // The 16-byte blocks keep x and y apart, and TakeLargest removes the tail, so after the two
  // frees the only holes are 1000 and 600 usable bytes.
  void* x = heap_.s_malloc(1000, 4);
  ASSERT_NE(heap_.s_malloc(16, 4), nullptr);
  void* y = heap_.s_malloc(600, 4);
  ASSERT_NE(heap_.s_malloc(16, 4), nullptr);
  ASSERT_NE(TakeLargest(), nullptr);
  ASSERT_EQ(heap_.s_GetNbFreeBlocks(), 0u);
  heap_.s_free(x);
  heap_.s_free(y);

  // 1001 rounds up to 1004, more than the 1000 usable bytes of the largest hole. Lack of room is
  // an ordinary result and must not reach the log.
  EXPECT_EQ(heap_.s_malloc_end(1001, 4), nullptr);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  // Less than 32 bytes to spare: the whole block, from its usable start.
  void* whole = heap_.s_malloc_end(990, 4);
  EXPECT_EQ(whole, x);
  EXPECT_EQ(heap_.GetUsableSize(whole), 1000u);
  // Only y's hole is left now, too small for 700 but large enough for 500.
  EXPECT_EQ(heap_.s_malloc_end(700, 4), nullptr);
  EXPECT_NE(heap_.s_malloc(500, 4), nullptr);
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
}

TEST_F(BlockHeapTest, ReallocMovesWhenItCanAndWorksInPlaceWhenItCannot) {
  // Multiplying by 7 gives 256 different bytes before the pattern repeats, so data copied to a
  // shifted position shows up as a mismatch.
  auto fill = [](void* p, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i) static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(i * 7);
  };
  auto same = [](const void* p, unsigned long n) {
    for (unsigned long i = 0; i < n; ++i)
      if (static_cast<const unsigned char*>(p)[i] != static_cast<unsigned char>(i * 7)) return false;
    return true;
  };

  Init(64 << 10);
  void* a = heap_.s_malloc(200, 4);
  fill(a, 200);
  void* moved = heap_.s_realloc(a, 100);
  // Even a shrinking request moves the data while another free block can take it, so callers must
  // use the returned pointer.
  EXPECT_NE(moved, a);
  EXPECT_TRUE(same(moved, 100));

  // No free block anywhere: shrinking happens in place and frees the tail.
  Init(64 << 10);
  a = heap_.s_malloc(200, 4);
  fill(a, 200);
  ASSERT_NE(TakeLargest(), nullptr);
  EXPECT_EQ(heap_.s_realloc(a, 100), a);
  EXPECT_EQ(heap_.GetUsableSize(a), 100u);
  // The 100 bytes cut off are well over the 32-byte minimum, so they become a free block of their
  // own.
  EXPECT_EQ(heap_.s_GetNbFreeBlocks(), 1u);
  EXPECT_TRUE(same(a, 100));
  EXPECT_EQ(heap_.s_VerifyMem(), 1);

  // Growing into the free neighbour, and failing when even that is short.
  Init(64 << 10);
  a = heap_.s_malloc(200, 4);
  void* b = heap_.s_malloc(200, 4);
  fill(a, 200);
  ASSERT_NE(TakeLargest(), nullptr);
  heap_.s_free(b);
  // Block a and the freed neighbour together offer 200 + 208 = 408 usable bytes. That is short of
  // 1000, and the failed call must leave a allocated with its contents; 300 then fits. The failing
  // call comes first because success uses up part of the neighbour.
  EXPECT_EQ(heap_.s_realloc(a, 1000), nullptr);
  EXPECT_TRUE(same(a, 200));
  EXPECT_EQ(heap_.s_realloc(a, 300), a);
  EXPECT_GE(heap_.GetUsableSize(a), 300u);
  EXPECT_TRUE(same(a, 200));
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
  // A null pointer is not treated as a plain allocation request.
  EXPECT_EQ(heap_.s_realloc(nullptr, 16), nullptr);
}

TEST_F(BlockHeapTest, EleventhFreeBlockOfAClassGrowsTheTable) {
  Init(64 << 10);
  std::vector<void*> blocks;
  for (int i = 0; i < 24; ++i) blocks.push_back(heap_.s_malloc(16, 4));
  for (int n = 1; n <= 11; ++n) {
    EXPECT_EQ(heap_.GetCapacity(), 16u) << n;
    // Only blocks with even indices are freed. Their odd neighbours stay live, so nothing merges
    // and each free adds one entry to class 0.
    heap_.s_free(blocks[2 * (n - 1)]);
    ASSERT_EQ(heap_.s_VerifyMem(), 1);
  }
  EXPECT_EQ(heap_.GetCapacity(), 24u);
  EXPECT_EQ(heap_.GetCount(0), 11u);
  // The table now lives in a block of the heap.
  EXPECT_NE(heap_.GetHeader(heap_.GetRows()), nullptr);
  // The table has 10 rows, one per size class, with 24 entries of 8 bytes each: 1920 bytes.
  EXPECT_EQ(heap_.GetUsableSize(heap_.GetRows()), 10u * 24 * 8);
}

TEST_F(BlockHeapTest, FailedTableGrowthIsReportedAndTheHeapStaysSound) {
  Init(4096);
  std::vector<void*> blocks;
  while (void* p = heap_.s_malloc(16, 4)) blocks.push_back(p);
  // Each 16-byte block spans 24 bytes, so the 4048 bytes behind the first 48 hold 168 of them.
  ASSERT_GT(blocks.size(), 100u);
  bool growthReported = false, fullReported = false;
  // Freeing every other block leaves isolated 24-byte holes. Class 0 overflows its 16 entries, yet
  // no hole can hold a larger table. The log is read after each free because only the last message
  // is kept.
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    heap_.s_free(blocks[i]);
    const std::string last = ExceptionLog_K::LastMessage();
    growthReported |= last == "Memory error: the free table cannot grow !";
    fullReported |= last == "Memory error: free table full, block lost !";
    ASSERT_EQ(heap_.s_VerifyMem(), 1) << i;
    ASSERT_LE(heap_.GetCount(0), heap_.GetCapacity());
  }
  EXPECT_TRUE(growthReported);
  EXPECT_TRUE(fullReported);
  // Each odd block joins the holes on both sides, including those that had no table entry.
  for (std::size_t i = 1; i < blocks.size(); i += 2) {
    heap_.s_free(blocks[i]);
    ASSERT_EQ(heap_.s_VerifyMem(), 1) << i;
  }
  // Merging took the kept-out blocks back; once there was room the table grew.
  EXPECT_EQ(heap_.GetLostBlocks(), 0u);
  EXPECT_GT(heap_.GetCapacity(), 16u);
  // The grown table occupies a block inside the heap and can split the free memory in two.
  EXPECT_LE(heap_.s_GetNbFreeBlocks(), 2u);
  EXPECT_NE(heap_.s_malloc(1000, 4), nullptr);
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
}

TEST_F(BlockHeapTest, WalksWorkOnAFullHeap) {
  Init(64 << 10);
  long n = 0;
  while (heap_.s_malloc(100, 4)) ++n;
  // With spans of 108, 606 blocks leave 40 bytes free. That remnant is far too small for class 9,
  // so the walks have no entry block there to start from.
  ASSERT_EQ(heap_.GetCount(9), 0u);
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
  // Marking with 0 leaves each live block unmarked, so the count must equal n; marking with 1 must
  // bring it to zero.
  heap_.s_MarkMem(0);
  EXPECT_EQ(heap_.s_ShowUnMarkedMem(), n);
  heap_.s_MarkMem(1);
  EXPECT_EQ(heap_.s_ShowUnMarkedMem(), 0);
  EXPECT_EQ(heap_.s_getnbfindalloc(Start(), End()), n);
  char text[64] = "";
  heap_.s_getfindalloc(0, text, Start(), End());
  EXPECT_STREQ(text, "| Size : 100/108 |\n");
}

TEST_F(BlockHeapTest, WalksListTheBlocksBelowTheEntryBlockFromTheHighestDown) {
  Init(64 << 10);
  void* a = heap_.s_malloc(100, 4);
  heap_.s_malloc(200, 4);
  heap_.s_malloc(300, 4);
  char text[64] = "";
  heap_.s_getfindalloc(0, text, Start(), End());
  EXPECT_STREQ(text, "| Size : 300/308 |\n");
  // Index 0 is the highest live block, so index 2 is the first one allocated. The text gives
  // usable size, then span.
  heap_.s_getfindalloc(2, text, Start(), End());
  EXPECT_STREQ(text, "| Size : 100/108 |\n");
  // Only the blocks overlapping the range count.
  EXPECT_EQ(heap_.s_getnbfindalloc(a, a), 1);
  // The last byte of the buffer belongs to the free tail, which is not an allocation.
  EXPECT_EQ(heap_.s_getnbfindalloc(End() - 1, End()), 0);
}

TEST_F(BlockHeapTest, BrokenHeadersAreReportedAndLeftAlone) {
  struct Case {
    const char* name;
    bool breakFreeBlock;  // else the live block's header
    const char* message;
  };
  const Case cases[] = {
      {"free", false, "Memory error: Free of an invalid block !"},
      {"realloc", false, "Memory Integrity Error (Realloc) !"},
      {"alloc", true, "Memory Integrity Error (Alloc) !"},
      {"alloc end", true, "Memory Integrity Error (Alloc End)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Init(64 << 10);
    // The log is cleared per case because the count below must be exactly one.
    ExceptionLog_K::Clear();
    void* a = heap_.s_malloc(64, 4);
    auto* header = const_cast<uint32_t*>(static_cast<const uint32_t*>(heap_.GetHeader(a)));
    // The free block behind a: breaking its back link breaks both headers' check.
    auto* freeHeader = const_cast<uint32_t*>(static_cast<const uint32_t*>(heap_.GetEntry(9, 0)));
    uint32_t* broken = c.breakFreeBlock ? freeHeader : header + 1;
    const uint32_t saved = *broken;
    *broken ^= 0x40;
    // The walk reports damage through its return value alone; the single log entry expected below
    // comes from the operation under test.
    EXPECT_EQ(heap_.s_VerifyMem(), 0);
    const unsigned long freeMem = heap_.s_GetFreeMem();
    // The value 1 means that no pointer-returning call was made, as in the free case; the other
    // cases must replace it with null.
    void* result = reinterpret_cast<void*>(1);
    if (std::string(c.name) == "free") {
      EXPECT_FALSE(heap_.s_free(a));
    }
    if (std::string(c.name) == "realloc") result = heap_.s_realloc(a, 32);
    if (std::string(c.name) == "alloc") result = heap_.s_malloc(32, 4);
    if (std::string(c.name) == "alloc end") result = heap_.s_malloc_end(32, 4);
    EXPECT_TRUE(result == nullptr || result == reinterpret_cast<void*>(1));
    EXPECT_EQ(ExceptionLog_K::Count(), 1);
    EXPECT_STREQ(ExceptionLog_K::LastMessage(), c.message);
    EXPECT_STREQ(ExceptionLog_K::LastExpression(), "s_QuickTestIntegrity(block)");
    *broken = saved;
    // With the flipped bit restored the heap must verify again, which shows that the refused call
    // changed nothing else.
    EXPECT_EQ(heap_.s_VerifyMem(), 1);
    EXPECT_EQ(heap_.s_GetFreeMem(), freeMem);
  }
}

TEST_F(BlockHeapTest, ForeignPointersAndDoubleFreesAreRefused) {
  Init(64 << 10);
  auto* a = static_cast<unsigned char*>(heap_.s_malloc(64, 4));
  int outside = 0;
  EXPECT_FALSE(heap_.s_free(&outside));
  // The word below a + 4 is part of a's own data, not a header.
  EXPECT_FALSE(heap_.s_free(a + 4));
  ASSERT_TRUE(heap_.s_free(a));
  EXPECT_FALSE(heap_.s_free(a));
  EXPECT_EQ(ExceptionLog_K::Count(), 3);
  EXPECT_EQ(heap_.s_VerifyMem(), 1);
  EXPECT_EQ(heap_.s_GetFreeMem(), size_ - 48);
}

// Random allocations, top-end allocations, frees and reallocations against a
// list of what should be live, with the integrity walk after every step.
TEST_F(BlockHeapTest, RandomSequenceMatchesAReferenceModel) {
  // One block the model expects to be live: the size asked for, not the usable size, and the byte
  // its contents were filled with.
  struct Live {
    unsigned char* p;
    unsigned long size;
    unsigned char fill;
  };
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    Init(256 << 10);
    // Fixed seeds and plain modulo on mt19937 make a failing sequence repeat exactly.
    std::mt19937 rng(seed);
    std::vector<Live> live;
    unsigned char nextFill = 1;
    // Of the sizes, 70 percent lie in 0 to 128, 25 percent in 129 to 2048 and 5 percent in 2049 to
    // 16384. Zero is a valid request here.
    auto pickSize = [&]() -> unsigned long {
      const unsigned r = rng() % 100;
      if (r < 70) return rng() % 129;
      if (r < 95) return 129 + rng() % 1920;
      return 2049 + rng() % 14336;
    };
    // The largest span a request can require: size 40 at alignment 16 gives 60, made of an 8-byte
    // header, up to 12 bytes of pad and 40 usable. A null result is accepted only if the largest
    // free block is smaller than this.
    auto need = [](unsigned long size, unsigned long align) { return ((size + 3) & ~3ul) + align + 4; };
    auto give = [&](unsigned char* p, unsigned long size, unsigned long align) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u);
      EXPECT_GE(heap_.GetUsableSize(p), size);
      std::memset(p, nextFill, size);
      live.push_back({p, size, nextFill});
      // Fill bytes run from 1 to 250 and start again at 1, so blocks allocated close together in
      // time differ.
      nextFill = static_cast<unsigned char>(nextFill % 250 + 1);
    };
    auto intact = [](const Live& l, unsigned long n) {
      for (unsigned long i = 0; i < n; ++i)
        if (l.p[i] != l.fill) return false;
      return true;
    };

    for (int step = 0; step < 6000; ++step) {
      const unsigned r = rng() % 100;
      const unsigned long align = std::array<unsigned long, 8>{4, 4, 4, 8, 16, 32, 64, 128}[rng() % 8];
      // An empty list forces an allocation, since the branches for free and realloc take a
      // remainder by live.size().
      if (r < 40 || live.empty()) {
        const unsigned long size = pickSize();
        auto* p = static_cast<unsigned char*>(heap_.s_malloc(size, align));
        if (p)
          give(p, size, align);
        else
          EXPECT_LT(heap_.s_GetLargestFree(), need(size, align));
      } else if (r < 50) {
        const unsigned long size = pickSize();
        auto* p = static_cast<unsigned char*>(heap_.s_malloc_end(size, align));
        if (p)
          give(p, size, align);
        else
          EXPECT_LT(heap_.s_GetLargestFree(), need(size, align));
      } else if (r < 80) {
        const std::size_t i = rng() % live.size();
        ASSERT_TRUE(intact(live[i], live[i].size));
        ASSERT_TRUE(heap_.s_free(live[i].p));
        // The order of the list has no meaning, so the last entry fills the gap.
        live[i] = live.back();
        live.pop_back();
      } else {
        const std::size_t i = rng() % live.size();
        const unsigned long size = pickSize();
        auto* q = static_cast<unsigned char*>(heap_.s_realloc(live[i].p, size));
        if (q) {
          // Only the smaller of the old and new sizes must survive a realloc. The check uses a
          // copy with the new pointer because the old one may be dead. On null nothing changes,
          // and the old entry stays in the model.
          Live moved = live[i];
          moved.p = q;
          EXPECT_TRUE(intact(moved, std::min(size, live[i].size)));
          live[i] = live.back();
          live.pop_back();
          give(q, size, 4);
        }
      }

      ASSERT_EQ(heap_.s_VerifyMem(), 1) << step;
      // Every live block keeps its bytes, no two overlap, and the figures add up.
      std::vector<const Live*> byAddress;
      unsigned long spans = 0, usable = 0;
      for (const Live& l : live) {
        // Checking only the two end bytes keeps each step cheap; the whole block is compared when
        // it is freed.
        ASSERT_TRUE(l.size == 0 || (l.p[0] == l.fill && l.p[l.size - 1] == l.fill)) << step;
        spans += heap_.GetSpan(l.p);
        usable += heap_.GetUsableSize(l.p);
        byAddress.push_back(&l);
      }
      std::sort(byAddress.begin(), byAddress.end(), [](const Live* a, const Live* b) { return a->p < b->p; });
      // Once sorted by address, comparing neighbours is enough: the usable end of one block must
      // not pass the header of the next.
      for (std::size_t k = 1; k < byAddress.size(); ++k)
        ASSERT_LE(reinterpret_cast<uintptr_t>(byAddress[k - 1]->p) + heap_.GetUsableSize(byAddress[k - 1]->p),
                  reinterpret_cast<uintptr_t>(heap_.GetHeader(byAddress[k]->p)));
      // A capacity above 16 means the table sits in a heap block that the model does not list, so
      // it is added by hand.
      if (heap_.GetCapacity() > 16) {
        spans += heap_.GetSpan(heap_.GetRows());
        usable += heap_.GetUsableSize(heap_.GetRows());
      }
      ASSERT_EQ(heap_.s_GetFreeMem() + spans, size_ - 48) << step;
      // Allocated memory counts usable bytes only, whereas the free figure above balances against
      // whole spans.
      ASSERT_EQ(heap_.s_GetAllocatedMem(), usable) << step;
    }
    for (const Live& l : live) ASSERT_TRUE(heap_.s_free(l.p));
    EXPECT_EQ(heap_.s_VerifyMem(), 1);
    EXPECT_LE(heap_.s_GetNbFreeBlocks(), heap_.GetCapacity() > 16 ? 2u : 1u);
    EXPECT_EQ(heap_.GetLostBlocks(), 0u);
  }
}

}  // namespace

}  // namespace blockheap_ktest

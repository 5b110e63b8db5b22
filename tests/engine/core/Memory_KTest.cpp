#include "engine/core/Memory_K.h"

#include <gtest/gtest.h>

#include "tests/support/HeapProbe.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/core/Exception_K.h"
#include "host/os/Options.h"
#include "host/os/Os.h"

namespace memory_ktest {

namespace {

// A manager over a buffer of the test's own, so counts start from nothing.
class TestMemoryManager : public Hi_MemoryManager_K {
 public:
  bool InitOver(void* base, unsigned long size) {
    heapBase_ = static_cast<unsigned char*>(base);
    heapEnd_ = heapBase_ + size;
    return Init();
  }
};

class MemoryManagerTest : public ::testing::Test {
 protected:
  static constexpr unsigned long kSize = 1u << 20;
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
    mem_ = std::aligned_alloc(32, kSize);
    ASSERT_TRUE(mm_.InitOver(mem_, kSize));
  }
  void TearDown() override {
    ExceptionLog_K::SetEcho(true);
    std::free(mem_);
  }
  void* mem_ = nullptr;
  TestMemoryManager mm_;
};

TEST_F(MemoryManagerTest, FreshHeapHoldsOnlyTheTable) {
  EXPECT_EQ(mm_.GetHeapSize(), kSize);
  EXPECT_EQ(mm_.GetHeapBase(), mem_);
  EXPECT_EQ(mm_.GetMemUsed(), 48u);
  EXPECT_EQ(mm_.GetFragments(), 1u);
  EXPECT_EQ(mm_.GetLargestFree(), mm_.GetFreeMem());
  EXPECT_EQ(mm_.GetNbAlloc(), 0);
  EXPECT_EQ(mm_.VerifyMem(), 1);
}

TEST_F(MemoryManagerTest, OnlyLiveBlocksAreCounted) {
  mm_.Free(nullptr);
  EXPECT_EQ(mm_.GetNbAlloc(), 0);
  EXPECT_EQ(mm_.GetFrameNbAlloc(), 0);

  EXPECT_EQ(mm_.Alloc(kSize * 2, "Too big", "File", 1, 4), nullptr);
  EXPECT_EQ(mm_.GetNbAlloc(), 0);
  EXPECT_EQ(mm_.GetFrameNbAlloc(), 1);
  EXPECT_EQ(mm_.AllocEnd(kSize * 2, "Too big", "File", 1, 4), nullptr);
  EXPECT_EQ(mm_.GetNbAlloc(), 0);
  EXPECT_EQ(mm_.GetFrameNbAlloc(), 1);

  void* empty = mm_.Alloc(0, "Empty", "File", 1, 4);
  ASSERT_NE(empty, nullptr);
  void* top = mm_.AllocEnd(64, "Top", "File", 1, 32);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(mm_.GetNbAlloc(), 2);
  mm_.Free(empty);
  mm_.Free(top);
  EXPECT_EQ(mm_.GetNbAlloc(), 0);
  // A pointer the heap does not know changes nothing either.
  int outside = 0;
  mm_.Free(&outside);
  EXPECT_EQ(mm_.GetNbAlloc(), 0);
  EXPECT_EQ(mm_.GetAllocatedMem(), 0u);
  EXPECT_EQ(mm_.GetMemUsed(), 48u);
}

TEST_F(MemoryManagerTest, OutOfMemoryReportNamesTheSizeAndTheComment) {
  struct Case {
    unsigned long size;
    const char* comment;
    const char* message;
  };
  const Case cases[] = {
      {64ul << 20, "Texture", "Not enough mem; alloc: 65536kb \"Texture\""},
      {(2ul << 20) + 5, "", "Not enough mem; alloc: 2048kb \"\""},
      {(2ul << 20) + 1023, nullptr, "Not enough mem; alloc: 2048kb \"\""},
  };
  for (const Case& c : cases) {
    ExceptionLog_K::Clear();
    EXPECT_EQ(mm_.Alloc(c.size, c.comment, "File", 1, 4), nullptr);
    EXPECT_EQ(ExceptionLog_K::Count(), 1);
    EXPECT_STREQ(ExceptionLog_K::LastExpression(), "mem");
    EXPECT_STREQ(ExceptionLog_K::LastMessage(), c.message);
  }
}

TEST_F(MemoryManagerTest, OutOfMemoryReportOfALongCommentStaysInItsText) {
  const std::string comment(2000, 'x');
  EXPECT_EQ(mm_.Alloc(64ul << 20, comment.c_str(), "File", 1, 4), nullptr);
  const std::string message = ExceptionLog_K::LastMessage();
  EXPECT_LE(message.size(), 511u);
  EXPECT_EQ(message.rfind("Not enough mem; alloc: 65536kb \"xxx", 0), 0u);
  EXPECT_EQ(message.back(), '"');
}

TEST_F(MemoryManagerTest, ReallocOfNullAllocatesAndAFailedReallocKeepsTheBlock) {
  auto* p = static_cast<unsigned char*>(mm_.Realloc(nullptr, 100, "Fresh", "File", 1));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mm_.GetNbAlloc(), 1);
  EXPECT_GE(mm_.Heap().GetUsableSize(p), 100u);
  std::memset(p, 0x5A, 100);

  EXPECT_EQ(mm_.Realloc(p, 64ul << 20, "Grow", "File", 1), nullptr);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Not enough mem; re-alloc: 65536kb \"Grow\"");
  EXPECT_EQ(mm_.GetNbAlloc(), 1);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0x5A);

  auto* q = static_cast<unsigned char*>(mm_.Realloc(p, 300, "Grow", "File", 1));
  ASSERT_NE(q, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(q[i], 0x5A);
  EXPECT_EQ(mm_.GetNbAlloc(), 1);
  mm_.Free(q);
  EXPECT_EQ(mm_.GetNbAlloc(), 0);
  EXPECT_EQ(mm_.VerifyMem(), 1);
}

TEST_F(MemoryManagerTest, ShutReportsLeaksBeyondOneBlock) {
  for (int live = 0; live <= 3; ++live) {
    SCOPED_TRACE(live);
    ASSERT_TRUE(mm_.InitOver(mem_, kSize));
    for (int i = 0; i < live; ++i) mm_.Alloc(32, "Leak", "File", 1, 4);
    ExceptionLog_K::Clear();
    mm_.Shut();
    if (live > 1) {
      EXPECT_EQ(ExceptionLog_K::Count(), 1);
      EXPECT_STREQ(ExceptionLog_K::LastExpression(), "NbLeak==1");
      EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Leaks Found");
    } else {
      EXPECT_EQ(ExceptionLog_K::Count(), 0);
    }
  }
}

TEST_F(MemoryManagerTest, StatisticsWindowClosesAfterTwoSeconds) {
  void* p = mm_.Alloc(4096, "Window", "File", 1, 4);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(mm_.Update(1.0f));
  EXPECT_FALSE(mm_.Update(1.0f));
  EXPECT_EQ(mm_.GetMaxMemUsed(), 0u);
  EXPECT_TRUE(mm_.Update(0.5f));
  EXPECT_EQ(mm_.GetFrameNbAlloc(), 0);
  EXPECT_EQ(mm_.GetMaxMemUsed(), mm_.GetMemUsed());
  mm_.Free(p);
  EXPECT_TRUE(mm_.Update(2.5f));
  EXPECT_GT(mm_.GetMaxMemUsed(), mm_.GetMemUsed());
}

TEST_F(MemoryManagerTest, CallStackBufferIsClearedWithinItsCount) {
  uint32_t buffer[12];
  for (long count : {3l, 20l}) {
    std::memset(buffer, 0xFF, sizeof buffer);
    mm_.SetCallStackPtrs(buffer, count);
    for (long i = 0; i < 12; ++i) EXPECT_EQ(buffer[i], i < count && i < 8 ? 0u : 0xFFFFFFFFu) << count << " " << i;
  }
}

TEST_F(MemoryManagerTest, OtherThreadsAreRefused) {
  void* p = mm_.Alloc(64, "Main", "File", 1, 4);
  void* fromThread = reinterpret_cast<void*>(1);
  std::thread([&] {
    fromThread = mm_.Alloc(64, "Thread", "File", 1, 4);
    mm_.Free(p);
  }).join();
  EXPECT_EQ(fromThread, nullptr);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Memory error: engine heap used off the main thread !");
  EXPECT_EQ(mm_.GetNbAlloc(), 1);
  EXPECT_NE(mm_.Heap().GetHeader(p), nullptr);
  mm_.Free(p);
  EXPECT_EQ(mm_.GetNbAlloc(), 0);
}

// The program's manager over the host's main arena.
class MemManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
    host::os::Init();
    ASSERT_TRUE(MemManager.Init());
  }
  void TearDown() override { ExceptionLog_K::SetEcho(true); }
};

TEST_F(MemManagerTest, HeapSpansTheArenaLessItsTopAndStartsFilled) {
  auto* lo = static_cast<unsigned char*>(host::os::GetArenaLo());
  auto* hi = static_cast<unsigned char*>(host::os::GetArenaHi());
  EXPECT_EQ(MemManager.GetHeapBase(), lo);
  EXPECT_EQ(MemManager.GetHeapSize(), static_cast<unsigned long>(hi - lo) - 64000);
  auto* p = static_cast<unsigned char*>(K_Alloc(64, "Fill", __FILE__, __LINE__, 4));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(p[i], 0x0E);
  EXPECT_EQ(K_Verify(), 1);
  K_Free(p);
}

TEST_F(MemManagerTest, InitAgainStartsAFreshHeap) {
  void* a = K_Alloc(1000, "Before", __FILE__, __LINE__, 4);
  ASSERT_NE(a, nullptr);
  ASSERT_TRUE(MemManager.Init());
  EXPECT_EQ(MemManager.GetNbAlloc(), 0);
  EXPECT_EQ(MemManager.GetMemUsed(), 48u);
  void* b = K_Alloc(1000, "After", __FILE__, __LINE__, 4);
  EXPECT_NE(b, nullptr);
  K_Free(b);
  EXPECT_EQ(K_Verify(), 1);
}

TEST_F(MemManagerTest, EntryPointsReachTheHeap) {
  void* end = K_AllocEnd(256, "End", __FILE__, __LINE__, 32);
  void* contiguous = K_AllocContiguous(256, "Contiguous", __FILE__, __LINE__, 32);
  ASSERT_TRUE(end && contiguous);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(contiguous) % 32, 0u);
  void* grown = K_Realloc(nullptr, 64);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(MemManager.GetNbAlloc(), 3);
  K_Free(end);
  K_FreeContiguous(contiguous);
  K_Free(grown);
  EXPECT_EQ(MemManager.GetNbAlloc(), 0);
  EXPECT_EQ(MemManager.GetMemUsed(), 48u);
}

TEST_F(MemManagerTest, BrokenHeaderFailsTheCheck) {
  void* p = K_Alloc(64, "Victim", __FILE__, __LINE__, 4);
  auto* header = BlockHeaderOf(p);
  const uint32_t saved = header[0];
  header[0] ^= 0x4;
  EXPECT_EQ(K_Verify(), 0);
  header[0] = saved;
  EXPECT_EQ(K_Verify(), 1);
  K_Free(p);
}

struct Tagged : MemObject_K {
  int value = 7;
};
struct Huge : MemObject_K {
  Huge() { constructed = true; }
  static inline bool constructed = false;
  unsigned char bytes[32u << 20];
};

TEST_F(MemManagerTest, EngineObjectsComeFromTheHeapAndFailWithNull) {
  Tagged* one = K_NEW("Tagged") Tagged();
  Tagged* plain = new Tagged();
  Tagged* many = new Tagged[4];
  ASSERT_TRUE(one && plain && many);
  EXPECT_NE(MemManager.Heap().GetHeader(one), nullptr);
  EXPECT_EQ(many[3].value, 7);
  EXPECT_EQ(MemManager.GetNbAlloc(), 3);
  delete one;
  delete plain;
  delete[] many;
  EXPECT_EQ(MemManager.GetNbAlloc(), 0);

  Huge* huge = new Huge();
  EXPECT_EQ(huge, nullptr);
  EXPECT_FALSE(Huge::constructed);
  EXPECT_EQ(std::string(ExceptionLog_K::LastMessage()).rfind("Not enough mem; alloc: 32768kb \"Anonymous New\"", 0),
            0u);
}

}  // namespace

namespace {

TEST_F(MemManagerTest, SmallBlocksGivenBackServeTheNextRequestsAndTheFiguresStayExact) {
  const unsigned long used = MemManager.GetMemUsed();
  void* a = K_Alloc(40, "A", __FILE__, __LINE__, 4);
  ASSERT_NE(a, nullptr);
  K_Free(a);
  void* b = K_Alloc(40, "B", __FILE__, __LINE__, 4);
  EXPECT_EQ(b, a) << "the kept block serves a request of its size";
  void* big = K_Alloc(4096, "Big", __FILE__, __LINE__, 4);
  K_Free(big);
  K_Free(b);
  EXPECT_EQ(MemManager.GetNbAlloc(), 0);
  EXPECT_EQ(MemManager.GetMemUsed(), used) << "kept blocks are given back before the figures are read";
  EXPECT_EQ(K_Verify(), 1);
}

TEST_F(MemManagerTest, ASmallBlockFreedTwiceIsReportedOnce) {
  void* a = K_Alloc(24, "A", __FILE__, __LINE__, 4);
  K_Free(a);
  ExceptionLog_K::Clear();
  ExceptionLog_K::SetEcho(false);
  K_Free(a);
  ExceptionLog_K::SetEcho(true);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  void* x = K_Alloc(24, "X", __FILE__, __LINE__, 4);
  void* y = K_Alloc(24, "Y", __FILE__, __LINE__, 4);
  EXPECT_NE(x, y) << "the block was kept once, not twice";
  K_Free(x);
  K_Free(y);
  EXPECT_EQ(K_Verify(), 1);
}

// Blocks up to 2,048 usable bytes are kept after K_Free (they stay allocated
// for the heap); larger ones go back to the heap at once.
TEST_F(MemManagerTest, BlocksUpTo2048BytesAreKeptAndLargerOnesGoBack) {
  struct Case {
    unsigned long size;
    bool kept;
  };
  const Case cases[] = {{1, true}, {16, true}, {512, true}, {513, true}, {1500, true},
                        {2048, true}, {2112, false}, {4096, false}};
  for (const Case& c : cases) {
    void* p = K_Alloc(c.size, "Probe", __FILE__, __LINE__, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_GE(MemManager.Heap().GetUsableSize(p), c.size);
    K_Free(p);
    EXPECT_EQ(MemManager.Heap().GetHeader(p) != nullptr, c.kept) << c.size << " bytes";
    if (c.kept) {
      void* again = K_Alloc(c.size, "Again", __FILE__, __LINE__, 4);
      EXPECT_EQ(again, p) << c.size << " bytes: the kept block serves the next request of its size";
      K_Free(again);
    }
  }
  EXPECT_EQ(MemManager.GetMemUsed(), 48u);
  EXPECT_EQ(K_Verify(), 1);
}

// A class keeps a 1,024th of the heap at most, and never more than 64 KiB.
TEST_F(MemManagerTest, AClassKeepsNoMoreThanItsShareOfTheHeap) {
  struct Case {
    std::size_t arena;
    unsigned long size;
    int kept;
  };
  const Case cases[] = {
      {(16u << 20) + 64000, 1024, 16},   // 16 KiB of 1,024-byte blocks
      {(16u << 20) + 64000, 64, 256},    // 16 KiB of 64-byte blocks
      {(128u << 20) + 64000, 2048, 32},  // capped at 64 KiB
  };
  const std::size_t usual = host::GetOptions().mainArenaBytes;
  for (const Case& c : cases) {
    UseHeapOf(c.arena);
    constexpr int kBlocks = 300;
    void* blocks[kBlocks];
    for (void*& p : blocks) ASSERT_NE(p = K_Alloc(c.size, "Kept", __FILE__, __LINE__, 4), nullptr);
    for (void* p : blocks) K_Free(p);
    int kept = 0;
    for (void* p : blocks) kept += MemManager.Heap().GetHeader(p) != nullptr;
    EXPECT_EQ(kept, c.kept) << c.size << " bytes in a heap of " << c.arena;
    EXPECT_EQ(MemManager.GetNbAlloc(), 0);
    EXPECT_EQ(MemManager.GetMemUsed(), 48u);
  }
  UseHeapOf(usual);
}

// A block that went back to the heap and was absorbed by its free
// predecessor keeps its old header inside the free block; freeing it again
// must be refused, not kept for the next request. Two sizes of the
// predecessor put the block behind an alignment pad and right on its header.
TEST_F(MemManagerTest, AFreeOfABlockAbsorbedByItsNeighbourIsRefused) {
  for (unsigned long before : {4096ul, 4104ul}) {
    ASSERT_TRUE(MemManager.Init());
    void* x = K_Alloc(before, "X", __FILE__, __LINE__, 4);  // too large to be kept
    void* a = K_Alloc(64, "A", __FILE__, __LINE__, 4);
    void* guard = K_Alloc(64, "Guard", __FILE__, __LINE__, 4);
    ASSERT_TRUE(x && a && guard);
    ASSERT_LT(x, a);
    K_Free(x);
    K_Free(a);
    MemManager.GetFreeMem();  // a goes back to the heap and merges into x's free block
    ASSERT_EQ(MemManager.Heap().GetHeader(a), nullptr);
    ExceptionLog_K::Clear();
    K_Free(a);
    EXPECT_EQ(ExceptionLog_K::Count(), 1) << before;
    EXPECT_EQ(K_Verify(), 1);
    void* one = K_Alloc(64, "One", __FILE__, __LINE__, 4);
    void* two = K_Alloc(64, "Two", __FILE__, __LINE__, 4);
    EXPECT_NE(one, two) << before;
    K_Free(one);
    K_Free(two);
    K_Free(guard);
    EXPECT_EQ(MemManager.GetMemUsed(), 48u);
  }
}

// A block freed, then absorbed when its predecessor is freed, leaves its
// header inside the merged free block; a second free of it is refused with a
// report at once, and the heap stays sound. Sizes of the predecessor put the
// block behind an alignment pad and right on its header.
TEST_F(MemManagerTest, ASecondFreeOfAMergedBlockIsRefused) {
  for (unsigned long before : {4096ul, 4104ul}) {
    SCOPED_TRACE(before);
    ASSERT_TRUE(MemManager.Init());
    void* x = K_Alloc(before, "X", __FILE__, __LINE__, 4);  // too large to be kept
    void* a = K_Alloc(64, "A", __FILE__, __LINE__, 4);
    void* c = K_Alloc(64, "C", __FILE__, __LINE__, 4);
    void* guard = K_Alloc(64, "Guard", __FILE__, __LINE__, 4);
    ASSERT_TRUE(a && c && guard);
    ASSERT_LT(a, c);
    K_Free(c);
    MemManager.GetFreeMem();  // c goes back to the heap
    K_Free(a);
    MemManager.GetFreeMem();  // a goes back and absorbs c's free block
    ASSERT_EQ(MemManager.Heap().GetHeader(c), nullptr);
    ExceptionLog_K::Clear();
    K_Free(c);
    EXPECT_EQ(ExceptionLog_K::Count(), 1);  // at once, not when kept blocks go back
    // The stale pointer is not kept for the next request of its size.
    void* one = K_Alloc(64, "One", __FILE__, __LINE__, 4);
    void* two = K_Alloc(64, "Two", __FILE__, __LINE__, 4);
    EXPECT_NE(one, c);
    EXPECT_NE(two, c);
    EXPECT_NE(one, two);
    K_Free(one);
    K_Free(two);
    K_Free(guard);
    K_Free(x);
    EXPECT_EQ(ExceptionLog_K::Count(), 1);
    EXPECT_EQ(K_Verify(), 1);
  }
}

// A pointer into the middle of a live block is not a block, even where the
// block's bytes copy a real header: the free is refused with a report and the
// block stays whole.
TEST_F(MemManagerTest, AFreeOfAPointerIntoABlockIsRefused) {
  void* before = K_Alloc(64, "Before", __FILE__, __LINE__, 4);
  auto* a = static_cast<unsigned char*>(K_Alloc(256, "A", __FILE__, __LINE__, 4));
  void* guard = K_Alloc(64, "Guard", __FILE__, __LINE__, 4);
  ASSERT_TRUE(a && guard);
  // The block's own header, copied inside it where a block of its alignment
  // would keep it (whatever pad word stands before the usable area).
  const auto* hdr = static_cast<const unsigned char*>(MemManager.Heap().GetHeader(a));
  ASSERT_NE(hdr, nullptr);
  const long pad = a - 8 - hdr;
  std::memcpy(a + 64 - 8 - pad, hdr, 8);
  if (pad) std::memcpy(a + 64 - 4, a - 4, 4);
  for (unsigned char* inside : {a + 64, a + 100}) {
    ExceptionLog_K::Clear();
    K_Free(inside);
    EXPECT_EQ(ExceptionLog_K::Count(), 1) << inside - a;  // at once
    // Nothing handed out, of any size that could come from the rest of the
    // block, lies inside it.
    for (unsigned long size = 16; size <= 192; size += 8) {
      auto* q = static_cast<unsigned char*>(K_Alloc(size, "Q", __FILE__, __LINE__, 4));
      ASSERT_NE(q, nullptr);
      EXPECT_TRUE(q + size <= a || q >= a + 256) << inside - a << " " << size;
      K_Free(q);
    }
    EXPECT_EQ(K_Verify(), 1) << inside - a;
  }
  K_Free(a);
  K_Free(guard);
  K_Free(before);
  EXPECT_EQ(K_Verify(), 1);
}

}  // namespace

}  // namespace memory_ktest

/*
 * Checks a block allocator that hands out small integer handles for pieces of a caller's buffer.
 * Blocks are rounded up to 32 bytes and placed in the first gap that is large enough, searching
 * upwards by address. Fixed examples cover reuse of gaps and bad handles; a random run then
 * compares each placement and the bytes in use with a simple byte map.
 */
#include "engine/render/ARamXAllocator_K.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

#include "engine/core/Exception_K.h"
#include "tests/support/ProgramFixture.h"

namespace aramxallocator_ktest {

namespace {

using Pool = ARamXAllocator_K<16, 32, 1024>;

class ARamXAllocator_KTest : public HostFixture {
 protected:
  // Declared before the pool, which is constructed with its address.
  uint8_t storage[1024];
  Pool pool{storage};
  // Turns a handle into a byte offset from the start of the buffer, so placements can be compared
  // as plain numbers.
  long Offset(int16_t h) const { return static_cast<uint8_t*>(pool.GetBlockPtr(h)) - storage; }
};

TEST_F(ARamXAllocator_KTest, BlocksRoundUpAndFreedGapsAreReusedFirstFit) {
  const int16_t a = pool.AllocBlock(1), b = pool.AllocBlock(64), c = pool.AllocBlock(32);
  EXPECT_EQ(pool.GetBlock(a).size, 32);
  EXPECT_EQ(Offset(a), 0);
  EXPECT_EQ(Offset(b), 32);
  EXPECT_EQ(Offset(c), 96);
  EXPECT_EQ(pool.GetBytesInUse(), 128);
  // Frees bytes 0 to 31. The next request of 40 rounds up to 64, too much for this gap, and lands
  // behind c, which ends at 128; the one of 20 rounds to 32 and fits.
  pool.FreeBlock(a);
  EXPECT_EQ(Offset(pool.AllocBlock(40)), 128);  // larger than the gap: after the last block
  const int16_t d = pool.AllocBlock(20);
  EXPECT_EQ(Offset(d), 0);  // fits the first block's gap
  // The used list is kept by address, so the newest block becomes its head because it sits at
  // offset 0.
  EXPECT_EQ(pool.GetUsedHead(), d);
  EXPECT_EQ(pool.AllocBlock(0), -1);
  EXPECT_EQ(pool.AllocBlock(1024), -1);  // no gap of that size is left
}

TEST_F(ARamXAllocator_KTest, BadIndicesAreReportedAndIgnored) {
  const int16_t a = pool.AllocBlock(32);
  // -1 is what a failed AllocBlock returns, so freeing it is a silent no-op.
  pool.FreeBlock(-1);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  EXPECT_EQ(pool.GetBlockPtr(-1), nullptr);
  // 3 is a valid handle that is not in use, 16 is the first one past the table, 300 lies far
  // beyond; each gives exactly one report.
  for (int16_t bad : {int16_t(3), int16_t(16), int16_t(300)}) {
    ExceptionLog_K::Clear();
    pool.FreeBlock(bad);
    EXPECT_EQ(ExceptionLog_K::Count(), 1) << bad;
    EXPECT_EQ(pool.GetBlockPtr(bad), nullptr) << bad;
  }
  EXPECT_EQ(pool.GetBytesInUse(), 32);
  EXPECT_EQ(pool.GetBlockPtr(a), storage);
}

// A brute-force model: a byte map of the pool, first fit by address.
TEST_F(ARamXAllocator_KTest, RandomSequencesMatchAFirstFitModel) {
  // A fixed seed repeats the same sequence on each run, so a failing step can be found again.
  std::mt19937 rng(11);
  for (int run = 0; run < 20; ++run) {
    pool.Reset();
    std::map<int16_t, std::pair<long, long>> live;  // handle -> start, size
    std::vector<bool> used(1024, false);
    for (int step = 0; step < 400; ++step) {
      // Two steps in three allocate, so the pool fills up and refusals are tested too.
      if (rng() % 3 != 0 || live.empty()) {
        const long size = 1 + static_cast<long>(rng() % 200);
        // For example, 33 becomes (33 + 31) / 32 * 32 = 64.
        const long rounded = (size + 31) / 32 * 32;
        long want = -1;
        // With all 16 handles taken, the request must fail even where bytes are free.
        if (live.size() < 16) {
          // Steps of 32 are enough, as each block starts and ends on a multiple of 32.
          for (long s = 0; s + rounded <= 1024 && want < 0; s += 32) {
            bool free = true;
            for (long i = s; i < s + rounded && free; ++i) free = !used[static_cast<std::size_t>(i)];
            // First fit walks the gaps between used blocks in address order.
            if (free) want = s;
          }
        }
        const int16_t h = pool.AllocBlock(size);
        if (want < 0) {
          EXPECT_EQ(h, -1);
          continue;
        }
        ASSERT_GE(h, 0);
        ASSERT_EQ(Offset(h), want) << "step " << step;
        live[h] = {want, rounded};
        for (long i = want; i < want + rounded; ++i) used[static_cast<std::size_t>(i)] = true;
      } else {
        auto it = live.begin();
        std::advance(it, static_cast<long>(rng() % live.size()));
        pool.FreeBlock(it->first);
        for (long i = it->second.first; i < it->second.first + it->second.second; ++i)
          used[static_cast<std::size_t>(i)] = false;
        live.erase(it);
      }
      long inUse = 0;
      for (auto& [h, r] : live) inUse += r.second;
      ASSERT_EQ(pool.GetBytesInUse(), inUse);
    }
  }
}

}  // namespace

}  // namespace aramxallocator_ktest

/*
 * Exercises a block allocator that hands out pieces of a byte vector standing for the arena.
 * Blocks are reached either by short handles or by plain pointers, and both kinds share one table
 * of records and one allocated sum. The fixture can walk the allocator's used and free lists to
 * check their consistency, and can predict where a first fit should land. The tests go from fixed
 * layouts through bad handles and block ageing to random and threaded runs. Errors are observed
 * through the global exception log, which is cleared before each test.
 */
#include "engine/platform/AramManager_K.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "tests/support/CoreScope.h"

namespace arammanager_ktest {

namespace {

constexpr long kArena = 1 << 20;

class AramManager_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
    arena.Init(storage.data(), storage.data() + storage.size());
  }
  void TearDown() override {
    ExceptionLog_K::SetEcho(true);
    // The frame counter is global, so a test that moves it would otherwise change the next one's
    // start.
    gCore->FrameCount = 0;
  }
  // Needs a live handle: a bad one gives a null pointer, and the difference would mean nothing.
  long Offset(short h) { return arena.GetBlockPtr(h) - storage.data(); }

  // The used list in address order without overlap inside the arena, every
  // record on exactly one list, and the allocated sum equal to the used sizes.
  void ExpectInvariants() {
    const auto& a = arena.GetAllocator();
    // Counts how often each record turns up on either list; exactly one at the end means none is
    // lost and none is both used and free.
    std::vector<int> seen(AramManager_K::NbAllocMax, 0);
    long end = 0, sum = 0;
    int16_t prev = -1;
    for (int16_t h = a.GetUsedHead(); h >= 0; h = a.GetBlock(h).next) {
      const auto& b = a.GetBlock(h);
      ASSERT_EQ(b.prev, prev);
      ASSERT_TRUE(b.flags & AramManager_K::Allocator::BLOCK_USED);
      // A start beyond the previous end is allowed, since freed blocks leave holes.
      ASSERT_GE(b.start, end) << "blocks overlap or are out of order";
      ASSERT_EQ(b.size % 128, 0);
      end = b.start + b.size;
      sum += b.size;
      ++seen[static_cast<std::size_t>(h)];
      prev = h;
    }
    ASSERT_LE(end, kArena);
    for (int16_t h = a.GetFreeHead(); h >= 0; h = a.GetBlock(h).next) ++seen[static_cast<std::size_t>(h)];
    for (int n : seen) ASSERT_EQ(n, 1);
    ASSERT_EQ(arena.GetAllocated(), sum);
  }

  // Where a first fit from the arena's start puts a block, -1 when none fits.
  long FirstFit(long size) const {
    const auto& a = arena.GetAllocator();
    // Rounds up to whole units of 128: 200 gives 327 / 128 = 2 units, so 256 bytes.
    const long n = (size + 127) / 128 * 128;
    long gapStart = 0;
    for (int16_t h = a.GetUsedHead(); h >= 0; h = a.GetBlock(h).next) {
      if (a.GetBlock(h).start - gapStart >= n) return gapStart;
      gapStart = a.GetBlock(h).start + a.GetBlock(h).size;
    }
    // No hole between blocks was large enough, so what remains is the space after the last one.
    return kArena - gapStart >= n ? gapStart : -1;
  }

  // Declared before the arena so that it is destroyed after it; it must not be resized, as the
  // arena holds pointers into it.
  std::vector<uint8_t> storage = std::vector<uint8_t>(kArena);
  AramManager_K arena;
};

TEST_F(AramManager_KTest, SizesRoundUpTo128AndHolesAreReusedFirstFit) {
  struct Case {
    long ask, size;
  } cases[] = {{1, 128}, {128, 128}, {129, 256}, {1000, 1024}};
  for (const Case& c : cases) {
    const short h = arena.AllocBlock(c.ask, -1, 7);
    EXPECT_EQ(arena.GetBlockSize(h), c.size) << c.ask;
    arena.FreeBlock(h);
  }
  EXPECT_EQ(arena.AllocBlock(0, -1, -1), -1);
  EXPECT_EQ(arena.AllocBlock(kArena + 1, -1, -1), -1);

  // The blocks lie at 0, 128 and 384, so freeing the middle one leaves a hole of 256 bytes at 128.
  const short a = arena.AllocBlock(128, -1, -1), b = arena.AllocBlock(256, -1, -1), c = arena.AllocBlock(128, -1, -1);
  arena.FreeBlock(b);
  EXPECT_EQ(Offset(arena.AllocBlock(384, -1, -1)), 512);  // larger than the hole: after the last block
  EXPECT_EQ(Offset(arena.AllocBlock(200, -1, -1)), 128);  // fits the hole
  EXPECT_EQ(Offset(a), 0);
  EXPECT_EQ(Offset(c), 384);
  EXPECT_EQ(arena.GetAllocated(), 128 + 256 + 128 + 384);
  // The two refused requests above count too: AllocBlock answers -1 without logging.
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
}

TEST_F(AramManager_KTest, The2049thBlockFailsWithSpaceLeft) {
  // 2048 blocks of 128 bytes take 262144 bytes, a quarter of the arena, so the records run out
  // long before the space.
  for (long i = 0; i < AramManager_K::NbAllocMax; ++i) ASSERT_GE(arena.AllocBlock(1, -1, -1), 0);
  EXPECT_EQ(arena.AllocBlock(1, -1, -1), -1);
  EXPECT_EQ(arena.Alloc(1), nullptr);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "Plus de ARAM !!!");
  EXPECT_LT(arena.GetAllocated(), kArena);
}

TEST_F(AramManager_KTest, BadOrFreedHandlesAreReportedAndChangeNothing) {
  const short live = arena.AllocBlock(128, -1, -1), gone = arena.AllocBlock(128, -1, -1);
  arena.FreeBlock(gone);
  arena.FreeBlock(-1);
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  EXPECT_EQ(arena.GetBlockSize(-1), -1);
  EXPECT_EQ(arena.GetBlockPtr(-1), nullptr);
  // A freed handle inside the table, the first index past its end, and one far beyond it.
  for (short bad : {gone, short(2048), short(30000)}) {
    SCOPED_TRACE(bad);
    ExceptionLog_K::Clear();
    arena.FreeBlock(bad);
    arena.LockBlockAt(bad, 5);
    EXPECT_EQ(arena.GetBlockSize(bad), -1);
    EXPECT_EQ(arena.GetBlockPtr(bad), nullptr);
    EXPECT_EQ(arena.Get(bad, 5), nullptr);
    // One entry for each of the five calls above.
    EXPECT_EQ(ExceptionLog_K::Count(), 5);
    EXPECT_STREQ(ExceptionLog_K::LastExpression(), "BlockHdl<NbAllocMax && _block[BlockHdl].flags&Block::BLOCK_USED");
  }
  EXPECT_EQ(arena.GetAllocated(), 128);
  EXPECT_EQ(arena.GetBlockPtr(live), storage.data());
  ExpectInvariants();
}

TEST_F(AramManager_KTest, WritesLandInTheBlockAndOutsideTheArenaAreRefused) {
  const short h = arena.AllocBlock(4, -1, -1);
  const unsigned char bytes[4] = {1, 2, 3, 4};
  arena.Write(const_cast<unsigned char*>(bytes), reinterpret_cast<long>(arena.Get(h, 0)), 4, false);
  EXPECT_EQ(storage[3], 4);
  // Starts two bytes before the arena's end, so four bytes would run two past it.
  arena.Write(const_cast<unsigned char*>(bytes), reinterpret_cast<long>(storage.data() + kArena - 2), 4, false);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
}

TEST_F(AramManager_KTest, ADatedBlockIsHandedBackOnceElevenFramesLater) {
  CoreScope s;
  EXPECT_EQ(arena.AllocBlock(128, 5, -1), -1);  // owned blocks are off by default
  arena.AcceptOwnedBlocks(true);
  const BaseObject_KHdl res = s.cm().CreateNewHandle(TestLinked_K::NewObject(), Name_K(), -1, HandleRec_K::XRAM_LOADED);
  const short owned = arena.AllocBlock(128, static_cast<long>(res.GetWord()), -1);
  void* plain = arena.Alloc(128);  // no owner: never aged
  ASSERT_NE(plain, nullptr);
  // Dates the block at frame 100: at 110 its age is 10 and it stays, at 111 it is 11 and the owner
  // loses its loaded flag.
  arena.LockBlockAt(owned, 100);
  const auto date = [&] { return arena.GetAllocator().GetBlock(owned).date; };
  gCore->FrameCount = 110;
  arena.Update(0.016f);
  EXPECT_EQ(date(), 100);
  EXPECT_TRUE(s.cm().GetRec(res)->Flag & HandleRec_K::XRAM_LOADED);
  gCore->FrameCount = 111;
  arena.Update(0.016f);
  EXPECT_EQ(date(), -1);
  EXPECT_FALSE(s.cm().GetRec(res)->Flag & HandleRec_K::XRAM_LOADED);
  // Loaded again but not dated anew: not handed back again.
  s.cm().GetRec(res)->Flag |= HandleRec_K::XRAM_LOADED;
  // The date is now -1, which must count as undated; taken as a frame number it would give an age
  // of 201 and clear the flag again.
  gCore->FrameCount = 200;
  arena.Update(0.016f);
  EXPECT_TRUE(s.cm().GetRec(res)->Flag & HandleRec_K::XRAM_LOADED);
  EXPECT_EQ(arena.GetBlockSize(owned), 128);  // the block itself stays
  arena.FreeBlock(owned);
  arena.Free(plain);
}

TEST_F(AramManager_KTest, FreeingAPointerInsideABlockFreesNothing) {
  auto* p = static_cast<uint8_t*>(AramManager_Alloc(300));
  EXPECT_EQ(p, nullptr);  // no arena in the global record
  gCore->XRamMgr = &arena;
  p = static_cast<uint8_t*>(AramManager_Alloc(300));
  ASSERT_NE(p, nullptr);
  // Clears whatever was logged so far, so the final count of 2 covers just the inner pointer and
  // the second release.
  ExceptionLog_K::Clear();
  AramManager_Free(p + 128);
  EXPECT_STREQ(ExceptionLog_K::LastMessage(), "ARAM Block Not Found : Moved or Released.");
  // 300 bytes round up to 384, so p + 128 lies inside the block without being its start.
  EXPECT_EQ(arena.GetAllocated(), 384);
  AramManager_Free(p);
  EXPECT_EQ(arena.GetAllocated(), 0);
  AramManager_Free(p);  // already released
  EXPECT_EQ(ExceptionLog_K::Count(), 2);
  // The arena is a member of the fixture and dies with it, so the global record must let go of it.
  gCore->XRamMgr = nullptr;
}

TEST_F(AramManager_KTest, RandomRunsKeepTheListsOrderedAndTheSumExact) {
  // The fixed seed gives the same sequence on each run, so a reported step can be reproduced.
  std::mt19937 rng(72);
  std::vector<short> handles;
  std::vector<void*> plain;
  for (int step = 0; step < 6000; ++step) {
    const unsigned r = rng() % 8;
    if (r < 3) {
      const long size = 1 + static_cast<long>(rng() % 4000);
      // Predicted before the call, because the allocation itself changes the list being walked.
      // With all 2048 records in use the answer is -1 whatever the space.
      const long want = handles.size() + plain.size() < 2048 ? FirstFit(size) : -1;
      const short h = arena.AllocBlock(size, -1, -1);
      ASSERT_EQ(h >= 0 ? Offset(h) : -1, want) << "step " << step;
      if (h >= 0) handles.push_back(h);
    } else if (r < 4) {
      if (void* p = arena.Alloc(1 + static_cast<long>(rng() % 2000))) plain.push_back(p);
    } else if (r < 7 && !handles.empty()) {
      const std::size_t i = rng() % handles.size();
      arena.FreeBlock(handles[i]);
      handles.erase(handles.begin() + static_cast<long>(i));
    } else if (!plain.empty()) {
      const std::size_t i = rng() % plain.size();
      arena.Free(plain[i]);
      plain.erase(plain.begin() + static_cast<long>(i));
    }
    if (step % 50 == 0) {
      SCOPED_TRACE(step);
      // A failed assertion inside the helper only returns from the helper; this wrapper ends the
      // test as well.
      ASSERT_NO_FATAL_FAILURE(ExpectInvariants());
    }
  }
  ExpectInvariants();
  // Alloc logs when it finds no room, so this also shows that no plain allocation failed during
  // the run.
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
}

TEST_F(AramManager_KTest, AllocationsFromSeveralThreadsKeepTheInvariants) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      // Each thread has its own generator, so the arena is what they share. At most two blocks per
      // thread are live, 8 blocks of up to 1024 bytes, so neither space nor records can run out.
      std::mt19937 rng(static_cast<unsigned>(t));
      for (int i = 0; i < 2000; ++i) {
        void* p = arena.Alloc(1 + static_cast<long>(rng() % 1000));
        const short h = arena.AllocBlock(1 + static_cast<long>(rng() % 1000), -1, -1);
        arena.FreeBlock(h);
        arena.Free(p);
      }
    });
  // The lists are walked without any thread still changing them.
  for (std::thread& th : threads) th.join();
  ExpectInvariants();
  EXPECT_EQ(arena.GetAllocated(), 0);
}

}  // namespace

}  // namespace arammanager_ktest

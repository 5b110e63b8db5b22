/*
 * Tests a pool that hands out default-constructed records from fixed-size banks and takes them
 * back for reuse. Records are fetched with Get and returned with Release, while the capacity and
 * usage counters show what the pool did; a bad release must be logged and change nothing.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/core/BnkLinkArray_K.h"
#include "engine/core/Exception_K.h"
#include "tests/support/CoreFixture.h"

namespace bnklinkarray_ktest {

namespace {

struct Rec {
  int value = 7;
  Rec* next = nullptr;
};

class BnkLinkArrayTest : public CoreFixture {};

}  // namespace

TEST_F(BnkLinkArrayTest, RecordsComeFromBanksOfTheGivenSizeAndFreedOnesAreReused) {
  BnkLinkArray_K<Rec, 256> pool;
  std::vector<Rec*> recs;
  for (int i = 0; i < 300; ++i) {
    Rec* r = pool.Get();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->value, 7);
    r->value = i;
    recs.push_back(r);
  }
  EXPECT_EQ(std::set<Rec*>(recs.begin(), recs.end()).size(), 300u);
  // 300 records need two banks of 256.
  EXPECT_EQ(pool.GetCapacity(), 512);
  EXPECT_EQ(pool.GetNbUsed(), 300);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(recs[i]->value, i);
  // Record 10 lies in the first bank and record 270 in the second, so the next Get shows which
  // bank is asked first.
  pool.Release(recs[10]);
  pool.Release(recs[270]);
  EXPECT_EQ(pool.GetNbUsed(), 298);
  // The first bank with a free record serves first; a reused record is fresh.
  Rec* again = pool.Get();
  EXPECT_EQ(again, recs[10]);
  EXPECT_EQ(again->value, 7);
  EXPECT_EQ(pool.GetMaxUsed(), 300);
  EXPECT_EQ(pool.GetCapacity(), 512);
}

TEST_F(BnkLinkArrayTest, ARecordOfNoBankOrReleasedTwiceIsReportedAndLeftAlone) {
  BnkLinkArray_K<Rec, 4> pool;
  Rec* a = pool.Get();
  Rec* b = pool.Get();
  Rec outside;
  struct {
    const char* what;
    Rec* rec;
  } cases[] = {{"outside", &outside},
               {"inside a record", reinterpret_cast<Rec*>(reinterpret_cast<char*>(a) + 4)},
               {"twice", a}};
  // Released once before the loop, so the last case is a second release.
  pool.Release(a);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExceptionLog_K::Clear();
    pool.Release(c.rec);
    EXPECT_EQ(ExceptionLog_K::Count(), 1);
    EXPECT_STREQ(ExceptionLog_K::LastMessage(), "BnkLinkArrayEle_K Ele not Found");
  }
  // Only b is still out.
  EXPECT_EQ(pool.GetNbUsed(), 1);
  // The free list is intact: the one free record comes back once.
  EXPECT_EQ(pool.Get(), a);
  Rec* c = pool.Get();
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

}  // namespace bnklinkarray_ktest

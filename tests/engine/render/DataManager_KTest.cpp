#include "engine/render/DataManager_K.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "tests/support/ProgramFixture.h"

namespace {

using Pool = DataManager_K<int>;

class DataManager_KTest : public HostFixture {
 protected:
  // Every item is in exactly one list: the global free list or one
  // allocated entry's used or free list, each chained both ways with its
  // count; waiting entries hold none.
  static void ExpectConsistent(Pool& p) {
    std::vector<int> seen(static_cast<std::size_t>(p.GetNbItems()), 0);
    auto walk = [&](short first, short last, long count) {
      long n = 0;
      short prev = -1, i = first;
      for (; i >= 0; prev = i, i = p.GetItems()[i].next) {
        ASSERT_LT(i, p.GetNbItems());
        EXPECT_EQ(p.GetItems()[i].prev, prev);
        ++seen[static_cast<std::size_t>(i)];
        ASSERT_LE(++n, p.GetNbItems());
      }
      EXPECT_EQ(prev, last);
      EXPECT_EQ(n, count);
    };
    walk(p.GetFreeFirst(), p.GetFreeLast(), p.GetFreeCount());
    for (long h = 0; h < p.GetNbEntries(); ++h) {
      Pool::Entry* e = p.GetEntry(h);
      if (e->state != Pool::kAllocated) continue;
      walk(e->usedFirst, e->usedLast, e->usedCount);
      walk(e->freeFirst, e->freeLast, e->freeCount);
    }
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], 1) << "item " << i;
  }
};

TEST_F(DataManager_KTest, LeastRecentlyUsedTakesOnlyEntriesOlderThanTheMinimumAge) {
  Pool p("Test", 2.0f, 2);
  const Pool::Hdl a = p.NewEntry(1), b = p.NewEntry(1);
  ASSERT_NE(p.UpdateObjectEntry(a), nullptr);
  p.Update(0.01f);
  ASSERT_NE(p.UpdateObjectEntry(b), nullptr);
  p.Update(1.99f);  // a is 2.0 s old, b 1.99 s
  EXPECT_EQ(p.GetLRUObjectEntry(2.0f), -1);
  p.Update(0.01f);  // a 2.01 s, b 2.0 s
  EXPECT_EQ(p.GetLRUObjectEntry(2.0f), a);
  p.Update(1.0f);  // both old enough: the older wins
  EXPECT_EQ(p.GetLRUObjectEntry(2.0f), a);
}

TEST_F(DataManager_KTest, AWaitingEntryTakesTheItemsOfAnOldEntryAndReservesOnFirstAccess) {
  Pool p("Test", 2.0f, 4);
  const Pool::Hdl old = p.NewEntry(4);
  bool realloc = false;
  Pool::Entry* e = p.UpdateObjectEntry(old, &realloc);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(realloc);
  EXPECT_EQ(e->freeCount, 4);
  EXPECT_EQ(e->AddEle(), 0);
  EXPECT_EQ(p.UpdateObjectEntry(old, &realloc), e);
  EXPECT_FALSE(realloc);
  p.Update(3.0f);
  const Pool::Hdl young = p.NewEntry(4);
  ASSERT_NE(p.UpdateObjectEntry(young), nullptr);
  EXPECT_EQ(p.GetNbItems(), 4);  // no growth: the old entry gave its items
  EXPECT_EQ(p.GetEntry(old)->state, Pool::kWaiting);
  EXPECT_EQ(p.GetEntry(old)->freeCount, 4);  // it asks for as many again
  ExpectConsistent(p);
}

TEST_F(DataManager_KTest, ARequestPastTheItemLimitLeavesTheEntryWaiting) {
  Pool p("Test");
  const Pool::Hdl big = p.NewEntry(31000);
  ASSERT_NE(p.UpdateObjectEntry(big), nullptr);
  const long items = p.GetNbItems();
  const Pool::Hdl more = p.NewEntry(1000);
  EXPECT_EQ(p.UpdateObjectEntry(more), nullptr);
  EXPECT_EQ(p.GetEntry(more)->state, Pool::kWaiting);
  EXPECT_EQ(p.GetNbItems(), items);
  // Once the first is old and reclaimable, the waiting entry gets through.
  p.Update(2.5f);
  EXPECT_NE(p.UpdateObjectEntry(more), nullptr);
  ExpectConsistent(p);
}

TEST_F(DataManager_KTest, BadHandlesAndReleasingIndexMinusOneChangeNothing) {
  Pool p("Test", 2.0f, 2);
  EXPECT_EQ(p.UpdateObjectEntry(-1), nullptr);
  EXPECT_EQ(p.UpdateObjectEntry(5), nullptr);
  const Pool::Hdl h = p.NewEntry(2);
  Pool::Entry* e = p.UpdateObjectEntry(h);
  ASSERT_NE(e, nullptr);
  const short i = e->AddEle();
  e->ReleaseEle(-1);
  EXPECT_EQ(e->GetNbUsed(), 1);
  e->ReleaseEle(i);
  EXPECT_EQ(e->GetNbUsed(), 0);
  EXPECT_EQ(e->freeCount, 2);
  e->ReleaseEle(i);  // nothing used any more
  EXPECT_EQ(e->freeCount, 2);
  p.FreeEntry(h);
  EXPECT_EQ(p.UpdateObjectEntry(h), nullptr);
  ExpectConsistent(p);
}

TEST_F(DataManager_KTest, ClockFoldsBackWithTheEntriesStamps) {
  Pool p("Test", 2.0f, 1);
  const Pool::Hdl h = p.NewEntry(1);
  p.Update(9.0f);
  ASSERT_NE(p.UpdateObjectEntry(h), nullptr);
  p.Update(1.5f);
  EXPECT_NEAR(p.GetClock(), 0.5f, 1e-5f);
  EXPECT_NEAR(p.GetEntry(h)->lastUse, -1.0f, 1e-5f);
  EXPECT_EQ(p.GetLRUObjectEntry(1.0f), h);
}

TEST_F(DataManager_KTest, MinimizeReclaimsOldEntriesAndTrimsTheTail) {
  Pool p("Test");
  const Pool::Hdl a = p.NewEntry(10), b = p.NewEntry(10);
  ASSERT_NE(p.UpdateObjectEntry(a), nullptr);
  p.Update(3.0f);
  ASSERT_NE(p.UpdateObjectEntry(b), nullptr);
  p.FreeEntry(b);
  p.Minimize();
  // a was old: reclaimed; b released: every item was free, all are dropped,
  // and the trailing free slot entry goes too.
  EXPECT_EQ(p.GetNbItems(), 0);
  EXPECT_EQ(p.GetNbEntries(), 1);
  EXPECT_EQ(p.GetEntry(a)->state, Pool::kWaiting);
  EXPECT_NE(p.UpdateObjectEntry(a), nullptr);
  ExpectConsistent(p);
}

// Random requests, accesses, element moves, releases, clock steps and
// minimisations keep every item in exactly one list.
TEST_F(DataManager_KTest, RandomUseKeepsEveryItemInExactlyOneList) {
  Pool p("Test");
  std::mt19937 rng(7);
  std::vector<Pool::Hdl> handles;
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 7);
    if (op == 0 || handles.empty()) {
      handles.push_back(p.NewEntry(static_cast<short>(1 + rng() % 40)));
    } else {
      const Pool::Hdl h = handles[rng() % handles.size()];
      if (op == 1) {
        p.FreeEntry(h);
      } else if (op == 2) {
        p.Update(static_cast<float>(rng() % 100) / 50.0f);
      } else if (op == 3 && step % 50 == 0) {
        p.Minimize();
      } else if (Pool::Entry* e = p.UpdateObjectEntry(h)) {
        if (op == 4 || op == 3)
          e->AddEle();
        else if (e->GetNbUsed() > 0)
          e->ReleaseEle(e->GetFirst());
      }
    }
    if (step % 100 == 0) ExpectConsistent(p);
  }
  ExpectConsistent(p);
}

}  // namespace

#include "engine/program/Globals.h"
#include "engine/render/GCParticlesManager_K.h"

namespace datamanager_ktest {

namespace {

TEST(GCParticlesManager_KTest, MinimizeKeepsTheListsOfTheLastThreeFrames) {
  GCParticlesManager_K m;
  EXPECT_EQ(m.GetNbItems(), 2);
  EXPECT_EQ(m.GetFreeFirst(), 0);
  EXPECT_EQ(m.GetFreeLast(), 1);
  const GCParticlesManager_K::Hdl h = m.NewEntry(2);
  GCParticlesManager_K::Entry* e = m.UpdateObjectEntry(h);
  ASSERT_NE(e, nullptr);
  const uint32_t saved = gData.FrameCount;
  gData.FrameCount = 10;
  const uint32_t stamps[2] = {8, 7};  // drawn two and three frames ago
  for (uint32_t stamp : stamps) {
    ParticlesGDL_K& item = e->GetArrayPtr()[e->AddEle()].data;
    item.frame = stamp;
    item.list = new DisplayList_K();
    item.list->Alloc(64);
  }
  m.Minimize();  // the entry is young: its items stay
  EXPECT_NE(m.GetItems()[0].data.list, nullptr);
  EXPECT_EQ(m.GetItems()[1].data.list, nullptr);
  gData.FrameCount = saved;
}

}  // namespace

}  // namespace datamanager_ktest

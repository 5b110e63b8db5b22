/*
 * Checks the pool from which effects get their particle records. RequestEntry merely books an
 * entry with the number wanted; UpdateObjectEntry reserves the records when the entry is accessed
 * and marks it as used at the pool's clock, which Update moves on. When records run short, an
 * entry idle for longer than the minimum age loses its own and goes back to waiting.
 */
#include "engine/render/ParticlesManager_K.h"

#include <gtest/gtest.h>

namespace particlesmanager_ktest {

namespace {

TEST(ParticlesManager_KTest, APoolStartsEmptyWithTwoFreeRecordsAndAWaitingEntryIsReservedAtItsFirstAccess) {
  ParticlesManager_K pool;
  EXPECT_STREQ(pool.GetName(), "ParticlesManager");
  EXPECT_FLOAT_EQ(pool.GetMinAge(), 2.0f);
  EXPECT_EQ(pool.GetNbEntries(), 0);
  EXPECT_EQ(pool.GetFreeCount(), 2);
  EXPECT_EQ(pool.GetFreeFirst(), 0);
  EXPECT_EQ(pool.GetFreeLast(), 1);

  const long h = pool.RequestEntry(5);
  ASSERT_EQ(h, 0);
  EXPECT_EQ(pool.GetEntry(h)->state, ParticlesManager_K::kWaiting);
  // While an entry waits, freeCount holds the number of records it asked for.
  EXPECT_EQ(pool.GetEntry(h)->freeCount, 5);
  bool reallocated = false;
  ParticlesManager_K::Entry* e = pool.UpdateObjectEntry(h, &reallocated);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(reallocated);
  EXPECT_EQ(e->GetNbUsed(), 0);
  EXPECT_EQ(e->freeCount, 5);
  // Released, the entry's slot is reused by the next request.
  pool.ReleaseEntry(h);
  EXPECT_EQ(pool.UpdateObjectEntry(h), nullptr);
  EXPECT_EQ(pool.RequestEntry(3), h);
  pool.ReleaseEntry(-1);  // nothing
}

TEST(ParticlesManager_KTest, AnEffectIdleForMoreThanTwoSecondsGivesItsRecordsUpAndRefillsAtItsNextAccess) {
  ParticlesManager_K pool;
  const long idle = pool.RequestEntry(100);
  ParticlesManager_K::Entry* e = pool.UpdateObjectEntry(idle);
  ASSERT_NE(e, nullptr);
  // Ten records in use and ninety free: when the entry gives them up it must ask for the sum of
  // 100 again.
  for (int i = 0; i < 10; ++i) ASSERT_GE(e->AddEle(), 0);
  const long items = pool.GetNbItems();
  // Another effect needs every free record and more; the first was last used
  // 2.5 s ago.
  pool.Update(2.5f);
  // The request is 50 above what is free, and the 100 records of the idle effect cover that
  // without growing the pool.
  const long busy = pool.RequestEntry(static_cast<short>(pool.GetFreeCount() + 50));
  ASSERT_NE(pool.UpdateObjectEntry(busy), nullptr);
  EXPECT_EQ(pool.GetNbItems(), items) << "the idle effect's records were enough";
  EXPECT_EQ(pool.GetEntry(idle)->state, ParticlesManager_K::kWaiting);
  EXPECT_EQ(pool.GetEntry(idle)->usedCount + pool.GetEntry(idle)->freeCount, 100) << "it waits for as many";

  bool reallocated = false;
  e = pool.UpdateObjectEntry(idle, &reallocated);
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(reallocated);
  EXPECT_EQ(e->GetNbUsed(), 0) << "its particles are lost";
  EXPECT_EQ(e->freeCount, 100);
}

TEST(ParticlesManager_KTest, AfterTenSecondsTheClockFoldsAndTheAgesOfEntriesStayRight) {
  ParticlesManager_K pool;
  const long a = pool.RequestEntry(4), b = pool.RequestEntry(4);
  ASSERT_NE(pool.UpdateObjectEntry(a), nullptr);
  for (int i = 0; i < 18; ++i) pool.Update(0.5f);  // 9 s
  ASSERT_NE(pool.UpdateObjectEntry(b), nullptr);
  for (int i = 0; i < 7; ++i) pool.Update(0.5f);  // 12.5 s
  // The fold takes 10 s off the clock and off each last use: b, used at 9 s, now stands at -1, so
  // 2.5 - (-1) is still 3.5.
  EXPECT_NEAR(pool.GetClock(), 2.5f, 1e-4f);
  // a is 12.5 s old, b 3.5 s: both older than 2 s, a the oldest.
  EXPECT_EQ(pool.GetLRUObjectEntry(2.0f), a);
  EXPECT_NEAR(pool.GetClock() - pool.GetEntry(b)->lastUse, 3.5f, 1e-4f);
  EXPECT_EQ(pool.GetLRUObjectEntry(12.6f), -1);
}

}  // namespace

}  // namespace particlesmanager_ktest

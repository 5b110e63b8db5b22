/*
 * Pins down an open-addressing hash table through small integer records and case-blind name keys:
 * growth, refusal of duplicates, reuse of removed slots, shrinking and resizing. The first tests
 * build a known layout and check slot numbers and counts, then a random run compares the table
 * with std::unordered_map. Behind them stands the split between slots never used, which end a
 * probe, and removed ones, which a probe must pass.
 */
#include "engine/core/HashTableBase_K.h"

#include <gtest/gtest.h>

#include <random>
#include <unordered_map>

namespace hashtablebase_ktest {

namespace {

using S32Table = HashTableBase_K<S32Hash_K>;

bool Put(S32Table& t, int32_t key, int32_t value) { return t.Insert(S32Hash_K{key, value}); }

TEST(HashTableBase_KTest, FirstInsertBuildsThirtyTwoSlotsAndTheTwentyFifthRebuilds) {
  S32Table t;
  EXPECT_EQ(t.GetCapacity(), 0);
  EXPECT_EQ(t.FindSlot(5), -1) << "lookup in a table never built";
  // A quarter of the slots has to stay unused: 24 entries leave 8 of 32, the 25th would leave 7,
  // so the table doubles and 64 - 25 = 39 are free.
  for (int32_t k = 1; k <= 24; ++k) {
    ASSERT_TRUE(Put(t, k * 7, k));
    ASSERT_EQ(t.GetCapacity(), 32) << "after insert " << k;
    ASSERT_EQ(t.GetNbFree(), 32 - k);
  }
  ASSERT_TRUE(Put(t, 25 * 7, 25));
  EXPECT_EQ(t.GetCapacity(), 64);
  EXPECT_EQ(t.GetNbFree(), 64 - 25);
  for (int32_t k = 1; k <= 25; ++k) {
    const S32Hash_K* e = t.Find(k * 7);
    ASSERT_NE(e, nullptr) << k;
    EXPECT_EQ(e->value, k);
  }
}

TEST(HashTableBase_KTest, InsertOfAPresentKeyKeepsTheFirstValue) {
  S32Table t;
  EXPECT_TRUE(Put(t, 42, 1));
  EXPECT_FALSE(Put(t, 42, 2));
  EXPECT_EQ(t.Find(42)->value, 1);
  EXPECT_EQ(t.GetNbEntries(), 1);
}

TEST(HashTableBase_KTest, RemovedSlotsKeepProbeChainsReachableAndAreReused) {
  // 1, 33 and 65 share home slot 1 of 32 and sit in slots 1, 2, 3.
  S32Table t;
  for (int32_t k : {1, 33, 65}) Put(t, k, k);
  EXPECT_EQ(t.FindSlot(65), 3);
  EXPECT_TRUE(t.Remove(33));
  EXPECT_FALSE(t.Remove(33));
  EXPECT_EQ(t.GetEntry(2).value, -1);
  EXPECT_EQ(t.FindSlot(33), -1);
  EXPECT_EQ(t.FindSlot(65), 3) << "the probe goes on past the removed slot";
  // The free count covers never-used slots, not removed ones, so putting 97 into a removed slot
  // must leave it as it was.
  const long freeBefore = t.GetNbFree();
  EXPECT_FALSE(Put(t, 65, 0)) << "a present key past the removed slot is still found";
  // 97 also has home slot 1 (97 = 3 * 32 + 1). Its probe has to reach the unused slot 4 before the
  // key counts as absent, and then goes back to slot 2.
  EXPECT_TRUE(Put(t, 97, 97));
  EXPECT_EQ(t.FindSlot(97), 2) << "the removed slot is reused";
  EXPECT_EQ(t.GetNbFree(), freeBefore);
}

TEST(HashTableBase_KTest, MinimizeDropsRemovedSlotsAndAnEmptyTableKeepsTwo) {
  S32Table t;
  for (int32_t k = 0; k < 20; ++k) Put(t, k, k + 100);
  for (int32_t k = 0; k < 17; ++k) t.Remove(k);
  t.Minimize();
  EXPECT_EQ(t.GetCapacity(), 8);
  // 8 - 3 shows that the 17 removed slots no longer take up room after the rebuild.
  EXPECT_EQ(t.GetNbFree(), 8 - 3);
  for (int32_t k = 17; k < 20; ++k) EXPECT_EQ(t.Find(k)->value, k + 100);

  for (int32_t k = 17; k < 20; ++k) t.Remove(k);
  t.Minimize();
  EXPECT_EQ(t.GetCapacity(), 2);
  EXPECT_EQ(t.GetNbEntries(), 0);
  for (int32_t k = 0; k < 50; ++k) ASSERT_TRUE(Put(t, k * 3, k));
  for (int32_t k = 0; k < 50; ++k) ASSERT_EQ(t.Find(k * 3)->value, k);
  EXPECT_GE(t.GetNbFree(), t.GetCapacity() / 4);
}

TEST(HashTableBase_KTest, ResizeBelowTheLiveCountKeepsEveryEntry) {
  S32Table t;
  for (int32_t k = 0; k < 40; ++k) Put(t, k, k);
  // Asking for 1 slot can't drop entries: the 40 live ones set the size.
  ASSERT_TRUE(t.Resize(1));
  EXPECT_EQ(t.GetCapacity(), 128);
  for (int32_t k = 0; k < 40; ++k) EXPECT_EQ(t.Find(k)->value, k);
}

TEST(HashTableBase_KTest, NameKeysFindWithoutRegardToCase) {
  HashTableBase_K<Name_KHash_K> t;
  EXPECT_TRUE(t.Insert(Name_KHash_K{Name_K("Mesh_K"), 3}));
  EXPECT_TRUE(t.Insert(Name_KHash_K{Name_K("Node_K"), 4}));
  EXPECT_FALSE(t.Insert(Name_KHash_K{Name_K("MESH_K"), 5}));
  ASSERT_NE(t.Find(Name_K("mesh_k")), nullptr);
  EXPECT_EQ(t.Find(Name_K("mesh_k"))->value, 3);
  EXPECT_EQ(t.Find(Name_K("Skin_K")), nullptr);
}

// Long random runs of inserts, removals (piling up removed slots) and lookups
// against the standard map, with keys that collide often.
TEST(HashTableBase_KTest, AgreesWithAModelOverRandomRuns) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    S32Table t;
    std::unordered_map<int32_t, int32_t> model;
    for (int step = 0; step < 20000; ++step) {
      // Keys are multiples of 64 less 5000, from -5000 to 14136, so they agree in their low six
      // bits and collide heavily while the table is small.
      const int32_t key = static_cast<int32_t>(rng() % 300) * 64 - 5000;
      switch (rng() % 4) {
        case 0:
        case 1: {
          const int32_t value = step + 1;
          // emplace, like Insert, reports false and keeps the old value when the key is present,
          // so the two results can be compared directly.
          ASSERT_EQ(Put(t, key, value), model.emplace(key, value).second);
          break;
        }
        case 2:
          ASSERT_EQ(t.Remove(key), model.erase(key) == 1);
          break;
        default: {
          const S32Hash_K* e = t.Find(key);
          const auto it = model.find(key);
          ASSERT_EQ(e != nullptr, it != model.end());
          if (e) {
            ASSERT_EQ(e->value, it->second);
          }
        }
      }
      if (step % 5000 == 4999) t.Minimize();
      ASSERT_EQ(t.GetNbEntries(), static_cast<long>(model.size()));
      if (t.GetCapacity()) {
        ASSERT_GT(t.GetNbFree(), 0) << "every probe must end at a never-used slot";
      }
    }
    for (const auto& [key, value] : model) ASSERT_EQ(t.Find(key)->value, value);
  }
}

}  // namespace

}  // namespace hashtablebase_ktest

/*
 * Checks an array that keeps elements at fixed slot numbers and leaves holes where they are
 * removed. Adds fill the lowest hole before extending the limit, searches step over holes, and
 * Minimize pulls the limit back to just past the last live slot. Fixed sequences come first, then
 * a random run against a std::map, and last a count of constructions and destructions.
 */
#include "engine/core/HoleArray_K.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace holearray_ktest {

namespace {

std::vector<long> LiveSlots(const HoleArray_K<std::string, 4>& a) {
  std::vector<long> slots;
  for (long i = a.FindFirst(); i >= 0; i = a.FindNext(i)) slots.push_back(i);
  return slots;
}

TEST(HoleArray_KTest, FreedSlotsAreReusedLowestFirstAndSkippedByTheSearches) {
  HoleArray_K<std::string, 4> a;
  EXPECT_EQ(a.FindFirst(), -1);
  EXPECT_EQ(a.Add("a"), 0);
  EXPECT_EQ(a.Add("b"), 1);
  EXPECT_EQ(a.Add("c"), 2);
  EXPECT_TRUE(a.Remove(1));
  EXPECT_FALSE(a.Remove(1)) << "a hole holds nothing to remove";
  EXPECT_FALSE(a.Remove(7)) << "past the limit";
  EXPECT_EQ(LiveSlots(a), (std::vector<long>{0, 2}));
  EXPECT_EQ(a.GetCount(), 2);
  EXPECT_EQ(a.Add("d"), 1);
  EXPECT_EQ(a[1], "d");
  EXPECT_EQ(a.GetLimit(), 3);

  EXPECT_TRUE(a.Remove(0));
  EXPECT_TRUE(a.Remove(1));
  EXPECT_EQ(a.Add("e"), 0);
  EXPECT_EQ(a.Add("f"), 1);
  // Slot 2 still holds "c", so with holes 0 and 1 filled the next add goes to the limit, 3.
  EXPECT_EQ(a.Add("g"), 3);
}

TEST(HoleArray_KTest, MinimizeCutsTheHolesAfterTheLastLiveSlot) {
  HoleArray_K<std::string, 4> a;
  for (const char* s : {"a", "b", "c"}) a.Add(s);
  a.Remove(2);
  a.Minimize();
  EXPECT_EQ(a.GetLimit(), 2);
  EXPECT_EQ(LiveSlots(a), (std::vector<long>{0, 1}));
  EXPECT_EQ(a.Add("x"), 2);

  a.Remove(0);
  a.Remove(1);
  a.Remove(2);
  a.Minimize();
  EXPECT_EQ(a.GetLimit(), 0);
  EXPECT_EQ(a.GetCount(), 0);
  EXPECT_EQ(a.FindFirst(), -1);
  EXPECT_EQ(a.Add("y"), 0);
}

// Follows a random run of adds, removes and minimisations against a map of
// the expected live slots; the strings move with the storage.
TEST(HoleArray_KTest, AgreesWithAModelOverARandomRun) {
  std::mt19937 rng(12345);
  HoleArray_K<std::string, 4> a;
  std::map<long, std::string> model;
  long limit = 0;
  for (int step = 0; step < 3000; ++step) {
    const int op = static_cast<int>(rng() % 10);
    if (op < 6) {
      const std::string text = "value " + std::to_string(step);
      // The lowest slot the model lacks: live slots 0 and 2 give 1, live slots 0 to 2 give 3, a
      // trailing hole or the limit itself.
      long expected = 0;
      while (model.count(expected)) ++expected;
      if (expected >= limit) expected = limit;
      ASSERT_EQ(a.Add(text), expected);
      model[expected] = text;
      if (expected == limit) ++limit;
    } else if (op < 9) {
      // May hit a hole, where both sides must answer false; with a limit of 0 it takes slot 0 and
      // avoids a modulo by zero.
      const long slot = limit ? static_cast<long>(rng() % limit) : 0;
      ASSERT_EQ(a.Remove(slot), model.erase(slot) == 1);
    } else {
      a.Minimize();
      limit = model.empty() ? 0 : model.rbegin()->first + 1;
    }
    ASSERT_EQ(a.GetLimit(), limit);
    ASSERT_EQ(a.GetCount(), static_cast<long>(model.size()));
  }
  std::vector<long> expectedSlots;
  for (const auto& [slot, text] : model) {
    expectedSlots.push_back(slot);
    EXPECT_EQ(a.Get(slot), text);
  }
  EXPECT_EQ(LiveSlots(a), expectedSlots);
}

// The count rises on moves too, so storage that moves its elements keeps the balance as long as it
// destroys the old ones.
struct Counted {
  static inline int live = 0;
  Counted() { ++live; }
  Counted(const Counted&) { ++live; }
  Counted(Counted&&) noexcept { ++live; }
  ~Counted() { --live; }
};

TEST(HoleArray_KTest, DestroysEachElementOnce) {
  {
    HoleArray_K<Counted, 2> a;
    for (int i = 0; i < 9; ++i) a.Add(Counted());
    a.Remove(3);
    a.Remove(8);
    a.Remove(7);
    a.Minimize();
    // Nine adds less three removals; the temporaries passed to Add are gone already. Destroying
    // slot 7 or 8 again in Minimize would give less than 6.
    EXPECT_EQ(Counted::live, 6);
    a.Add(Counted());
  }
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace

}  // namespace holearray_ktest

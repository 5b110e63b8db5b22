/*
 * Checks that banks of arrays chain in the order they are added and that destroying the container
 * releases their elements, using an element type that counts constructions and destructions.
 */
#include "engine/core/BnkDynArray_K.h"

#include <gtest/gtest.h>

namespace bnkdynarray_ktest {

namespace {

struct Counted {
  static inline int built = 0;
  static inline int destroyed = 0;
  Counted() { ++built; }
  Counted(const Counted&) { ++built; }
  ~Counted() { ++destroyed; }
};

TEST(BnkDynArray_KTest, BanksChainInOrderAndAreAllReleased) {
  {
    BnkDynArray_K<Counted, 4, 1, 1, 4> banks;
    EXPECT_EQ(banks.GetFirstBank(), nullptr);
    auto* first = banks.AddBank();
    auto* second = banks.AddBank();
    first->array.SetSize(3);
    second->array.SetSize(5);
    EXPECT_EQ(banks.GetFirstBank(), first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(second->next, nullptr);
  }
  // 3 + 5 elements; the counts are read after the scope has closed.
  EXPECT_EQ(Counted::built, 8);
  EXPECT_EQ(Counted::destroyed, 8);
}

}  // namespace

}  // namespace bnkdynarray_ktest

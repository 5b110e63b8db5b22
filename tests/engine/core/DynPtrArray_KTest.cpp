/*
 * Checks that Null sets the elements of a pointer array to null without changing its size, and
 * leaves a copy made earlier untouched.
 */
#include "engine/core/DynPtrArray_K.h"

#include <gtest/gtest.h>

namespace dynptrarray_ktest {

namespace {

TEST(DynPtrArray_KTest, NullClearsThePointersOnly) {
  int x = 0, y = 0;
  DynPtrArray_K<int*, 32, 4> a;
  a.Add(&x);
  a.Add(&y);
  DynPtrArray_K<int*, 32, 4> copy;
  copy = a;
  a.Null();
  EXPECT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a[0], nullptr);
  EXPECT_EQ(a[1], nullptr);
  EXPECT_EQ(copy[0], &x);
  EXPECT_EQ(copy[1], &y);
}

}  // namespace

}  // namespace dynptrarray_ktest

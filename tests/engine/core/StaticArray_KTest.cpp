/*
 * Checks that a fixed-size array hands out indexes in order and, once full, refuses a further
 * value and keeps its contents.
 */
#include "engine/core/StaticArray_K.h"

#include <gtest/gtest.h>

#include "engine/core/Exception_K.h"

namespace staticarray_ktest {

namespace {

class StaticArray_KTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExceptionLog_K::SetEcho(false);
    ExceptionLog_K::Clear();
  }
  void TearDown() override { ExceptionLog_K::SetEcho(true); }
};

TEST_F(StaticArray_KTest, RefusesPastItsCapacity) {
  StaticArray_K<int, 3> a;
  EXPECT_EQ(a.GetSize(), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a.Add(i * 10), i);
  // The refusal also logs one exception, which is why SetUp clears the log beforehand.
  EXPECT_EQ(a.Add(99), -1);
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  EXPECT_EQ(a.GetSize(), 3);
  EXPECT_EQ(a[2], 20);
}

}  // namespace

}  // namespace staticarray_ktest

/*
 * Checks a memory copy that hands back the advanced source pointer, and an absolute time read from
 * a fake clock. The clock test installs the fake first and must remove it at the end, since it
 * replaces a global source of time.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Sys_K.h"
#include "engine/core/Timer_K.h"
#include "host/os/Os.h"
#include "tests/support/CoreFixture.h"

namespace sys_ktest {

namespace {

TEST(Sys_K, MemCpyFromCopiesAndReturnsTheAdvancedCursor) {
  for (unsigned long n : {0ul, 1ul, 2ul, 7ul, 8ul, 33ul}) {
    unsigned char src[40], dst[40];
    for (int i = 0; i < 40; ++i) src[i] = static_cast<unsigned char>(i + 1);
    std::memset(dst, 0xEE, sizeof dst);
    void* next = Sys_K::MemCpyFrom(dst, src, n);
    EXPECT_EQ(next, src + n) << n;
    EXPECT_EQ(std::memcmp(dst, src, n), 0) << n;
    EXPECT_EQ(dst[n], 0xEE) << "copied past " << n;
  }
}

TEST(Sys_K, MemCpyFromMovesOverlappingElementsDown) {
  int32_t a[5] = {10, 11, 12, 13, 14};
  // The target lies below the source, so copying upwards reads each element before it is
  // overwritten. The last element has no successor and keeps its 14.
  Sys_K::MemCpyFrom(&a[0], &a[1], 4 * sizeof(int32_t));
  const int32_t expected[5] = {11, 12, 13, 14, 14};
  EXPECT_EQ(std::memcmp(a, expected, sizeof a), 0);
  // Odd byte counts and unaligned places too.
  char text[] = "xabcdefg";
  Sys_K::MemCpyFrom(text, text + 1, 7);
  EXPECT_STREQ(text, "abcdefgg");
}

TEST(Timer_K, AbsoluteTimeGrowsBySecondsAndFallsBackAtTheWrap) {
  FakeClock::Install(0);
  FakeClock::AdvanceSeconds(10.0);
  float a = GetAbsoluteTime();
  FakeClock::AdvanceSeconds(1.0);
  EXPECT_NEAR(GetAbsoluteTime() - a, 1.0f, 1e-3f);
  FakeClock::Set(0xFFFFFFFFu);
  float beforeWrap = GetAbsoluteTime();
  EXPECT_NEAR(beforeWrap, 70.7f, 0.05f);
  FakeClock::AdvanceSeconds(0.5);
  // After the wrap the time starts again near 0.5 s, so the difference is about -70.2 and not
  // +0.5.
  EXPECT_NEAR(GetAbsoluteTime() - beforeWrap, 0.5f - 70.7f, 0.05f);
  FakeClock::Uninstall();
}

}  // namespace

}  // namespace sys_ktest

/*
 * Checks the host's tick count, threads, mutex, frame limit, arenas and exit codes against real
 * threads and real time. What must happen is awaited with WaitFor; what must not happen is given a
 * short fixed sleep in which to go wrong. The tick source, power callback, options and hand-over
 * record outlive a test, so the tests that change them reset them in their last lines.
 */
#include "host/os/Os.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "host/os/Options.h"

namespace ostest {

namespace os = host::os;

namespace {

constexpr uint64_t kSecond = 1000000000ull;

// The condition is tested before the clock, so one that already holds returns at once. False means
// that five seconds went by without it.
bool WaitFor(const std::function<bool()>& condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(OsTick, CountsAtTheConsoleRateAndWrapsAt32Bits) {
  EXPECT_EQ(os::TickAt(0), 0u);
  EXPECT_EQ(os::TickAt(kSecond), 60750000u);
  EXPECT_EQ(os::TickAt(1000), 60u);  // 60.75 ticks a microsecond, cut down

  // 2^32 ticks take 70,699,050,139.92 ns.
  const uint64_t wrap = 70699050140ull;
  // One nanosecond before the wrap the exact count is about 4294967295.94, which is cut down to
  // the last 32-bit value.
  EXPECT_EQ(os::TickAt(wrap - 1), 0xFFFFFFFFu);
  EXPECT_EQ(os::TickAt(wrap), 0u);
  EXPECT_EQ(os::TickAt(wrap + kSecond), 60750000u);
  // Long runs keep the count exact past where a 64-bit product overflows.
  EXPECT_EQ(os::TickAt(3600 * kSecond), static_cast<uint32_t>(3600ull * 60750000ull));
  // A million seconds is 10^15 ns; times 60,750,000 that is about 6.1e22, far above the 1.8e19
  // that 64 bits hold. The tick count itself, 6.075e13, still fits before the cut to 32 bits.
  EXPECT_EQ(os::TickAt(1000000 * kSecond), static_cast<uint32_t>(1000000ull * 60750000ull));
}

TEST(OsTick, TestSourceDrivesTheCounterAndDifferencesSurviveTheWrap) {
  uint32_t now = 0xFFFFFF00u;
  // The source reads a local by reference, so it has to be removed before the test returns.
  os::SetTickSource([&] { return now; });
  const uint32_t before = os::GetTick();
  now += 0x200;  // wraps
  EXPECT_EQ(os::GetTick(), 0x100u);
  // Unsigned subtraction works modulo 2^32: 0x100 - 0xFFFFFF00 is 0x200, the ticks really added.
  EXPECT_EQ(os::GetTick() - before, 0x200u);
  os::SetTickSource(nullptr);

  const uint32_t a = os::GetTick();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // 20 ms is a fiftieth of a second. Only a lower bound is checked, since a sleep may overrun.
  EXPECT_GE(os::GetTick() - a, os::kTickRate / 50);
}

TEST(OsThread, IsCreatedSuspendedAndRunsOnResume) {
  std::atomic<int> runs{0};
  os::Thread thread;
  ASSERT_TRUE(thread.Create([&](os::Thread&) { ++runs; }, 16));
  EXPECT_FALSE(thread.Create([&](os::Thread&) {}, 16));  // already has a thread
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(runs.load(), 0);
  thread.Resume();
  thread.Join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(thread.Priority(), 16);

  // Once joined, the record takes a new thread.
  ASSERT_TRUE(thread.Create([&](os::Thread&) { ++runs; }, 8));
  thread.Resume();
  thread.Join();
  EXPECT_EQ(runs.load(), 2);
  // The thread is joined by now, so the refusal can only come from the null entry.
  EXPECT_FALSE(thread.Create(nullptr, 16));
}

TEST(OsThread, CancelBeforeResumeNeverRunsTheEntry) {
  std::atomic<bool> ran{false};
  os::Thread thread;
  ASSERT_TRUE(thread.Create([&](os::Thread&) { ran = true; }, 16));
  thread.Cancel();
  // Nobody called Resume, so this returns only if Cancel also releases a thread that is still
  // suspended.
  thread.Join();
  EXPECT_FALSE(ran.load());
  EXPECT_TRUE(thread.IsCancelled());
}

TEST(OsThread, SuspendParksAtTheNextYieldAndCancelEndsTheLoop) {
  std::atomic<long> passes{0};
  os::Thread thread;
  ASSERT_TRUE(thread.Create(
      [&](os::Thread& self) {
        while (!self.IsCancelled()) {
          ++passes;
          self.Yield();
        }
      },
      16));
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return passes.load() > 10; }));
  thread.Suspend();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const long parked = passes.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The one extra pass allows for a loop that had not yet reached its Yield when the count was
  // read.
  EXPECT_LE(passes.load(), parked + 1);
  thread.Resume();
  ASSERT_TRUE(WaitFor([&] { return passes.load() > parked + 10; }));
  thread.Cancel();
  thread.Join();
}

TEST(OsThread, SleepEndsOnWakeOrCancelNotBeforeItsTime) {
  std::atomic<int> woke{0};
  os::Thread thread;
  // So many ticks that their count in nanoseconds does not fit 64 bits.
  const uint64_t ticks = 18446744074ull;
  ASSERT_TRUE(thread.Create(
      [&](os::Thread& self) {
        // At 60,750,000 ticks a second this sleep lasts about 304 s. Multiplied by 10^9 in 64
        // bits, the ticks would wrap to 290,448,384, which makes a sleep of under 5 ns, and the
        // check for 0 below would fail.
        self.SleepTicks(ticks);
        ++woke;
        self.SleepTicks(ticks);
        ++woke;
      },
      16));
  thread.Resume();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(woke.load(), 0);
  thread.Wake();
  ASSERT_TRUE(WaitFor([&] { return woke.load() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // One Wake ends one sleep: the second must still hold until the Cancel.
  EXPECT_EQ(woke.load(), 1);
  thread.Cancel();
  thread.Join();
  EXPECT_EQ(woke.load(), 2);
}

TEST(OsMutex, TheHolderMayLockAgainOthersMayNot) {
  os::Mutex mutex;
  mutex.Lock();
  mutex.Lock();
  bool other = true;
  // The try needs a thread of its own, because the holder's would succeed. The join comes before
  // the result is read.
  std::thread([&] { other = mutex.TryLock(); }).join();
  EXPECT_FALSE(other);
  mutex.Unlock();
  mutex.Unlock();
  // Two locks took two unlocks. This thread gives back what it took, as the mutex belongs to the
  // thread that locked it.
  std::thread([&] {
    other = mutex.TryLock();
    if (other) mutex.Unlock();
  }).join();
  EXPECT_TRUE(other);
}

std::atomic<int> gPowerPresses{0};
void CountPower() { ++gPowerPresses; }

TEST(OsButtons, FrameLimitPressesPowerOnceAfterItsFrames) {
  struct Case {
    long frames;
    int pressedAt;  // 0: never within the ten frames
  } cases[] = {{-1, 0}, {0, 1}, {1, 1}, {3, 3}, {10, 10}, {11, 0}};
  host::Options options;
  options.mainArenaBytes = 4096;
  options.auxArenaBytes = 4096;
  os::SetPowerCallback(CountPower);
  for (const Case& c : cases) {
    options.frames = c.frames;
    host::SetOptions(options);
    // Each case has its own Init and Shut, and the count is zeroed in between, so no press carries
    // over. With a limit of 3, frames 1 and 2 leave the count at 0 and frame 3 sets pressedAt to
    // 3; the later frames must add no second press.
    os::Init();
    gPowerPresses = 0;
    int pressedAt = 0;
    for (int frame = 1; frame <= 10; ++frame) {
      os::NotifyFrame();
      if (gPowerPresses.load() && !pressedAt) pressedAt = frame;
    }
    EXPECT_EQ(pressedAt, c.pressedAt) << c.frames;
    EXPECT_LE(gPowerPresses.load(), 1) << c.frames;
    os::Shut();
  }
  os::SetPowerCallback(nullptr);
  host::SetOptions(host::Options{});
}

TEST(OsArena, ArenasAreAlignedAndSizedFromTheOptions) {
  host::Options options;
  options.mainArenaBytes = 100000;
  options.auxArenaBytes = 64;
  host::SetOptions(options);
  ASSERT_TRUE(os::Init());
  auto lo = reinterpret_cast<uintptr_t>(os::GetArenaLo());
  auto hi = reinterpret_cast<uintptr_t>(os::GetArenaHi());
  EXPECT_EQ(lo % 32, 0u);
  // 100000 is 3125 * 32, so the rounding takes nothing off and the whole size is expected.
  EXPECT_EQ(hi - lo, 100000u - 100000u % 32);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(os::GetAuxArenaHi()) - reinterpret_cast<uintptr_t>(os::GetAuxArenaLo()), 64u);
  os::Shut();
  EXPECT_EQ(os::GetArenaLo(), os::GetArenaHi());
  host::SetOptions(host::Options{});
}

TEST(OsHandOver, EachCallRecordsItsExitCode) {
  struct Case {
    void (*call)();
    int code;
  } cases[] = {{os::ShutdownSystem, 0}, {os::ReturnToMenu, 3}, {os::Restart, 4}, {os::RebootSystem, 5}};
  for (const Case& c : cases) {
    os::ClearHandOver();
    EXPECT_EQ(os::GetHandOver(), os::HandOver::None);
    // The call has to return for the check to run: it records the wish and does not end the
    // process.
    c.call();
    EXPECT_EQ(static_cast<int>(os::GetHandOver()), c.code);
  }
  os::ClearHandOver();
}

}  // namespace

}  // namespace ostest

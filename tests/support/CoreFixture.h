#pragma once
// The host and the memory set up as the program entry does, over a fresh
// core record, for tests of the core alone; and a clock for tests.
#include <gtest/gtest.h>

#include <cstdint>

#include "host/os/Options.h"

// A clock for tests: the tick counter reads this value.
struct FakeClock {
  static void Install(uint32_t start = 0);
  static void Uninstall();
  static void AdvanceSeconds(double s);
  static void Set(uint32_t ticks);
  static uint32_t ticks;
};

class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Puts the record in use back to its state at program start.
  virtual void ResetRecord();
  host::Options options;
};

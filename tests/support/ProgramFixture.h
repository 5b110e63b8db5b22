#pragma once
// Runs the program's start-up in-process over a fresh global record, and its
// close afterwards, so tests can drive frames and look at the managers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/os/Options.h"

// A clock for tests: the tick counter reads this value.
struct FakeClock {
  static void Install(uint32_t start = 0);
  static void Uninstall();
  static void AdvanceSeconds(double s);
  static void Set(uint32_t ticks);
  static uint32_t ticks;
};

// Puts the global record back to its state at program start.
void ResetGlobals();

// Host and memory set up as the program entry does, without start-up itself.
class HostFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The program's renderer opens the OpenGL device off-screen (the default in
  // tests is the recording one).
  void UseGlDevice();
  host::Options options;
};

// HostFixture plus the console, ProgramInit and CloseProgram.
class ProgramFixture : public HostFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the program; call from the test body after placing managers.
  void Start();
  bool started = false;
};

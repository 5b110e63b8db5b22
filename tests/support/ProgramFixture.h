#pragma once
// Runs the program's start-up in-process over a fresh global record, and its
// close afterwards, so tests can drive frames and look at the managers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/CoreFixture.h"
#include "tests/support/TempFlash.h"

// Puts the global record, the language state and the tunables back to their
// state at program start.
void ResetGlobals();

// Host and memory set up as the program entry does, over a fresh global
// record, without start-up itself.
class HostFixture : public CoreFixture {
 protected:
  void TearDown() override;
  void SetUp() override;
  void ResetRecord() override;
  // The program's renderer opens the OpenGL device off-screen (the default in
  // tests is the recording one).
  void UseGlDevice();
};

// HostFixture plus the console, ProgramInit and CloseProgram.
class ProgramFixture : public HostFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the program; call from the test body after placing managers.
  void Start();
  bool started = false;
  // Videos play only in the tests that ask for them before Start: the
  // start-up's caution video would otherwise hold every start-up for 2 s of
  // frame time. PlayVideos turns them on or off in a started program.
  bool playVideos = false;
  static void PlayVideos(bool on);
  // The run's internal memory: a fresh folder unless the options name one.
  std::unique_ptr<TempFlash> flash;
};

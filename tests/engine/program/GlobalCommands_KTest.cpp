/*
 * Types console lines into a started program and checks what they leave in the globals, the random
 * generator, the class manager and the console's flags. The result of InterpCommand tells whether
 * a line was taken: some commands accept an out-of-range number and ignore it, others refuse the
 * line. The fixture has to start the program first, since the commands act on the managers that
 * gData points to.
 */
#include <gtest/gtest.h>

#include "engine/core/ClassManager_K.h"
#include "engine/core/Random_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "tests/support/ProgramFixture.h"

namespace globalcommands_ktest {

namespace {

class GlobalCommandsTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    Start();
  }
  bool Run(const char* line) { return gData.Cons->InterpCommand(line); }
};

TEST_F(GlobalCommandsTest, FrameModeCommands) {
  // The rows run in order on the same globals, so each also expects what earlier rows left: the
  // factor stays 0.5 after 5 and 0 are ignored, and SBF without a number clears the block flag but
  // keeps the period of 0.5.
  struct Case {
    const char* line;
    float fixed, factor, period;
    bool block;
  } cases[] = {
      {"SetTimeFactor 0.5", 1, 0.5f, 0, false}, {"SetTimeFactor 5", 1, 0.5f, 0, false},
      {"stf 0", 1, 0.5f, 0, false},             {"SetFrame -1", 1, 0.5f, 0, false},
      {"SetFrame 2", 2, 0.5f, 0, false},        {"SF", 0, 0.5f, 0, false},
      {"SetBlockFrame -1", 0, 0.5f, 2, true},   {"SetBlockFrame 0.5", 0, 0.5f, 0.5f, true},
      {"SBF", 0, 0.5f, 0.5f, false},
  };
  gData.FixedFrames = 1;
  gData.TimeFactor = 1;
  for (const Case& c : cases) {
    EXPECT_TRUE(Run(c.line)) << c.line;
    EXPECT_FLOAT_EQ(gData.FixedFrames, c.fixed) << c.line;
    EXPECT_FLOAT_EQ(gData.TimeFactor, c.factor) << c.line;
    EXPECT_FLOAT_EQ(gData.BlockFramePeriod, c.period) << c.line;
    EXPECT_EQ(gData.BlockFrame, c.block) << c.line;
  }
}

TEST_F(GlobalCommandsTest, RandomSeedTakesTheTruncatedNumber) {
  EXPECT_TRUE(Run("InitRandomSeed 12.9"));
  const float a = Random();
  // Seeding again restarts the sequence, so the first numbers match only if 12.9 was cut to 12.
  InitRandom(12);
  EXPECT_EQ(Random(), a);
  EXPECT_FALSE(Run("InitRandomSeed twelve"));
}

TEST_F(GlobalCommandsTest, BigFileModeByShortFormInAnyCase) {
  EXPECT_TRUE(Run("ebf write"));
  EXPECT_TRUE(gData.ClassMgr->IsBigFileWrite());
  EXPECT_FALSE(gData.ClassMgr->IsBigFileRead());
  EXPECT_FALSE(Run("EnableBF sideways"));
  EXPECT_TRUE(gData.ClassMgr->IsBigFileWrite());
  EXPECT_TRUE(Run("EnableBF Read"));
  EXPECT_TRUE(gData.ClassMgr->IsBigFileRead());
}

TEST_F(GlobalCommandsTest, ExitAsksForTheEndAndMakesTheConsoleWait) {
  EXPECT_TRUE(Run("X"));
  EXPECT_TRUE(gData.ExitRequested);
  EXPECT_TRUE(gData.Cons->Flag & CONSOLE_PAUSED);
}

}  // namespace

}  // namespace globalcommands_ktest

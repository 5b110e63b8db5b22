// The demo level loaded while the drive fails one read: whichever read of the
// load fails, the error overlay's retry brings it back and the level shows,
// with a fixed time step and in real time.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/Timer_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "game/menus/GameLayer_G.h"
#include "engine/scene/Node_K.h"
#include "host/disc/Disc.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoSubLevel.h"

namespace demoleveldiscfaulttest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoLevelDiscFaultTest : public ProgramFixture, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    // The sub-level's file too, so that the load reads two big files.
    std::ofstream(disc.Root() + "/USER.TSC", std::ios::app) << "OpenBF WORLD\\DEMOSUB\nLoadSubLevel DEMO DEMOSUB 1\n";
    options.fixedFrame = GetParam();
    host::SetOptions(options);
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());  // its error overlay asks for the retries
  }
  void TearDown() override {
    host::disc::ClearFaults();
    ProgramFixture::TearDown();
    SetGameLayer(saved_);
  }

  struct Run {
    bool failed = false;  // the disc error was seen
    bool shown = false;
    bool subLevel = false;
    int retryRequests = 0;  // the overlay's requests that the drive try again
  };
  // Starts the program, fails the n-th read from now (none for 0) and plays
  // the start-up script until the sub-level has joined the game.
  Run Load(uint32_t n) {
    if (started) {
      CloseProgram();
      started = false;
      ResetGlobals();
    }
    Start();
    gData.FixedFrames = GetParam() ? 1.0f : 0.0f;
    gData.LastTime = GetAbsoluteTime();
    host::disc::ClearFaults();
    if (n) host::disc::FailRead(n, host::disc::Fault::Retry);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Run run;
    const auto start = std::chrono::steady_clock::now();
    gData.Cons->InterpCommand("BSource User.tsc");
    bool requested = false;
    for (int f = 0; f < 20000 && !run.subLevel; ++f) {
      _CoreMainLoop();
      run.failed = run.failed || gData.StreamMgr->GetError() != 0;
      // A request stands from the frame the overlay makes it to the stream
      // manager's next update, so each one is seen once here.
      if (gData.StreamMgr->IsRetryRequested() && !requested) ++run.retryRequests;
      requested = gData.StreamMgr->IsRetryRequested();
      const Game_K* g = gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr;
      run.shown = g && g->IsActive();
      const Node_K* subRoot =
          Node_KHdl(gData.ClassMgr->GetObjectByName(Name_K(DemoSubLevel::kRoot), Name_K("Node_K"))).GetPtr();
      run.subLevel = run.shown && subRoot && subRoot->GetParent();
      // Only a load that hangs reaches this; a loaded machine takes longer.
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(90)) break;
    }
    said = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    return run;
  }

  TempDisc disc;
  GameLayer_K saved_;
  std::string said;
};

TEST_P(DemoLevelDiscFaultTest, EveryReadOfTheLoadFailingOnceIsRetriedAndTheLevelLoads) {
  const Run clean = Load(0);
  ASSERT_TRUE(clean.subLevel) << said;
  EXPECT_FALSE(clean.failed);
  // Read after read until the load has no more: each failure must show as a
  // disc error, be retried and leave the level whole.
  uint32_t n = 1;
  for (; n < 64; ++n) {
    const Run run = Load(n);
    if (!run.failed) break;
    EXPECT_TRUE(run.subLevel) << "read " << n << " failed: " << said;
    EXPECT_NE(said.find("Disc error cleared"), std::string::npos) << "read " << n << ": " << said;
    // One retry is enough: the overlay asks again (every 0.6 s of frame time)
    // only while the drive still fails after a retry. Counted, not timed, so
    // that a loaded machine's slower reads do not count as more retries.
    EXPECT_EQ(run.retryRequests, 1) << "read " << n;
  }
  EXPECT_GE(n, 5u) << "the load reads each file's header and its block";
  EXPECT_LT(n, 64u);
}

INSTANTIATE_TEST_SUITE_P(FrameModes, DemoLevelDiscFaultTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "FixedFrames" : "RealTime");
                         });

}  // namespace

}  // namespace demoleveldiscfaulttest

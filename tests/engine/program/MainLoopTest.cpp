/*
 * Runs single frames of the main loop on a fake clock and checks the order of their phases, the
 * end of a pause and the length of the time step. The loop reports each phase by name to an
 * observer, which appends it to gPhases, and the tests compare that list with kFrame and
 * kEndPause. The step is checked twice: through gFrameDt after entire frames, and through
 * GetDeltaTime alone with a table of cases. Time moves only when a test advances the clock, so the
 * expected steps are exact up to rounding.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ManipulatorManager_K.h"
#include "engine/core/Timer_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/render/MaterialManager_K.h"
#include "tests/support/ProgramFixture.h"

namespace mainlooptest {

namespace {

std::vector<std::string> gPhases;
void Record(const char* phase) { gPhases.emplace_back(phase); }

// The names are compared letter by letter, so the two spaces before gData.GetDeltaTime() belong to
// the text. The position matters too: the pause test splits this list after its first 17 entries.
const std::vector<std::string> kFrame = {
    "_CoreMainLoop(): Beginning",
    "_CoreMainLoop(): Before UpdateVolatileBlocks()",
    "_CoreMainLoop(): Before StreamMgr->Update()",
    "_CoreMainLoop(): Before BeginRender()",
    "_CoreMainLoop(): Before InitFrame()",
    "_CoreMainLoop(): Before SavingMgr->Update()",
    "_CoreMainLoop(): Before InputMgr->UpdateInput()",
    "_CoreMainLoop(): Before ScriptInputMgr->Update()",
    "_CoreMainLoop(): Before ScriptMgr->Update()",
    "_CoreMainLoop(): Before GameMgr->Update()",
    "_CoreMainLoop(): Before ManipulatorMgr->Update()",
    "_CoreMainLoop(): Before EffectMgr->Update()",
    "_CoreMainLoop(): Before SoundMgr->Update()",
    "_CoreMainLoop(): Before MainRdr->Draw()",
    "_CoreMainLoop(): Before ParticlesMgr->Update()",
    "_CoreMainLoop(): Before LowLevelUpdateProgram()",
    "_CoreMainLoop(): Before  gData.GetDeltaTime()",
    "_CoreMainLoop(): Before Cons->Update()",
    "_CoreMainLoop(): Before ClassMgr->Update()",
    "_CoreMainLoop(): Before XRamMgr->Update()",
    "_CoreMainLoop(): Before K_Verify()",
    "_CoreMainLoop(): Before MainRdr->EndRender()",
    "_CoreMainLoop(): Before MainRdr->WaitForRetrace()",
    "_CoreMainLoop(): End",
};

// These phases appear only in a frame that ends a pause, between the time step and the console
// update.
const std::vector<std::string> kEndPause = {
    "_CoreMainLoop(): Before UnpauseAppRequested()",
    "_CoreMainLoop(): Before ScriptMgr->EndPause()",
    "_CoreMainLoop(): Before ManipulatorMgr->EndPause()",
    "_CoreMainLoop(): Before MaterialMgr->EndPause()",
    "_CoreMainLoop(): Before GameMgr->EndPause()",
    "_CoreMainLoop(): Before InputMgr->EndPause()",
};

class MainLoopTest : public ProgramFixture {
 protected:
  // The clock is installed before Start so that the program takes its first time from it. The list
  // is cleared and the observer set last, which keeps anything reported during the start-up out of
  // gPhases.
  void SetUp() override {
    ProgramFixture::SetUp();
    FakeClock::Install(1000);
    Start();
    gPhases.clear();
    SetPhaseObserver(Record);
  }
  bool AllPaused() {
    return gData.ScriptMgr->paused && gData.ManipulatorMgr->paused && gData.MaterialMgr->paused &&
           gData.GameMgr->paused && gData.InputMgr->paused;
  }
  bool NonePaused() {
    return !gData.ScriptMgr->paused && !gData.ManipulatorMgr->paused && !gData.MaterialMgr->paused &&
           !gData.GameMgr->paused && !gData.InputMgr->paused;
  }
};

TEST_F(MainLoopTest, RunsThePhasesInTheirFixedOrderEveryFrame) {
  _CoreMainLoop();
  _CoreMainLoop();
  std::vector<std::string> expected = kFrame;
  expected.insert(expected.end(), kFrame.begin(), kFrame.end());
  EXPECT_EQ(gPhases, expected);
  EXPECT_STREQ(WhereAmI, "_CoreMainLoop(): End");
}

TEST_F(MainLoopTest, EndOfPauseRunsAfterTheTimeStepAndBeforeTheConsole) {
  // The call that begins the pause answers false; one made while already paused answers true.
  EXPECT_FALSE(ProgramPause());
  EXPECT_TRUE(ProgramPause());
  EXPECT_TRUE(AllPaused());
  ProgramUnPause();
  EXPECT_TRUE(AllPaused()) << "the pause ends late in the frame, not at once";
  _CoreMainLoop();
  EXPECT_TRUE(NonePaused());
  EXPECT_FALSE(gData.UnpauseAppRequested);
  // Entries 0 to 16 end with the GetDeltaTime phase and entry 17 is Cons->Update(), so the six
  // end-of-pause phases go in between.
  std::vector<std::string> expected(kFrame.begin(), kFrame.begin() + 17);
  expected.insert(expected.end(), kEndPause.begin(), kEndPause.end());
  expected.insert(expected.end(), kFrame.begin() + 17, kFrame.end());
  EXPECT_EQ(gPhases, expected);
  EXPECT_FLOAT_EQ(gFrameDt, 1.0f / 30.0f);
}

TEST_F(MainLoopTest, StepAfterACollectionIsAThirtiethOfASecond) {
  gData.FixedFrames = 0.0f;
  // This frame only sets the reference time, so that the next one measures the 0.05 s advanced
  // below.
  _CoreMainLoop();
  FakeClock::AdvanceSeconds(0.05);
  // The flag replaces the measured 0.05 s with 1/30 s for one frame, and the frame clears it. The
  // third frame measures 0.05 s again, which passes unclamped because it is below the limit of
  // 1/15 s.
  gData.ClassMgr->collectedThisFrame = true;
  _CoreMainLoop();
  EXPECT_FLOAT_EQ(gFrameDt, 1.0f / 30.0f);
  EXPECT_FALSE(gData.ClassMgr->collectedThisFrame);
  FakeClock::AdvanceSeconds(0.05);
  _CoreMainLoop();
  EXPECT_NEAR(gFrameDt, 0.05f, 1e-4f);
}

TEST_F(MainLoopTest, FrameCountAndTotalTimeFollowTheSteps) {
  gData.FixedFrames = 1.0f;
  const uint32_t frames = gData.FrameCount;
  for (int i = 0; i < 6; ++i) _CoreMainLoop();
  EXPECT_EQ(gData.FrameCount, frames + 6);
  EXPECT_NEAR(gData.TotalTime, 6.0f / 60.0f, 1e-5f);
}

TEST_F(MainLoopTest, BlockedFramesRunOnceAPeriodWithTheFixedStep) {
  gData.FixedFrames = 0.0f;
  gData.BlockFrame = true;
  gData.BlockFramePeriod = 2.0f;
  gData.BlockFrameTime = 2.0f;
  gData.LastTime = GetAbsoluteTime();
  int ran = 0;
  for (int i = 0; i < 600; ++i) {  // ten seconds of real 60 Hz frames
    FakeClock::AdvanceSeconds(1.0 / 60.0);
    gPhases.clear();
    _CoreMainLoop();
    // A call that is held back records at most one phase, so more than one means that the frame
    // ran. Ten seconds at a period of 2 s give about five such frames; the bounds allow one either
    // way.
    if (gPhases.size() > 1) ++ran;
  }
  EXPECT_GE(ran, 4);
  EXPECT_LE(ran, 6);
}

// GetDeltaTime's measured, clamped and fixed steps.
struct DeltaCase {
  const char* what;
  bool hz50;
  // Zero selects the measured step; otherwise the step is this many frames of 1/50 or 1/60 s,
  // whatever the clock says.
  float fixedFrames;
  float timeFactor;
  double elapsed;
  float expected;
};

class DeltaTimeTest : public HostFixture, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(DeltaTimeTest, ClampsAndFixesTheStep) {
  const DeltaCase& c = GetParam();
  FakeClock::Install(60750);  // one second in
  gData.PlatformFlags = c.hz50 ? uint32_t{PLF_50HZ} : 0u;
  gData.FixedFrames = c.fixedFrames;
  gData.TimeFactor = c.timeFactor;
  // LastTime is set to the present so that the step covers just the elapsed time of the case. With
  // factor 2, for example, 0.05 s becomes 0.1 s and is then cut to 1/15 s.
  gData.LastTime = GetAbsoluteTime();
  FakeClock::AdvanceSeconds(c.elapsed);
  // One tick is 1/60750 s, about 1.65e-5 s, so the tolerance is just over a tick.
  EXPECT_NEAR(gData.GetDeltaTime(), c.expected, 2e-5f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Globals, DeltaTimeTest,
    ::testing::Values(DeltaCase{"50 Hz lower bound", true, 0, 1, 0.001, 0.002f},
                      DeltaCase{"60 Hz lower bound", false, 0, 1, 0.001, 1.0f / 600.0f},
                      DeltaCase{"upper bound", false, 0, 1, 0.5, 1.0f / 15.0f},
                      DeltaCase{"upper bound at 50 Hz", true, 0, 1, 0.5, 1.0f / 15.0f},
                      DeltaCase{"measured step", false, 0, 1, 0.02, 0.02f},
                      DeltaCase{"time factor doubles", false, 0, 2, 0.02, 0.04f},
                      DeltaCase{"time factor before the clamp", false, 0, 2, 0.05, 1.0f / 15.0f},
                      DeltaCase{"fixed 50 Hz step", true, 1, 1, 0.5, 0.02f},
                      DeltaCase{"fixed 60 Hz step", false, 1, 1, 0.0, 1.0f / 60.0f},
                      DeltaCase{"two fixed steps", false, 2, 1, 0.3, 2.0f / 60.0f},
                      DeltaCase{"fixed ignores the factor", false, 1, 4, 0.01, 1.0f / 60.0f}),
    [](const ::testing::TestParamInfo<DeltaCase>& info) {
      // GoogleTest allows only letters, digits and underscores in these names, so "50 Hz lower
      // bound" becomes "50_Hz_lower_bound". Two cases must not end up with the same name.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST_F(HostFixture, TimeStepAcrossTheCounterWrapIsClampedToTheMinimum) {
  // The integer division gives 607 ticks, while 0.02 s is 1215, so the counter passes its end and
  // the later reading is far smaller than LastTime. The step is then the lower bound and not the
  // 0.02 s that really passed.
  FakeClock::Install(0xFFFFFFFFu - 60750u / 100u);  // 10 ms before the wrap
  gData.LastTime = GetAbsoluteTime();
  FakeClock::AdvanceSeconds(0.02);  // wraps
  EXPECT_FLOAT_EQ(gData.GetDeltaTime(), 1.0f / 600.0f);
}

}  // namespace

}  // namespace mainlooptest

/*
 * Drives the disc stream manager by hand to check how PermanentDraw reacts to a disc error. The
 * fixture puts a fresh stream manager and script manager into gData, and the stream test moves one
 * read along by calling Thread and Update itself. A fault injected on the file makes the read
 * fail, Draw is then run frame by frame, and clearing the fault lets the read finish. A separate
 * test checks how error codes map to shown codes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/agents/ABC_ScriptManager.h"
#include "engine/core/StreamManager_K.h"
#include "engine/program/Globals.h"
#include "game/hud/PermanentDraw.h"
#include "host/disc/Disc.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"

namespace permanentdrawtest {

namespace {

struct Client : BaseStream_K {
  void Opened(long, long, long) override {}
  // A failed read leaves done false, so the recovery loop ends early only on a read that
  // succeeded.
  void Readed(long error, long, long) override { done = error == 0; }
  bool done = false;
};

class PermanentDrawTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    disc = std::make_unique<TempDisc>();
    disc->WritePattern("F.BIN", 4096);
    gData.StreamMgr = new StreamManager_K();
    gData.ScriptMgr = new ABC_ScriptManager();
    PermanentDraw::ResetShown();
  }
  void TearDown() override {
    host::disc::ClearFaults();
    delete gData.StreamMgr;
    delete gData.ScriptMgr;
    gData.StreamMgr = nullptr;
    gData.ScriptMgr = nullptr;
    disc.reset();
    HostFixture::TearDown();
  }
  std::unique_ptr<TempDisc> disc;
};

TEST_F(PermanentDrawTest, AsksForARetryEverySixTenthsOfASecondWhileTheErrorLastsAndShowsItsCode) {
  StreamManager_K& sm = *gData.StreamMgr;
  Client c;
  ASSERT_TRUE(sm.Open("F.BIN", &c));
  sm.Thread();
  sm.Update(0.02f);
  alignas(32) static unsigned char buf[4096];
  ASSERT_TRUE(sm.Read(buf, 0, 4096, &c, 0));
  host::disc::FailPath("F.BIN", host::disc::Fault::CoverOpen);
  sm.Thread();
  ASSERT_EQ(sm.GetError(), 5);
  testing::internal::CaptureStderr();
  int retries = 0;
  for (int frame = 0; frame < 60; ++frame) {  // 1.2 s of 50 Hz frames
    PermanentDraw::Draw(0.02f);
    // The request has to be sampled between Draw and Update, because Update acknowledges it. At
    // 0.02 s a frame, 0.6 s is 30 frames, so the 60 frames hold two requests.
    if (sm.IsRetryRequested()) ++retries;
    sm.Update(0.02f);  // acknowledges
    sm.Thread();       // the retried pass fails again
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Disc error 5"), std::string::npos);
  EXPECT_EQ(retries, 2);
  EXPECT_EQ(PermanentDrawCurError, 5);
  EXPECT_TRUE(gData.ScriptMgr->paused) << "the program is paused while the error lasts";
  host::disc::ClearFaults();
  // The limit of 40 frames turns a read that never completes into a failed expectation instead of
  // a hang.
  for (int frame = 0; frame < 40 && !c.done; ++frame) {
    testing::internal::CaptureStdout();
    PermanentDraw::Draw(0.02f);
    testing::internal::GetCapturedStdout();
    sm.Update(0.02f);
    sm.Thread();
  }
  EXPECT_TRUE(c.done);
  EXPECT_EQ(PermanentDrawCurError, 0);
  EXPECT_TRUE(gData.UnpauseAppRequested) << "the pause ends when the error is gone";
}

TEST(PermanentDraw, CodesOutsideTwoToSixAreShownAsFour) {
  struct Case {
    long error, shown;
  } cases[] = {{1, 4}, {2, 2}, {3, 3}, {6, 6}, {7, 4}, {-1, 4}};
  for (const Case& c : cases) EXPECT_EQ(PermanentDraw::ShownCode(c.error), c.shown) << c.error;
}

}  // namespace

}  // namespace permanentdrawtest

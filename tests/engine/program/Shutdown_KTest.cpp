/*
 * Ends the running program in several ways and checks the code it hands to the host and what it
 * leaves in gData. The fixture tests raise the reset, power and menu flags as the console's
 * callbacks would, call EndFrame and read the recorded hand-over; the last test goes through
 * KalvuMain with scripts on a temporary disc. The flags, gData, the disc faults and the hand-over
 * code are all global, so the fixture clears its requests and faults around each test. The disc
 * has to exist before the program starts and outlast its close.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/disc/Disc.h"
#include "host/os/Os.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"

namespace shutdown_ktest {

namespace {

class EndFrameTest : public ProgramFixture {
 protected:
  // The script is written before Start, so the program finds it from its first read. Hand-over and
  // flags are cleared after Start, so that a test sees only the requests it makes itself.
  void SetUp() override {
    ProgramFixture::SetUp();
    disc = std::make_unique<TempDisc>();
    disc->Write("USER.TSC", "// test disc\n");
    Start();
    host::os::ClearHandOver();
    ResetPressed = WiiShutDownPressed = WiiReturnMenuPressed = false;
  }
  // Faults and requests go first, so the close in the base class runs undisturbed; the disc is
  // deleted last, when no program is left to read it.
  void TearDown() override {
    host::disc::ClearFaults();
    ResetPressed = WiiShutDownPressed = WiiReturnMenuPressed = false;
    host::os::ClearHandOver();
    ProgramFixture::TearDown();
    disc.reset();
  }
  std::unique_ptr<TempDisc> disc;
};

TEST_F(EndFrameTest, WithoutARequestTheLoopGoesOn) {
  EXPECT_EQ(EndFrame(), 0);
  EXPECT_EQ(host::os::GetHandOver(), host::os::HandOver::None);
  EXPECT_NE(gData.StreamMgr, nullptr);
}

TEST_F(EndFrameTest, RequestsHandOverWithTheirCodes) {
  struct Case {
    bool reset, power, menu, discGone;
    host::os::HandOver code;
  } cases[] = {
      {false, true, false, false, host::os::HandOver::Shutdown},
      {true, true, false, false, host::os::HandOver::Shutdown},  // power wins
      {false, false, true, false, host::os::HandOver::ReturnToMenu},
      {true, false, false, false, host::os::HandOver::Restart},
      {true, false, false, true, host::os::HandOver::Reboot},
  };
  for (const Case& c : cases) {
    // A request leaves StreamMgr null, so from the second case on the program is closed, its
    // globals reset and started afresh. The first case uses the start made in SetUp.
    if (!gData.StreamMgr) {
      CloseProgram();
      ResetGlobals();
      Start();
    }
    host::os::ClearHandOver();
    // Only the last case takes the disc away: the same reset request then ends in Reboot instead
    // of Restart.
    if (c.discGone) host::disc::FailPath("", host::disc::Fault::NoDisc);
    ResetPressed = c.reset;
    WiiShutDownPressed = c.power;
    WiiReturnMenuPressed = c.menu;
    EXPECT_NE(EndFrame(), 0);
    EXPECT_EQ(host::os::GetHandOver(), c.code);
    EXPECT_EQ(gData.StreamMgr, nullptr) << "the stream, sound and render managers are shut down";
    EXPECT_EQ(gData.SoundMgr, nullptr);
    EXPECT_EQ(gData.MainRdr, nullptr);
    host::disc::ClearFaults();
  }
}

// A drive that never answers: the read of the start-up script waits in the
// paused drive. Waiting costs no processor, and the power button still ends
// the program within a second.
TEST_F(EndFrameTest, AStalledDriveCostsNoProcessorAndCannotHoldThePowerButton) {
  // Running this line would define the variable "never", so IsVar tells whether the script got
  // past the drive.
  disc->Write("USER.TSC", "SetVar never\n");
  gData.PlatformFlags |= PLF_DISC_ONLY;  // the script is read from the drive
  // The drive has to be paused before the command is given, or the read could finish first.
  host::disc::Pause();
  gData.Cons->InterpCommand("BSource User.tsc");
  for (int f = 0; f < 3; ++f) _CoreMainLoop();
  ASSERT_FALSE(gData.Cons->IsVar("never")) << "the script waits for the drive";
  // Processor time of the whole process, all threads together, so a stream thread that spins shows
  // up while this thread sleeps.
  const auto cpu = [] {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
  };
  const double cpu0 = cpu();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // A thread polling without pause would use about 0.4 s here; the limit of 0.1 s leaves room for
  // ordinary work.
  EXPECT_LT(cpu() - cpu0, 0.1) << "seconds of processor while the stream thread waits 0.4 s";

  const auto start = std::chrono::steady_clock::now();
  WiiShutDownPressed = true;  // the power button's callback
  do {
    _CoreMainLoop();
  } while (EndFrame() == 0);
  CloseProgram();
  // The test closed the program itself, so the fixture must no longer count it as started.
  started = false;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(host::os::GetHandOver(), host::os::HandOver::Shutdown);
  // The drive resumes only after the close, which proves that shutting down never needed its
  // answer.
  host::disc::Resume();
}

// One entry a call, frame number and argument, such as "3 u1". The test cuts off everything up to
// the space and compares the order alone.
std::vector<std::string> gProbes;
bool Probe() {
  gProbes.push_back(std::to_string(gData.FrameCount) + " " + gData.Cons->GetParamStr(1));
  return true;
}

TEST(KalvuMainDisc, StartUpScriptRunsFromTheDiscThroughTheStreamThread) {
  TempDisc disc;
  disc.Write("User.tsc", "Probe u1\nSource LEVEL.TSC\nProbe u2\n");
  disc.Write("LEVEL.TSC", "Probe l1\nProbe l2\n");
  GameLayer_K layer;
  // The command is added through the layer's hook because the console exists only while KalvuMain
  // runs.
  layer.RegisterGameCommands = [] { gData.Cons->AddCommand("Probe", Probe, "No Comment"); };
  const std::string root = disc.Root();
  TempFlash flash;
  const char* argv[] = {"kalvu",  "--disc", root.c_str(), "--headless", "--fixed-frame", "--frames", "30",
                        "--exec", "Probe queued", "--flash", flash.Root().c_str()};
  gProbes.clear();
  testing::internal::CaptureStdout();
  // 11 is the number of entries in argv and has to follow it. The 30 frames leave time for the
  // nested script, which takes a frame for each line.
  const int code = KalvuMain(11, argv, layer);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 0);
  std::vector<std::string> words;
  for (const std::string& p : gProbes) words.push_back(p.substr(p.find(' ') + 1));
  // The blocking start-up script runs at once up to the nested start, the
  // nested script one line a frame, then the rest of the start-up script,
  // and the queued line once no script is read.
  EXPECT_EQ(words, (std::vector<std::string>{"u1", "l1", "l2", "u2", "queued"}));
}

}  // namespace

}  // namespace shutdown_ktest

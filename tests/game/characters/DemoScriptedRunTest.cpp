// The demo disc's main scripted run, as scripts/run plays it: the start-up
// on the demo's 50 Hz console with the videos on and Remote 0 playing the
// disc's scripted input (DEMO.INP) one line a frame. The first press of A
// skips the caution video as soon as it may, at 1.5 s; the strap follows;
// once the cut-scene INTRO is over the player, read from the pad, walks,
// runs, comes to the run's end and waits, then jumps, double-jumps on its
// way down and lands in the wait, the trace printing each change and the
// landing message.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/platform/GCMovieManipulator_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/os/Options.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoInput.h"
#include "tools/demodisc/DemoLevel.h"

namespace demoscriptedruntest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoScriptedRun : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    host::Options o = host::GetOptions();
    o.input = disc.Root() + "/" + DemoInput::kFile;
    host::SetOptions(o);
    // The program's own flags: the 50 Hz console the script's frames count.
    gData.PlatformFlags = 0;
    GetGameLayer().GetFlagsFromGame();
    playVideos = true;
    Start();
    gData.FixedFrames = 1.0f;
  }
  TempDisc disc;
};

// The lines of the player's trace printed after the cut-scene's end.
std::vector<std::string> PlayerLinesAfter(const std::string& said, const std::string& mark) {
  std::vector<std::string> lines;
  const std::size_t from = said.find(mark);
  if (from == std::string::npos) return lines;
  std::istringstream in(said.substr(from));
  const std::string prefix = "Player PLAYER01: ";
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  }
  return lines;
}

TEST_F(DemoScriptedRun, AfterTheVideosAndTheCutSceneThePlayerWalksRunsWaitsJumpsAndDoubleJumps) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  int cautionFrames = 0;
  for (long f = 0; f < DemoInput::kFrames; ++f) {
    _CoreMainLoop();
    const GCMovieManipulator_K* movie = gData.MovieMgr ? gData.MovieMgr->GetMovie(nullptr).GetPtr() : nullptr;
    cautionFrames += movie && movie->GetName() == Name_K("Caution_UK");
  }
  const std::string said = testing::internal::GetCapturedStdout();
  // Its 2 s cut short by the press at 0.6 s once the video may be skipped.
  EXPECT_NEAR(cautionFrames, 75, 2) << "the PAL caution video, skipped at 1.5 s";
  const std::vector<std::string> lines = PlayerLinesAfter(said, "RtcScript: 7 End");
  const std::vector<std::string> want = {"WAIT -> WALK",   "WALK -> RUN",         "RUN -> WALK",
                                         "WALK -> RUNEND", "RUNEND -> WAIT",      "WAIT -> JUMP",
                                         "JUMP -> DOUBLEJUMP", "landed (message 235)", "DOUBLEJUMP -> WAIT"};
  EXPECT_EQ(lines, want) << said;
}

}  // namespace

}  // namespace demoscriptedruntest

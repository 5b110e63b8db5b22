/*
 * Runs console scripts from a temporary disc through the program's main loop and checks which
 * lines run, in what order and in which frame. A test writes its scripts, starts one by a console
 * command or queues lines, and then steps frames. The command Mark leaves a trace in gMarks, which
 * is read whole when the frame matters and through Words() when only the order does. The disc has
 * to exist before the program starts and is removed after the program has been torn down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/ConsoleInterp_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"

namespace consoleinterp_ktest {

namespace {

// What the command "Mark" saw: its words and the frame it ran in.
std::vector<std::string> gMarks;
// Word 0 is the command itself, so the loop starts at 1. "Mark Alpha and Beta" run in frame 3 is
// stored as "3:Alpha and Beta".
bool Mark() {
  std::string s = std::to_string(gData.FrameCount) + ":";
  for (int i = 1; i < gData.Cons->GetNbParam(); ++i) s += std::string(i > 1 ? " " : "") + gData.Cons->GetParamStr(i);
  gMarks.push_back(s);
  return true;
}

class ConsoleInterpTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    disc = std::make_unique<TempDisc>();
    Start();
    gData.Cons->AddCommand("Mark", Mark, "No Comment");
    gMarks.clear();
    // Counting from zero gives the first nine frames a one-digit number, so the first two
    // characters of a mark, such as "3:", identify its frame.
    gData.FrameCount = 0;
  }
  // The order is the reverse of SetUp: the program goes first, while its files are still there.
  void TearDown() override {
    ProgramFixture::TearDown();
    disc.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) _CoreMainLoop();
  }
  // The marks without their frame numbers.
  static std::vector<std::string> Words() {
    std::vector<std::string> w;
    // The cut is made at the first colon, the one Mark puts after the frame number, so colons in
    // the words would survive.
    for (const std::string& m : gMarks) w.push_back(m.substr(m.find(':') + 1));
    return w;
  }
  std::unique_ptr<TempDisc> disc;
};

// The same script is run twice. With Source its three marks fall in different frames, with BSource
// the first and last share one. The empty line and the comment line leave no mark, and the
// lower-case file name still finds the file.
TEST_F(ConsoleInterpTest, ScriptRunsOneCommandAFrameAndABlockingScriptAtOnce) {
  disc->Write("THREE.TSC", "Mark a\n\n// nothing\nMark b\nMark c\n");
  gData.Cons->InterpCommand("SouRCe three.tsc");
  Frames(8);
  ASSERT_EQ(gMarks.size(), 3u);
  EXPECT_NE(gMarks[0].substr(0, 2), gMarks[1].substr(0, 2));
  EXPECT_NE(gMarks[1].substr(0, 2), gMarks[2].substr(0, 2)) << "one command a frame";
  gMarks.clear();
  gData.Cons->InterpCommand("BSouRCe THREE.TSC");
  Frames(8);
  ASSERT_EQ(gMarks.size(), 3u);
  EXPECT_EQ(gMarks[0].substr(0, 2), gMarks[2].substr(0, 2)) << "all in one frame";
}

TEST_F(ConsoleInterpTest, ParametersReplacePercentNumbers) {
  // A percent sign is a parameter only when a number follows, so "100% sure" passes through
  // unchanged while %1 and %2 become Alpha and Beta.
  disc->Write("P.TSC", "Mark %1 and %2\nMark 100% sure\n");
  gData.Cons->InterpCommand("BSource P.TSC Alpha Beta");
  Frames(4);
  EXPECT_EQ(Words(), (std::vector<std::string>{"Alpha and Beta", "100% sure"}));
}

// The text before an opening "/*" is not run; the text after the closing "*/" is.
TEST_F(ConsoleInterpTest, BlockCommentsSkipWholeLines) {
  // "Mark one" shares its line with the opening mark and is dropped with it, whereas "Mark four"
  // follows the closing mark and runs. Two and three lie inside the comment.
  disc->Write("C.TSC", "Mark one /* from here\nMark two\nMark three\nstill */ Mark four\nMark five // cut\n");
  gData.Cons->InterpCommand("BSource C.TSC");
  Frames(4);
  EXPECT_EQ(Words(), (std::vector<std::string>{"four", "five"}));
}

// Pause ends the blocking run after the first mark. Once the flag is cleared, the remaining two
// lines need a frame each, so the count goes from 1 to 2 to 3.
TEST_F(ConsoleInterpTest, PauseInABlockingScriptStopsItAndTheRestRunsNormally) {
  disc->Write("B.TSC", "Mark 1\nPause\nMark 2\nMark 3\n");
  gData.Cons->InterpCommand("BSource B.TSC");
  Frames(4);
  EXPECT_EQ(Words(), (std::vector<std::string>{"1"}));
  gData.Cons->Flag &= ~CONSOLE_PAUSED;
  Frames(1);
  EXPECT_EQ(Words().size(), 2u);
  Frames(1);
  EXPECT_EQ(Words(), (std::vector<std::string>{"1", "2", "3"})) << "after the pause one command a frame";
}

TEST_F(ConsoleInterpTest, QueuedLinesRunInOrderAndUrgentOnesFirst) {
  gData.Cons->PushCommand("Mark first");
  gData.Cons->PushCommand("Mark second");
  // An urgent line goes to the front of the queue, ahead of the two already waiting. The fourth
  // frame has no line left to run and lets the interpreter become idle.
  gData.Cons->PushCommand("Mark urgent", true);
  Frames(4);
  EXPECT_EQ(Words(), (std::vector<std::string>{"urgent", "first", "second"}));
  EXPECT_FALSE(gData.Cons->GetInterp()->IsActive()) << "idle once nothing waits";
}

TEST_F(ConsoleInterpTest, LinesQueuedByAScriptRunBeforeItsNextLineAndEarlierOnesWait) {
  disc->Write("Q.TSC", "Mark s1\nMark s2\n");
  gData.Cons->PushCommand("Mark before");  // waits for the script to end
  gData.Cons->InterpCommand("SouRCe Q.TSC");
  Frames(1);
  // This line is queued while the script is active. Its exact place among the marks is not
  // checked, only that it ran and that "before" still came last.
  gData.Cons->PushCommand("Mark during");
  Frames(8);
  const std::vector<std::string> w = Words();
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w.back(), "before");
  EXPECT_NE(std::find(w.begin(), w.end(), "during"), w.end());
}

// The inner script takes over at the line that starts it, and the outer one resumes at "Mark o2"
// afterwards.
TEST_F(ConsoleInterpTest, NestedScriptRunsBeforeTheRestOfItsParent) {
  disc->Write("OUTER.TSC", "Mark o1\nBSource INNER.TSC\nMark o2\n");
  disc->Write("INNER.TSC", "Mark i1\nMark i2\n");
  gData.Cons->InterpCommand("BSource OUTER.TSC");
  Frames(10);
  EXPECT_EQ(Words(), (std::vector<std::string>{"o1", "i1", "i2", "o2"}));
}

TEST_F(ConsoleInterpTest, ScriptThatNeverArrivesEndsWithAnErrorAndFreesTheConsole) {
  testing::internal::CaptureStderr();
  gData.Cons->InterpCommand("BSource MISSING.TSC");
  // This queued line shows that the failed script no longer holds the console: it can run only
  // when the interpreter has given up the missing file.
  gData.Cons->PushCommand("Mark after");
  Frames(4);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("MISSING.TSC"), std::string::npos) << err;
  EXPECT_EQ(Words(), (std::vector<std::string>{"after"}));
  EXPECT_EQ(gData.Cons->GetInterp()->NbFiles(), 0);
}

TEST_F(ConsoleInterpTest, UnclosedConditionalEndsWithItsScript) {
  disc->Write("IF.TSC", "#IFDEF NOT_DEFINED\nMark hidden\n");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  gData.Cons->InterpCommand("BSource IF.TSC");
  Frames(3);
  // If the block opened by the script were still open, this line would be skipped and leave no
  // mark.
  gData.Cons->InterpCommand("Mark visible");
  std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("not closed"), std::string::npos) << out;
  EXPECT_EQ(Words(), (std::vector<std::string>{"visible"}));
}

TEST_F(ConsoleInterpTest, ScriptFromMemoryRunsBlocking) {
  const char text[] = "Mark m1\nMark m2\n";
  ConsoleInterp_K* interp = GetConsoleInterp();
  ASSERT_NE(interp, nullptr);
  // The length leaves out the terminating zero. The buffer is reported as current until the frame
  // has run both lines, and as null afterwards.
  ASSERT_TRUE(interp->Start(text, sizeof text - 1));
  EXPECT_NE(interp->GetCurrentInterpBuffer(), nullptr);
  Frames(1);
  EXPECT_EQ(Words(), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(interp->GetCurrentInterpBuffer(), nullptr);
}

// The console is a collection root: a script line that collects keeps the
// interpreter running it, queued or read from a file, blocking or not.
TEST_F(ConsoleInterpTest, ACollectionFromAScriptLineKeepsTheInterpreterThatRunsIt) {
  // CH is the short form of CheckHandles, so the script collects twice, once by each spelling, and
  // the queued line adds a third collection.
  disc->Write("GC.TSC", "Mark a\nCheckHandles\nMark b\nCH\nMark c\n");
  for (const char* start : {"SouRCe GC.TSC", "BSouRCe GC.TSC"}) {
    gMarks.clear();
    gData.Cons->InterpCommand(start);
    gData.Cons->PushCommand("CheckHandles");
    Frames(12);
    EXPECT_EQ(Words(), (std::vector<std::string>{"a", "b", "c"})) << start;
    ASSERT_NE(gData.Cons->GetInterp(), nullptr);
    // The handle must still resolve to the same object, which it would not do if a collection had
    // released the interpreter.
    EXPECT_EQ(gData.ClassMgr->GetPtr(gData.Cons->GetInterp()->GetHandle()), gData.Cons->GetInterp());
  }
}

// A ring of scripts would never end: the second entry of a script still
// being read is refused with a message, whatever the spelling of its name,
// and the scripts go on.
TEST_F(ConsoleInterpTest, AScriptStartedAgainWhileItRunsIsRefusedAtItsSecondEntry) {
  // A starts B, and B tries to start A and then itself while both are still being read. Both tries
  // are refused, B goes on to b2 and A then to a2. The messages quote the name as the line spelled
  // it.
  disc->Write("A.TSC", "Mark a\nSource B.TSC\nMark a2\n");
  disc->Write("B.TSC", "Mark b\nSource .\\a.tsc\nSource B.tsc\nMark b2\n");
  testing::internal::CaptureStderr();
  gData.Cons->InterpCommand("SouRCe A.TSC");
  Frames(20);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Words(), (std::vector<std::string>{"a", "b", "b2", "a2"}));
  EXPECT_NE(said.find("Script .\\a.tsc sources itself"), std::string::npos) << said;
  EXPECT_NE(said.find("Script B.tsc sources itself"), std::string::npos) << said;
}

// The second script also shows that the open comment does not leak out of the first. With a depth
// of 1 carried over, its own opening mark would make 2, its closing mark would leave 1, and "Mark
// c" would not run.
TEST_F(ConsoleInterpTest, ACommentLeftOpenAtTheEndOfAScriptIsReportedWithItsName) {
  disc->Write("OPEN.TSC", "Mark a\n/* to the end\nMark b\n");
  disc->Write("SHUT.TSC", "/* a\n */ Mark c\n");
  testing::internal::CaptureStderr();
  gData.Cons->InterpCommand("BSouRCe OPEN.TSC");
  Frames(4);
  gData.Cons->InterpCommand("BSouRCe SHUT.TSC");
  Frames(4);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Words(), (std::vector<std::string>{"a", "c"}));
  EXPECT_NE(said.find("Script OPEN.TSC ends inside a comment"), std::string::npos) << said;
  EXPECT_EQ(said.find("Script SHUT.TSC ends inside"), std::string::npos) << said;
}

}  // namespace

}  // namespace consoleinterp_ktest

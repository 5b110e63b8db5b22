// The table of tunables and the reading of a parameter script.
#include "engine/platform/Parameters_K.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/program/Program_K.h"
#include "tests/support/CoreScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"

namespace parameters_ktest {

namespace {

// The table and the number of the loaded one are globals that outlive a test, so the set-up and
// the tear-down both read table -1, which leaves no table active. That does not clear the values:
// a test that needs zeros has to read a table first.
class Parameters_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = new CoreScope();
    ReadParameters(-1);
  }
  void TearDown() override {
    ReadParameters(-1);
    delete scope;
    HostFixture::TearDown();
  }
  TestConsole_K& console() { return scope->console(); }
  CoreScope* scope = nullptr;
};

TEST_F(Parameters_KTest, WritesCountOnlyWhileATableIsActive) {
  EXPECT_FALSE(AddParameters(3, 7.0f));
  ReadParameters(4);
  EXPECT_TRUE(AddParameters(3, 7.0f));
  ReadParameters(-1);
  EXPECT_EQ(ParametersLoaded, -1);
  EXPECT_FALSE(AddParameters(3, 9.0f));
  // Deactivating keeps the values: the 7 written under table 4 is still there, and the refused 9
  // has not touched it.
  EXPECT_EQ(ParameterValues[3], 7.0f);
}

TEST_F(Parameters_KTest, AReadClearsTheTableAndRunsItsScriptAtOnce) {
  ReadParameters(0);
  struct Case {
    int index;
    bool kept;
  };
  // The table has 16384 entries, so 0 and 16383 are its two ends; an index past either end is
  // refused with false rather than wrapped or clamped.
  for (const Case& c : {Case{0, true}, Case{16383, true}, Case{16384, false}, Case{-1, false}})
    EXPECT_EQ(AddParameters(c.index, 1.5f), c.kept) << c.index;
  EXPECT_EQ(ParameterValues[16383], 1.5f);
  console().interpreted.clear();
  ReadParameters(12);
  EXPECT_EQ(ParametersLoaded, 12);
  // The table number is padded to three digits, so 12 becomes PP012. The line has to show up among
  // the interpreted ones and not the pushed ones: with this console the script runs inside
  // ReadParameters.
  EXPECT_EQ(console().interpreted, std::vector<std::string>{"BSOURCE PARAM\\PP012.TSC"});
  EXPECT_TRUE(console().pushed.empty());
  for (float v : ParameterValues) ASSERT_EQ(v, 0.0f);
  // A negative table reads nothing.
  ReadParameters(-5);
  EXPECT_EQ(console().interpreted.size(), 1u);
}

// The program's own console: the table's script comes from the disc.
class ParametersReadTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    disc = std::make_unique<TempDisc>();
    // Both scripts set entry 5, to 2.5 and to 9, so its value tells which table was read last.
    disc->Write("PARAM/PP003.TSC", "PutParameter 5 2.5\nPutParameter 7 -1\n");
    disc->Write("PARAM/PP004.TSC", "PutParameter 5 9\n");
    Start();
  }
  void TearDown() override {
    ReadParameters(-1);
    ProgramFixture::TearDown();
    disc.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) _CoreMainLoop();
  }
  std::unique_ptr<TempDisc> disc;
};

// Read early, the table answers "not yet" (its zeros are no values) until
// its script has run; a script that never arrives never makes it ready.
TEST_F(ParametersReadTest, AnEarlyReaderIsToldNotYetUntilTheScriptHasRun) {
  ReadParameters(3);
  EXPECT_FALSE(ParametersReady()) << "the script is still on its way";
  EXPECT_EQ(ParameterValues[5], 0.0f);
  Frames(4);
  EXPECT_TRUE(ParametersReady());
  EXPECT_EQ(ParameterValues[5], 2.5f);
  EXPECT_EQ(ParameterValues[7], -1.0f);

  testing::internal::CaptureStderr();
  // The disc has no script for table 8. Its file name is looked for in the error output gathered
  // over the read and the frames after it.
  ReadParameters(8);
  Frames(4);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ParametersReady()) << "a missing table is not a table of zeros";
  EXPECT_NE(err.find("PP008.TSC"), std::string::npos) << err;

  ReadParameters(4);
  EXPECT_FALSE(ParametersReady());
  Frames(4);
  EXPECT_TRUE(ParametersReady());
  EXPECT_EQ(ParameterValues[5], 9.0f);
  ReadParameters(-1);
  EXPECT_FALSE(ParametersReady());
}

}  // namespace

}  // namespace parameters_ktest

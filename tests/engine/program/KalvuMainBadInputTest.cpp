// What a person who gives kalvu a wrong disc, input file, option or console
// line sees: the program ends (at once, or at the end of the run for what
// it could go on without) with a code of its own and a line that names what
// was wrong and what was expected.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/program/Program_K.h"
#include "tests/support/KalvuProcess.h"

namespace kalvumainbadinputtest {

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::size_t Lines(const std::string& text) { return Count(text, "\n"); }

class KalvuMainBadInput : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kalvu-bad-input-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string folder_;
};

struct Case {
  const char* what;
  std::vector<std::string> options;  // "@" stands for the test's folder
  int code;
  const char* message;
  bool atOnce;  // ends before the start-up: its line is all of the error output
};

TEST_F(KalvuMainBadInput, EachCaseEndsWithItsCodeAndALineThatNamesIt) {
  const std::string demo = BuiltDemoDisc();
  fs::create_directory(folder_ + "/empty");
  fs::create_directory(folder_ + "/locked");
  std::ofstream(folder_ + "/locked/USER.TSC") << "\n";
  chmod((folder_ + "/locked").c_str(), 0);
  std::ofstream(folder_ + "/plain") << "not a folder\n";
  // A NUL byte inside the held buttons' word: "0x0001" would pass for 1.
  std::ofstream(folder_ + "/nul.INP", std::ios::binary) << "0 0 0x0001\0zzz 0 0 - 0 0 1\n"s;
  const std::vector<Case> cases = {
      {"a missing disc folder", {"--disc", "@/nowhere"}, kExitNotADisc,
       "'@/nowhere' is not a disc folder: it does not exist", true},
      {"an empty disc folder", {"--disc", "@/empty"}, kExitNotADisc,
       "'@/empty' is not a disc folder: it holds no USER.TSC", true},
      {"a file for the disc folder", {"--disc", "@/plain"}, kExitNotADisc,
       "'@/plain' is not a disc folder: it is not a folder", true},
      {"an unreadable disc folder", {"--disc", "@/locked"}, kExitNotADisc,
       "'@/locked' is not a disc folder: it cannot be read", true},
      {"a missing input file", {"--input", "@/nowhere.INP"}, kExitBadInput,
       "the input file '@/nowhere.INP' does not exist", true},
      {"a folder for the input file", {"--input", "@/empty"}, kExitBadInput,
       "the input file '@/empty' is a folder", true},
      {"an endless input file", {"--input", "/dev/zero"}, kExitBadInput,
       "the input file '/dev/zero' is larger than 16 MiB", true},
      {"a NUL byte inside an input word", {"--input", "@/nul.INP", "--frames", "1"}, kExitBadInput,
       "@/nul.INP:1: bad held buttons, line skipped", false},
      {"a misspelt console command", {"--input", demo + "/DEMO.INP", "--frames", "700", "--exec", "ScreenShoot",
                                      "--exec", "ScreenShoot 2"},
       kExitExecFailed, "Console: unknown command 'ScreenShoot'", false},
      {"a bad option value", {"--frames", "abc"}, 2, "kalvu: bad frame count 'abc'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The superuser reads any folder.
    if (c.options[1] == "@/locked" && geteuid() == 0) continue;
    std::vector<std::string> options = {"--headless", "--fixed-frame", "--shots", folder_};
    for (std::string o : c.options) {
      if (o[0] == '@') o = folder_ + o.substr(1);
      options.push_back(o);
    }
    std::string message = c.message;
    for (std::size_t at = message.find('@'); at != std::string::npos; at = message.find('@'))
      message.replace(at, 1, folder_);
    const KalvuRun run = RunKalvuProcess(folder_, options);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_EQ(Count(run.err, message), 1u) << run.err;
    if (c.atOnce) {
      EXPECT_EQ(Lines(run.err), 1u) << run.err;
      EXPECT_EQ(run.out, "");
    }
  }
  chmod((folder_ + "/locked").c_str(), 0700);
}

// The memory map's tables are a trace of the start-up; a plain run's output
// starts with what the disc loads.
TEST_F(KalvuMainBadInput, TheMemoryTablesPrintOnlyWithTheTraceOption) {
  const KalvuRun plain = RunKalvuProcess(folder_, {"--headless", "--frames", "1"});
  EXPECT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.out.find("> Target Init :"), std::string::npos) << plain.out;
  const KalvuRun traced = RunKalvuProcess(folder_, {"--headless", "--frames", "1", "--trace-memory"});
  EXPECT_EQ(traced.code, 0) << traced.err;
  EXPECT_EQ(Count(traced.out, "> Target Init :"), 1u) << traced.out;
  EXPECT_EQ(Count(traced.out, "> Game Init :"), 1u) << traced.out;
}

}  // namespace

}  // namespace kalvumainbadinputtest

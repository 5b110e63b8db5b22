// The demo disc's text files: a scripted input reads back, through the
// program's own --input reader, as the states it was laid out from; a script's
// lines fall in their frames; a file that cannot be written is reported.
#include "tools/demodisc/DemoTextFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "host/input/Script.h"
#include "tests/support/TempDisc.h"

namespace demotextfiletest {

namespace {

using DemoTextFile::Pad;

// Fractions and signs a text could round, the pointer on and off.
const Pad kPads[] = {
    {},
    {0x0800, 1.0f / 3.0f, -0.70710678f},
    {0x2c00, -1.0f, 1e-7f, true, -1.0f + 3.0f / 128.0f, 0.25f},
    {0, 0.0f, 0.5f, true, 1.0f / 7.0f, -0.999f},
    {0xffff, 0.1f, 0.2f},
};
constexpr long kFrames = static_cast<long>(std::size(kPads));

Pad PadAt(long f) { return kPads[f]; }

TEST(DemoTextFile, AnInputReadsBackAsItsStates) {
  host::input::ScriptedInput script;
  script.Parse(DemoTextFile::Input(kFrames, PadAt), "T.INP");
  EXPECT_TRUE(script.Problems().empty());
  for (long f = 0; f < kFrames; ++f) {
    script.BeginFrame();
    host::input::Sample s;
    ASSERT_EQ(script.Read(0, &s, 1), 1);
    const Pad& p = kPads[f];
    EXPECT_EQ(s.held, p.held) << f;
    EXPECT_EQ(s.stick[0], p.stickX) << f;
    EXPECT_EQ(s.stick[1], p.stickY) << f;
    EXPECT_EQ(s.pointerValid, p.pointerOn) << f;
    if (p.pointerOn) {
      EXPECT_EQ(s.pointer[0], p.pointerX) << f;
      EXPECT_EQ(s.pointer[1], p.pointerY) << f;
    }
    EXPECT_EQ(s.extension, host::input::kExtNunchuk) << f;
    EXPECT_EQ(script.Read(1, &s, 1), 0) << f;
  }
}

TEST(DemoTextFile, AScriptsLinesRunInTheirFrames) {
  EXPECT_EQ(DemoTextFile::Script("// Paced.\n", {{0, "A"}, {3, "B"}, {4, "C"}}),
            "// Paced.\nA\nDeltaTime\nDeltaTime\nB\nC\n");
  EXPECT_EQ(DemoTextFile::Script("", {{2, "ScreenShot"}}), "DeltaTime\nDeltaTime\nScreenShot\n");
}

TEST(DemoTextFile, WritesUnderANewFolderAndReportsWhatItCannotWrite) {
  TempDisc disc;
  const std::filesystem::path root(disc.Root());
  std::string error;
  ASSERT_TRUE(DemoTextFile::Write(root / "input" / "A.TSC", "line\n", error)) << error;
  std::ifstream in(root / "input" / "A.TSC", std::ios::binary);
  std::ostringstream read;
  read << in.rdbuf();
  EXPECT_EQ(read.str(), "line\n");

  // A folder stands where the file would go.
  EXPECT_FALSE(DemoTextFile::Write(root / "input", "line\n", error));
  EXPECT_EQ(error, "cannot write " + (root / "input").string());
}

}  // namespace

}  // namespace demotextfiletest

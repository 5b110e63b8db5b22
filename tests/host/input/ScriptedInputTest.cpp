// The scripted input of --input: its lines, the states they hold from frame
// to frame, and the host's front that masks the pointer while the camera is
// off.
#include "host/input/Script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/os/Options.h"

namespace scriptedinputtest {

namespace {

namespace hi = host::input;

struct Read {
  int n;
  hi::Sample s;
};

Read At(hi::ScriptedInput& in, int channel) {
  Read r{0, hi::Sample()};
  r.n = in.Read(channel, &r.s, hi::kMaxSamples);
  return r;
}

TEST(ScriptedInput, BadLinesAreReportedWithTheirNumberAndSkipped) {
  using namespace std::string_literals;
  const std::string bad[] = {
      "0 0 0 0 0 0 0 0 0",            // one word short
      "0 0 0 0 0 - 0 0 0 1 2",        // one word too many
      "-1 0 0 0 0 0 0 0 0 0",         // frame
      "0 4 0 0 0 0 0 0 0 0",          // channel
      "0 0 0x1G 0 0 0 0 0 0 0",       // held
      "0 0 -5 0 0 0 0 0 0 0",         // held
      "0 0 0 nan 0 0 0 0 0 0",        // stick
      "0 0 0 0 0 x 0 0 0 0",          // pointer
      "0 0 0 0 0 0 0 0 0 inf",        // acceleration
      "0 0 0 0 0 0 0 0 0 0 256",      // extension
      "0 0 0x0001\0zzz 0 0 0 0 0 0 0"s,  // held, a NUL byte inside the word
      "0 0 0 0.5\0x 0 0 0 0 0 0"s,      // stick, a NUL byte inside the word
  };
  std::string text = "# frame channel held sx sy px py ax ay az [ext]\n\n";
  for (const std::string& line : bad) text += line + "\n";
  text += "3 0 0x800 0 1 - 0 0 1\n";
  hi::ScriptedInput in;
  testing::internal::CaptureStderr();
  in.Parse(text, "DEMO.INP");
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_EQ(in.Problems().size(), std::size(bad)) << err;
  for (size_t i = 0; i < std::size(bad); ++i) {
    const std::string where = "DEMO.INP:" + std::to_string(i + 3) + ": ";
    EXPECT_EQ(in.Problems()[i].rfind(where, 0), 0u) << in.Problems()[i];
    EXPECT_NE(err.find(in.Problems()[i]), std::string::npos);
  }
  EXPECT_NE(in.Problems()[5].find("held"), std::string::npos);
  EXPECT_NE(in.Problems()[10].find("held"), std::string::npos);
  EXPECT_NE(in.Problems()[11].find("stick"), std::string::npos);
  // The good line after them stands.
  for (int f = 0; f <= 3; ++f) in.BeginFrame();
  EXPECT_EQ(At(in, 0).s.held, 0x800u);
}

TEST(ScriptedInput, EachChannelHoldsItsLastLineAndKeepsItAfterTheEnd) {
  hi::ScriptedInput in;
  in.Parse("2 0 0x0800 0.5 -1 0.25 -0.5 0 -1 0.5\n"
           "4 0 2048 0 0 - 0 0 0 0\n"
           "3 1 0x8000 0 0 - 1 2 3\n",
           "t");
  ASSERT_TRUE(in.Problems().empty());
  struct Frame {
    int n0, n1;
    uint32_t held0;
    bool pointer0;
    uint8_t ext0;
  };
  // Channel 0 answers idle before its first line; the others not at all.
  const Frame frames[] = {
      {1, 0, 0, false, hi::kExtNunchuk},     {1, 0, 0, false, hi::kExtNunchuk},
      {1, 0, 0x800, true, hi::kExtNunchuk},  {1, 1, 0x800, true, hi::kExtNunchuk},
      {1, 1, 0x800, false, hi::kExtNone},    {1, 1, 0x800, false, hi::kExtNone},
      {1, 1, 0x800, false, hi::kExtNone},
  };
  for (size_t f = 0; f < std::size(frames); ++f) {
    in.BeginFrame();
    ASSERT_EQ(in.Frame(), static_cast<long>(f));
    const Read r0 = At(in, 0), r1 = At(in, 1);
    EXPECT_EQ(r0.n, frames[f].n0) << f;
    EXPECT_EQ(r1.n, frames[f].n1) << f;
    EXPECT_EQ(r0.s.held, frames[f].held0) << f;
    EXPECT_EQ(r0.s.pointerValid, frames[f].pointer0) << f;
    EXPECT_EQ(r0.s.extension, frames[f].ext0) << f;
    EXPECT_EQ(r0.s.error, hi::kErrNone);
    EXPECT_EQ(At(in, 3).n, 0);
  }
  in.BeginFrame();
  const Read r1 = At(in, 1);
  EXPECT_EQ(r1.s.held, 0x8000u);
  EXPECT_FLOAT_EQ(r1.s.acc[2], 3.0f);
  // The values of frame 2's line, field by field.
  hi::ScriptedInput again;
  again.Parse("0 0 0x0800 0.5 -1 0.25 -0.5 0 -1 0.5\n", "t");
  again.BeginFrame();
  const hi::Sample s = At(again, 0).s;
  EXPECT_FLOAT_EQ(s.stick[0], 0.5f);
  EXPECT_FLOAT_EQ(s.stick[1], -1.0f);
  EXPECT_FLOAT_EQ(s.pointer[0], 0.25f);
  EXPECT_FLOAT_EQ(s.pointer[1], -0.5f);
  EXPECT_FLOAT_EQ(s.acc[1], -1.0f);
  EXPECT_FLOAT_EQ(s.acc[2], 0.5f);
}

class HostInputTest : public testing::Test {
 protected:
  void TearDown() override {
    hi::Shut();
    host::SetOptions(host::Options());
  }
};

TEST_F(HostInputTest, TheScriptOfTheOptionsDrivesTheChannelsAndTheCameraGatesThePointer) {
  const auto path = std::filesystem::temp_directory_path() / "kalvu-scripted-input-test.inp";
  {
    std::ofstream out(path);
    out << "0 0 0x10 0 0 0.5 0.5 0 0 0\n";
  }
  host::Options o;
  o.headless = true;
  o.input = path.string();
  host::SetOptions(o);
  ASSERT_TRUE(hi::Init());
  hi::BeginFrame();
  hi::Sample s[hi::kMaxSamples];
  ASSERT_EQ(hi::Read(0, s, hi::kMaxSamples), 1);
  EXPECT_EQ(s[0].held, 0x10u);
  EXPECT_FALSE(s[0].pointerValid);  // the camera is off
  hi::EnableDpd(0, true);
  ASSERT_EQ(hi::Read(0, s, hi::kMaxSamples), 1);
  EXPECT_TRUE(s[0].pointerValid);
  EXPECT_EQ(hi::Read(5, s, hi::kMaxSamples), 0);
  std::filesystem::remove(path);

  // A script that cannot be read stops the start.
  o.input = path.string();
  host::SetOptions(o);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(hi::Init());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("does not exist"), std::string::npos);

  // Headless without a script: one idle controller.
  o.input.clear();
  host::SetOptions(o);
  ASSERT_TRUE(hi::Init());
  hi::BeginFrame();
  EXPECT_EQ(hi::Read(0, s, hi::kMaxSamples), 1);
  EXPECT_EQ(s[0].held, 0u);
  EXPECT_EQ(hi::Read(1, s, hi::kMaxSamples), 0);
}

}  // namespace

}  // namespace scriptedinputtest

/*
 * Checks how the command line becomes host::Options: which lines are refused, what each option
 * stores, and what the defaults are. Each test passes its words through Parse, then looks at the
 * result code, the filled Options and the message. One test also changes XDG_DATA_HOME for the
 * whole process, so it saves the value first and puts it back at the end.
 */
#include "host/os/Options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace optionstest {

namespace {

// Puts a program name in front, since ParseOptions takes an argv whose first entry is not an
// option. The vector is taken by value, so the insertion leaves the caller's list alone.
host::ParseResult Parse(std::vector<const char*> args, host::Options& out, std::string& message) {
  args.insert(args.begin(), "kalvu");
  return host::ParseOptions(static_cast<int>(args.size()), args.data(), out, message);
}

TEST(Options, RefusedCommandLinesGiveAnErrorWithTheUsage) {
  const std::vector<std::vector<const char*>> lines = {
      {"--bogus"},          {"disc"},           {"--disc"},          {"--frames"},
      {"--frames", "abc"},  {"--frames", "-1"}, {"--frames", "12x"}, {"--frames", "99999999999999999999999"},
      {"--frames", ""},     {"--lang", "256"},  {"--lang", "-2"},    {"--aspect", "5:4"},
      {"--aspect"},         {"--exec"},         {"--shots"},         {"--headless", "--fixed-frame", "--flash"},
      {"--shot-at"},        {"--shot-at", "-3"}, {"--shot-at", "9x"},
      {"--window"},         {"--window", "640"}, {"--window", "x480"}, {"--window", "640x"},
      {"--window", "0x480"}, {"--window", "640x-480"}, {"--window", "640*480"}, {"--window", "20000x480"},
      {"--window", "640x480x2"},
  };
  for (const auto& line : lines) {
    host::Options options;
    std::string message;
    // The word count helps tell apart failing lines that begin with the same option.
    EXPECT_EQ(Parse(line, options, message), host::ParseResult::Error) << line[0] << " " << line.size();
    EXPECT_NE(message.find("usage: kalvu"), std::string::npos);
  }
  host::Options options;
  std::string message;
  Parse({"--wide"}, options, message);
  EXPECT_NE(message.find("unknown option '--wide'"), std::string::npos);
}

TEST(Options, HelpStopsParsingWithTheUsage) {
  host::Options options;
  std::string message;
  // The result is Help and not Error because parsing ends at --help, before the unknown --bogus is
  // reached.
  EXPECT_EQ(Parse({"--headless", "--help", "--bogus"}, options, message), host::ParseResult::Help);
  EXPECT_EQ(message, host::Usage());
}

TEST(Options, EveryOptionSetsItsField) {
  host::Options options;
  std::string message;
  // --exec and --shot-at may be repeated and add up in command-line order, so 900 stays ahead of
  // 30. The size also accepts a capital X.
  ASSERT_EQ(Parse({"--disc", "/d", "--flash", "/f", "--headless", "--frames", "120", "--fixed-frame", "--exec",
                   "Echo 1", "--exec", "Echo 2", "--lang", "2", "--aspect", "16:9", "--shots", "/s", "--window", "1280X720",
                   "--fullscreen", "--shot-at", "900", "--shot-at", "30"},
                  options, message),
            host::ParseResult::Run)
      << message;
  EXPECT_EQ(options.disc, "/d");
  EXPECT_EQ(options.flash, "/f");
  EXPECT_EQ(options.shots, "/s");
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.frames, 120);
  EXPECT_TRUE(options.fixedFrame);
  EXPECT_EQ(options.exec, (std::vector<std::string>{"Echo 1", "Echo 2"}));
  EXPECT_EQ(options.shotAt, (std::vector<long>{900, 30}));
  EXPECT_EQ(options.language, 2);
  EXPECT_TRUE(options.wide);
  EXPECT_EQ(options.windowWidth, 1280);
  EXPECT_EQ(options.windowHeight, 720);
  EXPECT_TRUE(options.fullscreen);

  // When an option is repeated the last one wins: 16:9, then 4:3, leaves wide false. Zero frames
  // is a value of its own, apart from the default of -1.
  ASSERT_EQ(Parse({"--aspect", "16:9", "--aspect", "4:3", "--frames", "0"}, options, message), host::ParseResult::Run);
  EXPECT_FALSE(options.wide);
  EXPECT_EQ(options.frames, 0);
}

TEST(Options, DefaultsAndTheFlashFolderFromTheEnvironment) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  // Copied because the setenv calls below may invalidate the text getenv returned. Afterwards
  // oldXdg only tells whether the variable was set.
  const std::string savedXdg = oldXdg ? oldXdg : "";
  host::Options options;
  std::string message;

  setenv("XDG_DATA_HOME", "/xdg", 1);
  ASSERT_EQ(Parse({}, options, message), host::ParseResult::Run);
  EXPECT_EQ(options.flash, "/xdg/kalvu");
  EXPECT_TRUE(options.disc.empty());
  EXPECT_FALSE(options.headless);
  EXPECT_EQ(options.frames, -1);
  EXPECT_EQ(options.language, -1);
  EXPECT_FALSE(options.wide);
  EXPECT_EQ(options.windowWidth, 0) << "the window fits the desktop";
  EXPECT_FALSE(options.fullscreen);

  // An empty variable counts as unset, so the folder falls back to the one under HOME.
  setenv("XDG_DATA_HOME", "", 1);
  ASSERT_EQ(Parse({}, options, message), host::ParseResult::Run);
  const char* home = std::getenv("HOME");
  if (home && *home) {
    EXPECT_EQ(options.flash, std::string(home) + "/.local/share/kalvu");
  }

  if (oldXdg)
    setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
}

TEST(Options, InputNamesTheScriptedInputFile) {
  host::Options options;
  std::string message;
  EXPECT_EQ(Parse({"--input"}, options, message), host::ParseResult::Error);
  EXPECT_NE(message.find("--input needs a value"), std::string::npos);
  ASSERT_EQ(Parse({"--headless", "--input", "demo.inp"}, options, message), host::ParseResult::Run);
  EXPECT_EQ(options.input, "demo.inp");
  // The same Options still holds demo.inp from the parse before, so an empty input shows that each
  // parse starts again from the defaults.
  ASSERT_EQ(Parse({}, options, message), host::ParseResult::Run);
  EXPECT_TRUE(options.input.empty()) << "the live controllers";
}

}  // namespace

}  // namespace optionstest

#include "engine/program/DebugCommands_K.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "host/os/Options.h"
#include "tests/support/FakeInput.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"

namespace debugcommands_ktest {

namespace fs = std::filesystem;

namespace {

class DebugCommandsTest : public HostFixture {
 protected:
  // The console, renderer and input manager go into gData before the commands are registered. The
  // shot counter and the screen ratio are static state that outlives a test, so both return to
  // known values here.
  void SetUp() override {
    HostFixture::SetUp();
    gData.Cons = new Console_K();
    gData.Cons->Init();
    renderer = new RecordingRenderer();
    renderer->Init(640, 480);
    gData.MainRdr = renderer;
    input = new FakeInput_K(4);
    gData.InputMgr = input;
    RegisterDebugCommand();
    ScreenShotCounter = 0;
    Renderer_K::ScreenRatio = 4.0f / 3.0f;
  }
  // Deletes the renderer and input through the fixture's own pointers, because a test may have set
  // the global one to null. The globals are cleared before the base fixture shuts down, so none of
  // them dangles.
  void TearDown() override {
    delete gData.Cons;
    delete renderer;
    delete input;
    gData.Cons = nullptr;
    gData.MainRdr = nullptr;
    gData.InputMgr = nullptr;
    HostFixture::TearDown();
  }
  bool Run(const std::string& line) { return gData.Cons->InterpCommand(line.c_str(), ORIGIN_CODE); }
  // Whether a message came since the last look.
  bool TookMessage() {
    // Compares the whole message buffer with the copy kept from the last call and then replaces
    // that copy, so each call uses up what it reports. Several messages since the last look count
    // as one.
    const std::string now = gData.Cons->GetMessageBuffer();
    const bool any = now != seen_;
    seen_ = now;
    return any;
  }

  RecordingRenderer* renderer = nullptr;
  FakeInput_K* input = nullptr;

 private:
  std::string seen_;
};

// One line to run, with the flag word before and after it. Both values leave out the two extra
// bits that the loop adds.
struct SwitchCase {
  const char* line;
  uint32_t before;
  uint32_t after;
  bool result;
  bool message;  // the line is refused with a message
};


}  // namespace

TEST_F(DebugCommandsTest, SwitchFormsSetTheirBits) {
  // Result and message are separate columns: "DisplayFPS fast" returns true yet prints a message
  // and leaves 0x10 set, while "EnableProfiler" without a parameter returns false.
  const std::vector<SwitchCase> cases = {
      // toggle: the bit flips whatever the parameters
      {"DisplayFrameBar", 0, 0x20, true, false},
      {"DisplayFrameBar 1", 0x20, 0, true, false},
      {"DisplayFrameBar 0", 0, 0x20, true, false},
      // toggle-or-set
      {"DisplayFPS", 0, 0x10, true, false},
      {"DisplayFPS", 0x10, 0, true, false},
      {"DisplayFPS 1", 0x10, 0x10, true, false},
      {"DisplayFPS 1", 0, 0x10, true, false},
      {"DisplayFPS 0", 0x10, 0, true, false},
      {"DisplayFPS On", 0, 0x10, true, false},
      {"DisplayFPS off", 0x10, 0, true, false},
      {"DisplayFPS 1 0", 0x10, 0, true, false},
      {"DisplayFPS fast", 0x10, 0x10, true, true},
      // set
      {"EnableProfiler", 0, 0, false, true},
      {"EnableProfiler 1", 0, 0x4, true, false},
      {"EnableProfiler 2.5", 0x4, 0x4, true, false},
      {"EnableProfiler 0", 0x4, 0, true, false},
      {"EnableProfiler yes", 0x4, 0x4, true, true},
      {"EnableProfiler 1 1", 0, 0, false, true},
      // set, inverted
      {"EnableDebugMOuse 1", 0x40000, 0, true, false},
      {"EnableDebugMOuse 0", 0, 0x40000, true, false},
      {"EnableDebugMOuse ON", 0x40000, 0, true, false},
      {"EnableDebugMOuse off", 0, 0x40000, true, false},
      {"EnableDebugMOuse", 0x40000, 0x40000, false, true},
      // ON
      {"DoSkelDynamic on", 0, 0x1000, true, false},
      {"DoSkelDynamic On", 0, 0x1000, true, false},
      {"DoSkelDynamic off", 0x1000, 0, true, false},
      {"DoSkelDynamic 1", 0x1000, 0, true, false},
      {"DoSkelDynamic yes", 0x1000, 0, true, false},
      {"DoSkelDynamic", 0, 0x1000, true, false},
      {"DoSkelDynamic a b", 0x1000, 0, true, false},
      // the popup switch refuses more than one parameter
      {"EnablePopupMenu", 0, 0x100000, true, false},
      {"EnablePopupMenu 0", 0x100000, 0, true, false},
      {"EnablePopupMenu 1 1", 0, 0, false, true},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.line);
    // The highest and lowest bits ride along in every case and must survive, which catches a
    // command that overwrites the whole word. For "DisplayFPS" from 0x10, the word goes from
    // 0x80000011 to 0x80000001.
    gData.ProgramFlags = c.before | 0x80000001u;
    EXPECT_EQ(Run(c.line), c.result);
    EXPECT_EQ(gData.ProgramFlags, c.after | 0x80000001u);
    EXPECT_EQ(TookMessage(), c.message);
  }
}

// Bit 0x40 silences the console's messages, so this form has a table of its own.
TEST_F(DebugCommandsTest, DisableConsoleSetsItsBitOnlyForOn) {
  // A bare line flips the bit, "on" in any letter case sets it, and any other word here clears it.
  // There is no message column, since the bit under test decides whether messages appear.
  const struct {
    const char* line;
    uint32_t before, after;
  } cases[] = {
      {"DisableConsole on", 0, 0x40},  {"DisableConsole ON", 0, 0x40},   {"DisableConsole oN", 0x40, 0x40},
      {"DisableConsole off", 0x40, 0}, {"DisableConsole nope", 0x40, 0}, {"DisableConsole", 0, 0x40},
      {"DisableConsole", 0x40, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    gData.ProgramFlags = c.before;
    EXPECT_TRUE(Run(c.line));
    EXPECT_EQ(gData.ProgramFlags, c.after);
  }
}

TEST_F(DebugCommandsTest, EachSwitchCommandOwnsItsBit) {
  // Only Set needs an explicit parameter; the other three forms all flip their bit on a bare line,
  // so the loop treats them alike.
  enum Form { Toggle, ToggleOrSet, Set, On };
  const struct {
    const char* name;
    uint32_t bit;
    Form form;
  } table[] = {
      {"PosPersoDebug", 0x8, Set},           {"EnableProfiler", 0x4, Set},
      {"EnableDmaProfiler", 0x8000, Set},    {"DisableMouseForCamera", 0x80000, Toggle},
      {"DisplayFPS", 0x10, ToggleOrSet},     {"DisplayFrameBar", 0x20, Toggle},
      {"DisableConsole", 0x40, On},          {"DisableIngameConsole", 0x800, Toggle},
      {"DisableAssert", 0x80, Toggle},       {"DisableMUsic", 0x100, Toggle},
      {"DisableMOvie", 0x200, Toggle},       {"DisplaySTream", 0x20000, ToggleOrSet},
      {"EnablePopupMenu", 0x100000, ToggleOrSet}, {"EnableL2R2", 0x2000, Toggle},
      {"CheckMemoryEveryFrame", 0x10000, Toggle}, {"SkipMOvie", 0x400, Toggle},
      {"DoSkelDynamic", 0x1000, On},         {"DrawMEMInfos", 0x400000, ToggleOrSet},
  };
  // A mixed pattern makes some commands switch on and others off. DisplayFPS finds 0x10 set and
  // leaves 0x5a5a5a4a; EnableProfiler finds 0x4 clear and leaves 0x5a5a5a5e.
  constexpr uint32_t kStart = 0x5a5a5a5au;
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    gData.ProgramFlags = kStart;
    // A Set command gets the opposite of its bit's present state, so PosPersoDebug runs with 0 and
    // EnableProfiler with 1. The XOR below then holds for every form.
    const std::string line = std::string(row.name) + (row.form == Set ? ((kStart & row.bit) ? " 0" : " 1") : "");
    EXPECT_TRUE(Run(line));
    EXPECT_EQ(gData.ProgramFlags, kStart ^ row.bit);
    // The short form names the same command.
    std::string shortForm;
    // Keeps only capitals and digits: EnableL2R2 gives EL2R2, and DisableMUsic gives DMU where
    // DisableMOvie gives DMO. Changing the capitals in a name therefore changes its short form.
    for (const char* p = row.name; *p; ++p)
      if ((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) shortForm += *p;
    // The parameter is chosen from kStart again but reversed, so the short form undoes the first
    // run and the word must come back exactly.
    const std::string back = shortForm + (row.form == Set ? ((kStart & row.bit) ? " 1" : " 0") : "");
    EXPECT_TRUE(Run(back));
    EXPECT_EQ(gData.ProgramFlags, kStart);
  }
}

TEST_F(DebugCommandsTest, DisplaySettingsReachTheRendererOrAreRefused) {
  // Missing parameters fall back to defaults, such as 0 1 1 for the gamma ramp, which takes either
  // none or all three. A wrong count or a word in place of a number must stop the line before it
  // reaches the renderer.
  const struct {
    const char* line;
    bool result;
    const char* call;  // nullptr: the renderer is not called
  } cases[] = {
      {"SetGammaRamp 0.5 1 2", true, "GammaRamp 0.5 1 2"},
      {"SetGammaRamp", true, "GammaRamp 0 1 1"},
      {"SetGammaRamp 1 2", false, nullptr},
      {"SetGammaRamp 1 x 2", false, nullptr},
      {"SetBrightness 0.25", true, "Brightness 0.25"},
      {"SetBrightness", true, "Brightness 0"},
      {"SetBrightness bright", false, nullptr},
      {"SetBrightness 1 2", false, nullptr},
      {"SetContrast 2", true, "Contrast 2"},
      {"SetContrast", true, "Contrast 1"},
      {"SetGAmma 1.5", true, "Gamma 1.5"},
      {"SetGAmma", true, "Gamma 1"},
      {"SetGAmma 1 1", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Drops the calls of earlier rows, so a size of one means that this line alone made exactly
    // one call.
    renderer->Clear();
    EXPECT_EQ(Run(c.line), c.result);
    if (c.call) {
      ASSERT_EQ(renderer->calls.size(), 1u);
      EXPECT_EQ(renderer->calls[0], c.call);
    } else {
      EXPECT_TRUE(renderer->calls.empty());
    }
    EXPECT_EQ(TookMessage(), !c.result);
  }
}

TEST_F(DebugCommandsTest, RendererSwitchesAndScreenRatio) {
  // The steps build on each other: "EnableVSYnc 1" runs with the flag already on and must leave it
  // on, which a plain toggle would not.
  renderer->flags = 0;
  EXPECT_TRUE(Run("EnableVSYnc"));
  EXPECT_EQ(renderer->flags, Renderer_K::kVSync);
  EXPECT_TRUE(Run("EnableVSYnc 1"));
  EXPECT_EQ(renderer->flags, Renderer_K::kVSync);
  EXPECT_TRUE(Run("EnableVSYnc 0"));
  EXPECT_EQ(renderer->flags, 0u);

  EXPECT_TRUE(Run("EnableBloomEffect"));
  EXPECT_EQ(renderer->flags, Renderer_K::kBloom);
  EXPECT_TRUE(Run("EnableBloomEffect 0"));
  EXPECT_EQ(renderer->flags, 0u);
  EXPECT_FALSE(Run("EnableBloomEffect 1 1"));
  EXPECT_EQ(renderer->flags, 0u);

  EXPECT_TRUE(Run("SwitchScreenMode 1"));
  EXPECT_FLOAT_EQ(Renderer_K::ScreenRatio, 16.0f / 9.0f);
  // A word that is not a number still returns true and keeps the wide ratio, whereas leaving the
  // parameter out returns false.
  EXPECT_TRUE(Run("SwitchScreenMode wide"));
  EXPECT_FLOAT_EQ(Renderer_K::ScreenRatio, 16.0f / 9.0f);
  EXPECT_FALSE(Run("SwitchScreenMode"));
  EXPECT_TRUE(Run("SwitchScreenMode 0"));
  EXPECT_FLOAT_EQ(Renderer_K::ScreenRatio, 4.0f / 3.0f);
}

TEST_F(DebugCommandsTest, SwapStartButtonExchangesTwoAndFourOnAValidPad) {
  // Pad 1 goes from 2 to 4 and back to 2 over two swaps. Pad 2 holds 7, which is neither value of
  // the pair, so the command succeeds without changing it.
  input->GetPad(1)->startCode = 2;
  input->GetPad(2)->startCode = 7;
  EXPECT_TRUE(Run("SwapStartButton 1"));
  EXPECT_EQ(input->GetPad(1)->startCode, 4u);
  EXPECT_TRUE(Run("SwapStartButton 1"));
  EXPECT_EQ(input->GetPad(1)->startCode, 2u);
  EXPECT_TRUE(Run("SwapStartButton 2"));
  EXPECT_EQ(input->GetPad(2)->startCode, 7u);
  // The fixture made four pads, so valid numbers run from 0 to 3; 4 and -1 lie just outside either
  // end.
  for (const char* bad : {"SwapStartButton 4", "SwapStartButton -1", "SwapStartButton", "SwapStartButton one"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(Run(bad));
    EXPECT_TRUE(TookMessage());
  }
  // Checks all the pads after the refused lines, so a bad number that touched some other pad would
  // show up.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(input->GetPad(i)->startCode, i == 2 ? 7u : 2u);
}

TEST_F(DebugCommandsTest, CommandsWithoutARendererAreRefused) {
  gData.MainRdr = nullptr;
  for (const char* line : {"SetBrightness 1", "EnableVSYnc", "EnableBloomEffect"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(Run(line));
    EXPECT_TRUE(TookMessage());
  }
  // A screen shot returns true even when it cannot be taken, so the message is the only sign of
  // failure.
  EXPECT_TRUE(Run("ScreenShot"));
  EXPECT_TRUE(TookMessage());
}

// ---------------------------------------------------------------------------
// Screen shots

namespace {

// The output of a command line, or an empty text when it could not run.
std::string Capture(const std::string& command) {
  // Only standard output arrives through the pipe, so callers add 2>&1 to see error text as well.
  // Lines longer than the buffer are joined from several reads.
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

bool HaveIdentify() { return std::system("identify -version > /dev/null 2>&1") == 0; }

class ScreenShotTest : public DebugCommandsTest {
 protected:
  // The shots folder sits one level below the temporary root, so a file that escapes through ".."
  // still lands where the tests can count it and TearDown removes it. mkdtemp rewrites the X
  // characters in place, which is why it gets a writable string.
  void SetUp() override {
    DebugCommandsTest::SetUp();
    std::string tmpl = (fs::temp_directory_path() / "kalvu-shots-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    folder = root + "/shots";
    fs::create_directories(folder);
    host::Options o = host::GetOptions();
    o.shots = folder;
    host::SetOptions(o);
  }
  void TearDown() override {
    // The error code overload keeps a failed removal from throwing, so the base TearDown still
    // runs.
    std::error_code ec;
    fs::remove_all(root, ec);
    DebugCommandsTest::TearDown();
  }
  std::string root, folder;
};

}  // namespace

TEST_F(ScreenShotTest, UnnamedShotsAreNumberedAndAnImageReaderOpensThem) {
  // A red top row shows that the rows are stored from the top.
  renderer->rowColor = [](long y) -> uint32_t { return y == 0 ? 0xff0000u : 0x0000ffu; };
  EXPECT_TRUE(Run("ScreenShot"));
  EXPECT_TRUE(Run("SS"));
  EXPECT_EQ(ScreenShotCounter, 2);
  const std::string first = folder + "/KALVU_000.TGA";
  const std::string second = folder + "/KALVU_001.TGA";
  ASSERT_TRUE(fs::exists(first));
  ASSERT_TRUE(fs::exists(second));
  // An 18-byte header plus three bytes for each pixel: 18 + 921600 = 921618 bytes.
  EXPECT_EQ(fs::file_size(first), 18u + 640u * 480u * 3u);
  // The names, the counter and the size have been checked by now; only the reading by an outside
  // program is skipped.
  if (!HaveIdentify()) GTEST_SKIP() << "ImageMagick's identify is not installed";
  for (const std::string& f : {first, second}) {
    SCOPED_TRACE(f);
    EXPECT_EQ(Capture("identify -format '%m %wx%h' '" + f + "' 2>&1"), "TGA 640x480");
    // Reads single pixels from row 0 and row 479. Red above and blue below confirm the row order
    // and also that the red and blue channels are not exchanged.
    EXPECT_NE(Capture("convert '" + f + "' -crop 1x1+5+0 txt:- 2>&1").find("#FF0000"), std::string::npos);
    EXPECT_NE(Capture("convert '" + f + "' -crop 1x1+5+479 txt:- 2>&1").find("#0000FF"), std::string::npos);
  }
}

TEST_F(ScreenShotTest, NamedShotsStayInsideTheFolder) {
  EXPECT_TRUE(Run("ScreenShot PIC.TGA"));
  EXPECT_TRUE(fs::exists(folder + "/PIC.TGA"));
  // A leading slash is dropped, so the name is taken relative to the shots folder and not to the
  // file system root.
  EXPECT_TRUE(Run("ScreenShot /LEAD.TGA"));
  EXPECT_TRUE(fs::exists(folder + "/LEAD.TGA"));
  EXPECT_FALSE(TookMessage());
  for (const char* bad : {"ScreenShot ../OUT.TGA", "ScreenShot ..", "ScreenShot sub/IN.TGA", "ScreenShot \"..\\OUT.TGA\"",
                          "ScreenShot /"}) {
    SCOPED_TRACE(bad);
    EXPECT_TRUE(Run(bad));
    EXPECT_TRUE(TookMessage());
  }
  // Counts from the root, not from the shots folder, so a picture written one level up would raise
  // the total above the two good ones. Directories add nothing.
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
  // Named shots leave the counter alone, so they use up no number of the unnamed series.
  EXPECT_EQ(ScreenShotCounter, 0);
}

TEST_F(ScreenShotTest, ALinkInTheFolderIsNotFollowed) {
  // The link carries the name the first unnamed shot will use, and its target does not exist.
  // Writing through it would create outside.TGA, which the last check rules out.
  fs::create_symlink(root + "/outside.TGA", folder + "/KALVU_000.TGA");
  EXPECT_TRUE(Run("ScreenShot"));
  EXPECT_TRUE(TookMessage());
  EXPECT_FALSE(fs::exists(root + "/outside.TGA"));
}

TEST_F(ScreenShotTest, AFolderThatCannotBeWrittenIsReported) {
  host::Options o = host::GetOptions();
  o.shots = root + "/missing";
  host::SetOptions(o);
  EXPECT_TRUE(Run("ScreenShot"));
  EXPECT_TRUE(TookMessage());
  // The number is used up even though no file was written, so the next unnamed shot would take
  // 001.
  EXPECT_EQ(ScreenShotCounter, 1);
}

// ---------------------------------------------------------------------------

class DebugCommandsProgramTest : public ProgramFixture {};

// Nothing here registers the commands by hand, so they must come from Start. The bit is cleared
// first so that "dfps 1" has to set it, and the lower-case line shows that short forms ignore
// letter case.
TEST_F(DebugCommandsProgramTest, StartUpRegistersTheCommands) {
  Start();
  gData.ProgramFlags &= ~0x10u;
  EXPECT_TRUE(gData.Cons->InterpCommand("dfps 1", ORIGIN_CODE));
  EXPECT_EQ(gData.ProgramFlags & 0x10u, 0x10u);
  EXPECT_TRUE(gData.Cons->InterpCommand("NbHandle", ORIGIN_CODE));
  ASSERT_NE(gData.Cons->GetPopupMenu(), nullptr);
}

}  // namespace debugcommands_ktest

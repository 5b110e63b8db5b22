/*
 * Checks where console messages end up: in the message buffer with its line records, on the
 * standard streams, in the status hook, or nowhere. The static print functions find their console
 * through gData.Cons, so both fixtures install a console there and restore the old pointer and
 * program flags afterwards. The base console is used to study the buffer, the platform console to
 * study output, flushing and the drawing of folders. Error contexts take part as scoped objects
 * that change a global mask and print as they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/GCConsole_K.h"
#include "engine/program/Globals.h"

namespace console_kmessagestest {

namespace {

// Keeps the status texts it is shown.
class StatusConsole : public Console_K {
 public:
  // Receives the text after formatting, so a test can look at what a status display would be
  // given.
  void DisplayStatus(unsigned long id, const char* text) override {
    lastId = id;
    lastText = text;
  }
  unsigned long lastId = 0;
  std::string lastText;
};

class ConsoleMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCons_ = gData.Cons;
    savedFlags_ = gData.ProgramFlags;
    savedMask_ = Error_K::GetGlobalMask();
    // Flags and mask start from zero, so settings left by other tests can neither silence messages
    // nor alter the mask values compared here.
    gData.ProgramFlags = 0;
    Error_K::SetGlobalMask(0);
    console_.Init();
    gData.Cons = &console_;
  }
  void TearDown() override {
    // The console is a member of the fixture and dies after this method, so the global pointer has
    // to be moved off it first.
    gData.Cons = savedCons_;
    gData.ProgramFlags = savedFlags_;
    Error_K::SetGlobalMask(savedMask_);
  }
  std::string Buffer() const { return console_.GetMessageBuffer(); }
  // Every record starts a line of the buffer and spans it up to its "\r\n";
  // together they cover the buffer.
  void ExpectRecordsMatchBuffer() const {
    // For "one" followed by "two 2", the first record starts at 0 with length 3, so the second
    // must start at 3 + 2 = 5. The length does not count the line end.
    const char* buf = console_.GetMessageBuffer();
    const char* at = buf;
    for (int i = 0; i < console_.GetNbMessageLine(); ++i) {
      const ConsoleLine& l = console_.GetMessageLine(i);
      ASSERT_EQ(l.start, at) << "record " << i;
      ASSERT_EQ(std::strncmp(l.start + l.length, "\r\n", 2), 0) << "record " << i;
      at = l.start + l.length + 2;
    }
    // The walk must finish on the terminating zero; otherwise the buffer holds text that no record
    // covers.
    EXPECT_EQ(*at, 0);
  }

  StatusConsole console_;
  Console_K* savedCons_ = nullptr;
  uint32_t savedFlags_ = 0;
  unsigned long long savedMask_ = 0;
};

TEST_F(ConsoleMessagesTest, LinesAreKeptWithTheirRecords) {
  console_.MessageBold("one");
  console_.MessageBold("%s %d", "two", 2);
  Console_K::PrintErrorString(0, "three");
  EXPECT_EQ(Buffer(), "one\r\ntwo 2\r\nthree\r\n");
  ASSERT_EQ(console_.GetNbMessageLine(), 3);
  EXPECT_EQ(console_.GetMessageLine(2).length, 5u);
  ExpectRecordsMatchBuffer();
}

TEST_F(ConsoleMessagesTest, AFullBufferDropsItsOldestLines) {
  char line[200];
  int n = 0;
  for (; n < 400; ++n) {
    // Each line has 5 + 3 + 1 + 150 = 159 characters, and 161 with its line end. The later size
    // checks rest on this number.
    std::snprintf(line, sizeof line, "line %03d %0150d", n, 0);
    console_.MessageBold("%s", line);
    ASSERT_LE(Buffer().size() + 4, Console_K::kMessageBufferSize);
  }
  const std::string buf = Buffer();
  EXPECT_EQ(buf.find("line 000"), std::string::npos);
  EXPECT_NE(buf.find("line 399"), std::string::npos);
  // Dropping old lines must not empty more than needed: a full buffer stays within two lines of
  // its capacity.
  EXPECT_GT(buf.size(), Console_K::kMessageBufferSize - 2 * 161);
  EXPECT_EQ(static_cast<std::size_t>(console_.GetNbMessageLine()) * 161, buf.size());
  ExpectRecordsMatchBuffer();
}

TEST_F(ConsoleMessagesTest, OverlongMessageIsCut) {
  const std::string big(3000, 'x');
  console_.MessageBold("%s", big.c_str());
  ASSERT_EQ(console_.GetNbMessageLine(), 1);
  // The text is cut to one less than the message size. With the two characters of the line end the
  // buffer holds kMessageSize + 1.
  EXPECT_EQ(console_.GetMessageLine(0).length, Console_K::kMessageSize - 1);
  EXPECT_EQ(Buffer().size(), Console_K::kMessageSize + 1);
}

// With the box-message flag set, each way of printing is tried in turn, including one with no
// console installed, which would otherwise write to the error output.
TEST_F(ConsoleMessagesTest, MessagesOffChangeNothingAndWriteNothing) {
  GCConsole_K platform;
  platform.InitConsole();
  platform.Init();
  gData.Cons = &platform;
  gData.ProgramFlags |= 0x800;  // keep the buffer, so a change would show
  gData.ProgramFlags |= PF_NO_BOX_MESSAGES;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  platform.MessageBold("bold");
  Console_K::PrintErrorString(1, "error");
  Console_K::PopErrorString(1, "pop");
  platform.PrintBoxString("Title", "box %s", "text");
  platform.MessageStatus(3, "status");
  { Error_K context(4, "Context"); }
  gData.Cons = nullptr;
  Console_K::PrintErrorString(1, "early");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_STREQ(platform.GetMessageBuffer(), "");
  EXPECT_EQ(platform.GetNbMessageLine(), 0);
}

// Contexts nest: the masks are combined on entry and restored on exit, and 0x1 with 0x100000000
// gives 0x100000001, so the mask needs more than 32 bits. As they end, the inner one prints its
// name and the outer one, whose name is empty, leaves an empty line.
TEST_F(ConsoleMessagesTest, ErrorContextAddsItsMaskAndNamesItselfWhenItEnds) {
  {
    Error_K outer(0x1, "");
    EXPECT_EQ(Error_K::GetGlobalMask(), 0x1u);
    {
      Error_K inner(0x100000000ull, "LoadWorld");
      EXPECT_EQ(Error_K::GetGlobalMask(), 0x100000001ull);
      Console_K::PrintErrorString(0, "bad record");
    }
    EXPECT_EQ(Error_K::GetGlobalMask(), 0x1u);
  }
  EXPECT_EQ(Error_K::GetGlobalMask(), 0u);
  EXPECT_EQ(Buffer(), "bad record\r\n From LoadWorld\r\n\r\n");
  ExpectRecordsMatchBuffer();
}

// Without a console an error text goes straight to the error output, still with its line end,
// while a text given to PopErrorString is dropped.
TEST_F(ConsoleMessagesTest, WithoutAConsoleErrorsGoToTheErrorOutput) {
  gData.Cons = nullptr;
  testing::internal::CaptureStderr();
  Console_K::PrintErrorString(0, "no console %d", 7);
  Console_K::PopErrorString(0, "dropped");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "no console 7\r\n");
}

TEST_F(ConsoleMessagesTest, StatusTextIsFormattedForTheStatusHook) {
  console_.MessageStatus(12, "%d%%", 50);
  EXPECT_EQ(console_.lastId, 12u);
  EXPECT_EQ(console_.lastText, "50%");
  // A status text goes to the hook alone and leaves no line in the message buffer.
  EXPECT_EQ(Buffer(), "");
}

TEST_F(ConsoleMessagesTest, BoxedMessageShowsTitleAndText) {
  testing::internal::CaptureStderr();
  console_.PrintBoxString("Start-up", "Cannot init %s", "SoundManager_K");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("* Start-up"), std::string::npos) << err;
  EXPECT_NE(err.find("* Cannot init SoundManager_K *"), std::string::npos) << err;
}

// Counts the folder draws.
class CountingConsole : public GCConsole_K {
 public:
  void SystemDraw(float) override { ++system; }
  void MessageDraw(float) override { ++message; }
  void ScriptDraw(float) override { ++script; }
  int system = 0, message = 0, script = 0;
};

// Just the first folder is enabled after initialisation. The fourth has an empty name and a null
// draw method.
TEST(GCConsole_K, InitialisationSetsUpTheFoldersAndItsFlag) {
  GCConsole_K console;
  ASSERT_TRUE(console.InitConsole());
  EXPECT_EQ(console.IsFlagEnable(CONSOLE_PLATFORM), CONSOLE_PLATFORM);
  ASSERT_EQ(console.GetNbFolders(), 4);
  EXPECT_STREQ(console.GetFolder(0).name, "System Infos");
  EXPECT_STREQ(console.GetFolder(1).name, "Message");
  EXPECT_STREQ(console.GetFolder(2).name, "Script");
  EXPECT_STREQ(console.GetFolder(3).name, "");
  EXPECT_EQ(console.GetFolder(3).draw, nullptr);
  EXPECT_EQ(console.GetFolderMask(), 1u);
  EXPECT_NE(console.GetPopupMenu(), nullptr);
}

TEST(GCConsole_K, UpdateDrawsTheEnabledFolders) {
  CountingConsole console;
  console.InitConsole();
  console.Update(0.02f);
  EXPECT_EQ(console.system, 1);
  EXPECT_EQ(console.message, 0);
  // Bit 3 selects the folder without a draw method, so Update has to skip it rather than call
  // through null. The mask is now 0x1 | 0x2 | 0x8 = 0xB, which adds two draws each to the system
  // and message counts.
  console.EnableFolder(0x2 | 0x8);
  console.Update(0.02f);
  console.Update(0.02f);
  EXPECT_EQ(console.system, 3);
  EXPECT_EQ(console.message, 2);
  EXPECT_EQ(console.script, 0);
  // Taking bit 0 away and adding bit 2 turns 0xB into 0xE, so the system count stays at 3 while
  // the other two rise by one.
  console.DisableFolder(0x1);
  console.EnableFolder(0x4);
  console.Update(0.02f);
  EXPECT_EQ(console.system, 3);
  EXPECT_EQ(console.message, 3);
  EXPECT_EQ(console.script, 1);
}

class GCConsoleOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCons_ = gData.Cons;
    savedFlags_ = gData.ProgramFlags;
    gData.ProgramFlags = 0;
    console_.InitConsole();
    console_.Init();
    gData.Cons = &console_;
  }
  void TearDown() override {
    gData.Cons = savedCons_;
    gData.ProgramFlags = savedFlags_;
  }
  GCConsole_K console_;
  Console_K* savedCons_ = nullptr;
  uint32_t savedFlags_ = 0;
};

// The platform console writes a plain newline where the buffer keeps a carriage return and a
// newline.
TEST_F(GCConsoleOutputTest, MessagesGoToStdoutAndErrorsToStderr) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  console_.MessageBold("loaded %s", "LEVEL");
  Console_K::PrintErrorString(0, "missing %s", "FILE");
  { Error_K context(0, "Loader"); }
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out, "loaded LEVEL\n");
  EXPECT_EQ(err, "missing FILE\n From Loader\n");
}

TEST_F(GCConsoleOutputTest, FlushEmptiesTheBufferUnlessTheInGameConsoleIsShown) {
  testing::internal::CaptureStdout();
  console_.MessageBold("first");
  EXPECT_STREQ(console_.GetMessageBuffer(), "");
  EXPECT_EQ(console_.GetNbMessageLine(), 0);
  // With this bit set the lines stay in the buffer; without it, the first message was already gone
  // once MessageBold returned.
  gData.ProgramFlags |= 0x800;
  console_.MessageBold("second");
  console_.MessageBold("third");
  testing::internal::GetCapturedStdout();
  EXPECT_STREQ(console_.GetMessageBuffer(), "second\r\nthird\r\n");
}

TEST_F(GCConsoleOutputTest, UpdateRunsTheQueuedLines) {
  // A lambda used as a plain function pointer cannot capture, so the counter has to be static.
  static int calls = 0;
  console_.AddCommand("Probe", [] { return ++calls > 0; }, "No Comment");
  console_.PushCommand("Probe");
  // This is neither the full name nor the short form "P", so nothing runs, yet the line must still
  // leave the queue.
  console_.PushCommand("prob");
  console_.Update(0.02f);
  console_.Update(0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(console_.NbPushedCommand(), 0);
}

}  // namespace

}  // namespace console_kmessagestest

/*
 * Checks the token, line and byte readers of File_K against short texts held in memory. Load
 * passes a test's text to the fixture's reader, and later calls go on from where the previous one
 * stopped, so the order of calls inside a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/File_K.h"
#include "tests/support/CoreFixture.h"

namespace file_ktest {

namespace {

class File_KTest : public CoreFixture {
 protected:
  // ASSERT_TRUE leaves Load alone, so after a failed Init the body of the test still runs.
  void Load(const std::string& text) { ASSERT_TRUE(f.Init(static_cast<long>(text.size()), text.data())); }
  File_K f;
};

TEST_F(File_KTest, NumbersStopAtTheFirstCharacterThatIsNotPartOfOne) {
  Load("  12abc 1e5 1E5 -3.5");
  long v = -1;
  EXPECT_TRUE(f.ReadInt(&v));
  EXPECT_EQ(v, 12);
  EXPECT_TRUE(f.ReadInt(&v));
  EXPECT_EQ(v, 0) << "a word that is no number reads as 0";
  char word[256];
  EXPECT_TRUE(f.ReadString(word));
  EXPECT_STREQ(word, "abc") << "and its letters are still there";
  // Of "1e5" this takes "1" and leaves "e5", while ReadFloat below reads "1E5" whole as 100000.
  EXPECT_TRUE(f.ReadStringNumber(word));
  EXPECT_STREQ(word, "1") << "a small e ends a number";
  EXPECT_TRUE(f.ReadString(word));
  EXPECT_STREQ(word, "e5");
  float x = 0;
  EXPECT_TRUE(f.ReadFloat(&x));
  EXPECT_FLOAT_EQ(x, 1e5f);
  EXPECT_TRUE(f.ReadFloat(&x));
  EXPECT_FLOAT_EQ(x, -3.5f);
  EXPECT_FALSE(f.ReadFloat(&x)) << "end of the data";
}

TEST_F(File_KTest, QuotedTextKeepsItsBlanksAndPlainTextGivesAWord) {
  Load("  \"two words\" third");
  char out[256];
  EXPECT_TRUE(f.ReadStringUnderQuote(out));
  EXPECT_STREQ(out, "two words");
  EXPECT_TRUE(f.ReadStringUnderQuote(out));
  EXPECT_STREQ(out, "third");
  EXPECT_FALSE(f.ReadStringUnderQuote(out));
}

TEST_F(File_KTest, QuoteWithoutItsEndStopsAtTheEndOfTheData) {
  Load("\"never closed");
  char out[256];
  EXPECT_TRUE(f.ReadStringUnderQuote(out));
  EXPECT_STREQ(out, "never closed");
  EXPECT_FALSE(f.ReadString(out));
}

TEST_F(File_KTest, LinesSkipEmptyLinesAndLeadingBlanks) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"first\r\n\r\n  indented", {"first", "indented"}},
      {"a\nb\n", {"a", "b"}},
      {"trailing  \n\n\n", {"trailing  "}},
      {"", {}},
      {"\n\n", {""}},
      {"only", {"only"}},
  };
  // A text of two line ends gives one empty line, yet "a\nb\n" gives no third line after its last
  // end.
  for (const Case& c : cases) {
    File_K file;
    ASSERT_TRUE(file.Init(static_cast<long>(std::strlen(c.text)), c.text));
    std::vector<std::string> got;
    char line[256];
    while (file.ReadLine(line)) got.emplace_back(line);
    EXPECT_EQ(got, c.lines) << c.text;
  }
}

TEST_F(File_KTest, WordsAtTheEndOfTheData) {
  Load("one\ttwo  ");
  char out[256];
  EXPECT_TRUE(f.ReadString(out));
  EXPECT_STREQ(out, "one");
  EXPECT_TRUE(f.ReadString(out));
  EXPECT_STREQ(out, "two");
  EXPECT_FALSE(f.ReadString(out));
  EXPECT_STREQ(out, "");
}

TEST_F(File_KTest, TokenReadersNeverWritePastTheirOutput) {
  std::string longWord(300, 'x');
  Load(longWord + " " + "\"" + longWord + "\" " + longWord + "\n" + std::string(40, '7'));
  char out[16 + 4];
  // The four bytes behind the limit of 16 keep this mark unless a reader goes too far.
  std::memset(out, '#', sizeof out);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(f.ReadString(out, 16));
  EXPECT_EQ(std::strlen(out), 15u);
  EXPECT_TRUE(f.ReadStringUnderQuote(out, 16));
  EXPECT_EQ(std::strlen(out), 15u);
  EXPECT_TRUE(f.ReadLine(out, 16));
  EXPECT_EQ(std::strlen(out), 15u);
  // The sevens come out because ReadLine passed the rest of its overlong line as well, not just
  // the 15 characters it stored.
  EXPECT_TRUE(f.ReadStringNumber(out, 16));
  EXPECT_EQ(std::string(out), std::string(15, '7'));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("too long"), std::string::npos);
  for (int i = 16; i < 20; ++i) EXPECT_EQ(out[i], '#');
}

TEST_F(File_KTest, ReadFromTheBufferNeverPassesItsEnd) {
  Load("abcdef");
  char buf[8] = {};
  EXPECT_TRUE(f.Read(buf, 4));
  // The short read fails but still hands over "ef" and uses it up, so one more byte is refused
  // while a read of 0 bytes succeeds.
  EXPECT_FALSE(f.Read(buf, 4)) << "only two bytes were left";
  EXPECT_EQ(std::string(buf, 2), "ef");
  EXPECT_FALSE(f.Read(buf, 1));
  EXPECT_TRUE(f.Read(buf, 0));
  // Origin 2 counts from the end: 6 - 2 = 4, the offset of 'e'.
  EXPECT_EQ(f.SeekTo(-2, 2), 4);
  EXPECT_EQ(f.ReadChar(), 'e');
  f.SetCurPos(6);
  EXPECT_TRUE(f.IsEOF());
}

}  // namespace

}  // namespace file_ktest

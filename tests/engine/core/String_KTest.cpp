/*
 * Checks a string class of fixed capacity and the C string helpers that go with it. The class is
 * tried with texts that are too long, with formatting and with a null source; the helpers run
 * through tables of inputs and expected results. One test depends on shared state, the exception
 * log, which it silences and clears before use and lets echo again at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Exception_K.h"
#include "engine/core/String_K.h"

namespace string_ktest {

namespace {

TEST(String_K, NeverWritesPastItsCapacity) {
  // The guard stands behind the string in the struct, so a write past the string's end would
  // change its 0x5A bytes.
  struct Guarded {
    String_K<8> s;
    char guard[8];
  } g;
  std::memset(g.guard, 0x5A, sizeof g.guard);
  g.s.StrCpy("0123456789ABCDEF");
  // The capacity of 8 includes the terminator, which leaves seven characters.
  EXPECT_STREQ(g.s.Get(), "0123456");
  g.s.StrCpy("abc");
  g.s.StrCat("defghijk");
  EXPECT_STREQ(g.s.Get(), "abcdefg");
  // The result is the length kept, 7, and not the 23 characters of the full text that snprintf
  // would return.
  EXPECT_EQ(g.s.Sprintf("%s-%d", "longer than eight", 12345), 7);
  EXPECT_STREQ(g.s.Get(), "longer ");
  g.s.StrCpy("ab");
  g.s.SprintfCat("%d", 1234567890);
  EXPECT_STREQ(g.s.Get(), "ab12345");
  for (char c : g.guard) EXPECT_EQ(c, 0x5A);
}

TEST(String_K, BasicsOfTheFixedText) {
  String_K<32> s;
  EXPECT_EQ(s.StrLen(), 0u);
  s.StrCpy("Kalvu");
  EXPECT_EQ(s.StrCmp("Kalvu"), 0);
  EXPECT_EQ(s.Sprintf("%s %d", "frame", 42), 8);
  EXPECT_STREQ(s, "frame 42");
  s.StrCpy(nullptr);
  EXPECT_STREQ(s, "");
}

TEST(String_K, FormattingFromItsOwnTextIsReportedAndStillWorks) {
  ExceptionLog_K::SetEcho(false);
  ExceptionLog_K::Clear();
  String_K<32> s;
  s.StrCpy("abc");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
  s.Sprintf(s.Get());
#pragma GCC diagnostic pop
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "_Str!=Get()");
  EXPECT_STREQ(s, "abc");
  ExceptionLog_K::SetEcho(true);
}

TEST(CStringHelpers, CaseBlindComparisons) {
  // i is the result of the whole comparison and ni that of the first n characters. The results
  // tell equal (0) from different (1) and give no order: "abc" and "abcd" yield 1 both ways round.
  // With n = 3 the differing X and Y are not reached, and with n = 0 nothing is compared.
  struct Case {
    const char *a, *b;
    size_t n;
    int i, ni;
  } cases[] = {
      {"Hello", "hELLO", 99, 0, 0},
      {"abc", "abcd", 99, 1, 1},
      {"abcd", "abc", 99, 1, 1},
      {"", "", 99, 0, 0},
      {"abcX", "ABCY", 3, 1, 0},
      {"abcX", "ABCY", 4, 1, 1},
      {"x", "y", 0, 1, 0},
      {"@", "`", 99, 1, 1},  // 64 and 96: not letters, so not equal
      {"[", "{", 99, 1, 1},  // 91 and 123
      {"\xC9", "\xE9", 99, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stricmp(c.a, c.b), c.i) << c.a << " / " << c.b;
    EXPECT_EQ(strnicmp(c.a, c.b, c.n), c.ni) << c.a << " / " << c.b << " n=" << c.n;
    EXPECT_EQ(fstricmp(c.a, c.b), c.i) << c.a << " / " << c.b;
  }
}

TEST(CStringHelpers, StruprChangesOnlyLowerCaseLetters) {
  char text[] = "az09_!~\xE9\xFFmIx";
  strupr(text);
  EXPECT_STREQ(text, "AZ09_!~\xE9\xFFMIX");
}

TEST(CStringHelpers, FsprintfIDWritesNibblesLeastSignificantFirst) {
  // Each value gives eight letters, A for 0 up to P for 15, lowest nibble first. 16 is 0x10, so
  // its first letter is A and its second B.
  struct Case {
    unsigned long a, b;
    const char* text;
  } cases[] = {
      {0, 0, "AAAAAAAAAAAAAAAA"},
      {15, 0, "PAAAAAAAAAAAAAAA"},
      {1, 0, "BAAAAAAAAAAAAAAA"},
      {16, 0, "ABAAAAAAAAAAAAAA"},
      {0, 0xFEDCBA98, "AAAAAAAAJKLMNOPA"[0] ? "AAAAAAAAIJKLMNOP" : ""},
  };
  for (const Case& c : cases) {
    char out[17];
    fsprintfID(out, c.a, c.b);
    EXPECT_STREQ(out, c.text);
  }
}

TEST(CStringHelpers, VsprintfTakesIntegersFromConsecutiveWords) {
  int32_t words[8] = {7, -3, 250};
  char out[512];
  // The pointer is taken as a row of 32-bit words, one for each %d. Success returns 0, not a
  // character count.
  EXPECT_EQ(Vsprintf(out, "%d/%d/%d", reinterpret_cast<const char*>(words)), 0);
  EXPECT_STREQ(out, "7/-3/250");
}

}  // namespace

}  // namespace string_ktest

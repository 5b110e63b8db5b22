// The program's own error texts by language.
#include "engine/platform/ErrorTable_K.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Exception_K.h"

namespace errortable_ktest {

namespace {

// The lookups are compared with this text whole, so it has to match the table's fallback letter
// for letter, spelling included.
const std::string kNoText = "Add an Error message in ErrorLangugage_K";

// The search resumes one character after each match, so overlapping matches count too.
int Count(const std::string& s, const std::string& part) {
  int n = 0;
  for (std::size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
  return n;
}

class ErrorTable_KTest : public ::testing::Test {
 protected:
  void SetUp() override { InitTabError(); }
  // Plain ints are cast here so that a test can also ask for values outside the enums, such as -1
  // or LANG_COUNT.
  static std::string Text(int language, int error) {
    return GetStringTabError(static_cast<LanguageEnum_K>(language), static_cast<SystemHdlError>(error));
  }
};

TEST_F(ErrorTable_KTest, EachLanguageReadsItsOwnRowAndEnglishUkTheEnglishOne) {
  struct Case {
    int language, error;
    const char* part;
  };
  const Case cases[] = {
      {LANG_ENGLISH_UK, SYSERR_DISC_UNREADABLE, "The Game Disc could not be read.~"},
      {LANG_ENGLISH, SYSERR_WRONG_DISC, "Please insert~ the %s Game Disc."},
      {LANG_FRENCH, SYSERR_NO_DISC, "Veuillez insérer~ le disque %s."},
      {LANG_SPANISH, SYSERR_FATAL, "Pulsa el Botón EJECT"},
      {LANG_GERMAN, SYSERR_DISC_UNREADABLE, "Wii-Bedienungsanleitung"},
      {LANG_ITALIAN, SYSERR_WRONG_DISC, "Inserisci il disco~ di %s."},
      {LANG_DUTCH, SYSERR_FATAL, "Druk op de EJECT-knop"},
      {LANG_JAPANESE, SYSERR_NO_DISC, "ディスクを挿入してください"},
      {LANG_ENGLISH, 1, " "},
      {LANG_DUTCH, 5, " "},
  };
  for (const Case& c : cases) EXPECT_NE(Text(c.language, c.error).find(c.part), std::string::npos) << c.part;
  // The Japanese texts break their lines with "|", the others with "~".
  EXPECT_EQ(Count(Text(LANG_JAPANESE, SYSERR_FATAL), "~"), 0);
  EXPECT_GT(Count(Text(LANG_JAPANESE, SYSERR_FATAL), "|"), 2);
}

TEST_F(ErrorTable_KTest, TheStartUpFailureReadsTheSameInEveryLanguage) {
  // This runs to LANG_COUNT, so it takes in LANG_POLISH, which has no text for SYSERR_NO_DISC.
  for (int language = 0; language < LANG_COUNT; ++language)
    EXPECT_EQ(Text(language, SYSERR_STARTUP), "%s could not start.") << language;
}

TEST_F(ErrorTable_KTest, MissingTextsAndOutOfRangeAsksGiveTheFallback) {
  // The log is emptied first so that the counts below come from this test's lookups alone.
  ExceptionLog_K::Clear();
  EXPECT_EQ(Text(LANG_POLISH, SYSERR_NO_DISC), kNoText);
  EXPECT_EQ(Text(LANG_ENGLISH, 0), kNoText);
  EXPECT_EQ(Text(LANG_ENGLISH, 16), kNoText);
  // A text missing inside the table's range gives the fallback without logging anything; only
  // out-of-range asks are logged.
  EXPECT_EQ(ExceptionLog_K::Count(), 0);
  // Each pair breaks one bound and logs one entry, four in all. The bad errors stay last because
  // the final check reads the latest expression: even -1 is reported by the upper-bound test.
  const std::pair<int, int> bad[] = {{LANG_COUNT, 2}, {-1, 2}, {LANG_ENGLISH, SYSERR_COUNT}, {LANG_ENGLISH, -1}};
  for (const auto& [language, error] : bad) EXPECT_EQ(Text(language, error), kNoText);
  EXPECT_EQ(ExceptionLog_K::Count(), 4);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "Error<type_error_count");
}

TEST_F(ErrorTable_KTest, TheDiscTextsTakeOnlyTheTitleAsTheirArgument) {
  // The texts are formats: the insert requests name the title once, the
  // others take nothing.
  for (int language = 0; language <= LANG_DUTCH; ++language) {
    for (int error : {SYSERR_NO_DISC, SYSERR_WRONG_DISC, SYSERR_DISC_UNREADABLE, SYSERR_FATAL}) {
      const std::string t = Text(language, error);
      // This relies on the enum's order: the two insert requests must not lie above
      // SYSERR_WRONG_DISC, nor the other two at or below it.
      const int expected = error <= SYSERR_WRONG_DISC ? 1 : 0;
      // Equal counts of "%" and "%s" rule out any other conversion: a stray "%d" would make this
      // count 2 where 1 is expected.
      EXPECT_EQ(Count(t, "%"), expected) << language << " " << error;
      EXPECT_EQ(Count(t, "%s"), expected) << language << " " << error;
    }
  }
}

}  // namespace

}  // namespace errortable_ktest

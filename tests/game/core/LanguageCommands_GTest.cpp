// The start-up scripts' automatic choice of the console's declared language.
#include "game/core/LanguageCommands_G.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Exception_K.h"
#include "engine/platform/Language_K.h"
#include "engine/program/Console_K.h"
#include "tests/support/GameLayerFixture.h"

namespace languagecommands_gtest {

namespace {

class LanguageCommands_GTest : public StartedGameLayerFixture {
 protected:
  void TearDown() override {
    StartedGameLayerFixture::TearDown();
    Language_K::Reset();
  }
  static bool Line(const char* line) { return gData.Cons->InterpCommand(line); }
  static std::string Refused(const char* line) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Line(line)) << line;
    return testing::internal::GetCapturedStderr();
  }
};

TEST_F(LanguageCommands_GTest, TheAutomaticChoiceNeedsADeclarationAndFallsBackToTheFirst) {
  EXPECT_NE(Refused("SetLanguageAuto").find("no language is declared"), std::string::npos);
  EXPECT_FALSE(Line("AddLangDefine 1 3 3 FRENCH"));
  EXPECT_EQ(Sm()->GetArrayLang().GetSize(), 0);
  // No declaration has the console's language (English, and no default
  // stands in for it: the first one names no language): the first is chosen.
  ASSERT_TRUE(Line("AddLangDefine 1 3 5 3 KLINGON"));
  ASSERT_TRUE(Line("AddLangDefine 2 4 4 4 GERMAN"));
  EXPECT_EQ(LangValid[LANG_GERMAN].State, 1);
  ASSERT_TRUE(Line("SetLanguageAuto"));
  EXPECT_EQ(GetLanguage(false), 3);
  EXPECT_EQ(GetLanguageForWAVE(), 5);
}

TEST_F(LanguageCommands_GTest, DeclaredLinesAreKeptInOrderAndTheFirstOfATextLanguageIsTheOneApplied) {
  EXPECT_FALSE(Line("AddLangDefine 1 3 3 3 FRENCH EXTRA"));
  const ArrayLang& langs = Sm()->GetArrayLang();
  EXPECT_EQ(langs.GetSize(), 0);
  ASSERT_TRUE(Line("AddLangDefine 1 3 5 3 FRENCH"));
  ASSERT_TRUE(Line("AddLangDefine 2 3 6 3 GERMAN"));
  // Kept with its case: not a language, yet the line is kept, and the
  // language table reports the language it cannot offer.
  ExceptionLog_K::Clear();
  ASSERT_TRUE(Line("AddLangDefine 7 seven 8 9 english"));
  EXPECT_EQ(ExceptionLog_K::Count(), 1);
  ASSERT_EQ(langs.GetSize(), 3);
  EXPECT_EQ(langs[2].console, -1);
  EXPECT_EQ(langs[2].text, 0);
  EXPECT_EQ(LangValid[LANG_FRENCH].State, 2);
  EXPECT_EQ(LangValid[LANG_GERMAN].State, 1);
  Sm()->GetCTFGameMgr().SetCurrentLanguage(3);
  EXPECT_EQ(GetLanguageForWAVE(), 5);
  EXPECT_EQ(GetLanguage(true), LANG_FRENCH);

  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Line("AddLangDefine 9 9 9 9 DUTCH"));
  EXPECT_EQ(langs.GetSize(), 8);
  EXPECT_EQ(langs.GetCapacity(), 8);
  ASSERT_TRUE(Line("AddLangDefine 10 10 10 10 KOREAN"));
  EXPECT_EQ(langs.GetCapacity(), 16);
  EXPECT_EQ(langs[8].number, 10);
  EXPECT_EQ(langs[0].number, 1);
}

}  // namespace

}  // namespace languagecommands_gtest

// The start-up scripts' automatic choice of the console's declared language.
#include "game/core/LanguageCommands_G.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace

}  // namespace languagecommands_gtest

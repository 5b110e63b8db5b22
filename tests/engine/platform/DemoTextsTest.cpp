// The demo disc's texts and tunables in the engine alone, in-process: the
// start-up script reads parameter table 0 (the language is the game's choice,
// so the engine alone loads none), "SetLanguage 1" fills the text table a few
// frames later, and "SetLanguage 3" then swaps the English texts for the
// French ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/core/Name_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoTexts.h"

namespace demotextstest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoTextsTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    Language_K::Reset();
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
    ASSERT_TRUE(gData.Cons->InterpCommand("SetLanguage 1"));
  }
  void TearDown() override {
    ProgramFixture::TearDown();
    ReadParameters(-1);
    Language_K::Reset();
  }
  // Frames until text 1 reads as wanted; the frames it took, or -1.
  static int FramesUntilTitle(const char* title) {
    for (int f = 0; f < 60; ++f) {
      if (!std::strcmp(TT(DemoTexts::kTitleText), title)) return f;
      _CoreMainLoop();
    }
    return -1;
  }

  TempDisc disc;
};

TEST_F(DemoTextsTest, TheEnglishTextsAndTheStartUpScriptsTunablesLoad) {
  const int frames = FramesUntilTitle(DemoTexts::kEnglishTexts[0]);
  ASSERT_GE(frames, 1);
  EXPECT_LE(frames, 30);
  EXPECT_EQ(GetLanguage(false), DemoTexts::kEnglish);
  EXPECT_STREQ(TT(DemoTexts::kPromptText), DemoTexts::kEnglishTexts[1]);
  EXPECT_STREQ(TT(DemoTexts::kLanguageText), DemoTexts::kEnglishTexts[2]);

  EXPECT_EQ(ParametersLoaded, 0);
  EXPECT_EQ(ParameterValues[DemoTexts::kRunSpeedIndex], DemoTexts::kRunSpeed);
  EXPECT_EQ(ParameterValues[DemoTexts::kGravityIndex], DemoTexts::kGravity);
  EXPECT_EQ(ParameterValues[DemoTexts::kLastIndex], DemoTexts::kLastValue);
  uint32_t marker = 0;
  std::memcpy(&marker, &ParameterValues[0], sizeof marker);
  EXPECT_EQ(marker, Name_K(DemoTexts::kPlayerMarker).id);
  EXPECT_EQ(ParameterValues[3], 0.0f);

  ASSERT_TRUE(gData.Cons->InterpCommand("SetLanguage 3"));
  EXPECT_STREQ(TT(DemoTexts::kTitleText), "");  // the English texts are gone at once
  ASSERT_GE(FramesUntilTitle(DemoTexts::kFrenchTexts[0]), 1);
  EXPECT_STREQ(TT(DemoTexts::kLanguageText), DemoTexts::kFrenchTexts[2]);
  EXPECT_EQ(GetLanguage(false), DemoTexts::kFrench);
}

}  // namespace

}  // namespace demotextstest

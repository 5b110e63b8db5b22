// The demo disc with the game layer, in-process: the start-up script
// declares English and French, picks the console's language, binds the
// input actions from input\input.REV, and the language's texts arrive with
// their button token replaced.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Parameters_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Program_K.h"
#include "game/core/CInputDef_G.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoBindings.h"
#include "tools/demodisc/DemoLevel.h"
#include "tools/demodisc/DemoTexts.h"

namespace demotextstest_game {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoTextsTest : public GameLayerFixture {
 protected:
  void TearDown() override {
    GameLayerFixture::TearDown();
    ReadParameters(-1);
    Language_K::Reset();
  }
  // Starts the disc with the console's language set to a system language
  // number (-1 English).
  void StartDisc(int systemLanguage) {
    options.language = systemLanguage;
    host::SetOptions(options);
    std::string error;
    ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
    Start();
    ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  }
  // Frames until text 1 reads as wanted; the frames it took, or -1.
  static int FramesUntilTitle(const char* title) {
    for (int f = 0; f < 60; ++f) {
      if (!std::strcmp(TT(DemoTexts::kTitleText), title)) return f;
      _CoreMainLoop();
    }
    return -1;
  }
  static std::string Replaced(const char* text, const char* button) {
    std::string s = text;
    s.replace(s.find(DemoTexts::kStartToken), std::strlen(DemoTexts::kStartToken), button);
    return s;
  }

  TempDisc disc;
};

TEST_F(DemoTextsTest, TheEnglishTextsArriveWithTheirTokenReplacedAndEveryActionIsBound) {
  StartDisc(-1);
  ASSERT_GE(FramesUntilTitle(DemoTexts::kEnglishTexts[0]), 1);
  EXPECT_EQ(GetLanguage(false), DemoTexts::kEnglish);
  EXPECT_EQ(TT(DemoTexts::kPromptText), Replaced(DemoTexts::kEnglishTexts[1], DemoTexts::kEnglishButton));
  EXPECT_EQ(Sm()->GetArrayLang().GetSize(), 2);

  for (const DemoBindings::Binding& b : DemoBindings::kBindings) {
    const long control = CInputDef_G::FindAction(Name_K(b.action));
    ASSERT_GE(control, 0) << b.action;
    const ButtonRemap_K* r = gData.InputMgr->GetRemap(control);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->first, InputControlIndex(Name_K(b.first))) << b.action;
    EXPECT_EQ(r->second, b.second ? InputControlIndex(Name_K(b.second)) : -1) << b.action;
  }
  // JUMP reads button A through a player's context made from the template,
  // even while the program is paused.
  InputPlatForm_K& input = *gData.InputMgr;
  const CInputDef_G& def = Sm()->GetCTFGameMgr().GetInputDef();
  const long context = input.SetActionContext(def.GetTemplateSlot(), 0);
  ASSERT_GE(input.UseActionContext(context, -1, 0), 0);
  InputDevice_K* pad = input.GetDevice(0);
  ASSERT_NE(pad, nullptr);
  pad->controls[CInputDef_G::FindAction(Name_K("JUMP"))].value = 1.0f;
  input.paused = true;
  input.InputPlatForm_K::UpdateInput(1.0f / 60.0f);
  input.paused = false;
  EXPECT_TRUE(input.GetInputAction(context, def.GetAction(12)).pressed);
}

TEST_F(DemoTextsTest, AFrenchConsoleGetsTheFrenchTexts) {
  StartDisc(3);  // the console's French setting
  ASSERT_GE(FramesUntilTitle(DemoTexts::kFrenchTexts[0]), 1);
  EXPECT_EQ(GetLanguage(false), DemoTexts::kFrench);
  EXPECT_EQ(TT(DemoTexts::kPromptText), Replaced(DemoTexts::kFrenchTexts[1], DemoTexts::kFrenchButton));
  EXPECT_STREQ(TT(DemoTexts::kLanguageText), DemoTexts::kFrenchTexts[2]);
}

}  // namespace

}  // namespace demotextstest_game

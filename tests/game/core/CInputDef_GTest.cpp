// The game's input definitions: the action template made at start-up, the
// binding lines and the binding script's name, and the remapping texts that
// replace tokens in the language texts.
#include "game/core/CInputDef_G.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/Language_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Program_K.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"

namespace cinputdef_gtest {

namespace {

// Built on the fixture that does not start by itself, because the binding scripts have to be on
// the disc before the game is started.
class CInputDef_GTest : public GameLayerFixture {
 protected:
  void SetUp() override {
    GameLayerFixture::SetUp();
    // Two binding scripts for "LoadINPUT", with and without a suffix.
    disc.Write("input/input.REV", "InputDefAdd JUMP A\n");
    disc.Write("input/input_EU.REV", "InputDefAdd JUMP B\n");
    Start();
  }
  void TearDown() override {
    GameLayerFixture::TearDown();
    // The language texts are static and outlast the game, so what a test added is thrown away once
    // the game is down.
    Language_K::Reset();
  }
  // The result tells whether the console took the line; a refused line gives false.
  static bool Line(const std::string& line) { return gData.Cons->InterpCommand(line.c_str()); }
  static CInputDef_G& Def() { return Sm()->GetCTFGameMgr().GetInputDef(); }
  static const ButtonRemap_K& Remap(long control) { return *gData.InputMgr->GetRemap(control); }
  static long Control(const char* name) { return InputControlIndex(Name_K(name)); }

  TempDisc disc;
};

TEST_F(CInputDef_GTest, TheTemplateHoldsTheFiftyTwoActionsOnTheirControlsAndRunsWhilePaused) {
  const long slot = Def().GetTemplateSlot();
  InputActionContext_K* t = gData.InputMgr->GetContextTemplate(slot);
  ASSERT_NE(t, nullptr);
  // An action's id is its template's slot times 65536 plus its row, so one number carries both. In
  // slot 2, for example, row 12 has the id 131084.
  EXPECT_EQ(t->idBase, slot * 65536);
  EXPECT_EQ(t->runsWhilePaused, 1);
  ASSERT_EQ(t->actions.GetSize(), CInputDef_G::kNbActions);
  for (long row = 0; row < CInputDef_G::kNbActions; ++row) {
    EXPECT_EQ(Def().GetAction(row), slot * 65536 + row) << row;
    const InputAction_K& a = t->actions[row];
    EXPECT_EQ(a.control, CInputDef_G::ActionControl[row]) << row;
    // Rows 0 to 7 are the stick directions. They alone have a dead zone of 0.2; the other rows
    // count as pressed from anything above zero and start their range there.
    const bool direction = row <= 7;
    EXPECT_EQ(a.pressThreshold, direction ? 0.2f : 0.0f) << row;
    EXPECT_EQ(a.rangeLow, direction ? 0.2f : 0.0f) << row;
    EXPECT_EQ(a.rangeHigh, 0.9f) << row;
    // Rows 29 to 37 hand on their raw value; the others are rescaled to their range.
    EXPECT_EQ(a.rescale, row >= 29 && row <= 37 ? 0 : 1) << row;
  }
  EXPECT_EQ(t->actions[21].control, 32);  // MINIGAME_0
  EXPECT_EQ(t->GetAction(Def().GetShakeAction())->control, 40) << "the shake action";
  // Remap mode on the menu directions, back, valid, dash, search and the
  // mini-game controls only.
  long modes = 0;
  // With a mode of 0 or 1 per control the sum counts the controls in remap mode. Sixteen is the
  // eight single controls checked below plus the run from 32 to 39, of which the two ends are
  // checked.
  for (long c = 0; c < kInputNbControls; ++c) modes += Remap(c).mode;
  EXPECT_EQ(modes, 16);
  for (long c : {65L, 64L, 67L, 66L, 70L, 68L, 14L, 15L, 32L, 39L}) EXPECT_EQ(Remap(c).mode, 1) << c;
}

TEST_F(CInputDef_GTest, ActionNamesFindTheirLogicalControlAcrossTheSeparators) {
  // The answer is a control number, not a row of the template: MINIGAME_0 sits in row 21 but is
  // control 32. The separators between the contexts are no actions and give -1, and so does
  // JUMPING, since a name has to match whole.
  const std::pair<const char*, long> cases[] = {
      {"LEFT_ACTION", 0},   {"CONTEXT_UNUSE", 19}, {"MINIGAME_0", 32}, {"WII_LACC_Z", 48},
      {"MENU_UP", 64},      {"MENU_SELECT", 75},   {"NEXTCONTEXT1", -1}, {"NEXTCONTEXT2", -1},
      {"END_CONTEXT", -1},  {"JUMPING", -1},
      {"jump", 12},  // names are blind to case
  };
  for (const auto& [name, control] : cases) EXPECT_EQ(CInputDef_G::FindAction(Name_K(name)), control) << name;
}

TEST_F(CInputDef_GTest, BindingLinesSetTheControlsAndBadOnesAreReportedAndChangeNothing) {
  // A null name stands for an unbound place, which the remap holds as -1. The line with JUMP alone
  // therefore clears both of its places.
  struct Bound {
    const char* line;
    long control;
    const char* first;
    const char* second;
  };
  const Bound bound[] = {
      {"InputDefAdd MINIGAME_0 A", 32, "A", nullptr},
      {"InputDefAdd MENU_SELECT MINUS", 75, "MINUS", nullptr},
      {"InputDefAdd SEARCH C Z", 15, "C", "Z"},
      {"InputDefAdd JUMP", 12, nullptr, nullptr},
  };
  for (const Bound& b : bound) {
    EXPECT_TRUE(Line(b.line)) << b.line;
    EXPECT_EQ(Remap(b.control).first, b.first ? Control(b.first) : -1) << b.line;
    EXPECT_EQ(Remap(b.control).second, b.second ? Control(b.second) : -1) << b.line;
  }
  // The last line above left JUMP unbound. It is bound to A again, so that the check at the end
  // can tell whether a refused line changed anything.
  ASSERT_TRUE(Line("InputDefAdd JUMP A"));
  struct Refused {
    const char* line;
    const char* said;
  };
  // JUMP B FOO is the telling one: B is a good control, but the bad second name must stop the
  // first from being set as well.
  const Refused refused[] = {
      {"InputDefAdd JUMPING B", "names no action, line ignored: InputDefAdd JUMPING B"},
      {"InputDefAdd END_CONTEXT B", "names no action"},
      {"InputDefAdd JUMP B FOO", "names no control, line ignored: InputDefAdd JUMP B FOO"},
      {"InputDefAdd", "needs Action"},
      {"InputDefAdd JUMP A B C", "needs Action"},
  };
  for (const Refused& r : refused) {
    // The output is captured per line, so a message cannot be credited to the wrong line.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Line(r.line)) << r.line;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(r.said), std::string::npos) << r.line << ": " << err;
  }
  EXPECT_EQ(Remap(12).first, Control("A"));
  EXPECT_EQ(Remap(12).second, -1);
}

TEST_F(CInputDef_GTest, LoadInputRunsTheBindingScriptOrItsSuffixedForm) {
  // The script starts at once and is read whole once the disc delivered it.
  const auto bindsJumpTo = [](const char* control) {
    // Runs the main loop until the binding shows, for at most 30 frames, so a script that does not
    // arrive fails the test and does not hang it.
    for (int f = 0; f < 30 && Remap(12).first != Control(control); ++f) _CoreMainLoop();
    return Remap(12).first == Control(control);
  };
  EXPECT_TRUE(Line("LoadINPUT"));
  EXPECT_TRUE(bindsJumpTo("A"));
  // The suffix is added to the script's name, giving input_EU.REV. JUMP is on A from the first
  // script, so B can only have come from this one.
  EXPECT_TRUE(Line("LoadINPUT _EU"));
  EXPECT_TRUE(bindsJumpTo("B"));
}

TEST_F(CInputDef_GTest, RemappingTextsReplaceTheirTokensByATextAButtonOrCode255) {
  // The texts are put in by hand and no language file is read, so the language is marked as loaded
  // by hand too.
  Language_K::LangLoaded = 1;
  AddString(12, "the Plus button");
  // A number names a text, a control's name gives that button's one-character code, and anything
  // else, a number without a text included, gives code 255.
  ASSERT_TRUE(Line("RemapTextAdd STR_PLUS 12"));
  ASSERT_TRUE(Line("RemapTextAdd STR_GO START"));
  ASSERT_TRUE(Line("RemapTextAdd STR_ODD NOTHING"));
  ASSERT_TRUE(Line("RemapTextAdd STR_HUGE 1e30"));  // no text has that number
  struct Case {
    const char* text;
    std::string replaced;
  };
  const Case cases[] = {
      {"Press STR_PLUS.", "Press the Plus button."},
      {"STR_GO to play", std::string(1, '\x13') + " to play"},
      {"[STR_ODD]", "[" + std::string(1, '\xff') + "]"},
      {"[STR_HUGE]", "[" + std::string(1, '\xff') + "]"},
      {"STR_PLUS, STR_PLUS and STR_PLUS", "the Plus button, the Plus button and the Plus button"},
      {"STR_GO STR_PLUS", std::string(1, '\x13') + " the Plus button"},
      {"STR_UNKNOWN stays", "STR_UNKNOWN stays"},
  };
  for (const Case& c : cases) {
    // The tokens are replaced in place, so each case is worked on in a full-size buffer of its
    // own.
    char text[Language_K::kTextBuffer];
    std::snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(LanguageHandleSTR(text, sizeof text), 0);
    EXPECT_EQ(std::string(text), c.replaced) << c.text;
  }
  // Installed as the texts' token handler.
  AddString(20, "Hold STR_PLUS");
  EXPECT_STREQ(TT(20), "Hold the Plus button");
  // Emptied, the list replaces nothing.
  ASSERT_TRUE(Line("RESETTextAdd"));
  // A new text number is used, so the replacement already seen in text 20 has no part in this
  // check.
  AddString(21, "Hold STR_PLUS");
  EXPECT_STREQ(TT(21), "Hold STR_PLUS");
}

TEST_F(CInputDef_GTest, AReplacementHoldingItsTokenOrGrowingTooLongStopsWithinTheBuffer) {
  DynArray_K<RemapTextInfo, 1> list;
  // Text 30 contains the very token it replaces, so every replacement brings the token back and
  // only a limit can end the loop.
  RemapTextInfo self{"STR_SELF", 255, 30};
  list.Add(self);
  Language_K::LangLoaded = 1;
  AddString(30, "again STR_SELF");  // no handler replaces it: the list is not the game's
  ASSERT_STREQ(TT(30), "again STR_SELF");
  char text[64] = "STR_SELF";
  // The token has 8 characters and each round adds the 6 of "again ", so after n rounds the text
  // has 8 + 6n: 62 after nine, 68 after ten.
  testing::internal::CaptureStderr();
  ReplaceRemapTokens(list, text, sizeof text);
  std::string err = testing::internal::GetCapturedStderr();
  // Nine replacements fill 62 of the 63 characters; the tenth would not fit.
  EXPECT_EQ(std::string(text), "again again again again again again again again again STR_SELF");
  EXPECT_NE(err.find("would grow past 63 characters"), std::string::npos) << err;

  char big[Language_K::kTextBuffer] = "STR_SELF";
  testing::internal::CaptureStderr();
  ReplaceRemapTokens(list, big, sizeof big);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("replaced 32 times"), std::string::npos) << err;
  // In the larger buffer the limit of 32 rounds is reached before the space runs out: 32 times 6
  // plus the token's 8 makes 200 characters.
  EXPECT_EQ(std::string(big).size(), 32 * 6 + 8);
}

TEST_F(CInputDef_GTest, RemappingLinesWithoutATokenAndValueOrWithALongTokenAreRefused) {
  // The last token has 24 characters, one more than the longest that is taken.
  for (const char* line : {"RemapTextAdd STR_A", "RemapTextAdd STR_A 1 2", "RemapTextAdd STR_ABCDEFGHIJKLMNOPQRST 1"}) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Line(line)) << line;
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line ignored"), std::string::npos) << line;
  }
  EXPECT_TRUE(Line("RemapTextAdd STR_ABCDEFGHIJKLMNOPQRS 1"));  // 23 characters
  // Only the line just accepted is in the list, so the refused ones left no entry behind.
  EXPECT_EQ(Sm()->GetCTFGameMgr().GetRemapTexts().GetSize(), 1);
}

}  // namespace

}  // namespace cinputdef_gtest

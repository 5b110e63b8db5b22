// The described menus: their description grammar, the window of lines that
// follows the selection, the texts made from formats and the agent's values,
// and the layout in the viewport.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/agents/Agent_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Txt_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/Menu2D_K.h"
#include "engine/platform/Menu3D_K.h"
#include "tests/support/RecordingRenderer.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/MaterialAnim_K.h"
#include "engine/render/SystemDatas_K.h"
#include "tests/support/MeshScope.h"
#include "tools/bigfile/BigFileWriter.h"

namespace menu2d_ktest {

namespace {

// Answers keyword id + parameter id's low byte, so that each value shows
// which parameter it was asked for.
class ValueAgent_K : public Agent_K {
 public:
  static BaseObject_K* NewObject() { return NewObjectOf<ValueAgent_K>(); }
  // The keyword is ignored; the test recomputes the same low byte from the parameter's name to
  // know what to expect.
  long GetDisplayValue(Name_K, Name_K param) override { return static_cast<long>(param.id & 0xFF); }
};

class MenuTest : public ::testing::Test {
 protected:
  // Classes must be registered before Load can create them by name. The recording renderer takes
  // the place of the main one, with a 640 by 480 viewport 0 that the layout figures rest on.
  void SetUp() override {
    scope.cm().RegisterClass("Txt_K", "ResourceObject_K", Txt_K::NewObject);
    scope.cm().RegisterClass("Menu2D_K", "Menu_K", Menu2D_K::NewObject);
    scope.cm().RegisterClass("Menu3D_K", "Menu_K", Menu3D_K::NewObject);
    scope.cm().RegisterClass("ValueAgent_K", "Manipulator_K", ValueAgent_K::NewObject);
    oldRdr = gCore->MainRdr;
    gCore->MainRdr = &rdr;
    rdr.GetViewport(0)->SetPosAndSize(0, 0, 640, 480);
    Language_K::Reset();
  }
  // rdr is destroyed before scope, being declared after it, so the global pointer must be put back
  // here and not be left pointing at a dead renderer while the scope is torn down.
  void TearDown() override {
    gCore->MainRdr = oldRdr;
    Language_K::Reset();
  }
  // Makes a text resource from the description in memory, then has a new menu read it back by its
  // path. A description that fails to load marks the test as failed but still returns the menu;
  // null comes only when one of the objects could not be made.
  Menu2D_K* Load(const std::string& text, const char* cls = "Menu2D_K") {
    // The counter gives every description its own path, so a second Load in the same test cannot
    // find the text of the first.
    const std::string path = "DB:>MENUS>M" + std::to_string(++files) + ".MNU";
    auto* t = dynamic_cast<Txt_K*>(scope.cm().GetPtr(scope.cm().NewResource(Name_K("Txt_K"), Name_K(path.c_str()))));
    EXPECT_NE(t, nullptr);
    if (!t) return nullptr;
    bytes.push_back(BigFileWriter::TextData(text));
    // Load takes the address of the cursor, so it gets a local copy and the stored buffer's own
    // pointer stays out of reach.
    void* cursor = bytes.back().data();
    t->Load(&cursor);
    auto* m = dynamic_cast<Menu2D_K*>(scope.cm().GetPtr(scope.cm().NewObject(cls)));
    EXPECT_NE(m, nullptr);
    if (m) {
      EXPECT_TRUE(m->LoadMenuDesc(path.c_str(), 0));
    }
    return m;
  }
  // count selectable items, the hidden ones at the given indices.
  static std::string Items(int count, std::vector<int> hidden = {}) {
    // Items carry ACCESS TRUE so that they can be selected, and the names LINE0, LINE1 and so on
    // follow their index.
    std::string s;
    for (int i = 0; i < count; ++i) {
      s += "ITEM { NAME { LINE" + std::to_string(i) + " } ACCESS TRUE ";
      for (int h : hidden)
        if (h == i) s += "HIDE TRUE ";
      s += "}\n";
    }
    return s;
  }

  MeshScope scope;
  RecordingRenderer rdr;
  Renderer_K* oldRdr = nullptr;
  // Holds the raw texts for the whole test, so their memory outlives Load. Growing the outer
  // vector moves the inner ones without moving their bytes.
  std::vector<std::vector<uint8_t>> bytes;
  int files = 0;
};

TEST_F(MenuTest, TheDescriptionGrammarOfBothKinds) {
  // The description is untidy on purpose: a stray word after ITEM, EFFECT with no value, braces
  // without spaces and nine parameters. The parser has to get past each of these and still read
  // what follows.
  Menu2D_K* m = Load(
      "MENU_TYPE SCROLL_ANIM NB_ELEM 3 START_LINE 258 WORLD \"NO WORLD\" EFFECT MENU_LOOP TRUE\n"
      "START_COLOR 255 0 0 END_COLOR 0 255 0 GREY_COLOR 0 0 255 255 FONT { NOFONT }\n"
      "ITEM junk { NAME { GO ITEM_VALID ITEM_R1 } ALIGN CENTER CENTER 50 20 IT_NEXT{B} KEYWORD { K } "
      "PARAM { 1 2 3 4 5 6 7 8 9 } LINE_UP 2 GREY TRUE ACCESS TRUE }\n"
      "ITEM { ALIGN RIGHT HIDE TRUE }");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetType(), Menu_K::kScrollAnim | Menu_K::kMenuLoop);
  EXPECT_EQ(m->GetVisibleLines(), 3);
  EXPECT_EQ(m->GetStartLine(), 2);  // the low byte
  // 255 stands for no font, which is also the result for a name that is not known.
  EXPECT_EQ(m->GetFont(), 255);
  EXPECT_TRUE(m->GetWorld().IsNull());
  ASSERT_EQ(m->GetNbItems(), 2);
  const Menu2DItem& a = m->GetItem(0);
  // Button names inside a text become single characters, here 0x80 for ITEM_VALID and 0x88 for
  // ITEM_R1.
  EXPECT_STREQ(a.text, "GO \x80 \x88");
  // "ALIGN CENTER" takes its word: the "CENTER" after it is the centre point.
  EXPECT_EQ(a.flags, MenuItem::kPlaced | MenuItem::kGrey | MenuItem::kSelectable);
  EXPECT_EQ(a.centerX, 50);
  EXPECT_EQ(a.centerY, 20);
  EXPECT_EQ(a.next, Name_K("B"));
  // The description gives no previous item, so the default name remains.
  EXPECT_EQ(a.previous, Name_K("ITEM_PREC"));
  EXPECT_EQ(a.keyword, Name_K("K"));
  // Nine parameters were written; the ninth is dropped and does not run over the array.
  EXPECT_EQ(a.nbParams, 8);
  EXPECT_EQ(a.lineUp, 2);
  EXPECT_EQ(m->GetItem(1).flags, MenuItem::kAlignRight | MenuItem::kHidden);
  EXPECT_STREQ(m->GetItem(1).text, "ITEM_NAME");
  // The base class accessor must hand out the very same item, not a copy.
  EXPECT_EQ(&m->GetMenuItem(1), static_cast<const MenuItem*>(&m->GetItem(1)));
  // Colours, halved for drawing; the grey pair follows the normal one.
  EXPECT_FLOAT_EQ(m->GetColour(0)[0], 0.5f);
  // The red of START_COLOR goes from 255 to 1.0, is halved to 0.5 for drawing and halved again to
  // 0.25 for the grey version. Index 4 is the grey start colour and 5 the grey end colour.
  EXPECT_FLOAT_EQ(m->GetColour(4)[0], 0.25f);
  EXPECT_FLOAT_EQ(m->GetColour(5)[1], 0.25f);
  EXPECT_FLOAT_EQ(m->GetBackColour()[2], 0.5f);
  EXPECT_FLOAT_EQ(m->GetBackColour()[3], 1.0f);  // alpha kept
  // No item can be selected: the selection is the item count.
  EXPECT_EQ(m->GetCurrent(), 2);

  // The 3D kind knows other button names: ITEM_VALID stays as written, while ITEM_CROSS gives the
  // 0x80 character.
  Menu2D_K* t = Load("FONT { FONT_BIG } EXTRA_FONT { X } ITEM { NAME { ITEM_VALID ITEM_CROSS } }", "Menu3D_K");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetFont(), 1);
  EXPECT_EQ(t->GetExtraFont(), 255);
  EXPECT_STREQ(t->GetItem(0).text, "ITEM_VALID \x80");
  EXPECT_FLOAT_EQ(t->GetTextScale(), 1.09f);

  // A description that does not exist is reported by the return value alone.
  EXPECT_FALSE(m->LoadMenuDesc("DB:\\MENUS\\NONE.MNU", 0));
}

TEST_F(MenuTest, TheWindowFollowsTheSelection) {
  Menu2D_K* all = Load(Items(5));  // NB_ELEM 0: every item
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->GetVisibleLines(), 5);
  EXPECT_EQ(all->GetShownLines(), 5);

  Menu2D_K* m = Load("MENU_TYPE SCROLL_ANIM NB_ELEM 4 " + Items(10));
  ASSERT_NE(m, nullptr);
  const struct {
    int current, first;
  } cases[] = {{5, 3}, {0, 0}, {9, 6}, {3, 2}, {6, 4}, {1, 0}, {8, 6}};
  // The order of the cases matters, because each window starts from the one before and moves just
  // enough to keep a line visible beyond the selection. Going down to 5 gives 3 to 6, with 6 below
  // it; coming up from 9 to 3 gives 2 to 5, with 2 above it. At the ends the window stops at 0 or
  // at 10 - 4 = 6.
  for (const auto& c : cases) {
    m->SetCurrent(c.current);
    m->UpdateDisplayInfo(false, false);
    EXPECT_EQ(m->GetFirstShown(), c.first) << c.current;
    EXPECT_EQ(m->GetShownLines(), 4);
  }
  // Hidden items take no line: the window grows by them.
  Menu2D_K* h = Load("MENU_TYPE SCROLL_ANIM NB_ELEM 3 " + Items(8, {1, 2}));
  ASSERT_NE(h, nullptr);
  // Three visible lines are items 0, 3 and 4; with the hidden 1 and 2 between them the window
  // spans five items.
  EXPECT_EQ(h->GetShownLines(), 5);
  EXPECT_EQ(h->GetFirstShown(), 0);
  Menu2D_K* one = Load("MENU_TYPE SCROLL_ANIM NB_ELEM 1 " + Items(4));
  one->SetCurrent(2);
  one->UpdateDisplayInfo(false, false);
  // A window of one line has no room for a neighbour, so it must sit on the selection itself.
  EXPECT_EQ(one->GetFirstShown(), 2);
  EXPECT_EQ(one->GetShownLines(), 1);
}

TEST_F(MenuTest, TextsAreMadeFromTheirFormatsAndTheAgentsValues) {
  Language_K::LangLoaded = 1;  // a table of texts in use
  AddString(12, "Lives %d of %03x%% %s %n");
  Menu2D_K* m = Load(
      "ITEM { NAME { TT(12) } PARAM { A B } KEYWORD {K} }\n"
      "ITEM { NAME { %d|%-4i|%u %d } PARAM { A B C } }\n"
      "ITEM { NAME { %lld %5 } PARAM { A } }");
  ASSERT_NE(m, nullptr);
  const BaseObject_KHdl agent = scope.cm().NewObject("ValueAgent_K");
  ASSERT_FALSE(agent.IsNull());
  m->SetAgent(agent);
  // The same low bytes the agent answers with, as long to match the %ld in the expected texts.
  const long a = static_cast<long>(Name_K("A").id & 0xFF), b = static_cast<long>(Name_K("B").id & 0xFF);
  char out[MenuItem::kTextSize], want[64];
  m->MakeString(0, out);
  // Conversions other than the integer ones are shown as they stand.
  std::snprintf(want, sizeof want, "Lives %ld of %03lx%% %%s %%n", a, b);
  EXPECT_STREQ(out, want);
  m->MakeString(1, out);
  // Three parameters serve the first three conversions; the fourth has none left and is shown as
  // text.
  std::snprintf(want, sizeof want, "%ld|%-4ld|%ld %%d", a, b, static_cast<long>(Name_K("C").id & 0xFF));
  EXPECT_STREQ(out, want);
  m->MakeString(2, out);
  // A length prefix or a conversion cut off by the end of the text is not taken as an integer
  // conversion, even with a parameter waiting.
  EXPECT_STREQ(out, "%lld %5");

  // The twin keeps "TT(" texts as they are; every text stays within 127
  // characters, however wide its conversions.
  Menu2D_K* t = Load("ITEM { NAME { TT(12) } } ITEM { NAME { %0999d%0999d } PARAM { A A } }", "Menu3D_K");
  ASSERT_NE(t, nullptr);
  t->MakeString(0, out);
  EXPECT_STREQ(out, "TT(12)");
  t->SetAgent(agent);
  t->MakeString(1, out);
  // Two fields of 999 characters would need 1,998, so the result has to be cut to fit the item
  // text buffer.
  EXPECT_EQ(std::strlen(out), 127u);
}

TEST_F(MenuTest, TheLayoutAndTheColoursHoldAcrossInits) {
  Menu2D_K* m = Load(
      "ITEM { NAME { TOP } } ITEM { NAME { NEXT } ALIGN RIGHT } ITEM { NAME { SAME } LINE_UP 1 ALIGN CENTER }\n"
      "ITEM { NAME { MID } CENTER 50 50 } ITEM { NAME { UNDER } CENTER 50 50 }");
  ASSERT_NE(m, nullptr);
  m->ActivateMenu(0);
  // The pointer is read again after the menu is activated in another viewport, so GetRect must
  // give the menu's own array, updated in place. The margins are 32 across and 16 down: 640 - 32 =
  // 608 and 480 - 16 = 464.
  const float* r = m->GetRect();
  EXPECT_FLOAT_EQ(r[0], 32.0f);
  EXPECT_FLOAT_EQ(r[1], 16.0f);
  EXPECT_FLOAT_EQ(r[2], 608.0f);
  EXPECT_FLOAT_EQ(r[3], 464.0f);
  const float line = m->LineHeight();
  ASSERT_GT(line, 0.0f);  // items never share a line for want of a height
  EXPECT_FLOAT_EQ(m->GetItem(0).pos[0], 32.0f);
  EXPECT_FLOAT_EQ(m->GetItem(0).pos[1], 16.0f);
  EXPECT_FLOAT_EQ(m->GetItem(1).pos[0], 608.0f);
  EXPECT_FLOAT_EQ(m->GetItem(1).pos[1], 16.0f + line);
  // LINE_UP 1 takes back the line this item would have moved down, so it shares the second line
  // with item 1, centred at 320 while that one is at the right edge.
  EXPECT_FLOAT_EQ(m->GetItem(2).pos[0], 320.0f);
  EXPECT_FLOAT_EQ(m->GetItem(2).pos[1], 16.0f + line);
  EXPECT_FLOAT_EQ(m->GetItem(3).pos[0], 320.0f);
  EXPECT_FLOAT_EQ(m->GetItem(3).pos[1], 240.0f);
  // Items 3 and 4 name the same centre point, half of 640 by half of 480; the later one goes a
  // line lower instead of covering the first.
  EXPECT_FLOAT_EQ(m->GetItem(4).pos[1], 240.0f + line);
  // A viewport away from the origin moves every edge.
  rdr.GetViewport(1)->SetPosAndSize(320, 240, 320, 240);
  m->DeactivateMenu();
  m->ActivateMenu(1);
  EXPECT_FLOAT_EQ(r[2], 608.0f);
  EXPECT_FLOAT_EQ(r[3], 464.0f);
  // The margins do not shrink with the viewport: 320 + 32 = 352 on the left, and 640 - 32 = 608 on
  // the right as before.
  EXPECT_FLOAT_EQ(r[0], 352.0f);

  const float scale = m->GetTextScale(), colour = m->GetColour(0)[1], back = m->GetBackColour()[0];
  // Initialising again must start from the described values. If the halving were applied to its
  // own result, the 0.25 would fall to 0.125 and then further, and the text scale would drift in
  // the same way.
  m->InitMenu(0);
  m->InitMenu(0);
  EXPECT_FLOAT_EQ(m->GetTextScale(), scale);
  EXPECT_FLOAT_EQ(scale, 1.04f);
  EXPECT_FLOAT_EQ(m->GetColour(0)[1], colour);
  EXPECT_FLOAT_EQ(colour, 0.25f);
  EXPECT_FLOAT_EQ(m->GetBackColour()[0], back);
  m->DeactivateMenu();
}

TEST_F(MenuTest, ABitmapCentresTheRectangleOnTheViewportWhereverItStands) {
  scope.cm().RegisterClass("Bitmap_K", "ResourceObject_K", Bitmap_K::NewObject);
  MaterialAnim_K* anim = scope.AddMaterialAnim("MENU_BACK", 0);
  ASSERT_NE(anim, nullptr);
  const BaseObject_KHdl bh = scope.cm().NewResource(Name_K("Bitmap_K"), Name_K("MENU_BACK_TEX"));
  auto* bitmap = dynamic_cast<Bitmap_K*>(scope.cm().GetPtr(bh));
  ASSERT_NE(bitmap, nullptr);
  ASSERT_TRUE(bitmap->InitBmap(64, 32, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  // The menu names only the material animation; the 64 by 32 size it lays out with comes from the
  // bitmap attached here.
  anim->GetMaterial().GetPtr()->SetBitmap(Bitmap_KHdl(bh), 0);
  auto* sys = new SystemDatas_K();
  SystemDatas_K* oldSys = gCore->SystemDatas;
  gCore->SystemDatas = sys;
  Menu2D_K* m = Load("BITMAP \"MENU_BACK\" ITEM { NAME { ONE } }");
  ASSERT_NE(m, nullptr);
  // The middle of this viewport is 320 + 160 = 480 across and 240 + 120 = 360 down. A layout that
  // forgot the origin would centre on (160, 120).
  rdr.GetViewport(1)->SetPosAndSize(320, 240, 320, 240);
  m->ActivateMenu(1);
  const float* r = m->GetRect();
  // Centred on (480, 360), the bitmap's width and height either side.
  EXPECT_FLOAT_EQ(r[0], 416.0f);
  EXPECT_FLOAT_EQ(r[2], 544.0f);
  EXPECT_FLOAT_EQ(r[1], 328.0f);
  EXPECT_FLOAT_EQ(r[3], 392.0f);
  // The menu is deactivated while the system data is still installed, and the old pointer returns
  // before the delete, so gCore is not left pointing at freed memory.
  m->DeactivateMenu();
  gCore->SystemDatas = oldSys;
  delete sys;
}

}  // namespace

}  // namespace menu2d_ktest

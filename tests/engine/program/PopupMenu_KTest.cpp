/*
 * Drives the debug popup menu as a user would, with pad directions fed through the console's
 * update, and checks the pages, the cursor, the flags it switches and what it draws. The fixture
 * puts a console, a recording renderer, a fake input manager and a game manager into gData; Taps
 * presses directions and runs frames, and Shown and Selected read where the menu stands. Pages
 * refer to each other by index, through an item's child and a page's parent. Several tests add or
 * remove items and then check that these links and the page count still agree.
 */
#include "engine/program/PopupMenu_K.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/program/GCConsole_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "tests/support/FakeInput.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"

namespace popupmenu_ktest {

namespace {

std::vector<std::string> gSwitchLines;

// Stands in for the real command and rebuilds the line from its parameters, where parameter 0 is
// the command's name, so that the tests can compare what the menu items sent.
bool SwitchCameraUser() {
  std::string line = gData.Cons->GetParamStr(0);
  for (int i = 1; i < gData.Cons->GetNbParam(); ++i) line += std::string(" ") + gData.Cons->GetParamStr(i);
  gSwitchLines.push_back(line);
  return true;
}

// The popup menu of a platform console, over a fake input manager and a
// recording renderer; frames run through the console.
class PopupMenuTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    console = new GCConsole_K();
    console->Init();
    gData.Cons = console;
    console->AddCommand("SwitchCameraUser", SwitchCameraUser, "No Comment");
    renderer = new RecordingRenderer();
    gData.MainRdr = renderer;
    input = new FakeInput_K(4);
    gData.InputMgr = input;
    gameMgr = new GameManager_K();
    gData.GameMgr = gameMgr;
    menu = console->GetPopupMenu();
    // The flags are assigned and not or-ed, so a test starts with only the popup bit set and can
    // compare the entire word.
    gData.ProgramFlags = PF_POPUP_MENU;
    gSwitchLines.clear();
  }
  void TearDown() override {
    // The previous directions are shared by every menu: leave them released.
    for (int i = 0; i < 4; ++i) *input->GetPad(i) = PadRecord_K();
    // A test may have cleared the popup flag, so it is set again for the last frame, which has to
    // run while the console still exists.
    gData.ProgramFlags = PF_POPUP_MENU;
    Frame();
    delete console;
    delete renderer;
    delete input;
    delete gameMgr;
    gData.Cons = nullptr;
    gData.MainRdr = nullptr;
    gData.InputMgr = nullptr;
    gData.GameMgr = nullptr;
    HostFixture::TearDown();
  }
  void Frame() { console->Update(1.0f / 60.0f); }
  // Taps each direction of the string in turn on pad 0 ("D" down, "U" up,
  // "R" right, "L" left), holding the menu button.
  void Taps(const std::string& dirs, int padIndex = 0) {
    FakePad pad(*input, padIndex);
    // The menu button is held on pad 0 whichever pad gives the directions, and it stays held after
    // the call.
    FakePad(*input, 0).HoldMenu(true);
    for (char d : dirs) {
      const FakePad::Dir dir = d == 'D' ? FakePad::Down : d == 'U' ? FakePad::Up : d == 'R' ? FakePad::Right : FakePad::Left;
      pad.Tap(dir, [this] { Frame(); });
    }
  }
  PopupPage_K& Shown() { return menu->GetPage(menu->GetShownPage()); }
  const char* Selected() { return Shown().items[Shown().cursor].text; }

  GCConsole_K* console = nullptr;
  RecordingRenderer* renderer = nullptr;
  FakeInput_K* input = nullptr;
  GameManager_K* gameMgr = nullptr;
  PopupMenu_K* menu = nullptr;
};

std::vector<std::string> Texts(PopupPage_K& page) {
  std::vector<std::string> out;
  // Separators have no text to compare, so they are shown as "--".
  for (long i = 0; i < page.items.GetSize(); ++i) out.push_back(page.items[i].IsSeparator() ? "--" : page.items[i].text);
  return out;
}

}  // namespace

TEST_F(PopupMenuTest, ConstructorBuildsTheEnginePages) {
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Texts(menu->GetPage(0)),
            (std::vector<std::string>{"Debug", "--", "Material", "Renderer Effects", "--", "Camera User", "Reset Game"}));
  PopupPage_K& debug = menu->GetPage(menu->GetPage(0).items[0].child);
  EXPECT_EQ(debug.items.GetSize(), 11);
  EXPECT_STREQ(debug.items[0].text, "Scene");
  EXPECT_EQ(menu->GetPage(debug.items[0].child).items.GetSize(), 8);
  PopupPage_K& material = menu->GetPage(menu->GetPage(0).items[2].child);
  EXPECT_EQ(Texts(material), (std::vector<std::string>{"Lighting type", "Stages"}));
  // The root, "Debug" with "Scene", "Material" with its two pages, "Renderer Effects", "Camera
  // User" and "Reset Game" make 1 + 2 + 3 + 1 + 1 + 1 = 9. The removal test relies on these
  // groups.
  EXPECT_EQ(menu->GetNbPages(), 9);
  EXPECT_EQ(menu->GetBuiltPage(), 0);

  const struct {
    int32_t id;
    const char* text;
    uint32_t value;
    // Null for items that are not tied to a flag word in gData, such as the lighting types, the
    // renderer's effects and the viewports.
    uint32_t* word;
  } rows[] = {
      {40000, "Wireframe", 0x2, &gData.ProgramFlags},      {40027, "StreamZone", 0x20000, &gData.ProgramFlags},
      {40051, "Display Fps", 0x10, &gData.ProgramFlags},   {40058, "Memory Infos", 0x400000, &gData.ProgramFlags},
      {40013, "(slit 3) Vertex + Radiosity", 3, nullptr},  {40063, "Specular Map", 0x8, &gData.FlagLevel},
      {40113, "2 Frames", 0x8000, &gData.PlatformFlags},   {40115, "Debug Buffers", 0x20000000, nullptr},
      {40119, "Viewport 4", 0, nullptr},                   {40120, "Viewport 1", 0, nullptr},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    PopupItem_K* item = menu->FindItem(r.id);
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->text, r.text);
    EXPECT_EQ(item->value, r.value);
    EXPECT_EQ(item->word, r.word);
  }
  EXPECT_EQ(menu->FindItem(40001), nullptr);
}

TEST_F(PopupMenuTest, PadNavigationReachesAnItemAndSwitchesItsFlag) {
  Taps("R");  // into "Debug"
  // The value of a page item is 1 while its page is open and goes back to 0 when left closes it.
  EXPECT_EQ(menu->GetPage(0).items[0].value, 1u);
  Taps("DDD");
  EXPECT_STREQ(Selected(), "Display Fps");
  Taps("R");
  EXPECT_EQ(gData.ProgramFlags, PF_POPUP_MENU | 0x10);
  Taps("R");
  EXPECT_EQ(gData.ProgramFlags, PF_POPUP_MENU);
  Taps("L");
  EXPECT_EQ(menu->GetShownPage(), 0);
  EXPECT_EQ(menu->GetPage(0).items[0].value, 0u);
  Taps("L");  // the root has no parent
  EXPECT_EQ(menu->GetShownPage(), 0);
}

TEST_F(PopupMenuTest, CursorWrapsAndPassesOverSeparators) {
  // The root holds "Debug" at 0, separators at 1 and 4, and "Reset Game" at 6. Going down
  // therefore visits 0, 2, 3, 5, 6 and 0 again, and up from 0 goes to 6, 5, 3 and 2.
  Taps("D");
  EXPECT_STREQ(Selected(), "Material");
  Taps("D");
  EXPECT_STREQ(Selected(), "Renderer Effects");
  Taps("D");
  EXPECT_STREQ(Selected(), "Camera User");
  Taps("DD");
  EXPECT_STREQ(Selected(), "Debug");
  Taps("U");
  EXPECT_STREQ(Selected(), "Reset Game");
  Taps("UUU");
  EXPECT_STREQ(Selected(), "Material");
}

TEST_F(PopupMenuTest, APressCountsOnceAndNeedsTheMenuButton) {
  FakePad pad(*input, 0);
  pad.Set(FakePad::Down, true);  // held before the menu shows: not a press while hidden
  Frame();
  EXPECT_EQ(menu->GetPage(0).cursor, 0);
  // The direction was already down when the menu appeared, so it is no new press; it must be
  // released and pressed again. Held for three frames after that, it moves the cursor just once,
  // from 0 to 2.
  pad.HoldMenu(true);
  Frame();
  Frame();
  EXPECT_EQ(menu->GetPage(0).cursor, 0);
  pad.Set(FakePad::Down, false);
  Frame();
  pad.Set(FakePad::Down, true);
  Frame();
  Frame();
  Frame();
  EXPECT_STREQ(Selected(), "Material");
  pad.Set(FakePad::Down, false);
  // Another pad's directions count while pad 0 holds the menu button.
  Taps("D", 2);
  EXPECT_STREQ(Selected(), "Renderer Effects");
}

TEST_F(PopupMenuTest, NothingHappensWithThePopupFlagClear) {
  gData.ProgramFlags = 0;
  Taps("DDR");
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(menu->GetPage(0).cursor, 0);
  EXPECT_EQ(menu->GetShownPage(), 0);
  console->Draw(nullptr);
  EXPECT_TRUE(renderer->quads.empty());
  EXPECT_TRUE(renderer->texts.empty());
}

TEST_F(PopupMenuTest, DrawingShowsTheOpenPagesAndTheStateMarks) {
  FakePad(*input, 0).HoldMenu(true);
  Frame();
  console->Draw(nullptr);
  ASSERT_EQ(renderer->quads.size(), 1u);
  // Seven items; the widest is "Renderer Effects", 16 characters and 2 more for a page item.
  const RecordingRenderer::Quad q = renderer->quads[0];
  EXPECT_FLOAT_EQ(q.min.x, 16.0f);
  EXPECT_FLOAT_EQ(q.min.y, 32.0f);
  // The right edge is 16 + 8 × 18 + 18 = 178 and the bottom is 32 + 7 × 10 + 4 = 106, with 8 units
  // to a character and 10 to a row.
  EXPECT_FLOAT_EQ(q.max.x, 16.0f + 8.0f * 18.0f + 18.0f);
  EXPECT_FLOAT_EQ(q.max.y, 32.0f + 70.0f + 4.0f);
  EXPECT_FLOAT_EQ(q.depth, 1.001f);
  EXPECT_EQ(renderer->blankMaterials, 1);
  const RecordingRenderer::Text* debug = renderer->FindText("Debug");
  ASSERT_NE(debug, nullptr);
  EXPECT_FLOAT_EQ(debug->pos.x, 20.0f);
  EXPECT_FLOAT_EQ(debug->pos.y, 34.0f);
  EXPECT_FLOAT_EQ(debug->color.r, 0.0f);  // at the cursor
  EXPECT_FLOAT_EQ(debug->a, 0.1f);
  EXPECT_FLOAT_EQ(debug->b, 1.0f);
  const RecordingRenderer::Text* material = renderer->FindText("Material");
  ASSERT_NE(material, nullptr);
  EXPECT_FLOAT_EQ(material->color.r, 1.0f);
  // The separator takes up a row as well: "Material" is item 2, so it lies at 34 + 2 × 10 = 54.
  EXPECT_FLOAT_EQ(material->pos.y, 54.0f);
  EXPECT_NE(renderer->FindText("-----------"), nullptr);

  gData.ProgramFlags |= 0x8;  // "Pos Perso" on
  Taps("R");
  renderer->Clear();
  console->Draw(nullptr);
  ASSERT_EQ(renderer->quads.size(), 2u);
  // An open subpage starts 4 units right of its parent's edge, here at 182, and at the same height
  // as the root.
  EXPECT_FLOAT_EQ(renderer->quads[1].min.x, q.max.x + 4.0f);
  EXPECT_FLOAT_EQ(renderer->quads[1].min.y, 32.0f);
  const RecordingRenderer::Text* on = renderer->FindText("X");
  ASSERT_NE(on, nullptr);  // "Pos Perso", second item of the page
  EXPECT_FLOAT_EQ(on->pos.y, 32.0f + 2.0f + 10.0f);
  EXPECT_FLOAT_EQ(on->color.g, 1.0f);
  EXPECT_FLOAT_EQ(on->color.r, 0.0f);
  const RecordingRenderer::Text* off = renderer->FindText("0");
  ASSERT_NE(off, nullptr);  // "Profiler"
  EXPECT_FLOAT_EQ(off->pos.y, 32.0f + 2.0f + 20.0f);
  EXPECT_FLOAT_EQ(off->color.r, 1.0f);
  const RecordingRenderer::Text* arrow = renderer->FindText("->");
  ASSERT_NE(arrow, nullptr);
  // This is the arrow after "Debug" on the root page and not one on the subpage: the text starts
  // at x 20 and has five characters, which gives 20 + 40 + 10 = 70.
  EXPECT_FLOAT_EQ(arrow->pos.x, 20.0f + 8.0f * 5.0f + 10.0f);
}

TEST_F(PopupMenuTest, RendererAndCameraItems) {
  Taps("DR");   // "Material"
  Taps("R");    // "Lighting type"
  Taps("DDR");  // "(slit 3) Vertex + Radiosity"
  EXPECT_EQ(renderer->lightingType, 3u);
  // The item states are read after a draw, which brings those of the open pages up to date.
  console->Draw(nullptr);
  EXPECT_EQ(menu->FindItem(40013)->state, 1);
  EXPECT_EQ(menu->FindItem(40011)->state, 0);
  // Two steps left lead from "Lighting type" through "Material" to the root, whose cursor is still
  // on "Material"; the next taps count from there.
  Taps("LL");

  renderer->flags = 0;
  Taps("DR");  // "Renderer Effects", first "Bloom"
  Taps("R");
  EXPECT_EQ(renderer->flags, Renderer_K::kBloom);
  Taps("R");
  EXPECT_EQ(renderer->flags, 0u);
  Taps("DDDDDR");  // "2 Frames"
  EXPECT_EQ(gData.PlatformFlags, 0x8000u);
  Taps("L");

  // The array counts viewports from 0, so entry 1 belongs to "Viewport 2". That item sends 1,
  // while the reset item of "Viewport 1" sends -1.
  gameMgr->userCameraOn[1] = 1;
  Taps("DR");  // "Camera User"
  Taps("DR");  // "Viewport 2"
  Taps("L");
  Taps("DRR");  // "Reset Game" > "Viewport 1"
  EXPECT_EQ(gSwitchLines, (std::vector<std::string>{"SwitchCameraUser 1", "SwitchCameraUser -1"}));
  console->Draw(nullptr);
  // "Camera User" is closed by now, so its items' state procedures are called directly. Item 40117
  // is "Viewport 2" and reads 1, and 40116 is "Viewport 1" and reads 0.
  menu->FindItem(40117)->stateProc(menu->FindItem(40117));
  EXPECT_EQ(menu->FindItem(40117)->state, 1);
  menu->FindItem(40116)->stateProc(menu->FindItem(40116));
  EXPECT_EQ(menu->FindItem(40116)->state, 0);
  EXPECT_EQ(menu->FindItem(40120)->state, -1);
}

TEST_F(PopupMenuTest, PagesLeftEmptyLeaveNoTrace) {
  const int pages = menu->GetNbPages();
  const long rootItems = menu->GetPage(0).items.GetSize();
  menu->PushSubItem("Trash");
  // Items bound to TrashbinFlag are not kept, so both pages are still empty when they are popped.
  // Popping an empty page removes it together with its item in the parent.
  menu->AddItem(1, "gone", ItemProc_Flag, ItemState_Flag, 1, &TrashbinFlag);
  menu->PushSubItem("Deeper");
  menu->AddItem(2, "gone too", ItemProc_Flag, ItemState_Flag, 1, &TrashbinFlag);
  menu->PopSubItem();
  menu->PopSubItem();
  EXPECT_EQ(menu->GetNbPages(), pages);
  EXPECT_EQ(menu->GetPage(0).items.GetSize(), rootItems);
  EXPECT_EQ(menu->GetBuiltPage(), 0);
  EXPECT_EQ(menu->FindItem(1), nullptr);
}

TEST_F(PopupMenuTest, RightOnAnEmptyPageChangesNothing) {
  int page, item;
  menu->PushSubItem("Holder", page, item);
  menu->AddItem(7, "only", ItemProc_Flag, ItemState_Flag, 1, &gData.ProgramFlags);
  menu->PopSubItem();
  // PushSubItem gives back the new page and the index of its item in the parent; the root already
  // had items 0 to 6. The page needs an item while it is popped, or it would be dropped, and it is
  // emptied only afterwards.
  ASSERT_EQ(item, 7);
  menu->RemoveItem(page, 0);
  // Up from item 0 wraps to the last item, which is now "Holder".
  Taps("U");
  EXPECT_STREQ(Selected(), "Holder");
  Taps("R");
  EXPECT_EQ(menu->GetShownPage(), 0);
  EXPECT_EQ(menu->GetPage(0).items[item].value, 0u);
}

TEST_F(PopupMenuTest, RemovingAPageItemRemovesItsPagesAndKeepsTheOthersLinked) {
  const int pages = menu->GetNbPages();
  menu->RemoveItem(0, 2);  // "Material" with its two pages
  EXPECT_EQ(menu->GetNbPages(), pages - 3);
  EXPECT_EQ(menu->FindItem(40011), nullptr);
  EXPECT_EQ(menu->FindItem(40060), nullptr);
  // Removing pages shifts the indices of those behind them, so every remaining link is checked
  // from both ends. A parent must come before its children, which the root meets only with a
  // negative parent.
  for (int p = 0; p < menu->GetNbPages(); ++p) {
    PopupPage_K& pg = menu->GetPage(p);
    EXPECT_LT(pg.parent, p);
    for (long i = 0; i < pg.items.GetSize(); ++i)
      if (pg.items[i].child >= 0) {
        EXPECT_EQ(menu->GetPage(pg.items[i].child).parent, p);
      }
  }
  // With "Material" gone, "Renderer Effects" has moved up to index 2, so one step down from
  // "Debug" reaches it.
  Taps("DR");  // now "Renderer Effects"
  EXPECT_STREQ(Selected(), "Bloom");
  Taps("L");
  menu->RemoveItem(0, 0);  // "Debug" with "Scene" below it
  // Three pages went with "Material" and two more with "Debug", which leaves 9 - 5 = 4.
  EXPECT_EQ(menu->GetNbPages(), pages - 5);
  EXPECT_EQ(menu->FindItem(40000), nullptr);
  EXPECT_NE(menu->FindItem(40116), nullptr);
}

}  // namespace popupmenu_ktest

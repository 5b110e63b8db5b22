/*
 * Builds and runs an on-screen debug menu driven by the game pads. The menu is a tree kept as a
 * flat array of pages: an item that opens a page stores that page's index, and the page stores its
 * parent's. Items are added to the page built_, while the pads move through the page shown_.
 * Update turns new button presses into cursor moves, page changes and item actions; Show then
 * draws the root page and the pages opened from it. Removing a page shifts the indices after it,
 * so every stored index must be corrected with it.
 */
#include "engine/program/PopupMenu_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Math3D_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Renderer_K.h"

// Only its address matters: AddItem drops an item whose word points here.
uint32_t TrashbinFlag = 0;

// Button states from the previous Update, one per pad. They are static, so all menus share them.
uint8_t PopupMenu_K::bOldUp[kPads] = {};
uint8_t PopupMenu_K::bOldDown[kPads] = {};
uint8_t PopupMenu_K::bOldRight[kPads] = {};
uint8_t PopupMenu_K::bOldLeft[kPads] = {};

namespace {

// A camera item's id carries its viewport: 40116 to 40119 stand for 0 to 3, so 40118 is viewport
// 2. Changing these ids in the constructor breaks the items.
constexpr int32_t kFirstCameraUser = 40116;
constexpr int kViewports = 4;

// The viewport of a camera-user item, -1 for any other item.
int CameraUserViewport(const PopupItem_K* item) {
  return item->id >= kFirstCameraUser && item->id < kFirstCameraUser + kViewports ? item->id - kFirstCameraUser
                                                                                   : -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Item functions

void ItemProc_Flag(PopupItem_K* item) {
  // The exclusive-or flips each bit of value on its own, so the item works as an on/off switch for
  // a one-bit value.
  if (item->word) *item->word ^= item->value;
}

void ItemState_Flag(PopupItem_K* item) {
  // State 1 is drawn as on and 0 as off, while -1 means there is nothing to show.
  item->state = item->word ? ((*item->word & item->value) ? 1 : 0) : -1;
}

void ItemProc_LightingType(PopupItem_K* item) {
  // The items of this group exclude each other, because they all write the same field and each
  // shows as on only when the field equals its value.
  if (gData.MainRdr) gData.MainRdr->lightingType = item->value;
}

void ItemState_LightingType(PopupItem_K* item) {
  item->state = gData.MainRdr ? (gData.MainRdr->lightingType == item->value ? 1 : 0) : -1;
}

void ItemProc_RendererEffects(PopupItem_K* item) {
  if (!gData.MainRdr) return;
  uint32_t& flags = gData.MainRdr->flags;
  // If any of the item's bits is set, all of them are cleared; otherwise all are set. A mask of
  // several bits thus never ends up half on.
  if (flags & item->value)
    flags &= ~item->value;
  else
    flags |= item->value;
}

void ItemState_RendererEffects(PopupItem_K* item) {
  item->state = gData.MainRdr ? ((gData.MainRdr->flags & item->value) ? 1 : 0) : -1;
}

void ItemProc_SetCameraUser(PopupItem_K* item) {
  if (!gData.Cons) return;
  char line[64];
  // The switch goes through the console, so the menu and a typed command take the same path. Item
  // 40117 sends "SwitchCameraUser 1".
  std::snprintf(line, sizeof line, "SwitchCameraUser %d", CameraUserViewport(item));
  gData.Cons->InterpCommand(line, ORIGIN_CODE);
}

void ItemState_SetCameraUser(PopupItem_K* item) {
  const int vp = CameraUserViewport(item);
  // The viewport is tested before it is used as an index, since an item outside the camera range
  // gives -1.
  item->state = gData.GameMgr && vp >= 0 ? (gData.GameMgr->userCameraOn[vp] ? 1 : 0) : -1;
}

void ItemState_None(PopupItem_K* item) { item->state = -1; }

// ---------------------------------------------------------------------------
// Building

PopupMenu_K::PopupMenu_K() {
  // The root page must exist before the first item, because NewItem refuses to add to a page that
  // is not there.
  pages_.SetSize(1);
  uint32_t* debug = &gData.ProgramFlags;
  uint32_t* stages = &gData.FlagLevel;
  uint32_t* frames = &gData.PlatformFlags;
  // Shorthand for an on/off item tied to bits of a flag word. "Wireframe" below, for example,
  // flips bit 0x2 of gData.ProgramFlags.
  auto flag = [this](int32_t id, const char* text, uint32_t value, uint32_t* word) {
    AddItem(id, text, ItemProc_Flag, ItemState_Flag, value, word);
  };

  // Each PushSubItem needs its PopSubItem: what is added between them lands on the new page, and a
  // missing pop would put all later items one level too deep.
  PushSubItem("Debug");
  PushSubItem("Scene");
  flag(40000, "Wireframe", 0x2, debug);
  flag(40002, "No Texture", 0x800000, debug);
  flag(40003, "1x1 Texture", 0x2000000, debug);
  flag(40004, "1 Triangle", 0x4000000, debug);
  flag(40007, "No Omni", 0x1000000, debug);
  flag(40009, "Lock View", 0x8000000, debug);
  flag(40017, "Occluder On", 0x4000, debug);
  flag(40027, "StreamZone", 0x20000, debug);
  PopSubItem();
  flag(40049, "Pos Perso", 0x8, debug);
  flag(40050, "Profiler", 0x4, debug);
  flag(40051, "Display Fps", 0x10, debug);
  flag(40052, "Disable Music", 0x100, debug);
  flag(40053, "Disable Movie", 0x200, debug);
  flag(40054, "Disable Assert", 0x80, debug);
  flag(40055, "Ingame Console", 0x800, debug);
  flag(40056, "Debug Sound", 0x20000000, debug);
  flag(40057, "Stack Trace", 0x200000, debug);
  flag(40058, "Memory Infos", 0x400000, debug);
  PopSubItem();
  AddSeparator();

  PushSubItem("Material");
  PushSubItem("Lighting type");
  AddItem(40011, "(slit 0) Pixel + Radiosity", ItemProc_LightingType, ItemState_LightingType, 0, nullptr);
  AddItem(40012, "(slit 1) Pixel", ItemProc_LightingType, ItemState_LightingType, 1, nullptr);
  // The value given here is what the renderer receives, not the item's position, so the third
  // entry selects 3 and the fourth 2.
  AddItem(40013, "(slit 3) Vertex + Radiosity", ItemProc_LightingType, ItemState_LightingType, 3, nullptr);
  AddItem(40014, "(slit 2) Vertex", ItemProc_LightingType, ItemState_LightingType, 2, nullptr);
  PopSubItem();
  PushSubItem("Stages");
  flag(40060, "Diffuse", 0x1, stages);
  flag(40061, "Envmap", 0x2, stages);
  flag(40062, "Normal Map", 0x4, stages);
  flag(40063, "Specular Map", 0x8, stages);
  PopSubItem();
  PopSubItem();

  PushSubItem("Renderer Effects");
  auto effect = [this](int32_t id, const char* text, uint32_t value) {
    AddItem(id, text, ItemProc_RendererEffects, ItemState_RendererEffects, value, nullptr);
  };
  effect(40108, "Bloom", Renderer_K::kBloom);
  effect(40109, "Depth of Field", Renderer_K::kDepthOfField);
  effect(40110, "Screen Distortion", Renderer_K::kScreenDistortion);
  effect(40111, "Radial Motion Blur", Renderer_K::kRadialMotionBlur);
  effect(40112, "VSync Enable", Renderer_K::kVSync);
  // Unlike its neighbours this item flips a bit of PlatformFlags, not one of the renderer's flags.
  flag(40113, "2 Frames", 0x8000, frames);
  effect(40114, "Black and White", Renderer_K::kBlackAndWhite);
  effect(40115, "Debug Buffers", Renderer_K::kDebugBuffers);
  PopSubItem();
  AddSeparator();

  static const char* const kViewportNames[kViewports] = {"Viewport 1", "Viewport 2", "Viewport 3", "Viewport 4"};
  PushSubItem("Camera User");
  for (int i = 0; i < kViewports; ++i)
    AddItem(40116 + i, kViewportNames[i], ItemProc_SetCameraUser, ItemState_SetCameraUser, 0, nullptr);
  PopSubItem();
  PushSubItem("Reset Game");
  for (int i = 0; i < kViewports; ++i)
    AddItem(40120 + i, kViewportNames[i], ItemProc_SetCameraUser, ItemState_None, 0, nullptr);
  PopSubItem();
}

// Returns null when no valid page is being built or the array cannot grow. The pointer leads into
// the page's array, so callers finish with it before adding anything else.
PopupItem_K* PopupMenu_K::NewItem() {
  if (built_ < 0 || built_ >= GetNbPages()) return nullptr;
  auto& items = pages_[built_].items;
  const long i = items.Add(PopupItem_K());
  return i < 0 ? nullptr : &items[i];
}

void PopupMenu_K::AddSeparator() {
  if (PopupItem_K* item = NewItem()) {
    item->id = PopupItem_K::kSeparatorId;
    item->stateProc = ItemState_None;
  }
}

void PopupMenu_K::AddItem(int32_t id, const char* text, PopupProc_K action, PopupProc_K stateProc, uint32_t value,
                          uint32_t* word) {
  if (word == &TrashbinFlag) return;
  PopupItem_K* item = NewItem();
  if (!item) return;
  item->id = id;
  // The text is copied and cut to the item's buffer, so the caller's string need not live on; null
  // becomes an empty text.
  std::snprintf(item->text, sizeof item->text, "%s", text ? text : "");
  item->action = action;
  item->stateProc = stateProc;
  item->value = value;
  item->word = word;
}

// Adds an item to the current page, creates the page it opens and makes that page current. Both
// results are -1 on failure. In the constructor, "Debug" becomes item 0 of page 0 and opens page
// 1, then "Scene" becomes item 0 of page 1 and opens page 2.
void PopupMenu_K::PushSubItem(const char* text, int& page, int& item) {
  page = -1;
  item = -1;
  const int parent = built_;
  PopupItem_K* it = NewItem();
  if (!it) return;
  it->id = PopupItem_K::kPageId;
  std::snprintf(it->text, sizeof it->text, "%s", text ? text : "");
  it->stateProc = ItemState_None;
  item = static_cast<int>(pages_[parent].items.GetSize()) - 1;
  PopupPage_K fresh;
  fresh.parent = parent;
  const long p = pages_.Add(std::move(fresh));
  if (p < 0) {
    // Without its page the item would lead nowhere, so it is taken out again and the current page
    // stays as it was.
    pages_[parent].items.Remove(item);
    item = -1;
    return;
  }
  // The item is looked up again by index, since adding a page may have moved the array and left
  // the earlier pointer stale.
  pages_[parent].items[item].child = static_cast<int32_t>(p);
  built_ = static_cast<int>(p);
  page = built_;
}

void PopupMenu_K::PushSubItem(const char* text) {
  int page, item;
  PushSubItem(text, page, item);
}

// Goes back to the parent page; at the root it does nothing. A page left without items is removed
// together with the item that opens it, so the menu gets no empty branches.
void PopupMenu_K::PopSubItem() {
  if (built_ <= 0 || built_ >= GetNbPages()) return;
  const int left = built_;
  const int parent = pages_[left].parent;
  built_ = parent < 0 ? 0 : parent;
  if (pages_[left].items.GetSize() != 0 || parent < 0) return;
  auto& items = pages_[parent].items;
  // The item that opens the page is normally the parent's last one, so the search runs from the
  // end.
  for (long i = items.GetSize() - 1; i >= 0; --i)
    if (items[i].child == left) {
      RemoveItem(parent, static_cast<int>(i));
      return;
    }
}

// Removes a page and every page below it, and renumbers the links to the
// pages that follow it.
void PopupMenu_K::RemovePage(int page) {
  // The root page cannot be removed, nor can an index outside the array.
  if (page <= 0 || page >= GetNbPages()) return;
  // Pages below go first, one per pass. Each removal shifts the array, so the item list is fetched
  // afresh and searched from the start every time.
  for (;;) {
    auto& items = pages_[page].items;
    long k = 0;
    while (k < items.GetSize() && items[k].child < 0) ++k;
    if (k == items.GetSize()) break;
    const int child = items[k].child;
    // Cut before the recursion, so the same child is not found again on the next pass.
    items[k].child = -1;
    RemovePage(child);
    // A child stored before this page moves it down by one place.
    if (child < page) --page;
  }
  pages_.Remove(page);
  for (long p = 0; p < pages_.GetSize(); ++p) {
    PopupPage_K& pg = pages_[p];
    // No parent can still equal the removed page here, since its children are already gone. When
    // page 2 goes, a parent or link of 3 becomes 2, and a link to 2 itself becomes -1.
    if (pg.parent > page) --pg.parent;
    for (long i = 0; i < pg.items.GetSize(); ++i) {
      int32_t& c = pg.items[i].child;
      if (c == page)
        c = -1;
      else if (c > page)
        --c;
    }
  }
  // Applies the same shift to the menu's own two indices; -1 tells RemoveItem that the page was
  // lost.
  auto renumber = [page](int& index) {
    if (index == page)
      index = -1;
    else if (index > page)
      --index;
  };
  renumber(built_);
  renumber(shown_);
}

// Removes an item and, if it opens a page, the whole branch below it.
void PopupMenu_K::RemoveItem(int page, int index) {
  if (page < 0 || page >= GetNbPages() || index < 0 || index >= pages_[page].items.GetSize()) return;
  const int child = pages_[page].items[index].child;
  if (child >= 0) {
    pages_[page].items[index].child = -1;
    // Both indices are saved first because RemovePage may change them. The tests for a negative
    // index below also catch a page deeper in the removed branch.
    const int built = built_;
    const int shown = shown_;
    RemovePage(child);
    if (child < page) --page;
    // A page removed while being built or shown hands over to the page of its item.
    if (built_ < 0 || built == child) built_ = page;
    if (shown_ < 0 || shown == child) shown_ = page;
  }
  PopupPage_K& pg = pages_[page];
  pg.items.Remove(index);
  // Keeps the cursor on the same item when an earlier one goes: cursor 3 becomes 2 when item 1 is
  // removed. If the last item goes while selected, the cursor steps back, and it stops at 0.
  if (pg.cursor > index || pg.cursor >= pg.items.GetSize()) pg.cursor = pg.cursor > 0 ? pg.cursor - 1 : 0;
}

// Returns the first match in page order. Separators share one id and so do page items, so this is
// useful only for ids that occur once.
PopupItem_K* PopupMenu_K::FindItem(int32_t id) {
  for (long p = 0; p < pages_.GetSize(); ++p)
    for (long i = 0; i < pages_[p].items.GetSize(); ++i)
      if (pages_[p].items[i].id == id) return &pages_[p].items[i];
  return nullptr;
}

// ---------------------------------------------------------------------------
// Use

void PopupMenu_K::MoveCursor(PopupPage_K& page, int step) {
  const long n = page.items.GetSize();
  if (n == 0) return;
  long c = page.cursor;
  for (long k = 0; k < n; ++k) {
    // Adding n before the second modulo keeps the result positive: with 5 items, going up from 0
    // gives (-1 + 5) % 5 = 4. Separators are skipped, and after n tries a page of separators
    // leaves the cursor alone.
    c = ((c + step) % n + n) % n;
    if (!page.items[c].IsSeparator()) {
      page.cursor = static_cast<int32_t>(c);
      return;
    }
  }
}

void PopupMenu_K::Choose() {
  PopupPage_K& page = pages_[shown_];
  if (page.cursor < 0 || page.cursor >= page.items.GetSize()) return;
  PopupItem_K& item = page.items[page.cursor];
  if (item.child >= 0) {
    if (pages_[item.child].items.GetSize() == 0) return;
    // Marks the item as open, so that DrawPage draws its page beside it; Back clears the mark.
    item.value = 1;
    shown_ = item.child;
    return;
  }
  if (item.action) item.action(&item);
}

void PopupMenu_K::Back() {
  const int parent = pages_[shown_].parent;
  if (shown_ == 0 || parent < 0) return;
  shown_ = parent;
  PopupPage_K& page = pages_[parent];
  // The parent's cursor still rests on the item that was opened, because only the shown page's
  // cursor moves. Clearing its mark closes the page.
  if (page.cursor >= 0 && page.cursor < page.items.GetSize()) page.items[page.cursor].value = 0;
}

void PopupMenu_K::Update(float) {
  if (!(gData.ProgramFlags & PF_POPUP_MENU)) return;
  InputPlatForm_K* input = gData.InputMgr;
  const int nbPads = input ? (input->GetNbPads() < kPads ? input->GetNbPads() : kPads) : 0;
  // All pads are read for the menu button before any is handled, so one pad holding it opens the
  // menu to every pad in the same frame.
  visible_ = 0;
  for (int i = 0; i < nbPads; ++i)
    if (input->GetPad(i)->menu) visible_ = 1;
  for (int i = 0; i < nbPads; ++i) {
    const PadRecord_K& pad = *input->GetPad(i);
    // Only the change from released to pressed counts, so a button held for ten frames moves the
    // cursor once.
    const bool up = pad.up && !bOldUp[i];
    const bool down = pad.down && !bOldDown[i];
    const bool right = pad.right && !bOldRight[i];
    const bool left = pad.left && !bOldLeft[i];
    // The states are recorded even while the menu is hidden; otherwise a button already held when
    // it appears would count as a new press.
    bOldUp[i] = pad.up ? 1 : 0;
    bOldDown[i] = pad.down ? 1 : 0;
    bOldRight[i] = pad.right ? 1 : 0;
    bOldLeft[i] = pad.left ? 1 : 0;
    // Tested for each pad, and skipped with continue so that the remaining pads still get their
    // states recorded.
    if (!visible_ || shown_ < 0 || shown_ >= GetNbPages()) continue;
    if (down) MoveCursor(pages_[shown_], 1);
    if (up) MoveCursor(pages_[shown_], -1);
    if (right) Choose();
    if (left) Back();
  }
}

void PopupMenu_K::Show(float x, float y) {
  if ((gData.ProgramFlags & PF_POPUP_MENU) && visible_) DrawPage(x, y, 0);
}

// Draws one page and, through its open item, the pages to its right. Nothing is drawn without a
// renderer or for an empty page.
void PopupMenu_K::DrawPage(float x, float y, int index) {
  Renderer_K* rdr = gData.MainRdr;
  if (!rdr || index < 0 || index >= GetNbPages()) return;
  PopupPage_K& page = pages_[index];
  const long n = page.items.GetSize();
  if (n == 0) return;
  long w = 0;
  for (long i = 0; i < n; ++i) {
    const PopupItem_K& item = page.items[i];
    // Page items and separators count two characters more.
    const long len = static_cast<long>(std::strlen(item.text)) + (item.IsPage() || item.IsSeparator() ? 2 : 0);
    if (len > w) w = len;
  }
  // Characters are taken as 8 units wide and rows as 10 high: a longest text of 10 characters
  // gives a width of 98, and 5 rows a height of 54.
  const float right = x + 8.0f * static_cast<float>(w) + 18.0f;
  rdr->SetBlankMaterial();
  rdr->DrawQuad(Vec2f(x, y), Vec2f(right, y + 10.0f * static_cast<float>(n) + 4.0f), Color(0.2f, 0.2f, 0.2f, 1.0f),
                1.001f);
  const Color selected(0.0f, 1.0f, 1.0f, 1.0f);
  const Color normal(1.0f, 1.0f, 1.0f, 1.0f);
  const float tx = x + 4.0f;
  float ty = y + 2.0f;
  for (long i = 0; i < n; ++i, ty += 10.0f) {
    PopupItem_K& item = page.items[i];
    // The state is refreshed on every draw, so the marks stay right when a setting is changed
    // elsewhere, for example from the console.
    if (item.stateProc) item.stateProc(&item);
    const Color& color = i == page.cursor ? selected : normal;
    // An open item's page is placed 2 units higher than this row; the same 2 are added as its top
    // margin, so its first row lines up with the item.
    if (item.IsPage()) {
      rdr->DrawString(Vec2f(tx, ty), item.text, color, 0.1f, 1.0f);
      const float arrow = tx + 8.0f * static_cast<float>(std::strlen(item.text)) + 10.0f;
      rdr->DrawString(Vec2f(arrow, ty), "->", color, 0.1f, 1.0f);
      // A page is always made after the page that opens it; a link that
      // points back up is a broken tree and is not followed.
      if (item.value == 1 && item.child > index) DrawPage(right + 4.0f, ty - 2.0f, item.child);
    } else if (item.IsSeparator()) {
      rdr->DrawString(Vec2f(tx, ty), "-----------", color, 0.1f, 1.0f);
    } else {
      // A green X means on and a red 0 off. With state -1 no mark is drawn, but the text keeps its
      // indent so the labels line up.
      if (item.state == 1)
        rdr->DrawString(Vec2f(tx, ty), "X", Color(0.0f, 1.0f, 0.0f, 1.0f), 0.1f, 1.0f);
      else if (item.state == 0)
        rdr->DrawString(Vec2f(tx, ty), "0", Color(1.0f, 0.0f, 0.0f, 1.0f), 0.1f, 1.0f);
      rdr->DrawString(Vec2f(tx + 10.0f, ty), item.text, color, 0.1f, 1.0f);
    }
  }
}

/*
 * Builds a menu from a text description, lays its items out in a screen rectangle and draws them
 * with a font. LoadMenuDesc reads colours, fonts, items and scene names, then calls InitMenu,
 * which works out the rectangle from the viewport, the bitmap or a projected surface. ActivateMenu
 * works it out again for its viewport and has UpdateItems place the visible window of items; Draw
 * turns each item into text through MakeString. rect_ links these steps, so it has to be computed
 * before items are placed. The threeD_ flag switches the font choice, glyph tables, bitmap kind
 * and starting line.
 */
#include "engine/platform/Menu2D_K.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/agents/Agent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Txt_K.h"
#include "engine/platform/InGameDatas_K.h"
#include "engine/platform/Language_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/Fonts_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/geometry/Surface_K.h"
#include "engine/scene/CameraZone_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/World_K.h"
#include "engine/scene/WorldManager_K.h"
#include "engine/platform/ViewportIndex_K.h"

namespace {

using viewport_index_k::kNoViewport;

constexpr float kInsetX = 32.0f, kInsetY = 16.0f;
constexpr float kTextScaleStep = 0.01f;
// The line of a menu without a font.
constexpr float kDefaultLine = 16.0f;

// Entry i of a name table goes with entry i of the code table after it, so both must change
// together. ITEM_CROSS and ITEM_VALID share code 128 in 2D menus.
const char* const kGlyphs2D[] = {"ITEM_CROSS", "ITEM_VALID", "ITEM_CIRCLE", "ITEM_SQUARE", "ITEM_TRIANGLE",
                                 "ITEM_UPDOWN", "ITEM_LEFTRIGHT", "ITEM_DIRPAD", "ITEM_L1", "ITEM_R1", nullptr};
const unsigned char kCodes2D[] = {128, 128, 129, 130, 131, 132, 133, 134, 135, 136};
const char* const kGlyphs3D[] = {"ITEM_CROSS", "ITEM_CIRCLE", "ITEM_SQUARE", "ITEM_TRIANGLE", "ITEM_UPDOWN",
                                 "ITEM_LEFTRIGHT", "ITEM_DIRPAD", "ITEM_L1", "ITEM_R1", nullptr};
const unsigned char kCodes3D[] = {128, 129, 130, 131, 132, 133, 134, 135, 136};

void ReadColour(DescWords_K& w, float* rgb, int n) {
  for (int i = 0; i < n; ++i) rgb[i] = static_cast<float>(w.Integer()) / 255.0f;
}

bool IsTrue(DescWords_K& w) {
  char v[16];
  w.Next(v, sizeof v);
  return !std::strcmp(v, "TRUE");
}

}  // namespace

// Formats text that comes from data, so a conversion runs only if it is an integer one with a
// value left for it. Anything else, such as %s, is copied to the output as written, and the result
// is cut to size with its zero included.
void FormatMenuText(char* out, unsigned long size, const char* fmt, const long* values, long nbValues) {
  if (!size) return;
  unsigned long n = 0;
  long next = 0;
  const auto put = [&](const char* s, unsigned long len) {
    for (unsigned long i = 0; i < len && n + 1 < size; ++i) out[n++] = s[i];
  };
  for (const char* p = fmt ? fmt : ""; *p && n + 1 < size;) {
    if (*p != '%') {
      put(p++, 1);
      continue;
    }
    if (p[1] == '%') {
      put("%", 1);
      p += 2;
      continue;
    }
    // "%", flags, at most three width digits, "." and at most three
    // precision digits, one length letter, the conversion.
    const char* q = p + 1;
    while (*q && std::strchr("-+ #0", *q)) ++q;
    for (int i = 0; i < 3 && *q >= '0' && *q <= '9'; ++i) ++q;
    if (*q == '.') {
      ++q;
      for (int i = 0; i < 3 && *q >= '0' && *q <= '9'; ++i) ++q;
    }
    const char* spec = q;
    if (*q == 'l' || *q == 'h') ++q;
    const char conv = *q;
    // The test for the end of the text comes first because strchr finds the closing zero too.
    if (!conv || !std::strchr("diuxX", conv) || next >= nbValues) {
      put(p, static_cast<unsigned long>((conv ? q + 1 : q) - p));
      p = conv ? q + 1 : q;
      continue;
    }
    char f[24], piece[160];
    const unsigned long flen = static_cast<unsigned long>(spec - p);
    std::memcpy(f, p, flen);
    // The values are long, so the length letter in the text gives way to l: %03hd with 7 runs as
    // %03ld and gives 007.
    f[flen] = 'l', f[flen + 1] = conv, f[flen + 2] = 0;
    const long v = values[next++];
    // The unsigned conversions go through 32 bits, so that -1 in %x gives ffffffff even where long
    // has 64 bits.
    if (conv == 'd' || conv == 'i')
      std::snprintf(piece, sizeof piece, f, v);
    else
      std::snprintf(piece, sizeof piece, f, static_cast<unsigned long>(static_cast<uint32_t>(v)));
    put(piece, std::strlen(piece));
    p = q + 1;
  }
  out[n] = 0;
}

BaseObject_K* Menu2D_K::NewObject() { return NewObjectOf<Menu2D_K>(); }

Menu2D_K::Menu2D_K() {
  SetViewportIndex(kNoViewport);
  std::memcpy(shown_, colours_, sizeof shown_);
  std::memcpy(shownBack_, back_, sizeof shownBack_);
}

// An active menu is still registered with its viewport and has to leave it first. items_ holds
// pointers into menuItems_, so it is emptied before them.
Menu2D_K::~Menu2D_K() {
  if (IsActive() && gCore->MainRdr) DeactivateMenu();
  items_.Flush();
  menuItems_.Flush();
}

// Keeps items_[i] pointing at menuItems_[i]; it has to run after each change that may move or
// resize menuItems_.
void Menu2D_K::RepointItems() {
  items_.SetSize(menuItems_.GetSize());
  for (long i = 0; i < menuItems_.GetSize(); ++i) items_[i] = &menuItems_[i];
}

long Menu2D_K::AddItem(const Menu2DItem& item) {
  const long i = menuItems_.Add(item);
  // The items may have moved as their array grew.
  RepointItems();
  return i;
}

// Words it does not know are skipped one at a time. False means that the description was not
// found; a missing world, object or bitmap still gives true.
bool Menu2D_K::LoadMenuDesc(const char* path, long) {
  const Txt_K* txt = DescWords_K::Find(path);
  if (!txt) return false;
  DescWords_K words(txt->GetText(), txt->GetText() ? txt->GetTextSize() : 0);
  SystemDatas_K* sys = gCore->SystemDatas;
  char w[MenuItem::kTextSize], worldName[MenuItem::kTextSize] = "-------", objectName[MenuItem::kTextSize] = "-------";
  char bitmapName[MenuItem::kTextSize] = "";
  bool greyGiven = false, greyEndGiven = false;
  while (words.Next(w, sizeof w)) {
    if (!std::strcmp(w, "MENU_TYPE")) {
      words.Next(w, sizeof w);
      if (!std::strcmp(w, "SCROLL_FIXE")) type_ |= kScrollFixe;
      if (!std::strcmp(w, "SCROLL_ANIM")) type_ |= kScrollAnim;
    } else if (!std::strcmp(w, "NB_ELEM")) {
      visibleLines_ = static_cast<int16_t>(words.Integer());
    } else if (!std::strcmp(w, "OBJECT")) {
      words.Quoted(objectName, sizeof objectName);
    } else if (!std::strcmp(w, "BITMAP")) {
      words.Quoted(bitmapName, sizeof bitmapName);
    } else if (!std::strcmp(w, "WORLD")) {
      words.Quoted(worldName, sizeof worldName);
    } else if (!std::strcmp(w, "START_LINE")) {
      startLine_ = static_cast<uint8_t>(words.Integer());
    } else if (!std::strcmp(w, "ITEM")) {
      LoadItem(words);
    } else if (!std::strcmp(w, "START_COLOR")) {
      ReadColour(words, colours_[0], 3);
      // Until a grey colour is given, the grey pair follows the normal one at half strength: a
      // START_COLOR of 200 is 0.784 and its grey 0.392. A grey word read later overwrites it.
      if (!greyGiven && !greyEndGiven)
        for (int i = 0; i < 3; ++i) colours_[4][i] = colours_[0][i] * 0.5f;
    } else if (!std::strcmp(w, "END_COLOR")) {
      ReadColour(words, colours_[1], 3);
      if (!greyGiven && !greyEndGiven)
        for (int i = 0; i < 3; ++i) colours_[5][i] = colours_[1][i] * 0.5f;
    } else if (!std::strcmp(w, "START_COLOR_SELECT")) {
      ReadColour(words, colours_[2], 3);
    } else if (!std::strcmp(w, "END_COLOR_SELECT")) {
      ReadColour(words, colours_[3], 3);
    } else if (!std::strcmp(w, "START_COLOR_GREY")) {
      ReadColour(words, colours_[4], 3);
      greyGiven = true;
    } else if (!std::strcmp(w, "END_COLOR_GREY")) {
      ReadColour(words, colours_[5], 3);
      greyEndGiven = true;
    } else if (!std::strcmp(w, "FONT")) {
      words.Braced(w, sizeof w);
      // In a 3D menu the font is 0 or 1 by name alone; in a 2D one it is the id the system data
      // gives for the name, with 255 for a name not found.
      if (threeD_) {
        font_ = !std::strcmp(w, "FONT_BIG") ? 1 : 0;
      } else {
        const long id = sys ? sys->GetFontId(Name_K(w)) : -1;
        font_ = id >= 0 && id < 255 ? static_cast<uint8_t>(id) : 255;
      }
    } else if (!threeD_ && !std::strcmp(w, "EXTRA_FONT")) {
      words.Braced(w, sizeof w);
      const long id = sys ? sys->GetFontId(Name_K(w)) : -1;
      SetExtraFontID(id >= 0 && id < 255 ? static_cast<uint8_t>(id) : 255);
    } else if (!std::strcmp(w, "MENU_LOOP")) {
      if (IsTrue(words)) type_ |= kMenuLoop;
    } else if (!std::strcmp(w, "GREY_COLOR")) {
      ReadColour(words, back_, 4);
    }
  }
  // Looked up after the whole text is read, as WORLD and OBJECT may come in either order and the
  // object is searched for in the world.
  if (WorldManager_K* wm = gCore->WorldMgr) {
    Name_K name(worldName);
    const long id = wm->GetWorldByName(name);
    if (World_K* world = id >= 0 ? wm->GetWorld(id) : nullptr) {
      world_ = wm->GetWorldHdl(id);
      objectNode_ = world->GetNodeByName(Name_K(objectName));
    }
  }
  if (bitmapName[0] && sys) {
    if (threeD_)
      bitmapObject_ = sys->GetObjectByName(Name_K(bitmapName), 0);
    else
      bitmap_ = sys->GetMaterialByName(Name_K(bitmapName));
  }
  // Comes last, since the rectangle depends on the bitmap and node found above.
  InitMenu(0);
  return true;
}

// Reads from the opening brace to the closing one, or to the end of the text, and adds the item in
// both cases.
void Menu2D_K::LoadItem(DescWords_K& words) {
  char w[MenuItem::kTextSize];
  words.SkipPast("{");
  Menu2DItem item;
  while (words.Next(w, sizeof w, true) && std::strcmp(w, "}")) {
    if (!std::strcmp(w, "NAME")) {
      words.TextBlock(item.text, sizeof item.text, threeD_ ? kGlyphs3D : kGlyphs2D, threeD_ ? kCodes3D : kCodes2D);
    } else if (!std::strcmp(w, "PARAM")) {
      words.NameBlock(item.params, item.nbParams, Menu2DItem::kMaxParams);
    } else if (!std::strcmp(w, "IT_NEXT")) {
      words.Braced(w, sizeof w);
      item.next = Name_K(w);
    } else if (!std::strcmp(w, "IT_PREC")) {
      words.Braced(w, sizeof w);
      item.previous = Name_K(w);
    } else if (!std::strcmp(w, "KEYWORD")) {
      words.Braced(w, sizeof w);
      item.keyword = Name_K(w);
    } else if (!std::strcmp(w, "ALIGN")) {
      words.Next(w, sizeof w);
      // kCentred also serves as the mask for the alignment when items are placed and drawn, so
      // kAlignRight has to lie within its bits.
      if (!std::strcmp(w, "LEFT")) item.flags |= MenuItem::kAlignLeft;
      if (!std::strcmp(w, "RIGHT")) item.flags |= MenuItem::kAlignRight;
      if (!std::strcmp(w, "CENTER")) item.flags |= MenuItem::kCentred;
    } else if (!std::strcmp(w, "LINE_UP")) {
      item.lineUp = static_cast<uint8_t>(words.Integer());
    } else if (!std::strcmp(w, "ACCESS")) {
      if (IsTrue(words)) item.flags |= MenuItem::kSelectable;
    } else if (!std::strcmp(w, "HIDE")) {
      if (IsTrue(words)) item.flags |= MenuItem::kHidden;
    } else if (!std::strcmp(w, "GREY")) {
      if (IsTrue(words)) item.flags |= MenuItem::kGrey;
    } else if (!std::strcmp(w, "CENTER")) {
      // Unlike ALIGN CENTER, this gives a point in percent of the rectangle and takes the item out
      // of the running lines.
      item.centerX = static_cast<uint8_t>(words.Integer());
      item.centerY = static_cast<uint8_t>(words.Integer());
      item.flags |= MenuItem::kPlaced;
    }
  }
  AddItem(item);
}

void Menu2D_K::InitMenu(long first) {
  InitMenuDisplay();
  Menu_K::InitMenu(first);
  // Derived from the description's colours, so that a menu set up again
  // draws as before.
  for (int c = 0; c < 6; ++c)
    for (int i = 0; i < 3; ++i) shown_[c][i] = colours_[c][i] * 0.5f;
  for (int i = 0; i < 3; ++i) shownBack_[i] = back_[i] * 0.5f;
  shownBack_[3] = back_[3];
}

// Tries three rectangles, each replacing the one before: the viewport less its insets, then the
// bitmap centred at twice its size, then the projected surface. A viewport of 640 by 480 at 0,0
// gives 32,16 to 608,464; a bitmap of 256 by 128 in it gives 64,112 to 576,368.
void Menu2D_K::InitMenuDisplay() {
  Renderer_K* r = gCore->MainRdr;
  const Viewport_K* vp = r ? r->GetViewport(GetViewportIndex()) : nullptr;
  long x = 0, y = 0, w = 0, h = 0;
  if (vp) vp->GetPosAndSize(x, y, w, h);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  rect_[0] = fx + kInsetX, rect_[1] = fy + kInsetY;
  rect_[2] = fx + fw - kInsetX, rect_[3] = fy + fh - kInsetY;
  const MaterialAnim_K* anim = bitmap_.GetPtr();
  const Material_K* mat = anim ? anim->GetMaterial().GetPtr() : nullptr;
  if (const Bitmap_K* b = mat ? mat->GetBitmap(0).GetPtr() : nullptr) {
    const float cx = fx + fw / 2.0f, cy = fy + fh / 2.0f;
    const float bw = static_cast<float>(b->GetWidth()), bh = static_cast<float>(b->GetHeight());
    rect_[0] = cx - bw, rect_[2] = cx + bw;
    rect_[1] = cy - bh, rect_[3] = cy + bh;
  }
  FitSurface(fx, fy, fw, fh);
  // Taken from the base each time, so repeated calls do not shrink the text further.
  textScale_ = baseTextScale_ - kTextScaleStep;
}

// Sets rect_ to the screen box around the surface's corners as the node's camera sees them. If a
// needed piece is missing, from the node to a usable field of view, rect_ stays as the caller set
// it.
void Menu2D_K::FitSurface(float x, float y, float w, float h) {
  Node_K* node = objectNode_.GetPtr();
  const Surface_K* surface = node ? dynamic_cast<const Surface_K*>(node->GetObject()) : nullptr;
  auto* world = dynamic_cast<World_K*>(gCore->ClassMgr ? gCore->ClassMgr->GetPtr(world_) : nullptr);
  if (!surface || !world || !node->GetWorldMatrixPtr() || !(w > 0.0f) || !(h > 0.0f)) return;
  CameraZoneInterpolData_K cam;
  if (!world->GetCameraFromNode(objectNode_, Vec3f(0, 0, 0), cam)) return;
  Vec3f dir = cam.target - cam.position;
  if (!(dir.GetNorm2() > 0.0f) || !(cam.fov > 0.0f)) return;
  dir = dir * (1.0f / std::sqrt(dir.GetNorm2()));
  // The look-at camera as a camera object builds it, and the viewport's
  // projection sizes for its field of view.
  Mat4x4 view, toCamera;
  Camera_K::BuildViewRotation(dir, view);
  view.SetRow(3, cam.position.x, cam.position.y, cam.position.z, 1.0f);
  Inverse2(view, toCamera);
  constexpr float kFourThirds = 4.0f / 3.0f;
  const Renderer_K* r = gCore->MainRdr;
  // For a 640 by 480 viewport ratio is 1, and a field of view of 90 degrees makes tang 1 and dfov
  // 320. With sr at 1, a point whose x equals its z then lands 320 right of the centre, on the
  // viewport's edge.
  const float tang = std::tan(cam.fov / 2.0f), ratio = (w / h) / kFourThirds, dfov = w / (2.0f * tang);
  const float xScale = r && r->GetXScaleFactor() > 0.0f ? r->GetXScaleFactor() : kFourThirds;
  const float sr = Renderer_K::GetScreenRatio() / xScale;
  const float hsize = w > h ? dfov / (ratio * sr) : 0.5f * dfov / ratio;
  const float vsize = w > h ? dfov / ratio : 0.5f * dfov / (ratio / sr);
  Vec3f corners[8];
  const long n = surface->GetCorner(corners, 8);
  float box[4] = {0, 0, 0, 0};
  long seen = 0;
  for (long i = 0; i < n; ++i) {
    const Vec3f p = toCamera.TransformPoint(node->GetWorldMatrixPtr()->TransformPoint(corners[i]));
    // A corner level with the camera or behind it has no place on the screen; dividing by its z
    // would fail or mirror it.
    if (!(p.z > 0.0f)) continue;
    const float sx = x + w / 2.0f + hsize * p.x / p.z, sy = y + h / 2.0f - vsize * p.y / p.z;
    // The first visible corner starts the box, as the box's initial zeros would otherwise count as
    // a corner.
    if (seen++ == 0) {
      box[0] = box[2] = sx, box[1] = box[3] = sy;
      continue;
    }
    box[0] = std::min(box[0], sx), box[2] = std::max(box[2], sx);
    box[1] = std::min(box[1], sy), box[3] = std::max(box[3], sy);
  }
  if (seen >= 2) std::memcpy(rect_, box, sizeof box);
}

// out must hold MenuItem::kTextSize bytes; an index out of range leaves it an empty string.
void Menu2D_K::MakeString(unsigned long index, char* out) {
  out[0] = 0;
  if (index >= static_cast<unsigned long>(menuItems_.GetSize())) return;
  const Menu2DItem& item = menuItems_[static_cast<long>(index)];
  long values[Menu2DItem::kMaxParams] = {};
  Agent_K* agent = dynamic_cast<Agent_K*>(gCore->ClassMgr ? gCore->ClassMgr->GetPtr(agent_) : nullptr);
  for (int i = 0; i < item.nbParams; ++i) values[i] = agent ? agent->GetDisplayValue(item.keyword, item.params[i]) : 0;
  const char* format = item.text;
  int id = 0;
  // A text such as TT(12) stands for text 12 of the loaded language, looked up at each call, so a
  // language change shows without reloading the menu.
  if (!threeD_ && std::sscanf(item.text, "TT(%d", &id) == 1) format = TT(id);
  FormatMenuText(out, MenuItem::kTextSize, format, values, item.nbParams);
}

float Menu2D_K::LineHeight() const {
  SystemDatas_K* sys = gCore->SystemDatas;
  const Fonts_K* font =
      sys && font_ < sys->GetFonts().GetSize() ? sys->GetFonts()[font_].GetPtr() : nullptr;
  if (!font) return kDefaultLine;
  long top, bottom, top2;
  font->GetSizeYStr("Ag|", top, bottom, top2);
  return bottom > top ? static_cast<float>(bottom - top) : kDefaultLine;
}

void Menu2D_K::UpdateItems(bool, bool) {
  const float line = LineHeight();
  const long count = menuItems_.GetSize();
  const long end = firstShown_ + shownLines_ < count ? firstShown_ + shownLines_ : count;
  // Starts one line above the first, since each unplaced item adds its line before taking its
  // position. With a top of 16 and lines of 16 in a 2D menu, two plain items land at 16 and 32.
  float running = rect_[1] + (threeD_ ? static_cast<float>(startLine_) * line : 0.0f) - line;
  for (long i = firstShown_ < 0 ? 0 : firstShown_; i < end; ++i) {
    Menu2DItem& it = menuItems_[i];
    if (it.flags & MenuItem::kHidden) continue;
    if ((it.flags & MenuItem::kPlaced) == MenuItem::kPlaced) {
      it.pos[0] = rect_[0] + (rect_[2] - rect_[0]) * static_cast<float>(it.centerX) / 100.0f;
      it.pos[1] = rect_[1] + (rect_[3] - rect_[1]) * static_cast<float>(it.centerY) / 100.0f;
      // Earlier items of the window at the same centre stack it one line down.
      for (long j = firstShown_ < 0 ? 0 : firstShown_; j < i; ++j) {
        const Menu2DItem& o = menuItems_[j];
        if (!(o.flags & MenuItem::kHidden) && (o.flags & MenuItem::kPlaced) == MenuItem::kPlaced &&
            o.centerX == it.centerX && o.centerY == it.centerY)
          it.pos[1] += line;
      }
      continue;
    }
    // A lineUp of 0 moves down one line, 1 keeps the item on the line before, and 2 goes back up
    // one.
    running += line * (1.0f - static_cast<float>(it.lineUp));
    const uint8_t align = it.flags & MenuItem::kCentred;
    // This is the anchor; Draw takes the text's width off it, as the width is known once the
    // string is built.
    it.pos[0] = align == MenuItem::kCentred  ? (rect_[0] + rect_[2]) / 2.0f
                : align == MenuItem::kAlignRight ? rect_[2]
                                                 : rect_[0];
    it.pos[1] = running;
  }
}

// Swings between 0 and 0.7, as 1 + sin runs from 0 to 2.
void Menu2D_K::Update(float) { pulse_ = 0.7f * (1.0f + std::sin(2.0f * GetTime())) * 0.5f; }

// The viewport index comes first because InitMenuDisplay finds the viewport through it, and the
// items are placed in the new rectangle before the menu is registered.
void Menu2D_K::ActivateMenu(unsigned char viewport) {
  SetViewportIndex(viewport);
  Activate();
  InitMenuDisplay();
  UpdateItems(false, false);
  VpRegister();
}

void Menu2D_K::DeactivateMenu() {
  Deactivate();
  VpUnRegister();
}

// The backdrop covers the whole viewport and is drawn when there is a bitmap; the items need a
// font. Either part can be absent without the other.
void Menu2D_K::Draw(const Viewport_K* vp) {
  Renderer_K* r = gCore->MainRdr;
  SystemDatas_K* sys = gCore->SystemDatas;
  if (!r || !vp || !sys) return;
  const MaterialAnim_K* anim = bitmap_.GetPtr();
  Material_K* mat = anim ? anim->GetMaterial().GetPtr() : nullptr;
  if (mat && mat->GetBitmap(0).GetPtr()) {
    long x, y, w, h;
    vp->GetPosAndSize(x, y, w, h);
    r->SetBlankMaterial();
    r->DrawQuad(Vec2f(static_cast<float>(x), static_cast<float>(y)),
                Vec2f(static_cast<float>(x + w), static_cast<float>(y + h)),
                Color(shownBack_[0], shownBack_[1], shownBack_[2], shownBack_[3]), 1.0f);
    // The bitmap as four quarters meeting at the rectangle's centre.
    r->SetActiveMaterial(mat);
    const float cx = (rect_[0] + rect_[2]) / 2.0f, cy = (rect_[1] + rect_[3]) / 2.0f;
    const Color white(1, 1, 1, 1);
    const float xs[3] = {rect_[0], cx, rect_[2]}, ys[3] = {rect_[1], cy, rect_[3]};
    for (int qy = 0; qy < 2; ++qy)
      for (int qx = 0; qx < 2; ++qx)
        r->DrawQuad(Vec2f(xs[qx], ys[qy]), Vec2f(xs[qx + 1], ys[qy + 1]), white, white, 1.0f);
  }
  Fonts_K* font = font_ < sys->GetFonts().GetSize() ? sys->GetFonts()[font_].GetPtr() : nullptr;
  if (!font) return;
  const long count = menuItems_.GetSize();
  const long end = firstShown_ + shownLines_ < count ? firstShown_ + shownLines_ : count;
  char text[MenuItem::kTextSize];
  for (long i = firstShown_ < 0 ? 0 : firstShown_; i < end; ++i) {
    const Menu2DItem& it = menuItems_[i];
    if (it.flags & MenuItem::kHidden) continue;
    MakeString(static_cast<unsigned long>(i), text);
    const float width = static_cast<float>(font->GetSizeStr(text));
    float x = it.pos[0];
    const uint8_t align = it.flags & MenuItem::kCentred;
    if (align == MenuItem::kCentred)
      x -= width / 2.0f;
    else if (align == MenuItem::kAlignRight)
      x -= width;
    // The index of a start colour, with its end colour next: 4 grey, 2 selected, 0 plain. Grey is
    // tested first, so a grey item keeps its colour even when it is the current one.
    const int pair = (it.flags & MenuItem::kGrey)                                          ? 4
                     : (i == current_ && (it.flags & MenuItem::kSelectable)) ? 2
                                                                                           : 0;
    const Color start(shown_[pair][0], shown_[pair][1], shown_[pair][2], 1.0f);
    const Color endc(shown_[pair + 1][0], shown_[pair + 1][1], shown_[pair + 1][2], 1.0f);
    font->DrawString(text, static_cast<long>(x), static_cast<long>(it.pos[1]), start, endc, 1.0f, textScale_);
  }
}

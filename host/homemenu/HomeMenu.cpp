/*
 * Runs a three-button panel over a still copy of the last displayed frame, split into a logic pass
 * and a drawing pass that share one static State. Init resets that state for a new showing. Calc
 * then turns the controllers' samples into focus, cursors and a result that sticks, and Draw
 * paints what Calc left behind. The first Draw after Init copies the frame into textures before it
 * paints anything, so the panel does not end up in its own background. Delete lets the textures go
 * again.
 */
#include "host/homemenu/HomeMenu.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/gfx/Gfx.h"
#include "host/input/Input.h"

namespace host::homemenu {

namespace {

namespace gx = host::gfx;

// The panel's units: y up, 456 high, 608 wide (832 laid out for 16:9).
constexpr float kHalfHeight = 228.0f;
constexpr float kHalfWidth = 304.0f;
constexpr float kHalfWidthWide = 416.0f;

// The buttons: centred, one under the other.
constexpr float kButtonHalfW = 170.0f;
constexpr float kButtonHalfH = 30.0f;
constexpr float kButtonTop = 60.0f;  // centre of the first
// The centres fall at 60, -30 and -120. Buttons are 60 high, so a step of 90 leaves a gap of 30
// and no point lies in two of them.
constexpr float kButtonStep = 90.0f;
const char* const kLabels[kNbButtons] = {"RESUME", "RESET", "SYSTEM MENU"};
// Indexed by button, not by result code: the second button gives kReset, which is 2, and the third
// kSystemMenu, which is 1. The order must stay in step with kLabels.
constexpr int kResults[kNbButtons] = {kBackToGame, kReset, kSystemMenu};

// A glyph: seven rows of five pixels, bit 4 the leftmost.
struct Glyph {
  char c;
  uint8_t rows[7];
};
constexpr Glyph kGlyphs[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}},
};

// A linear search; null for a character without an entry, which includes the space and the digits.
const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

struct State {
  bool created = false;
  bool wide = false;
  Info info;
  bool sound = false;
  bool blackOut = false;
  int blackOutPass = 0;
  int focused = kNoButton;
  // Once this leaves kOpen, Calc repeats it until Create or Init opens the menu again.
  int result = kOpen;
  // The buttons of the previous pass. All ones means that nothing counts as a press until it has
  // been seen released.
  uint32_t lastHeld[kNbControllers] = {};
  bool seen[kNbControllers] = {};
  Controller cursors[kNbControllers];
  // The game's last frame, taken at the first draw after Init: one plane a
  // colour component.
  bool takeFrame = true;
  long frameW = 0, frameH = 0;
  gx::TexId planes[3] = {0, 0, 0};
  // Serial of the device the plane ids belong to; on another device those ids must not be used.
  uint64_t planesDevice = 0;
};

State& S() {
  static State s;
  return s;
}

float HalfWidth() { return S().wide ? kHalfWidthWide : kHalfWidth; }

// The console's orthographic projection (top, bottom, left, right, near,
// far; depth from -1 at near to 0 at far).
void Ortho(float m[4][4], float t, float b, float l, float r, float n, float f) {
  // Translations sit in the last column. With top 228 and bottom -228, y = 228 maps to 1 and y =
  // -228 to -1. Draw passes near 0 and far 500, so its geometry at z = 0 lands on the near plane,
  // at depth -1.
  std::memset(m, 0, sizeof(float) * 16);
  m[0][0] = 2.0f / (r - l);
  m[0][3] = -(r + l) / (r - l);
  m[1][1] = 2.0f / (t - b);
  m[1][3] = -(t + b) / (t - b);
  m[2][2] = -1.0f / (f - n);
  m[2][3] = -f / (f - n);
  m[3][3] = 1.0f;
}

// Vertex format 4: position, colour 0, texture 0 (as the renderer's).
constexpr uint8_t kFormat = 4;

// The corners run round from (x0, y0), with texture row 0 at y0, so callers pass the top as y0.
// Each vertex sends a texture coordinate even for plain colours, because the vertex description
// set up in Draw expects one.
void Quad(gx::Device& d, float x0, float y0, float x1, float y1, gx::Rgba8 c) {
  d.Begin(gx::kQuads, kFormat, 4);
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
  for (int i = 0; i < 4; ++i) {
    d.Position3f(xs[i], ys[i], 0.0f);
    d.Color4u8(c.r, c.g, c.b, c.a);
    d.TexCoord2f(us[i], vs[i]);
  }
  d.End();
}

void Triangle(gx::Device& d, const float (&p)[6], gx::Rgba8 c) {
  d.Begin(gx::kTriangles, kFormat, 3);
  for (int i = 0; i < 3; ++i) {
    d.Position3f(p[2 * i], p[2 * i + 1], 0.0f);
    d.Color4u8(c.r, c.g, c.b, c.a);
    d.TexCoord2f(0, 0);
  }
  d.End();
}

// A text centred on (cx, cy), each glyph pixel a square of cell units.
void Text(gx::Device& d, const char* text, float cx, float cy, float cell, gx::Rgba8 c) {
  const float advance = 6.0f * cell;
  // A glyph takes five cells plus one of spacing, and the last spacing is dropped. "RESUME" at
  // cell 4 is 6 * 24 - 4 = 140 wide and so starts at -70 when centred on 0.
  const float width = advance * static_cast<float>(std::strlen(text)) - cell;
  float x = cx - width / 2.0f;
  const float top = cy + 3.5f * cell;
  for (const char* p = text; *p; ++p, x += advance) {
    const Glyph* g = FindGlyph(*p);
    // The loop step still advances x, so a space leaves a blank glyph's width.
    if (!g) continue;
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 5; ++col)
        if (g->rows[r] & (0x10 >> col)) {
          const float px = x + static_cast<float>(col) * cell, py = top - static_cast<float>(r) * cell;
          Quad(d, px, py, px + cell, py - cell, c);
        }
  }
}

// Colour from the vertex only, or the vertex's times the texture.
void SetCombiner(gx::Device& d, bool textured) {
  d.SetNumChans(1);
  // With lighting off and the vertex as source, the vertex colour passes through unchanged.
  d.SetChanCtrl(gx::kColor0A0, false, gx::kSrcReg, gx::kSrcVtx, 0, gx::kDfNone, gx::kAfNone);
  d.SetNumTexGens(textured ? 1 : 0);
  if (textured) d.SetTexCoordGen(0, gx::kTgTex0, gx::kIdentityMtx);
  d.SetNumTevStages(1);
  d.SetTevOrder(0, textured ? 0 : gx::kTexNull, textured ? 0 : gx::kTexNull, gx::kColor0A0);
  if (textured)
    d.SetTevColorIn(0, gx::kCcZero, gx::kCcTexC, gx::kCcRasC, gx::kCcZero);
  else
    d.SetTevColorIn(0, gx::kCcZero, gx::kCcZero, gx::kCcZero, gx::kCcRasC);
  // Alpha is the vertex's in both modes, so a texture does not change how opaque a shape is.
  d.SetTevAlphaIn(0, gx::kCaZero, gx::kCaZero, gx::kCaZero, gx::kCaRasA);
  d.SetTevColorOp(0, gx::kTevAdd, gx::kTbZero, gx::kTs1, true, gx::kTevPrev);
  d.SetTevAlphaOp(0, gx::kTevAdd, gx::kTbZero, gx::kTs1, true, gx::kTevPrev);
}

void FreePlanes() {
  State& s = S();
  gx::Device* d = gx::Current();
  // Ids are deleted only on the device that made them; if that device is gone or replaced they are
  // merely forgotten.
  if (d && d->Serial() == s.planesDevice)
    for (gx::TexId id : s.planes) d->DeleteTexture(id);
  s.planes[0] = s.planes[1] = s.planes[2] = 0;
}

// The displayed frame (the game's last) into three planes.
void TakeFrame(gx::Device& d) {
  State& s = S();
  // The old ids are dropped on a new device, since CreatePlane below is handed the previous id of
  // each plane.
  if (s.planesDevice != d.Serial()) {
    s.planes[0] = s.planes[1] = s.planes[2] = 0;
    s.planesDevice = d.Serial();
  }
  const long w = d.FrameWidth(), h = d.FrameHeight();
  std::vector<uint8_t> row(static_cast<std::size_t>(w) * 3);
  std::vector<uint8_t> planes[3];
  for (auto& p : planes) p.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (long y = 0; y < h; ++y) {
    d.ReadFrameRow(y, row.data());
    // The three bytes of a pixel are taken in reverse: plane 0, which Draw tints red, gets byte 2,
    // and plane 2, tinted blue, gets byte 0. For x = 1, plane 0 reads row[5].
    for (long x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        planes[c][static_cast<std::size_t>(y * w + x)] = row[static_cast<std::size_t>(x * 3 + 2 - c)];
  }
  for (int c = 0; c < 3; ++c) s.planes[c] = d.CreatePlane(planes[c].data(), w, h, s.planes[c]);
  s.frameW = w, s.frameH = h;
}

}  // namespace

// Reopens the result only. Button history, focus and the frame request are left to Init; without
// it, on a first run lastHeld is zero and a button already down would count as a press.
bool Create(const Info& info) {
  State& s = S();
  s.info = info;
  s.created = true;
  s.result = kOpen;
  return true;
}

void Init() {
  State& s = S();
  s.blackOut = false;
  s.blackOutPass = 0;
  s.focused = kNoButton;
  s.result = kOpen;
  s.takeFrame = true;
  for (int i = 0; i < kNbControllers; ++i) {
    // Buttons held when the menu opens (its HOME press) are not presses.
    s.lastHeld[i] = ~0u;
    s.seen[i] = false;
    s.cursors[i] = Controller();
  }
}

// After this Calc answers kBackToGame and Draw does nothing until the next Create. The wide flag
// is kept.
void Delete() {
  FreePlanes();
  State& s = S();
  s.created = false;
  s.sound = false;
}

bool IsCreated() { return S().created; }

void SetAdjustFlag(bool wide) { S().wide = wide; }

void StartBlackOut() {
  State& s = S();
  // A repeated call must not restart the count, or a caller asking on every pass would never see
  // the fade end.
  if (s.blackOut) return;
  s.blackOut = true;
  s.blackOutPass = 0;
}

bool IsBlackingOut() { return S().blackOut; }

// Scales the cursor to panel units and flips y, so the answer depends on the wide flag. At (0.5,
// 0.1) the point is (152, -22.8), inside the second button; in the wide layout x becomes 208, past
// the half width of 170. Edges count as inside.
int ButtonAt(float x, float y) {
  const float ux = x * HalfWidth(), uy = -y * kHalfHeight;
  for (int b = 0; b < kNbButtons; ++b) {
    const float cy = kButtonTop - kButtonStep * static_cast<float>(b);
    if (ux >= -kButtonHalfW && ux <= kButtonHalfW && uy >= cy - kButtonHalfH && uy <= cy + kButtonHalfH) return b;
  }
  return kNoButton;
}

void ButtonCentre(int button, float* x, float* y) {
  // An index out of range is clamped, so kNoButton yields the first button's centre. The second
  // button's y is 30 / 228, about 0.13.
  const int b = std::clamp(button, 0, kNbButtons - 1);
  if (x) *x = 0.0f;
  if (y) *y = -(kButtonTop - kButtonStep * static_cast<float>(b)) / kHalfHeight;
}

int Focused() { return S().focused; }

int Calc(const Controller (&controllers)[kNbControllers]) {
  State& s = S();
  if (!s.created) return kBackToGame;
  if (s.result != kOpen) return s.result;
  // During the fade the controllers are ignored and passes are counted instead: 29 calls answer
  // kOpen and the thirtieth kReset.
  if (s.blackOut) {
    if (++s.blackOutPass >= kBlackOutPasses) s.result = kReset;
    return s.result;
  }
  s.focused = kNoButton;
  for (int i = 0; i < kNbControllers; ++i) {
    const Controller& c = controllers[i];
    s.seen[i] = c.use;
    if (!c.use) {
      // A Remote that stops answering is treated as holding everything, so a button already down
      // when it returns is not a press.
      s.lastHeld[i] = ~0u;
      continue;
    }
    s.cursors[i] = c;
    // Only bits that went down since the last pass: held 0x0C00 after 0x0800 leaves 0x0400, which
    // is B alone.
    const uint32_t pressed = c.held & ~s.lastHeld[i];
    s.lastHeld[i] = c.held;
    const int over = ButtonAt(c.x, c.y);
    // When several cursors are over buttons, the highest channel read sets the focus.
    if (over != kNoButton) s.focused = over;
    // HOME or B is tested first and wins over an A pressed in the same pass.
    if (pressed & (host::input::kHome | host::input::kB)) {
      s.result = kBackToGame;
    } else if ((pressed & host::input::kA) && over != kNoButton) {
      s.result = kResults[over];
    }
    // The lowest channel with a result decides; later channels are not looked at in this pass.
    if (s.result != kOpen) break;
  }
  return s.result;
}

void Draw(gx::Device& d) {
  State& s = S();
  if (!s.created) return;
  if (s.takeFrame) {
    TakeFrame(d);
    s.takeFrame = false;
  }
  const float hw = HalfWidth(), hh = kHalfHeight;
  float proj[4][4];
  Ortho(proj, hh, -hh, -hw, hw, 0.0f, 500.0f);
  d.SetViewport(0, 0, static_cast<float>(d.FrameWidth()), static_cast<float>(d.FrameHeight()), 0, 1);
  d.SetScissor(0, 0, d.FrameWidth(), d.FrameHeight());
  d.SetProjection(proj, true);
  d.SetCurrentMtx(gx::kIdentityMtx);
  // With no depth test, drawing order alone decides what covers what, so the sequence below is the
  // layering from back to front.
  d.SetZMode(false, gx::kAlways, false);
  d.SetCullMode(gx::kCullNone);
  d.SetAlphaCompare(gx::kAlways, 0, gx::kAopAnd, gx::kAlways, 0);
  d.SetColorUpdate(true);
  d.SetAlphaUpdate(false);
  d.SetFog(gx::kFogNone, 0, 0, 0, 0, gx::Rgba8{});
  d.ClearVtxDesc();
  d.SetVtxDesc(gx::kPos, gx::kDirect);
  d.SetVtxDesc(gx::kClr0, gx::kDirect);
  d.SetVtxDesc(gx::kTex0, gx::kDirect);
  d.SetVtxAttrFmt(kFormat, gx::kPos, gx::kPosXYZ, gx::kF32, 0);
  d.SetVtxAttrFmt(kFormat, gx::kClr0, gx::kClrRGBA, gx::kRGBA8, 0);
  d.SetVtxAttrFmt(kFormat, gx::kTex0, gx::kTexST, gx::kF32, 0);

  // The game's frame, dimmed: each component's plane added in its colour.
  SetCombiner(d, true);
  // Source and target are summed, so the three tinted passes build up one colour picture. Nothing
  // is cleared here, and whatever the target already holds is added in as well.
  d.SetBlendMode(gx::kBlend, gx::kBlOne, gx::kBlOne, 3);
  // 110 of 255 keeps about 43 percent of the brightness: a component of 200 adds about 86.
  const gx::Rgba8 parts[3] = {{110, 0, 0, 255}, {0, 110, 0, 255}, {0, 0, 110, 255}};
  for (int c = 0; c < 3; ++c) {
    if (!s.planes[c]) continue;
    d.BindTexture(s.planes[c], 0);
    d.Begin(gx::kQuads, kFormat, 4);
    const float xs[4] = {-hw, hw, hw, -hw}, ys[4] = {hh, hh, -hh, -hh}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
      d.Position3f(xs[i], ys[i], 0.0f);
      d.Color4u8(parts[c].r, parts[c].g, parts[c].b, parts[c].a);
      d.TexCoord2f(us[i], vs[i]);
    }
    d.End();
  }
  d.BindTexture(0, 0);

  SetCombiner(d, false);
  d.SetBlendMode(gx::kBlend, gx::kBlSrcAlpha, gx::kBlInvSrcAlpha, 3);
  // The title bar and the panel.
  Quad(d, -hw, hh, hw, hh - 64.0f, gx::Rgba8{20, 40, 90, 230});
  Text(d, "HOME MENU", 0.0f, hh - 32.0f, 4.0f, gx::Rgba8{255, 255, 255, 255});
  Quad(d, -hw, -hh + 48.0f, hw, -hh, gx::Rgba8{20, 40, 90, 230});
  Text(d, "HOME/B: BACK   A: CHOOSE", 0.0f, -hh + 24.0f, 2.5f, gx::Rgba8{200, 210, 230, 255});
  for (int b = 0; b < kNbButtons; ++b) {
    const float cy = kButtonTop - kButtonStep * static_cast<float>(b);
    const bool on = b == s.focused;
    // The border is a quad three units larger on each side, drawn first and then covered by the
    // button's face.
    Quad(d, -kButtonHalfW - 3.0f, cy + kButtonHalfH + 3.0f, kButtonHalfW + 3.0f, cy - kButtonHalfH - 3.0f,
         on ? gx::Rgba8{60, 170, 255, 255} : gx::Rgba8{90, 90, 100, 255});
    Quad(d, -kButtonHalfW, cy + kButtonHalfH, kButtonHalfW, cy - kButtonHalfH,
         on ? gx::Rgba8{215, 240, 255, 255} : gx::Rgba8{235, 235, 235, 255});
    Text(d, kLabels[b], 0.0f, cy, 4.0f, gx::Rgba8{30, 30, 40, 255});
  }
  // A cursor for each Remote that answers: an arrow, its tip on the point.
  for (int i = 0; i < kNbControllers; ++i) {
    if (!s.seen[i]) continue;
    // The clamp keeps the arrow's tip on the screen, while ButtonAt in Calc tests the unclamped
    // position. The y sign flips because cursors count downwards and the panel upwards.
    const float x = std::clamp(s.cursors[i].x, -1.0f, 1.0f) * hw, y = -std::clamp(s.cursors[i].y, -1.0f, 1.0f) * hh;
    // A larger black triangle goes under the white one and leaves a dark rim around it.
    const float outline[6] = {x - 2.0f, y + 3.0f, x - 2.0f, y - 30.0f, x + 22.0f, y - 20.0f};
    const float arrow[6] = {x, y, x, y - 24.0f, x + 17.0f, y - 18.0f};
    Triangle(d, outline, gx::Rgba8{0, 0, 0, 255});
    Triangle(d, arrow, gx::Rgba8{255, 255, 255, 255});
  }
  if (s.blackOut) {
    // Drawn last so that it covers the cursors too. At pass 15 of 30 the alpha is 127, and at 30
    // it is 255, fully black.
    const int a = std::clamp(255 * s.blackOutPass / kBlackOutPasses, 0, 255);
    Quad(d, -hw, hh, hw, -hh, gx::Rgba8{0, 0, 0, static_cast<uint8_t>(a)});
  }
  // Blending is switched off again; the other device state set above stays as it is.
  d.SetBlendMode(gx::kBlendNone, gx::kBlOne, gx::kBlZero, 3);
}

void CreateMemorySound(const void*, void*, std::size_t) { S().sound = true; }
void UpdateSound() {}
void DeleteSound() { S().sound = false; }
bool HasSound() { return S().sound; }

}  // namespace host::homemenu

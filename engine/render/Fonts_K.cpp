/*
 * Loads bitmap fonts, measures text and draws it as textured quads through the main renderer. Load
 * fills a hash table of glyphs keyed by character code and a list of page materials, whose links
 * EndLoad resolves. Measuring and drawing walk the text the same way: SkipCodes passes over inline
 * codes, CharBytes gives the character's length and CharCode its key into the table. DrawString
 * also carries the pen and size factor back to the caller in its parameter block.
 */
#include "engine/render/Fonts_K.h"
#include "engine/core/ConsoleSink_K.h"

#include <cstdlib>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/scene/RecordCursor_K.h"

Fonts_K* Fonts_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Fonts_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Fonts_K::NewObject() { return NewObjectOf<Fonts_K>(); }

// ------------------------------------------------------------------ UTF-8

namespace {

// Gives 1 for the terminating zero as well, so callers must test for the end before stepping. A
// byte that cannot start a sequence also counts as one character.
inline long CharBytes(const char* p) {
  const auto b = static_cast<unsigned char>(*p);
  if (b < 0x80) return 1;
  long n = 1;
  if ((b & 0xE0) == 0xC0)
    n = 2;
  else if ((b & 0xF0) == 0xE0)
    n = 3;
  else if ((b & 0xF8) == 0xF0)
    n = 4;
  // A sequence cut by the terminating zero would read past it.
  for (long i = 1; i < n; ++i)
    if (p[i] == 0) return 1;
  return n;
}

// The code of the character at p, whose length n the caller has.
inline uint32_t CharCode(const char* p, long n) {
  // The key is the raw bytes joined together, not the Unicode number: C3 A9 gives 0xC3A9, not
  // 0xE9. A stray or cut byte from 0x80 up gives 1.
  const auto b = static_cast<unsigned char>(*p);
  if (n == 1) return b < 0x80 ? b : 1u;
  uint32_t code = 0;
  for (long i = 0; i < n; ++i) code = (code << 8) | static_cast<unsigned char>(p[i]);
  return code;
}

}  // namespace

long GetUTF8CharBytes(const char* p) { return CharBytes(p); }

uint32_t GetUTF8CharCode(const char* p) { return CharCode(p, CharBytes(p)); }

namespace {

constexpr uint32_t kSuperscriptTwo = 0xC2B2;

// Skips the inline codes at p; true when p is left on a character to draw or
// measure, false at the end of the text. A code cut by the end stops there.
// The size code's value goes to sizeFactor when asked.
bool SkipCodes(const char*& p, float* sizeFactor) {
  for (;;) {
    const auto b = static_cast<unsigned char>(*p);
    if (b == 0) return false;
    if (b == '|' || b == '~') {
      ++p;
      continue;
    }
    long skip = 0;
    // Each skip length includes the marker: a caret and three bytes, or the two-byte section sign
    // and three digits.
    if (b == '^') {
      skip = 4;
    } else if (b == 0xC2 && static_cast<unsigned char>(p[1]) == 0xA7) {
      skip = 5;
    } else {
      return true;
    }
    long i = 1;
    while (i < skip && p[i] != 0) ++i;
    // Three digits are a percentage, so 150 gives 1.5. A code cut by the end of the text leaves
    // the factor as it was.
    if (i == skip && skip == 5 && sizeFactor) {
      const char number[4] = {p[2], p[3], p[4], 0};
      *sizeFactor = static_cast<float>(std::strtod(number, nullptr)) / 100.0f;
    }
    p += i;
  }
}

}  // namespace

// ------------------------------------------------------------------ loading

Fonts_K::~Fonts_K() {
  FreeGlyphs();
  pages_.Flush();
}

void Fonts_K::FreeGlyphs() {
  delete glyphs_;
  glyphs_ = nullptr;
}

void Fonts_K::Clean() {
  FreeGlyphs();
  pages_.Flush();
}

// Reads the glyph records, then the page links. The table is made at the first glyph, so a font
// with no glyphs keeps a null glyphs_, which Lookup accepts.
void Fonts_K::Load(void** cursor) {
  ResourceObject_K::Load(cursor);
  FreeGlyphs();
  RecordCursor_K in(cursor);
  uint32_t n = 0;
  if (!in.Count(n, kGlyphBytes)) {
    ConsoleSink_K::PrintErrorString(0, "Fonts_K %s: the glyph count is beyond the record; the font has no glyphs",
                                GetDebugRscName());
    pages_.Flush();
    return;
  }
  for (uint32_t i = 0; i < n; ++i) {
    FontGlyphHash_K e;
    e.glyph.code = in.U32();
    e.glyph.page = in.U32();
    e.glyph.yOffset = in.F32();
    e.glyph.x0 = in.F32();
    e.glyph.y0 = in.F32();
    e.glyph.x1 = in.F32();
    e.glyph.y1 = in.F32();
    e.key = e.glyph.code;
    e.value = 1;
    if (!glyphs_) glyphs_ = new ("Fonts_K", __FILE__, __LINE__) HashTableBase_K<FontGlyphHash_K>();
    // The first record of a code wins.
    if (glyphs_) glyphs_->Insert(e);
  }
  uint32_t m = 0;
  if (!in.Count(m, 4) || !pages_.SetSize(static_cast<long>(m), false)) {
    ConsoleSink_K::PrintErrorString(0, "Fonts_K %s: the page count is beyond the record; the font has no pages",
                                GetDebugRscName());
    pages_.Flush();
    return;
  }
  for (uint32_t i = 0; i < m; ++i) {
    pages_[i] = Material_KHdl();
    if (gCore->ClassMgr) gCore->ClassMgr->LoadLink(pages_[i], cursor);
  }
  // Pages can be checked only now, since their count follows the glyphs. Stray glyphs stay in the
  // table, so their widths still count in measuring.
  long stray = 0;
  if (glyphs_)
    for (long s = 0; s < glyphs_->GetCapacity(); ++s)
      if (glyphs_->IsLive(s) && glyphs_->GetEntry(s).glyph.page >= m) ++stray;
  if (stray)
    ConsoleSink_K::PrintErrorString(0, "Fonts_K %s: %ld glyphs name a page past its %u pages; they are not drawn",
                                GetDebugRscName(), stray, static_cast<unsigned>(m));
}

// Page links become usable handles here. Without a class manager they are set to null, and the
// glyphs on them are not drawn.
void Fonts_K::EndLoad() {
  ResourceObject_K::EndLoad();
  for (long i = 0; i < pages_.GetSize(); ++i) {
    if (gCore->ClassMgr)
      gCore->ClassMgr->UpdateLink(pages_[i]);
    else
      pages_[i].SetNull();
  }
}

bool Fonts_K::MarkHandles() {
  if (gCore->ClassMgr)
    for (long i = 0; i < pages_.GetSize(); ++i)
      if (pages_[i].IsValid()) gCore->ClassMgr->MarkHandles(pages_[i]);
  return ResourceObject_K::MarkHandles();
}

// ------------------------------------------------------------------ lookups

namespace {

inline const FontGlyph_K* Lookup(const HashTableBase_K<FontGlyphHash_K>* glyphs, uint32_t code) {
  const FontGlyphHash_K* e = glyphs ? glyphs->Find(code) : nullptr;
  return e ? &e->glyph : nullptr;
}

}  // namespace

const FontGlyph_K* Fonts_K::FindGlyph(uint32_t code) const { return Lookup(glyphs_, code); }

// Leaves out untouched when it returns 0.
long Fonts_K::GetCharDesc(const char* text, CharDesc_K& out) const {
  if (!text) return 0;
  const FontGlyph_K* g = FindGlyph(GetUTF8CharCode(text));
  if (!g) return 0;
  out.page = GetPage(static_cast<long>(g->page));
  out.yOffset = g->yOffset;
  out.x0 = g->x0, out.y0 = g->y0, out.x1 = g->x1, out.y1 = g->y1;
  return 1;
}

// Looks at the first character without skipping inline codes, so text must point at the character
// itself. The width is cut to a whole number, and -1 means there is no glyph.
long Fonts_K::GetSizeChar(const char* text) const {
  if (!text) return -1;
  const FontGlyph_K* g = FindGlyph(GetUTF8CharCode(text));
  return g ? static_cast<long>(g->x1 - g->x0) : -1;
}

long Fonts_K::GetSizeStr(const char* text) const {
  long width = 0;
  if (!text) return 0;
  // Size codes are skipped without being applied, so the width is at scale 1.
  for (const char* p = text; SkipCodes(p, nullptr); p += GetUTF8CharBytes(p))
    if (const FontGlyph_K* g = FindGlyph(GetUTF8CharCode(p)))
      width = static_cast<long>(static_cast<float>(width) + (g->x1 - g->x0));
  return width;
}

void Fonts_K::GetSizeYStr(const char* text, long& top, long& bottom, long& top2) const {
  // These starting values come back unchanged when no glyph is found, so a bottom below top tells
  // the caller there was nothing to measure.
  top = 1024, top2 = 1024, bottom = -1;
  if (!text) return;
  for (const char* p = text; SkipCodes(p, nullptr); p += GetUTF8CharBytes(p)) {
    const FontGlyph_K* g = FindGlyph(GetUTF8CharCode(p));
    if (!g) continue;
    const long y = static_cast<long>(g->yOffset);
    if (static_cast<float>(top) > g->yOffset) top = y;
    top2 = top;
    // The lower texture edge is cut to a whole number before the height is taken: yOffset 3, y0 10
    // and y1 22.8 give 3 + (22 - 10) = 15.
    const long b = static_cast<long>(g->yOffset + (static_cast<float>(static_cast<long>(g->y1)) - g->y0));
    if (b > bottom) bottom = b;
  }
}

// ------------------------------------------------------------------ drawing

void Fonts_K::DrawString(const char* text, long x, long y, const Color& start, const Color& end, float scale,
                         float depth) {
  FontParam_K p;
  p.text = text;
  p.outline = 0;
  p.outlineOffset = 1.0f;
  p.outlineColor = COLOR_BLACK;
  // Negative limits turn clipping off.
  p.clipTop = p.clipBottom = -1.0f;
  p.startX = static_cast<float>(x), p.startY = static_cast<float>(y);
  p.startColor = start, p.endColor = end;
  p.scale = scale;
  p.sizeFactor = 1.0f;
  p.depth = depth;
  DrawString(p);
}

void Fonts_K::DrawString(FontParam_K& p) {
  // Set before the early return, so the caller gets a valid pen even when nothing can be drawn.
  p.penX = p.startX, p.penY = p.startY;
  Renderer_K* r = gCore->MainRdr;
  if (!p.text || !r) return;
  Color outline = p.outlineColor;
  Vec2f offsets[4] = {Vec2f(0, 0), Vec2f(0, 0), Vec2f(0, 0), Vec2f(0, 0)};
  if (p.outline) {
    const float a = p.startColor.a * p.outlineColor.a;
    // Squaring makes the outline fade faster than the text: a start alpha of 0.5 with an opaque
    // outline colour gives 0.25.
    outline.a = a * a;
    const float d = p.outlineOffset;
    offsets[0] = Vec2f(-d, 0), offsets[1] = Vec2f(0, -d), offsets[2] = Vec2f(d, 0), offsets[3] = Vec2f(0, d);
  }
  // The renderer's calls could write anything a pointer reaches, p too: what
  // the loop reads of p it holds in locals, and the pen goes back at the end.
  const bool clip = p.clipTop >= 0.0f && p.clipBottom >= 0.0f;
  const float clipTop = p.clipTop, clipBottom = p.clipBottom, penY = p.penY, scale = p.scale, depth = p.depth;
  const bool outlined = p.outline != 0;
  const Color start = p.startColor, e = p.endColor;
  const bool tinted = e.r >= 0.01f || e.g >= 0.01f || e.b >= 0.01f;
  float sizeFactor = p.sizeFactor, penX = p.penX;
  const FontGlyph_K* space = Lookup(glyphs_, ' ');
  const HashTableBase_K<FontGlyphHash_K>::Reader glyphs(glyphs_);
  // No glyph page matches -1, so the first glyph drawn sets its material. After that the material
  // changes only when the page does.
  long page = -1;
  float iw = 0.0f, ih = 0.0f;
  long n = 0;
  for (const char* c = p.text; SkipCodes(c, &sizeFactor); c += n) {
    // Must be set before any continue below, because the loop steps by n.
    n = CharBytes(c);
    const uint32_t code = CharCode(c, n);
    const FontGlyphHash_K* hit = code == kSuperscriptTwo ? nullptr : glyphs.Find(code);
    // The superscript two borrows the space's glyph and so takes the width of a space. In a font
    // without a space it is skipped.
    const FontGlyph_K* g = code == kSuperscriptTwo ? space : hit ? &hit->glyph : nullptr;
    // A character without a glyph does not move the pen, unlike a glyph whose page is missing.
    if (!g) continue;
    const float s = sizeFactor * scale;
    const float advance = (g->x1 - g->x0) * s;
    if (static_cast<long>(g->page) != page) {
      page = static_cast<long>(g->page);
      iw = ih = 0.0f;
      if (Material_K* m = GetPage(page).GetPtr()) {
        r->SetActiveMaterial(m);
        if (const Bitmap_K* b = m->GetBitmap(0).GetPtr())
          if (b->GetWidth() > 0 && b->GetHeight() > 0) {
            iw = 1.0f / static_cast<float>(b->GetWidth());
            ih = 1.0f / static_cast<float>(b->GetHeight());
          }
      }
    }
    // A glyph of a missing page or of a page without a texture size draws
    // nothing but keeps its place.
    if (iw == 0.0f || ih == 0.0f) {
      penX += advance;
      continue;
    }
    float top = penY + g->yOffset * s;
    float bottom = top + (g->y1 - g->y0) * s;
    const float left = penX, right = penX + advance;
    // Texture edges are shifted by a quarter of a texel before scaling: x0 = 16 on a page 256 wide
    // gives 16.25 / 256.
    float vA = (g->y0 + 0.25f) * ih, vB = (g->y1 + 0.25f) * ih;
    const float uA = (g->x0 + 0.25f) * iw, uB = (g->x1 + 0.25f) * iw;
    if (clip) {
      if (top > clipBottom || bottom < clipTop) {
        penX += advance;
        continue;
      }
      if (top < clipTop && bottom > top) {
        // The texture edge moves by the same share as the screen edge. A glyph from 90 to 110 with
        // clipTop 100 loses half its height, so vA moves halfway to vB.
        vA += (clipTop - top) / (bottom - top) * (vB - vA);
        top = clipTop;
      }
      if (bottom > clipBottom && bottom > top) {
        // Uses top and vA as the step above left them. They moved together, so the proportion
        // still holds when both edges are cut.
        vB = vA + (clipBottom - top) / (bottom - top) * (vB - vA);
        bottom = clipBottom;
      }
    }
    const Vec2f uv0(uA, vA), uv1(uB, vB);
    // Four shifted copies go out before the glyph itself, so that it is drawn over them.
    if (outlined)
      for (const Vec2f& o : offsets)
        r->Draw2DQuad(Vec2f(left + o.x, top + o.y), Vec2f(right + o.x, bottom + o.y), uv0, uv1, outline, outline,
                      depth);
    const auto first = static_cast<unsigned char>(*c);
    // Characters with codes 1 to 19 are drawn in mid grey instead of the text colours when the end
    // colour is not near black, keeping the two alphas.
    if (first >= 1 && first <= 19 && tinted) {
      r->Draw2DQuad(Vec2f(left, top), Vec2f(right, bottom), uv0, uv1, Color(0.5f, 0.5f, 0.5f, start.a),
                    Color(0.5f, 0.5f, 0.5f, e.a), depth);
    } else {
      r->Draw2DQuad(Vec2f(left, top), Vec2f(right, bottom), uv0, uv1, start, e, depth);
    }
    penX += advance;
  }
  // The pen ends after the last glyph and the size factor keeps the last size code, so a following
  // call with the same block goes on at that size.
  p.penX = penX;
  p.sizeFactor = sizeFactor;
}

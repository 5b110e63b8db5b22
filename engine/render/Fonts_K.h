#pragma once
// A bitmap font: each character of a UTF-8 text maps to a rectangle on one
// of the font's page materials. DrawString lays a text out on one line,
// following a few inline codes (a size change, skipped markers, icon
// characters), with an optional outline and a vertical clip window, and sends
// every glyph as a screen quad to the renderer's 2D batcher; the measuring
// calls follow the same rules. A character is known by its UTF-8 bytes packed
// big-endian into 32 bits.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/HashTableBase_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/render/Material_K.h"

class Fonts_K;

class Fonts_KHdl : public BaseObject_KHdl {
 public:
  Fonts_KHdl() = default;
  Fonts_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Fonts_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

// The byte length of the character at p (1 to 4). A lead byte whose
// continuation is cut by the text's end counts as one byte, like a stray
// continuation byte.
long GetUTF8CharBytes(const char* p);
// The character at p, its bytes packed big-endian; 1 for a stray byte.
uint32_t GetUTF8CharCode(const char* p);

// One glyph of a font, as stored.
struct FontGlyph_K {
  uint32_t code = 0;
  uint32_t page = 0;
  float yOffset = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// An entry of the glyph table; value marks a slot that was used.
struct FontGlyphHash_K {
  uint32_t key = 0;
  int32_t value = 0;
  FontGlyph_K glyph;
};

struct CharDesc_K {
  Material_KHdl page;
  float yOffset = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// One text to draw.
struct FontParam_K {
  const char* text = nullptr;
  uint8_t outline = 0;
  float outlineOffset = 1.0f;
  Color outlineColor{0, 0, 0, 1};
  float clipTop = -1.0f, clipBottom = -1.0f;  // negative: no clipping
  float startX = 0, startY = 0;
  Color startColor{1, 1, 1, 1};  // the glyphs' top edge
  Color endColor{1, 1, 1, 1};    // the glyphs' bottom edge
  float scale = 1.0f;
  float sizeFactor = 1.0f;  // set by the inline size code
  float depth = 0.0f;
  float penX = 0, penY = 0;
};

// Unused by this platform's drawing.
struct FONT_INFOS {};

class Fonts_K : public ResourceObject_K {
 public:
  static constexpr unsigned long kGlyphBytes = 28;

  static BaseObject_K* NewObject();
  ~Fonts_K() override;

  // The glyphs, then the page links.
  void Load(void** cursor) override;
  // Resolves the resource's links and every page.
  void EndLoad() override;
  void AfterEndLoad() override {}
  void Clean() override;
  bool MarkHandles() override;

  // Draws the text on one line; pen x ends after the last glyph.
  void DrawString(FontParam_K& p);
  void DrawString(const char* text, long x, long y, const Color& start, const Color& end, float scale, float depth);
  void DrawStringClip(FONT_INFOS&) {}

  // 1 with the description when the character at text has a glyph, else 0.
  long GetCharDesc(const char* text, CharDesc_K& out) const;
  // The advance of the character at text, or -1 without a glyph.
  long GetSizeChar(const char* text) const;
  // The width of the text at scale 1.
  long GetSizeStr(const char* text) const;
  // The vertical extent of the text at scale 1.
  void GetSizeYStr(const char* text, long& top, long& bottom, long& top2) const;

  // The glyph of a packed code, or null.
  const FontGlyph_K* FindGlyph(uint32_t code) const;
  long GetNbGlyphs() const { return glyphs_ ? glyphs_->GetNbEntries() : 0; }
  long GetGlyphCapacity() const { return glyphs_ ? glyphs_->GetCapacity() : 0; }
  long GetNbPages() const { return pages_.GetSize(); }
  Material_KHdl GetPage(long i) const { return i >= 0 && i < pages_.GetSize() ? pages_[i] : Material_KHdl(); }

 private:
  void FreeGlyphs();

  DynArray_K<Material_KHdl, 4, 1, 1, 4> pages_;
  HashTableBase_K<FontGlyphHash_K>* glyphs_ = nullptr;
};

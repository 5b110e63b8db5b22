#include "tools/demodisc/DemoFont.h"

#include <cstdint>
#include <vector>

#include "engine/render/FontString_K.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/BitmapRecordWriter.h"
#include "tools/bigfile/FontRecordWriter.h"
#include "tools/bigfile/MaterialRecordWriter.h"

namespace DemoFont {

namespace {

constexpr long kSide = 128;

// The packed UTF-8 code of a Latin-1 value.
uint32_t CodeOf(int v) { return v < 0x80 ? static_cast<uint32_t>(v) : (0xC0u | (v >> 6)) << 8 | (0x80u | (v & 0x3F)); }

}  // namespace

void AddFont(BigFileWriter& w) {
  // White glyphs on a clear page, bytes B, G, R, A.
  std::vector<uint8_t> lin(kSide * kSide * 4, 0);
  FontRecord font;
  int cell = 0;
  for (int v = 32; v <= 254; ++v) {
    if (v > 126 && v < 192) continue;
    const int x = (cell % 16) * 8, y = (cell / 16) * 8;
    ++cell;
    uint8_t rows[8];
    FontString_K::GetShape(v, rows);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (rows[r] & (0x80 >> c))
          for (int k = 0; k < 4; ++k) lin[4 * ((y + r) * kSide + x + c) + k] = 255;
    font.glyphs.push_back(FontGlyphRecord{CodeOf(v), 0, 0, static_cast<float>(x), static_cast<float>(y),
                                          static_cast<float>(x + 8), static_cast<float>(y + 8)});
  }
  {
    // The button glyphs: texts carry the pad's buttons as single bytes 128 to
    // 138, which the font reads as the one code 1, so one round button shape
    // stands for them all.
    static constexpr uint8_t kButton[8] = {0x3C, 0x7E, 0xE7, 0xC3, 0xC3, 0xE7, 0x7E, 0x3C};
    const int x = (cell % 16) * 8, y = (cell / 16) * 8;
    ++cell;
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (kButton[r] & (0x80 >> c))
          for (int k = 0; k < 4; ++k) lin[4 * ((y + r) * kSide + x + c) + k] = 255;
    font.glyphs.push_back(FontGlyphRecord{1u, 0, 0, static_cast<float>(x), static_cast<float>(y),
                                          static_cast<float>(x + 8), static_cast<float>(y + 8)});
  }
  BitmapRecord tex;
  tex.sizeX = tex.sizeY = kSide;
  tex.format = tex.formatCopy = 12;
  tex.flags = 0x10;
  tex.transparency = 2;
  tex.data = BitmapRecordWriter::Tile(12, lin.data(), kSide, kSide);
  w.AddRecord("Bitmap_K", "FONT_TEX", {}, BitmapRecordWriter::Write(tex));

  MaterialRecord mat;
  mat.renderFlags = 0x800000 | 0x20 | 0x300;  // blended, clamped in s and t
  mat.links[0] = "FONT_TEX";
  w.AddRecord("Material_K", "FONT_MAT", MaterialRecordWriter::Links(mat), MaterialRecordWriter::Write(mat));

  font.pages = {BigFileWriter::Id("FONT_MAT")};
  w.AddRecord("Fonts_K", kFontPath, {"FONT_MAT"}, FontRecordWriter::Write(font));
}

}  // namespace DemoFont

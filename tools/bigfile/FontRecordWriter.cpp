/*
 * Serialises a font's glyph table and page list, each behind its count, and computes character
 * codes from UTF-8 text.
 */
#include "tools/bigfile/FontRecordWriter.h"

#include "tools/bigfile/RecordBytes.h"

namespace FontRecordWriter {

std::vector<uint8_t> Write(const FontRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  w.U32(r.glyphCountOverride >= 0 ? static_cast<uint32_t>(r.glyphCountOverride)
                                  : static_cast<uint32_t>(r.glyphs.size()));
  for (const FontGlyphRecord& g : r.glyphs) {
    w.U32(g.code);
    w.U32(g.page);
    w.F32(g.yOffset);
    w.F32(g.x0);
    w.F32(g.y0);
    w.F32(g.x1);
    w.F32(g.y1);
  }
  w.U32(r.pageCountOverride >= 0 ? static_cast<uint32_t>(r.pageCountOverride) : static_cast<uint32_t>(r.pages.size()));
  for (uint32_t p : r.pages) w.U32(p);
  return out;
}

// Packs the raw bytes of the first character, not its code point: the bytes C3 A9 give 0xC3A9.
uint32_t Code(const std::string& s) {
  if (s.empty()) return 0;
  const auto b = static_cast<unsigned char>(s[0]);
  std::size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  // A sequence cut off by the end of the text falls back to its first byte alone.
  if (n > s.size()) n = 1;
  uint32_t code = 0;
  for (std::size_t i = 0; i < n; ++i) code = (code << 8) | static_cast<unsigned char>(s[i]);
  return code;
}

}  // namespace FontRecordWriter

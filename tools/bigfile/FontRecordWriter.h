#pragma once
// Writes font records: the data of a Fonts_K (the glyph count, 28 bytes per
// glyph of packed UTF-8 code, page index, vertical offset and texel corners,
// then the page count and the name ids of the page materials).
#include <cstdint>
#include <string>
#include <vector>

struct FontGlyphRecord {
  uint32_t code = 0;  // the character's UTF-8 bytes packed big-endian
  uint32_t page = 0;
  float yOffset = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct FontRecord {
  std::vector<FontGlyphRecord> glyphs;
  std::vector<uint32_t> pages;  // name ids of the page materials
  // Written instead of the real counts when set, to make bad records.
  int64_t glyphCountOverride = -1;
  int64_t pageCountOverride = -1;
};

namespace FontRecordWriter {

std::vector<uint8_t> Write(const FontRecord& record);
// The packed code of the first character of a UTF-8 text.
uint32_t Code(const std::string& utf8);

}  // namespace FontRecordWriter

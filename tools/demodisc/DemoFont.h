#pragma once
// The demo disc's font "DB:>DEMO.TFONT" ("LoadFOnt DEMO"): 8 x 8 glyphs of
// printable ASCII and the Latin-1 letters on one 128 x 128 page, the texture
// "FONT_TEX" on the blended material "FONT_MAT".
class BigFileWriter;

namespace DemoFont {

inline constexpr const char* kFontPath = "DB:>DEMO.TFONT";

void AddFont(BigFileWriter& writer);

}  // namespace DemoFont

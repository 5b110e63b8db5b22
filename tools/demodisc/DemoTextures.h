#pragma once
// The level's textures: one 32 × 32 bitmap in each format the graphics
// processor takes, written into the level's big file as records of class
// "Bitmap_K". Each picture is made in its format's own linear layout and tiled
// by our writer; Rgba gives what the graphics processor shows of it.
#include <cstdint>
#include <vector>

class BigFileWriter;

namespace DemoTextures {

struct Texture {
  const char* name;
  uint8_t format;
};
inline constexpr Texture kTextures[] = {{"TEX_C4", 1},       {"TEX_C8", 2},   {"TEX_A1R5G5B5", 7},
                                        {"TEX_R5G6B5", 8},   {"TEX_A4R4G4B4", 10}, {"TEX_BGRA", 12},
                                        {"TEX_BGR", 13},     {"TEX_CMPR", 14}, {"TEX_I8", 15}};
inline constexpr long kSize = 32;

// The picture in the format's linear layout (CMPR: R, G, B, A texels).
std::vector<uint8_t> Linear(uint8_t format);
// The palette of formats 1 and 2 (4-byte R, G, B, A entries), else empty.
std::vector<uint8_t> Palette(uint8_t format);
// The texels as the graphics processor shows them: R, G, B, A, rows from the top.
std::vector<uint8_t> Rgba(uint8_t format);
// The bitmap record of the format.
std::vector<uint8_t> Record(uint8_t format);
void AddTextures(BigFileWriter& writer);

}  // namespace DemoTextures

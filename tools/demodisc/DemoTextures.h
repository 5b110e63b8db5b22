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

// The level's own pictures, apart from the format tests above: 24-bit colour
// (format 13) made here, low in contrast so that the sun's shading reads on
// them. The sky's sides fade from a pale horizon to a deeper top: along u on
// the faces that run u downwards, along v on the one that runs v downwards.
enum class Look { kGrass, kEarth, kCrate, kStone, kFur, kSkySideU, kSkySideV, kSkyTop, kSkyFloor };
struct LevelTexture {
  const char* name;
  Look look;
};
inline constexpr LevelTexture kLevelTextures[] = {
    {"TEX_GRASS", Look::kGrass},       {"TEX_EARTH", Look::kEarth},       {"TEX_CRATE", Look::kCrate},
    {"TEX_STONE", Look::kStone},       {"TEX_FUR", Look::kFur},           {"TEX_SKY_U", Look::kSkySideU},    {"TEX_SKY_V", Look::kSkySideV},
    {"TEX_SKY_TOP", Look::kSkyTop},    {"TEX_SKY_FLOOR", Look::kSkyFloor}};
// The sky's colour at its horizon and at its top.
inline constexpr uint8_t kHorizon[3] = {178, 196, 208};
inline constexpr uint8_t kZenith[3] = {72, 112, 168};
// The level texture's texels as the graphics processor shows them: R, G, B,
// A, rows from the top.
std::vector<uint8_t> LevelRgba(Look look);

void AddTextures(BigFileWriter& writer);

}  // namespace DemoTextures

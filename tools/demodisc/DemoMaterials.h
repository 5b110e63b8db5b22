#pragma once
// The level's materials: one on each of the level's textures, written into
// the level's big file as records of class "Material_K", with a spread of
// render flags, opacities and texture transforms.
#include <cstdint>

class BigFileWriter;

namespace DemoMaterials {

struct Material {
  const char* name;
  const char* texture;
  float alpha;
  uint32_t flags;   // besides the default render flag
  float angle;      // of the texture transform
  uint8_t texFlags;
};
inline constexpr Material kMaterials[] = {
    {"MAT_C4", "TEX_C4", 1.0f, 0, 0.0f, 0},
    {"MAT_C8", "TEX_C8", 1.0f, 0x300, 0.0f, 0},           // clamped in s and t
    {"MAT_A1R5G5B5", "TEX_A1R5G5B5", 1.0f, 0, 0.0f, 0},   // blended by its texture
    {"MAT_R5G6B5", "TEX_R5G6B5", 0.5f, 0x20000, 0.0f, 0}, // translucent, both faces
    {"MAT_A4R4G4B4", "TEX_A4R4G4B4", 1.0f, 0x1000, 0.0f, 0},  // additive
    {"MAT_BGRA", "TEX_BGRA", 1.0f, 0, 0.785398f, 0x10},   // turned about its centre
    {"MAT_BGR", "TEX_BGR", 1.0f, 0x1, 0.0f, 0},           // a cut-out
    {"MAT_CMPR", "TEX_CMPR", 1.0f, 0x100000, 0.0f, 0},
    {"MAT_I8", "TEX_I8", 1.0f, 0x2000, 0.0f, 0},          // subtractive
};

// The level's own materials, on its own textures: their emissive colour
// low, so that what the sun adds shows (the format tests' materials give off
// half their colour, which saturates a lit face).
struct LevelMaterial {
  const char* name;
  const char* texture;
  float emissive;
  float diffuse = 0.5f;
  uint32_t flags = 0;  // besides the default render flag
};
inline constexpr float kLevelEmissive = 0.12f;
inline constexpr const char* kCrate = "CRATE_MAT";
inline constexpr const char* kStone = "STONE_MAT";
inline constexpr const char* kEarth = "EARTH_MAT";
inline constexpr const char* kFur = "FUR_MAT";
inline constexpr const char* kSpray = "SPRAY_MAT";
inline constexpr const char* kLeaf = "LEAF_MAT";
inline constexpr LevelMaterial kLevelMaterials[] = {
    {kCrate, "TEX_CRATE", kLevelEmissive},
    {kStone, "TEX_STONE", kLevelEmissive},
    {kEarth, "TEX_EARTH", kLevelEmissive},
    // Given off enough to stand out from the grass unlit (the player's node
    // hangs under the world's root, outside the sun), short of glaring lit.
    {kFur, "TEX_FUR", 0.3f},
    // Water drops, added over what lies behind them: dim, so that a column
    // of them stays short of white.
    {kSpray, "TEX_SKY_FLOOR", 0.04f, 0.08f, 0x1000},
    // Hedge cards: cut out, in a darker green than the grass.
    {kLeaf, "TEX_EARTH", kLevelEmissive, 0.5f, 0x1},
};
void AddMaterials(BigFileWriter& writer);

}  // namespace DemoMaterials

#pragma once
// The renderer's built-in 8 x 8 font for debug and statistics text: one
// 128 x 128 texture of 223 white glyphs (byte values 32 to 254) made at
// start-up, on the material "ShadowMaterial", and the texture rectangle and
// size of each byte value.
#include <cstdint>

#include "engine/render/Material_K.h"

class FontString_K {
 public:
  static constexpr int kFirst = 32;
  static constexpr int kLast = 254;
  static constexpr int kSide = 128;

  struct Glyph {
    float uA = 0, vA = 0, uB = 0, vB = 0;  // normalised
    float width = 8, height = 8;            // pixels
    uint8_t present = 0;
  };

  // Makes the texture and the material, unless the material exists already.
  void Init();
  void MarkHandles();

  const Glyph& GetGlyph(unsigned char c) const { return glyphs_[c]; }
  Material_K* GetMaterial() const { return material_.GetPtr(); }
  const Material_KHdl& GetMaterialHdl() const { return material_; }
  // The 8 rows of a glyph's pixels, the leftmost pixel in the high bit.
  static void GetShape(int value, uint8_t rows[8]);

 private:
  Material_KHdl material_;
  Bitmap_KHdl bitmap_;
  Glyph glyphs_[256];
};

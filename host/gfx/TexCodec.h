#pragma once
// Decoding of the console's tiled texture formats at upload: each format is
// stored in tiles (8×4 texels for I8 and C8, 8×8 for C4 and block-compressed
// CMPR, 4×4 for the 16- and 32-bit formats), rows of tiles from the top,
// tiles left to right, 16-bit values big-endian. The decoders write linear
// RGBA8 (first row at the top); CMPR also converts to the S3TC (DXT1) blocks
// that the GL takes as they are.
#include <cstddef>
#include <cstdint>

namespace host::gfx {

struct TileShape {
  int w = 0, h = 0;       // texels of a tile
  int bytes = 0;          // bytes of a tile
};

// The tile of a texture format; all zero for a format the device does not know.
TileShape TileOf(uint8_t format);
// Bytes of a texture of that size: whole tiles; 0 for an unknown format.
std::size_t TexBufferSize(uint8_t format, long width, long height);

// A palette's entries as RGBA8 (256 entries at most; the rest left black).
// False when the palette holds fewer bytes than its entries need.
bool DecodeTlut(const void* tlut, std::size_t bytes, uint8_t tlutFormat, uint16_t entries, uint8_t out[256][4]);

// Tiled data of format (any but CMPR's S3TC path) to width × height RGBA8.
// False, writing nothing, when bytes is short of TexBufferSize or the format
// is unknown. Palette formats need the palette decoded by DecodeTlut.
bool DecodeToRgba8(uint8_t format, const void* data, std::size_t bytes, long width, long height,
                   const uint8_t (*palette)[4], uint8_t* out);

// I8 data to width × height bytes in rows (the GL reads each in every
// component). False when bytes is short of TexBufferSize.
bool UntileI8(const void* data, std::size_t bytes, long width, long height, uint8_t* out);

// CMPR data to DXT1 blocks in linear block order, ((width + 3) / 4) ×
// ((height + 3) / 4) blocks of 8 bytes. False when bytes is short.
bool CmprToDxt1(const void* data, std::size_t bytes, long width, long height, uint8_t* out);
std::size_t Dxt1Size(long width, long height);

// One DXT1 block to 4×4 RGBA8 texels (row stride 16 bytes).
void DecodeDxt1Block(const uint8_t block[8], uint8_t out[64]);

// Tests: true keeps the decoders to their SSE2 paths even where the
// processor has AVX2 (false, the default, uses it where there).
void UsePlainTexturePaths(bool plain);

// The console's 16-bit texel forms to RGBA8.
void Rgb565ToRgba8(uint16_t v, uint8_t out[4]);
void Rgb5a3ToRgba8(uint16_t v, uint8_t out[4]);

}  // namespace host::gfx

#pragma once
// Writes bitmap records (the 20-byte big-endian header, the tiled pixels and
// the palette) and tiles linear pictures into the graphics processor's form,
// block compression through a DXT1 encoder of our own.
#include <cstdint>
#include <vector>

struct BitmapRecord {
  int32_t sizeX = 0;
  int32_t sizeY = 0;
  // The stored data size; -1 writes the size of data, 0 asks the engine to
  // compute it, any other value is written as it is.
  int32_t dataSize = -1;
  uint8_t format = 0;
  uint8_t formatCopy = 0;
  uint8_t palFormat = 3;
  uint8_t transparency = 255;
  uint8_t mipLevels = 0;
  uint8_t reserved = 4;
  uint16_t flags = 0x14;
  std::vector<uint8_t> data;     // tiled
  std::vector<uint8_t> palette;  // 4 bytes an entry, formats 1 and 2
  int64_t truncate = -1;         // stops the record after that many bytes
};

class BitmapRecordWriter {
 public:
  static std::vector<uint8_t> Write(const BitmapRecord& r);

  // A linear picture in a bitmap format's own layout (as the bitmap's pixel
  // operations hold it: 4-bit pairs low half first, 16-bit values in native
  // order, bytes B, G, R(, A)) to the graphics processor's tiles: formats 1,
  // 2, 7 (A1R5G5B5 to RGB5A3: an opaque texel keeps its 5-bit colour, a
  // transparent one becomes 4-bit colour with alpha 0), 8, 10, 12, 13 and 15.
  // Empty for another format.
  static std::vector<uint8_t> Tile(uint8_t format, const void* linear, long width, long height);
  // Linear R, G, B, A texels to CMPR tiles: each 4×4 block DXT1-encoded, a
  // block with a texel of alpha below 128 in the three-colour mode.
  static std::vector<uint8_t> EncodeCMPR(const uint8_t* rgba, long width, long height);
  // One 4×4 block (row stride 16 bytes) in the S3TC byte layout.
  static void EncodeDxt1Block(const uint8_t rgba[64], uint8_t out[8]);
};

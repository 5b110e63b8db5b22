/*
 * Turns linear pixels into the tile order of the graphics processor and serialises a bitmap record
 * around bytes that are already tiled. Write does no tiling of its own, so the output of Tile or
 * EncodeCMPR has to be in the record's data beforehand. Tile leaves the walk over the picture and
 * its padding to the Tiles template and supplies a small lambda per format that converts one
 * texel. EncodeCMPR walks its 8×8 tiles itself, lets EncodeDxt1Block compress each 4×4 part, then
 * rearranges the 8 bytes for the console.
 */
#include "tools/bigfile/BitmapRecordWriter.h"

#include <cstring>
#include <utility>

#include "tools/bigfile/RecordBytes.h"

std::vector<uint8_t> BitmapRecordWriter::Write(const BitmapRecord& r) {
  std::vector<uint8_t> out;
  RecordBytes w{out};
  w.S32(r.sizeX);
  w.S32(r.sizeY);
  w.S32(r.dataSize == -1 ? static_cast<int32_t>(r.data.size()) : r.dataSize);
  out.push_back(r.format);
  out.push_back(r.formatCopy);
  out.push_back(r.palFormat);
  out.push_back(r.transparency);
  out.push_back(r.mipLevels);
  out.push_back(r.reserved);
  w.U16(r.flags);
  w.Raw(r.data.data(), r.data.size());
  w.Raw(r.palette.data(), r.palette.size());
  // The cut counts from the start of the record, header included: 10 leaves both sizes and two
  // bytes of the data size. A value at or past the end changes nothing.
  if (r.truncate >= 0 && static_cast<std::size_t>(r.truncate) < out.size()) out.resize(static_cast<std::size_t>(r.truncate));
  return out;
}

namespace {

// Lays texels out in tiles of tw × th, each texel written by put(x, y, out)
// (texels outside the picture stay zero).
template <class Put>
std::vector<uint8_t> Tiles(long width, long height, int tw, int th, int texelBytes, Put put) {
  // Rounds up to whole tiles: a 10×5 picture in 8×4 tiles takes 2×2 of them, 128 bytes at one byte
  // a texel.
  const long tx = (width + tw - 1) / tw, ty = (height + th - 1) / th;
  std::vector<uint8_t> out(static_cast<std::size_t>(tx * ty * tw * th * texelBytes));
  uint8_t* o = out.data();
  for (long by = 0; by < ty; ++by)
    for (long bx = 0; bx < tx; ++bx)
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x, o += texelBytes) {
          const long px = bx * tw + x, py = by * th + y;
          // The loop advances o for skipped texels too, so the ones inside the picture keep their
          // place in the tile.
          if (px < width && py < height) put(px, py, o);
        }
  return out;
}

uint16_t To565(const uint8_t* c) { return static_cast<uint16_t>(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3)); }

// Repeats the top bits of each channel in its low bits so that full scale stays full: red 31 gives
// 248 | 7 = 255, and 0 stays 0.
void From565(uint16_t v, int out[3]) {
  const int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
  out[0] = (r << 3) | (r >> 2);
  out[1] = (g << 2) | (g >> 4);
  out[2] = (b << 3) | (b >> 2);
}

}  // namespace

std::vector<uint8_t> BitmapRecordWriter::Tile(uint8_t format, const void* linear, long width, long height) {
  const auto* p = static_cast<const uint8_t*>(linear);
  // Copies the value out because linear need not be aligned for 16-bit reads; be16 then stores the
  // high byte first on any host.
  auto u16 = [&](long x, long y) {
    uint16_t v;
    std::memcpy(&v, p + 2 * (y * width + x), 2);
    return v;
  };
  auto be16 = [](uint8_t* o, uint16_t v) {
    o[0] = static_cast<uint8_t>(v >> 8);
    o[1] = static_cast<uint8_t>(v);
  };
  switch (format) {
    case 1: {
      // Two texels a byte: tiles are laid out per texel, then packed.
      std::vector<uint8_t> texels = Tiles(width, height, 8, 8, 1, [&](long x, long y, uint8_t* o) {
        // The index runs over the whole picture, without padding rows to a byte: at width 5 the
        // second row starts in the high half of byte 2.
        const long i = y * width + x;
        o[0] = (i & 1) ? p[i >> 1] >> 4 : p[i >> 1] & 15;
      });
      std::vector<uint8_t> out(texels.size() / 2);
      // The first texel of a pair goes into the high half here, the reverse of the linear form.
      for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>((texels[2 * i] << 4) | texels[2 * i + 1]);
      return out;
    }
    case 2:
    case 15: return Tiles(width, height, 8, 4, 1, [&](long x, long y, uint8_t* o) { o[0] = p[y * width + x]; });
    case 7:
      return Tiles(width, height, 4, 4, 2, [&](long x, long y, uint8_t* o) {
        const uint16_t v = u16(x, y);
        // A set top bit marks an opaque 5-bit colour in both forms, so the word passes unchanged.
        if (v & 0x8000) return be16(o, v);
        const unsigned r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        be16(o, static_cast<uint16_t>(((r >> 1) << 8) | ((g >> 1) << 4) | (b >> 1)));
      });
    case 8: return Tiles(width, height, 4, 4, 2, [&](long x, long y, uint8_t* o) { be16(o, u16(x, y)); });
    case 10:
      return Tiles(width, height, 4, 4, 2, [&](long x, long y, uint8_t* o) {
        const uint16_t v = u16(x, y);
        // The top four bits move down by one and lose their lowest bit, which leaves bit 15 clear
        // for the 4-bit colour mode: 0xF123 becomes 0x7123.
        be16(o, static_cast<uint16_t>(((v >> 1) & 0x7000) | (v & 0x0FFF)));
      });
    case 12:
    case 13: {
      // 64-byte tiles: the A, R pairs of the 16 texels, then their G, B pairs.
      const int n = format == 12 ? 4 : 3;
      std::vector<uint8_t> argb = Tiles(width, height, 4, 4, 4, [&](long x, long y, uint8_t* o) {
        const uint8_t* s = p + n * (y * width + x);
        o[0] = n == 4 ? s[3] : 255, o[1] = s[2], o[2] = s[1], o[3] = s[0];
      });
      std::vector<uint8_t> out(argb.size());
      for (std::size_t t = 0; t < out.size(); t += 64)
        for (int i = 0; i < 16; ++i) {
          // Texel 1 of a tile, bytes 4 to 7 of argb, ends up in bytes 2, 3, 34 and 35.
          out[t + 2 * i] = argb[t + 4 * i];
          out[t + 2 * i + 1] = argb[t + 4 * i + 1];
          out[t + 32 + 2 * i] = argb[t + 4 * i + 2];
          out[t + 32 + 2 * i + 1] = argb[t + 4 * i + 3];
        }
      return out;
    }
    default: return {};
  }
}

// Indices are matched by squared RGB distance against the colours decoded from the 565 ends, so
// the rounding of the ends counts in the choice. A block without an opaque texel gets both ends 0
// and index 3 throughout.
void BitmapRecordWriter::EncodeDxt1Block(const uint8_t rgba[64], uint8_t out[8]) {
  bool transparent = false;
  for (int i = 0; i < 16; ++i) transparent |= rgba[4 * i + 3] < 128;
  // The two opaque texels farthest apart are the ends of the line.
  int a = -1, b = -1, best = -1;
  for (int i = 0; i < 16; ++i) {
    if (rgba[4 * i + 3] < 128) continue;
    if (a < 0) a = b = i;
    for (int j = i; j < 16; ++j) {
      if (rgba[4 * j + 3] < 128) continue;
      int d = 0;
      for (int k = 0; k < 3; ++k) {
        const int e = rgba[4 * i + k] - rgba[4 * j + k];
        d += e * e;
      }
      if (d > best) best = d, a = i, b = j;
    }
  }
  uint16_t c0 = a < 0 ? 0 : To565(rgba + 4 * a), c1 = b < 0 ? 0 : To565(rgba + 4 * b);
  // Four colours need c0 > c1, three colours and transparency c0 <= c1.
  if (transparent ? c0 > c1 : c0 < c1) std::swap(c0, c1);
  // Equal ends would select the three-colour mode. Lowering c1 keeps c0 as the block's colour; at
  // 0 there is no lower value, so c0 becomes 1 and black texels match c1 instead.
  if (!transparent && c0 == c1) {
    // One colour: c0 > c1 keeps the four-colour mode with every index 0.
    if (c1 > 0)
      --c1;
    else
      ++c0;
  }
  int codes[4][3];
  From565(c0, codes[0]);
  From565(c1, codes[1]);
  for (int k = 0; k < 3; ++k) {
    if (transparent) {
      codes[2][k] = (codes[0][k] + codes[1][k]) / 2;
      codes[3][k] = 0;
    } else {
      codes[2][k] = (2 * codes[0][k] + codes[1][k]) / 3;
      codes[3][k] = (codes[0][k] + 2 * codes[1][k]) / 3;
    }
  }
  out[0] = static_cast<uint8_t>(c0), out[1] = static_cast<uint8_t>(c0 >> 8);
  out[2] = static_cast<uint8_t>(c1), out[3] = static_cast<uint8_t>(c1 >> 8);
  for (int y = 0; y < 4; ++y) {
    uint8_t row = 0;
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = rgba + 16 * y + 4 * x;
      int index = 3;
      // In the three-colour mode index 3 is the transparent one: texels below alpha 128 keep it,
      // and opaque texels may choose only from the first three.
      if (!transparent || p[3] >= 128) {
        int bestD = 1 << 30;
        for (int c = 0; c < (transparent ? 3 : 4); ++c) {
          int d = 0;
          for (int k = 0; k < 3; ++k) {
            const int e = p[k] - codes[c][k];
            d += e * e;
          }
          if (d < bestD) bestD = d, index = c;
        }
      }
      row = static_cast<uint8_t>(row | (index << (2 * x)));
    }
    out[4 + y] = row;
  }
}

// Each 8×8 tile holds four 8-byte blocks, so a 10×5 picture gives 2×1 tiles and 64 bytes. A width
// or height of 0 gives an empty result.
std::vector<uint8_t> BitmapRecordWriter::EncodeCMPR(const uint8_t* rgba, long width, long height) {
  const long tx = (width + 7) / 8, ty = (height + 7) / 8;
  std::vector<uint8_t> out(static_cast<std::size_t>(tx * ty * 32));
  uint8_t* o = out.data();
  for (long by = 0; by < ty; ++by)
    for (long bx = 0; bx < tx; ++bx)
      for (int sub = 0; sub < 4; ++sub, o += 8) {
        // Sub-blocks top left, top right, bottom left, bottom right; texels
        // past the picture repeat its last row and column.
        uint8_t block[64];
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x) {
            long px = bx * 8 + (sub & 1) * 4 + x, py = by * 8 + (sub >> 1) * 4 + y;
            if (px >= width) px = width - 1;
            if (py >= height) py = height - 1;
            std::memcpy(block + 16 * y + 4 * x, rgba + 4 * (py * width + px), 4);
          }
        uint8_t dxt[8];
        EncodeDxt1Block(block, dxt);
        // The console's layout: colours big-endian, the leftmost texel of a
        // row in the top bits.
        o[0] = dxt[1], o[1] = dxt[0], o[2] = dxt[3], o[3] = dxt[2];
        for (int r = 0; r < 4; ++r) {
          const uint8_t v = dxt[4 + r];
          // Reverses the order of the four 2-bit indices: 0, 1, 2, 3 from the left are 0xE4 in the
          // S3TC form and 0x1B here.
          o[4 + r] = static_cast<uint8_t>(((v & 3) << 6) | (((v >> 2) & 3) << 4) | (((v >> 4) & 3) << 2) | (v >> 6));
        }
      }
  return out;
}

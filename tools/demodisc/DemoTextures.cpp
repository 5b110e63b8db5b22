/*
 * Makes 32 × 32 test pictures and the level's own pictures by arithmetic and writes them as bitmap
 * records. Linear lays a banded picture out in one format's bytes, and Record tiles or compresses
 * those bytes and attaches the Palette. Rgba decodes the same Linear bytes back to the colours
 * expected on screen, so a change to the packing in Linear needs the matching change in Rgba.
 * LevelRgba computes the level looks directly as R, G, B, A, and AddTextures reorders them for
 * format 13.
 */
#include "tools/demodisc/DemoTextures.h"

#include <cstring>

#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/BitmapRecordWriter.h"

namespace DemoTextures {

namespace {

constexpr long kN = kSize * kSize;

// Repeats the top bits in the low ones, so 31 becomes 255 and 4 becomes 33; shifting right by 3
// gives the 5-bit value back.
uint8_t X5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
uint8_t X6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// Eight colours whose components survive 5- and 6-bit storage unchanged.
const uint8_t kColors[8][3] = {{X5(31), X6(8), X5(4)},  {X5(4), X6(50), X5(8)},   {X5(6), X6(16), X5(30)},
                               {X5(31), X6(63), X5(0)}, {X5(0), X6(40), X5(28)},  {X5(20), X6(0), X5(25)},
                               {X5(31), X6(63), X5(31)}, {X5(2), X6(4), X5(2)}};

// The colour number of texel (x, y): diagonal bands, two colours in every
// 4 × 4 block so that block compression keeps them exactly.
int Band(long x, long y) {
  const long bx = x / 4, by = y / 4;
  const int base = static_cast<int>((bx + by) % 8);
  // Texel (5, 2) has base 1, but 1 > 2 fails, so it takes colour 4. The block's own diagonal
  // counts with the second colour.
  return (x % 4) > (y % 4) ? base : (base + 3) % 8;
}

// The index counts texels, not bytes, and out must already have its full size. The bytes go in
// host order, as Rgba reads them back.
void Put16(std::vector<uint8_t>& out, long i, uint16_t v) { std::memcpy(&out[static_cast<std::size_t>(2 * i)], &v, 2); }

}  // namespace

std::vector<uint8_t> Palette(uint8_t format) {
  const int entries = format == 1 ? 16 : format == 2 ? 256 : 0;
  std::vector<uint8_t> p(static_cast<std::size_t>(entries) * 4);
  for (int i = 0; i < entries; ++i) {
    // The casts wrap modulo 256: entry 7 gets red 259 - 256 = 3, and green goes below zero from
    // entry 24 on.
    p[4 * i] = static_cast<uint8_t>(i * 37);
    p[4 * i + 1] = static_cast<uint8_t>(255 - i * 11);
    p[4 * i + 2] = static_cast<uint8_t>(i * 73 + 20);
    p[4 * i + 3] = static_cast<uint8_t>(i % 5 == 4 ? 128 : 255);
  }
  return p;
}

std::vector<uint8_t> Linear(uint8_t format) {
  std::vector<uint8_t> out;
  for (long i = 0; i < kN; ++i) {
    const long x = i % kSize, y = i / kSize;
    const int band = Band(x, y);
    const uint8_t* c = kColors[band];
    switch (format) {
      case 1:
        // Sized at the first texel, since the half-bytes are ORed into zeros.
        if (out.empty()) out.assign(static_cast<std::size_t>(kN / 2), 0);
        // Even texels take the low half: in row 0, texel 4 is 4 and texel 5 is 1, so byte 2
        // becomes 0x14. The sum is at most 7 + 6 = 13.
        out[static_cast<std::size_t>(i / 2)] |= static_cast<uint8_t>(((band + 2 * (y / 8)) & 15) << ((i & 1) * 4));
        break;
      // May wrap, as at (27, 27), where 203 + 54 = 257 gives 1; any byte is a valid index into the
      // 256 entries.
      case 2: out.push_back(static_cast<uint8_t>(band * 29 + x + y)); break;
      case 7:
      case 8:
      case 10: {
        if (out.empty()) out.assign(static_cast<std::size_t>(kN * 2), 0);
        uint16_t v;
        if (format == 7)  // the last band is transparent
          v = static_cast<uint16_t>((band == 7 ? 0 : 0x8000) | ((c[0] >> 3) << 10) | ((c[1] >> 3) << 5) | (c[2] >> 3));
        else if (format == 8)
          v = static_cast<uint16_t>(((c[0] >> 3) << 11) | ((c[1] >> 2) << 5) | (c[2] >> 3));
        else
          v = static_cast<uint16_t>(((band * 2) << 12) | ((c[0] >> 4) << 8) | ((c[1] >> 4) << 4) | (c[2] >> 4));
        Put16(out, i, v);
        break;
      }
      case 12: out.insert(out.end(), {c[2], c[1], c[0], static_cast<uint8_t>(255 - band * 16)}); break;
      case 13: out.insert(out.end(), {c[2], c[1], c[0]}); break;
      case 14: out.insert(out.end(), {c[0], c[1], c[2], 255}); break;
      // At most 7 * 32 + 31 = 255, so this sum does not wrap.
      case 15: out.push_back(static_cast<uint8_t>(band * 32 + x)); break;
      default: return {};
    }
  }
  return out;
}

// For a format Linear does not know, lin is empty and is not read; the result is then all zeros at
// full size.
std::vector<uint8_t> Rgba(uint8_t format) {
  const std::vector<uint8_t> lin = Linear(format);
  const std::vector<uint8_t> pal = Palette(format);
  std::vector<uint8_t> out(static_cast<std::size_t>(kN) * 4);
  for (long i = 0; i < kN; ++i) {
    uint8_t* o = &out[static_cast<std::size_t>(4 * i)];
    uint16_t v = 0;
    // Only these formats have two bytes a texel; format 1 has 512 bytes in all, so this read would
    // run past its end.
    if (format == 7 || format == 8 || format == 10) std::memcpy(&v, &lin[static_cast<std::size_t>(2 * i)], 2);
    switch (format) {
      case 1:
      case 2: {
        const int index = format == 1 ? (lin[static_cast<std::size_t>(i / 2)] >> ((i & 1) * 4)) & 15 : lin[static_cast<std::size_t>(i)];
        std::memcpy(o, &pal[static_cast<std::size_t>(4 * index)], 4);
        break;
      }
      case 7:
        if (v & 0x8000) {
          o[0] = X5((v >> 10) & 31), o[1] = X5((v >> 5) & 31), o[2] = X5(v & 31), o[3] = 255;
        } else {
          // With the top bit clear, the upper four of each five bits count, times 17 to span 0 to
          // 255. Band 7's red 16 is stored as 2, read as 1 and shown as 17.
          o[0] = static_cast<uint8_t>(((v >> 11) & 15) * 17), o[1] = static_cast<uint8_t>(((v >> 6) & 15) * 17);
          o[2] = static_cast<uint8_t>(((v >> 1) & 15) * 17), o[3] = 0;
        }
        break;
      case 8: o[0] = X5(v >> 11), o[1] = X6((v >> 5) & 63), o[2] = X5(v & 31), o[3] = 255; break;
      case 10: {
        // Alpha keeps its top three bits.
        const unsigned a3 = (v >> 13) & 7;
        o[0] = static_cast<uint8_t>(((v >> 8) & 15) * 17), o[1] = static_cast<uint8_t>(((v >> 4) & 15) * 17);
        // The three bits are repeated to fill the byte: 7 gives 255 and 3 gives 109. Linear stores
        // band * 2 as alpha, so the bit dropped here is zero.
        o[2] = static_cast<uint8_t>((v & 15) * 17), o[3] = static_cast<uint8_t>((a3 << 5) | (a3 << 2) | (a3 >> 1));
        break;
      }
      case 12: o[0] = lin[4 * i + 2], o[1] = lin[4 * i + 1], o[2] = lin[4 * i], o[3] = lin[4 * i + 3]; break;
      case 13: o[0] = lin[3 * i + 2], o[1] = lin[3 * i + 1], o[2] = lin[3 * i], o[3] = 255; break;
      // Copied without a decoding step, which holds only while Band keeps two colours a block and
      // kColors survives the 5- and 6-bit storage.
      case 14: std::memcpy(o, &lin[static_cast<std::size_t>(4 * i)], 4); break;
      case 15: o[0] = o[1] = o[2] = o[3] = lin[static_cast<std::size_t>(i)]; break;
      default: break;
    }
  }
  return out;
}

std::vector<uint8_t> Record(uint8_t format) {
  const std::vector<uint8_t> lin = Linear(format);
  BitmapRecord r;
  r.sizeX = r.sizeY = static_cast<int32_t>(kSize);
  r.format = r.formatCopy = format;
  r.flags = 0x10;  // nearest texels
  // The CMPR encoder takes Linear's R, G, B, A texels; the other formats are already packed and
  // only need tiling.
  r.data = format == 14 ? BitmapRecordWriter::EncodeCMPR(lin.data(), kSize, kSize)
                        : BitmapRecordWriter::Tile(format, lin.data(), kSize, kSize);
  r.palette = Palette(format);
  // These three formats carry alpha in the texels themselves.
  if (format == 7 || format == 10 || format == 12) r.transparency = 2;
  return BitmapRecordWriter::Write(r);
}

namespace {

// A small fixed hash of the texel, for the grain of the natural looks (the
// same disc every time).
int Grain(long x, long y, int salt) {
  uint32_t h = static_cast<uint32_t>(x * 73856093L) ^ static_cast<uint32_t>(y * 19349663L) ^
               static_cast<uint32_t>(salt * 83492791);
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<int>(h % 21u) - 10;  // -10 to 10
}

// Saturates, where a bare cast would wrap: 260 gives 255, not 4.
uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

void Put(uint8_t* o, int r, int g, int b) { o[0] = Clamp(r), o[1] = Clamp(g), o[2] = Clamp(b), o[3] = 255; }

// t runs from 0 (all a) to 1 (all b); the added half makes the cast round to nearest.
void Blend(uint8_t* o, const uint8_t* a, const uint8_t* b, float t) {
  for (int c = 0; c < 3; ++c) o[c] = Clamp(static_cast<int>(a[c] + (b[c] - a[c]) * t + 0.5f));
  o[3] = 255;
}

}  // namespace

std::vector<uint8_t> LevelRgba(Look look) {
  std::vector<uint8_t> out(static_cast<std::size_t>(kN) * 4);
  for (long i = 0; i < kN; ++i) {
    const long x = i % kSize, y = i / kSize;
    uint8_t* o = &out[static_cast<std::size_t>(4 * i)];
    // The look's number is the salt, so reordering the enum changes the grain.
    const int g = Grain(x, y, static_cast<int>(look));
    switch (look) {
      case Look::kGrass: Put(o, 84 + g / 2, 120 + g, 56 + g / 2); break;
      case Look::kEarth: Put(o, 74 + g / 2, 108 + g, 50 + g / 3); break;
      case Look::kCrate: {
        // Planks four texels high between dark seams, a frame around the face.
        const bool frame = x < 2 || y < 2 || x >= kSize - 2 || y >= kSize - 2;
        // Rows 7, 15 and 23 are seams; row 31 belongs to the frame, which is tested first.
        const bool seam = y % 8 == 7;
        // From -4 to 4, shifted from plank to plank: (4, 9) gives (12 + 11) % 9 - 4 = 1.
        const int ring = static_cast<int>((x * 3 + (y / 8) * 11) % 9) - 4;
        if (frame) Put(o, 110 + g / 2, 74 + g / 2, 40);
        else if (seam) Put(o, 92, 60, 32);
        else Put(o, 168 + ring * 2 + g / 2, 122 + ring + g / 2, 70 + g / 3);
        break;
      }
      case Look::kStone: {
        // Courses of blocks in a running bond.
        const bool joint = y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0;
        // Upright joints stand at x = 0 and 16 in even courses, 8 and 24 in odd ones. They stay at
        // 128, while blocks range from 152 to 172.
        const int v = joint ? 128 : 162 + g;
        Put(o, v, v - 4, v - 10);
        break;
      }
      case Look::kFur: Put(o, 160 + g, 88 + g / 2, 30 + g / 3); break;
      // Dividing by 31 rather than 32 makes the last texel exactly the horizon colour.
      case Look::kSkySideU: Blend(o, kZenith, kHorizon, static_cast<float>(x) / (kSize - 1)); break;
      case Look::kSkySideV: Blend(o, kZenith, kHorizon, static_cast<float>(y) / (kSize - 1)); break;
      case Look::kSkyTop: Put(o, kZenith[0], kZenith[1], kZenith[2]); break;
      case Look::kSkyFloor: Put(o, kHorizon[0], kHorizon[1], kHorizon[2]); break;
    }
  }
  return out;
}

void AddTextures(BigFileWriter& writer) {
  for (const Texture& t : kTextures) writer.AddRecord("Bitmap_K", t.name, {}, Record(t.format));
  for (const LevelTexture& t : kLevelTextures) {
    const std::vector<uint8_t> rgba = LevelRgba(t.look);
    std::vector<uint8_t> bgr;
    bgr.reserve(static_cast<std::size_t>(kN) * 3);
    // Format 13 is stored B, G, R; the alpha dropped here is 255 throughout.
    for (long i = 0; i < kN; ++i) bgr.insert(bgr.end(), {rgba[4 * i + 2], rgba[4 * i + 1], rgba[4 * i]});
    BitmapRecord r;
    r.sizeX = r.sizeY = static_cast<int32_t>(kSize);
    r.format = r.formatCopy = 13;
    r.data = BitmapRecordWriter::Tile(13, bgr.data(), kSize, kSize);
    writer.AddRecord("Bitmap_K", t.name, {}, BitmapRecordWriter::Write(r));
  }
}

}  // namespace DemoTextures

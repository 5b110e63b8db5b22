#include "host/gfx/TexCodec.h"

#include <immintrin.h>

#include <cstring>

#include "host/gfx/Gfx.h"

namespace host::gfx {

namespace {

inline uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Whether the processor's AVX2 (and so SSSE3's byte shuffles) may be used;
// the plain paths need SSE2 only.
bool gWide = __builtin_cpu_supports("avx2");

inline uint8_t X5(unsigned v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }
inline uint8_t X6(unsigned v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }
inline uint8_t X4(unsigned v) { return static_cast<uint8_t>(v * 17); }
inline uint8_t X3(unsigned v) { return static_cast<uint8_t>((v << 5) | (v << 2) | (v >> 1)); }

inline void Store(uint8_t* out, uint32_t rgba) { std::memcpy(out, &rgba, 4); }

// The RGBA8 texel (as a word in memory order) of every 16-bit texel value.
struct Tables {
  uint32_t rgb565[65536];
  uint32_t rgb5a3[65536];
};
void Rgb565ToRgba8Impl(uint16_t v, uint8_t out[4]);
void Rgb5a3ToRgba8Impl(uint16_t v, uint8_t out[4]);
const Tables& Luts() {
  static const Tables* t = [] {
    auto* m = new Tables;
    for (uint32_t v = 0; v < 65536; ++v) {
      uint8_t c[4];
      Rgb565ToRgba8Impl(static_cast<uint16_t>(v), c);
      std::memcpy(&m->rgb565[v], c, 4);
      Rgb5a3ToRgba8Impl(static_cast<uint16_t>(v), c);
      std::memcpy(&m->rgb5a3[v], c, 4);
    }
    return m;
  }();
  return *t;
}

// One CMPR block to a DXT1 block: the colours are little-endian there, and the
// console keeps a row's leftmost texel in the top bits where S3TC keeps it in
// the bottom ones.
struct Reversed {
  uint8_t v[256];
  Reversed() {
    for (int i = 0; i < 256; ++i)
      v[i] = static_cast<uint8_t>(((i >> 6) & 3) | (((i >> 4) & 3) << 2) | (((i >> 2) & 3) << 4) | ((i & 3) << 6));
  }
};
const Reversed kRev;

inline void BlockToDxt1(const uint8_t* s, uint8_t* d) {
  d[0] = s[1], d[1] = s[0], d[2] = s[3], d[3] = s[2];
  d[4] = kRev.v[s[4]], d[5] = kRev.v[s[5]], d[6] = kRev.v[s[6]], d[7] = kRev.v[s[7]];
}

// Two CMPR blocks to DXT1 blocks as BlockToDxt1 makes them: in each block
// the two colours' bytes swapped, and the four 2-bit codes of each index
// byte in reverse order.
inline __m128i BlocksToDxt1(__m128i v) {
  const __m128i colours = _mm_set_epi32(0, -1, 0, -1);
  const __m128i swapped = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
  const __m128i m33 = _mm_set1_epi8(0x33), m0f = _mm_set1_epi8(0x0F);
  __m128i r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 2), m33), _mm_slli_epi16(_mm_and_si128(v, m33), 2));
  r = _mm_or_si128(_mm_and_si128(_mm_srli_epi16(r, 4), m0f), _mm_slli_epi16(_mm_and_si128(r, m0f), 4));
  return _mm_or_si128(_mm_and_si128(colours, swapped), _mm_andnot_si128(colours, r));
}

void Rgb565ToRgba8Impl(uint16_t v, uint8_t out[4]) {
  out[0] = X5(v >> 11);
  out[1] = X6((v >> 5) & 0x3F);
  out[2] = X5(v & 0x1F);
  out[3] = 255;
}

void Rgb5a3ToRgba8Impl(uint16_t v, uint8_t out[4]) {
  if (v & 0x8000) {
    out[0] = X5((v >> 10) & 0x1F);
    out[1] = X5((v >> 5) & 0x1F);
    out[2] = X5(v & 0x1F);
    out[3] = 255;
  } else {
    out[0] = X4((v >> 8) & 0xF);
    out[1] = X4((v >> 4) & 0xF);
    out[2] = X4(v & 0xF);
    out[3] = X3((v >> 12) & 0x7);
  }
}

// Decodes tiles of W x H texels into out, whose rows hold tilesX tiles, by
// fn(tile, x, y), the word of texel (x, y) of a tile.
template <int W, int H, int Bytes, class Fn>
void Tiles(const uint8_t* src, long tilesX, long tilesY, uint8_t* out, Fn&& fn) {
  const std::size_t stride = static_cast<std::size_t>(tilesX) * W * 4;
  for (long ty = 0; ty < tilesY; ++ty) {
    uint8_t* rowOut = out + static_cast<std::size_t>(ty) * H * stride;
    for (long tx = 0; tx < tilesX; ++tx, src += Bytes) {
      uint8_t* o = rowOut + static_cast<std::size_t>(tx) * W * 4;
      for (int y = 0; y < H; ++y) {
        uint32_t words[W];
        for (int x = 0; x < W; ++x) words[x] = fn(src, x, y);
        std::memcpy(o + static_cast<std::size_t>(y) * stride, words, sizeof words);
      }
    }
  }
}

// Two rows of a 4 x 4 tile (eight texels, 16-bit lanes) as RGBA8 words:
// each lane's red and green, then its blue and alpha, go to rows y and y + 1.
inline void StoreTwoRows(__m128i rg, __m128i ba, uint8_t* o, std::size_t stride) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi16(rg, ba));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o + stride), _mm_unpackhi_epi16(rg, ba));
}

// A field of 5 or 6 bits (in the low bits of each lane) widened to 8 by
// repeating its bits, as the console does.
inline __m128i Widen5(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 3), _mm_srli_epi16(v, 2)); }
inline __m128i Widen6(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 2), _mm_srli_epi16(v, 4)); }

// RGB565 and RGBA8 of whole 4 x 4 tiles, eight texels at a time
// (the same values as the per-texel functions, bit for bit).
template <uint8_t format>
inline void WideTiles(const uint8_t* src, long tilesX, long tilesY, uint8_t* out) {
  const std::size_t stride = static_cast<std::size_t>(tilesX) * 16;
  const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63);
  const __m128i alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
  constexpr int tileBytes = format == kTexRGBA8 ? 64 : 32;
  for (long ty = 0; ty < tilesY; ++ty) {
    uint8_t* rowOut = out + static_cast<std::size_t>(ty) * 4 * stride;
    for (long tx = 0; tx < tilesX; ++tx, src += tileBytes) {
      uint8_t* o = rowOut + static_cast<std::size_t>(tx) * 16;
      for (int half = 0; half < 2; ++half, o += 2 * stride) {
        const __m128i* s = reinterpret_cast<const __m128i*>(src + 16 * half);
        if constexpr (format == kTexRGBA8) {
          // A, R pairs of the 16 texels, then their G, B pairs.
          const __m128i ar = _mm_loadu_si128(s), gb = _mm_loadu_si128(s + 2);
          StoreTwoRows(_mm_or_si128(_mm_srli_epi16(ar, 8), _mm_slli_epi16(gb, 8)),
                       _mm_or_si128(_mm_srli_epi16(gb, 8), _mm_slli_epi16(ar, 8)), o, stride);
        } else {
          __m128i v = _mm_loadu_si128(s);
          v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));  // big-endian
          const __m128i r = Widen5(_mm_srli_epi16(v, 11));
          const __m128i g = Widen6(_mm_and_si128(_mm_srli_epi16(v, 5), m6));
          const __m128i b = Widen5(_mm_and_si128(v, m5));
          StoreTwoRows(_mm_or_si128(r, _mm_slli_epi16(g, 8)), _mm_or_si128(b, alpha), o, stride);
        }
      }
    }
  }
}

__attribute__((target("avx2"))) inline __m256i Widen5Wide(__m256i v) {
  return _mm256_or_si256(_mm256_slli_epi16(v, 3), _mm256_srli_epi16(v, 2));
}

// RGB5A3 of whole 4 x 4 tiles, a tile (16 texels) at a time: both forms
// worked out for every texel and the one its top bit names kept.
__attribute__((target("avx2"))) void Rgb5a3TilesWide(const uint8_t* src, long tilesX, long tilesY, uint8_t* out) {
  const std::size_t stride = static_cast<std::size_t>(tilesX) * 16;
  const __m256i swap = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7, 6,
                                        9, 8, 11, 10, 13, 12, 15, 14);
  const __m256i m5 = _mm256_set1_epi16(31), m4 = _mm256_set1_epi16(15), m3 = _mm256_set1_epi16(7);
  const __m256i high4 = _mm256_set1_epi16(0x0F00), alpha = _mm256_set1_epi16(static_cast<short>(0xFF00));
  const __m256i x17 = _mm256_set1_epi16(17);
  for (long ty = 0; ty < tilesY; ++ty) {
    uint8_t* rowOut = out + static_cast<std::size_t>(ty) * 4 * stride;
    for (long tx = 0; tx < tilesX; ++tx, src += 32) {
      uint8_t* o = rowOut + static_cast<std::size_t>(tx) * 16;
      const __m256i v = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src)), swap);
      // Opaque: 5 bits a colour.
      const __m256i r5 = Widen5Wide(_mm256_and_si256(_mm256_srli_epi16(v, 10), m5));
      const __m256i g5 = Widen5Wide(_mm256_and_si256(_mm256_srli_epi16(v, 5), m5));
      const __m256i b5 = Widen5Wide(_mm256_and_si256(v, m5));
      const __m256i rgOpaque = _mm256_or_si256(r5, _mm256_slli_epi16(g5, 8));
      const __m256i baOpaque = _mm256_or_si256(b5, alpha);
      // Translucent: 4 bits a colour (times 17, each byte alone), 3 of alpha.
      const __m256i rg4 = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi16(v, 8), m4),
                                          _mm256_and_si256(_mm256_slli_epi16(v, 4), high4));
      const __m256i a3 = _mm256_and_si256(_mm256_srli_epi16(v, 12), m3);
      const __m256i a8 = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(a3, 5), _mm256_slli_epi16(a3, 2)),
                                         _mm256_srli_epi16(a3, 1));
      const __m256i rgClear = _mm256_mullo_epi16(rg4, x17);
      const __m256i baClear = _mm256_or_si256(_mm256_mullo_epi16(_mm256_and_si256(v, m4), x17), _mm256_slli_epi16(a8, 8));
      const __m256i opaque = _mm256_srai_epi16(v, 15);
      const __m256i rg = _mm256_blendv_epi8(rgClear, rgOpaque, opaque);
      const __m256i ba = _mm256_blendv_epi8(baClear, baOpaque, opaque);
      // Rows 0 and 2 of the tile, then 1 and 3.
      const __m256i even = _mm256_unpacklo_epi16(rg, ba), odd = _mm256_unpackhi_epi16(rg, ba);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(even));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + stride), _mm256_castsi256_si128(odd));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * stride), _mm256_extracti128_si256(even, 1));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 3 * stride), _mm256_extracti128_si256(odd, 1));
    }
  }
}

// For each index byte of a CMPR block row (leftmost texel in the top bits),
// the byte shuffle that picks each texel's RGBA8 word out of the block's four.
struct RowShuffles {
  alignas(16) uint8_t pick[256][16];
  RowShuffles() {
    for (int b = 0; b < 256; ++b)
      for (int x = 0; x < 4; ++x)
        for (int j = 0; j < 4; ++j) pick[b][4 * x + j] = static_cast<uint8_t>(4 * ((b >> (6 - 2 * x)) & 3) + j);
  }
};
const RowShuffles kRowShuffles;

// CMPR of whole 8 x 8 tiles decoded a tile (four blocks) at a time: the four
// blocks' colours worked out together, as DecodeDxt1Block does, then each
// row of four texels shuffled out of its block's colours.
__attribute__((target("ssse3"))) void CmprTilesWide(const uint8_t* src, long tilesX, long tilesY, uint8_t* out) {
  const std::size_t row = static_cast<std::size_t>(tilesX) * 32;
  // Colour 0 and 1 of each block (big-endian) as 16-bit lanes.
  const __m128i gatherLo = _mm_setr_epi8(1, 0, 3, 2, 9, 8, 11, 10, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i gatherHi = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, 1, 0, 3, 2, 9, 8, 11, 10);
  const __m128i m5 = _mm_set1_epi16(31), m6 = _mm_set1_epi16(63), sign = _mm_set1_epi16(static_cast<short>(0x8000));
  const __m128i first = _mm_set1_epi32(0xFFFF), alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
  // (x * 21856) >> 16 is x / 3 for every sum of three channels (0 to 765).
  const __m128i third = _mm_set1_epi16(21856);
  for (long ty = 0; ty < tilesY; ++ty) {
    uint8_t* rowOut = out + static_cast<std::size_t>(ty) * 8 * row;
    for (long tx = 0; tx < tilesX; ++tx, src += 32) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16));
      const __m128i v = _mm_or_si128(_mm_shuffle_epi8(a, gatherLo), _mm_shuffle_epi8(b, gatherHi));
      // Each lane's partner: colour 1 beside colour 0 and the other way round.
      auto partner = [](__m128i x) { return _mm_or_si128(_mm_srli_epi32(x, 16), _mm_slli_epi32(x, 16)); };
      // Four colours when colour 0 is the greater, else three and transparent black.
      __m128i four = _mm_cmpgt_epi16(_mm_xor_si128(v, sign), _mm_xor_si128(partner(v), sign));
      four = _mm_and_si128(four, first);
      four = _mm_or_si128(four, _mm_slli_epi32(four, 16));
      const __m128i r = _mm_srli_epi16(v, 11), g = _mm_and_si128(_mm_srli_epi16(v, 5), m6), bl = _mm_and_si128(v, m5);
      const __m128i r8 = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
      const __m128i g8 = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
      const __m128i b8 = _mm_or_si128(_mm_slli_epi16(bl, 3), _mm_srli_epi16(bl, 2));
      // Colours 2 and 3 in the lanes of 0 and 1: a third of the way from each
      // end, or halfway (in colour 2 only).
      auto mix = [&](__m128i x) {
        const __m128i p = partner(x);
        const __m128i thirds = _mm_mulhi_epu16(_mm_add_epi16(_mm_add_epi16(x, x), p), third);
        const __m128i half = _mm_and_si128(_mm_srli_epi16(_mm_add_epi16(x, p), 1), first);
        return _mm_or_si128(_mm_and_si128(four, thirds), _mm_andnot_si128(four, half));
      };
      const __m128i rgEnds = _mm_or_si128(r8, _mm_slli_epi16(g8, 8)), baEnds = _mm_or_si128(b8, alpha);
      const __m128i rgMixed = _mm_or_si128(mix(r8), _mm_slli_epi16(mix(g8), 8));
      const __m128i baMixed = _mm_or_si128(mix(b8), _mm_and_si128(alpha, _mm_or_si128(four, first)));
      const __m128i ends01 = _mm_unpacklo_epi16(rgEnds, baEnds), ends23 = _mm_unpackhi_epi16(rgEnds, baEnds);
      const __m128i mixed01 = _mm_unpacklo_epi16(rgMixed, baMixed), mixed23 = _mm_unpackhi_epi16(rgMixed, baMixed);
      const __m128i colours[4] = {_mm_unpacklo_epi64(ends01, mixed01), _mm_unpackhi_epi64(ends01, mixed01),
                                  _mm_unpacklo_epi64(ends23, mixed23), _mm_unpackhi_epi64(ends23, mixed23)};
      uint8_t* o = rowOut + static_cast<std::size_t>(tx) * 32;
      for (int k = 0; k < 4; ++k) {
        const uint8_t* codes = src + 8 * k + 4;
        uint8_t* d = o + static_cast<std::size_t>(k >> 1) * 4 * row + static_cast<std::size_t>(k & 1) * 16;
        for (int y = 0; y < 4; ++y)
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d + y * row),
                           _mm_shuffle_epi8(colours[k], _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                            kRowShuffles.pick[codes[y]]))));
      }
    }
  }
}

// CMPR tiles to DXT1 blocks as BlocksToDxt1 makes them, a tile at a time: the
// colours' bytes swapped by a shuffle, each index byte reversed through two
// nibble lookups.
__attribute__((target("avx2"))) void CmprToDxt1Wide(const uint8_t* src, long tilesX, long tilesY, uint8_t* out) {
  const std::size_t row = static_cast<std::size_t>(tilesX) * 16;
  const __m256i colours = _mm256_setr_epi8(1, 0, 3, 2, -1, -1, -1, -1, 9, 8, 11, 10, -1, -1, -1, -1, 1, 0, 3, 2, -1, -1,
                                           -1, -1, 9, 8, 11, 10, -1, -1, -1, -1);
  // A byte's low nibble holds its last two codes, which go to the top, and
  // its high nibble the first two, which go to the bottom.
  const __m256i fromLow = _mm256_setr_epi8(0x00, 0x40, (char)0x80, (char)0xC0, 0x10, 0x50, (char)0x90, (char)0xD0, 0x20,
                                           0x60, (char)0xA0, (char)0xE0, 0x30, 0x70, (char)0xB0, (char)0xF0, 0x00, 0x40,
                                           (char)0x80, (char)0xC0, 0x10, 0x50, (char)0x90, (char)0xD0, 0x20, 0x60,
                                           (char)0xA0, (char)0xE0, 0x30, 0x70, (char)0xB0, (char)0xF0);
  const __m256i fromHigh = _mm256_setr_epi8(0x0, 0x4, 0x8, 0xC, 0x1, 0x5, 0x9, 0xD, 0x2, 0x6, 0xA, 0xE, 0x3, 0x7, 0xB,
                                            0xF, 0x0, 0x4, 0x8, 0xC, 0x1, 0x5, 0x9, 0xD, 0x2, 0x6, 0xA, 0xE, 0x3, 0x7,
                                            0xB, 0xF);
  const __m256i nibble = _mm256_set1_epi8(0x0F), codes = _mm256_set1_epi64x(static_cast<long long>(0xFFFFFFFF00000000ull));
  for (long ty = 0; ty < tilesY; ++ty) {
    uint8_t* o = out + static_cast<std::size_t>(ty) * 2 * row;
    for (long tx = 0; tx < tilesX; ++tx, src += 32, o += 16) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
      const __m256i lo = _mm256_shuffle_epi8(fromLow, _mm256_and_si256(v, nibble));
      const __m256i hi = _mm256_shuffle_epi8(fromHigh, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
      const __m256i d = _mm256_or_si256(_mm256_shuffle_epi8(v, colours), _mm256_and_si256(_mm256_or_si256(lo, hi), codes));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(d));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o + row), _mm256_extracti128_si256(d, 1));
    }
  }
}

// The formats decoded to RGBA8 words, for a texture of whole tiles; false
// for another format (I8, whose rows the general path copies as fast).
bool DecodeWholeTiles(uint8_t format, const uint8_t* src, long tilesX, long tilesY, const uint8_t (*palette)[4],
                      uint8_t* out) {
  switch (format) {
    case kTexC8:
    case kTexC4: {
      uint32_t pal[256];
      for (int i = 0; i < 256; ++i) std::memcpy(&pal[i], palette[i], 4);
      if (format == kTexC8) {
        // A tile row's eight indices read as one word, its texels stored two
        // at a time.
        const std::size_t stride = static_cast<std::size_t>(tilesX) * 8 * 4;
        for (long ty = 0; ty < tilesY; ++ty) {
          uint8_t* rowOut = out + static_cast<std::size_t>(ty) * 4 * stride;
          for (long tx = 0; tx < tilesX; ++tx, src += 32)
            for (int y = 0; y < 4; ++y) {
              uint64_t idx;
              std::memcpy(&idx, src + 8 * y, 8);
              uint8_t* d = rowOut + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(tx) * 32;
              for (int x = 0; x < 8; x += 2, idx >>= 16) {
                const uint64_t pair = pal[idx & 255] | (uint64_t{pal[(idx >> 8) & 255]} << 32);
                std::memcpy(d + 4 * x, &pair, 8);
              }
            }
        }
        return true;
      }
      // A byte holds two texels, the first in its high half: one lookup of
      // both a byte.
      uint64_t pairs[256];
      for (int b = 0; b < 256; ++b) pairs[b] = pal[b >> 4] | (uint64_t{pal[b & 0xF]} << 32);
      const std::size_t stride = static_cast<std::size_t>(tilesX) * 8 * 4;
      for (long ty = 0; ty < tilesY; ++ty) {
        uint8_t* rowOut = out + static_cast<std::size_t>(ty) * 8 * stride;
        for (long tx = 0; tx < tilesX; ++tx, src += 32)
          for (int y = 0; y < 8; ++y) {
            const uint64_t row[4] = {pairs[src[4 * y]], pairs[src[4 * y + 1]], pairs[src[4 * y + 2]],
                                     pairs[src[4 * y + 3]]};
            std::memcpy(rowOut + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(tx) * 32, row,
                        sizeof row);
          }
      }
      return true;
    }
    case kTexRGB565: WideTiles<kTexRGB565>(src, tilesX, tilesY, out); return true;
    case kTexRGB5A3:
      if (gWide) {
        Rgb5a3TilesWide(src, tilesX, tilesY, out);
        return true;
      }
      // With SSE2 alone, eight texels at a time take more operations than a
      // table of every value takes lookups.
      {
      const uint32_t* lut = Luts().rgb5a3;
      Tiles<4, 4, 32>(src, tilesX, tilesY, out, [lut](const uint8_t* t, int x, int y) { return lut[Be16(t + y * 8 + 2 * x)]; });
      return true;
    }
    case kTexRGBA8: WideTiles<kTexRGBA8>(src, tilesX, tilesY, out); return true;
    case kTexCMPR:
      if (!gWide) return false;
      CmprTilesWide(src, tilesX, tilesY, out);
      return true;
    default: return false;
  }
}

}  // namespace

void UsePlainTexturePaths(bool plain) { gWide = !plain && __builtin_cpu_supports("avx2"); }

void Rgb565ToRgba8(uint16_t v, uint8_t out[4]) { Rgb565ToRgba8Impl(v, out); }
void Rgb5a3ToRgba8(uint16_t v, uint8_t out[4]) { Rgb5a3ToRgba8Impl(v, out); }

TileShape TileOf(uint8_t format) {
  switch (format) {
    case kTexI8:
    case kTexC8: return {8, 4, 32};
    case kTexC4: return {8, 8, 32};
    case kTexRGB565:
    case kTexRGB5A3: return {4, 4, 32};
    case kTexRGBA8: return {4, 4, 64};
    case kTexCMPR: return {8, 8, 32};
    default: return {};
  }
}

std::size_t TexBufferSize(uint8_t format, long width, long height) {
  const TileShape t = TileOf(format);
  if (!t.bytes || width <= 0 || height <= 0) return 0;
  const std::size_t tx = static_cast<std::size_t>((width + t.w - 1) / t.w);
  const std::size_t ty = static_cast<std::size_t>((height + t.h - 1) / t.h);
  return tx * ty * static_cast<std::size_t>(t.bytes);
}

bool DecodeTlut(const void* tlut, std::size_t bytes, uint8_t tlutFormat, uint16_t entries, uint8_t out[256][4]) {
  std::memset(out, 0, 256 * 4);
  if (entries > 256) entries = 256;
  const std::size_t entryBytes = tlutFormat == kTlutRGBA8 ? 4 : 2;
  if (!tlut || bytes < entryBytes * entries) return false;
  const auto* p = static_cast<const uint8_t*>(tlut);
  for (unsigned i = 0; i < entries; ++i) {
    if (tlutFormat == kTlutRGBA8) {
      std::memcpy(out[i], p + 4 * i, 4);
      continue;
    }
    const uint16_t v = Be16(p + 2 * i);
    if (tlutFormat == kTlutRGB565) {
      Rgb565ToRgba8(v, out[i]);
    } else if (tlutFormat == kTlutIA8) {
      out[i][0] = out[i][1] = out[i][2] = static_cast<uint8_t>(v & 0xFF);
      out[i][3] = static_cast<uint8_t>(v >> 8);
    } else {
      Rgb5a3ToRgba8(v, out[i]);
    }
  }
  return true;
}

bool DecodeToRgba8(uint8_t format, const void* data, std::size_t bytes, long width, long height,
                   const uint8_t (*palette)[4], uint8_t* out) {
  const TileShape t = TileOf(format);
  const std::size_t need = TexBufferSize(format, width, height);
  if (!need || !data || bytes < need) return false;
  if ((format == kTexC4 || format == kTexC8) && !palette) return false;
  const auto* src = static_cast<const uint8_t*>(data);
  const long tilesX = (width + t.w - 1) / t.w;
  const long tilesY = (height + t.h - 1) / t.h;
  const std::size_t row_ = static_cast<std::size_t>(width) * 4;

  if (format == kTexCMPR && width % 8 == 0 && height % 8 == 0 &&
      DecodeWholeTiles(format, src, tilesX, tilesY, palette, out))
    return true;
  if (format == kTexCMPR) {
    // Four 4×4 blocks a tile: top left, top right, bottom left, bottom right.
    const long bw = (width + 3) / 4, bh = (height + 3) / 4;
    uint8_t dxt[8], texels[64];
    for (long ty = 0; ty < tilesY; ++ty)
      for (long tx = 0; tx < tilesX; ++tx, src += 32)
        for (int b = 0; b < 4; ++b) {
          const long bx = tx * 2 + (b & 1), by = ty * 2 + (b >> 1);
          if (bx >= bw || by >= bh) continue;
          BlockToDxt1(src + 8 * b, dxt);
          DecodeDxt1Block(dxt, texels);
          for (int y = 0; y < 4; ++y) {
            const long py = by * 4 + y;
            if (py >= height) break;
            const long n = width - bx * 4 < 4 ? width - bx * 4 : 4;
            std::memcpy(out + static_cast<std::size_t>(py) * row_ + static_cast<std::size_t>(bx) * 16, texels + 16 * y,
                        static_cast<std::size_t>(n) * 4);
          }
        }
    return true;
  }

  // Textures of whole tiles (nearly all) take each tile in one go, its rows
  // of a size known when compiled, with no clipping to work out.
  if (width % t.w == 0 && height % t.h == 0 && DecodeWholeTiles(format, src, tilesX, tilesY, palette, out))
    return true;

  // Each tile row is converted by the format's row function: texels in, RGBA8
  // words out.
  auto untile = [&](auto&& row) {
    for (long ty = 0; ty < tilesY; ++ty)
      for (long tx = 0; tx < tilesX; ++tx, src += t.bytes) {
        // Tiles past the texture's right or bottom edge are clipped.
        const long x0 = tx * t.w, y0 = ty * t.h;
        const int cw = static_cast<int>(width - x0 < t.w ? width - x0 : t.w);
        const int ch = static_cast<int>(height - y0 < t.h ? height - y0 : t.h);
        for (int y = 0; y < ch; ++y)
          row(src, y, out + static_cast<std::size_t>(y0 + y) * row_ + static_cast<std::size_t>(x0) * 4, cw);
      }
  };
  switch (format) {
    case kTexI8:
      untile([](const uint8_t* tile, int y, uint8_t* o, int n) {
        const uint8_t* s = tile + y * 8;
        for (int x = 0; x < n; ++x) Store(o + 4 * x, s[x] * 0x01010101u);
      });
      return true;
    case kTexC8:
    case kTexC4: {
      uint32_t pal[256];
      for (int i = 0; i < 256; ++i) std::memcpy(&pal[i], palette[i], 4);
      if (format == kTexC8) {
        untile([&](const uint8_t* tile, int y, uint8_t* o, int n) {
          const uint8_t* s = tile + y * 8;
          for (int x = 0; x < n; ++x) Store(o + 4 * x, pal[s[x]]);
        });
      } else {
        untile([&](const uint8_t* tile, int y, uint8_t* o, int n) {
          const uint8_t* s = tile + y * 4;
          for (int x = 0; x < n; ++x) Store(o + 4 * x, pal[(x & 1) ? s[x >> 1] & 0xF : s[x >> 1] >> 4]);
        });
      }
      return true;
    }
    case kTexRGB565:
    case kTexRGB5A3: {
      const uint32_t* lut = format == kTexRGB565 ? Luts().rgb565 : Luts().rgb5a3;
      untile([&](const uint8_t* tile, int y, uint8_t* o, int n) {
        const uint8_t* s = tile + y * 8;
        for (int x = 0; x < n; ++x) Store(o + 4 * x, lut[Be16(s + 2 * x)]);
      });
      return true;
    }
    case kTexRGBA8:
      // A, R pairs of the 16 texels, then their G, B pairs.
      untile([](const uint8_t* tile, int y, uint8_t* o, int n) {
        const uint8_t* ar = tile + y * 8;
        const uint8_t* gb = tile + 32 + y * 8;
        for (int x = 0; x < n; ++x) {
          const uint8_t texel[4] = {ar[2 * x + 1], gb[2 * x], gb[2 * x + 1], ar[2 * x]};
          std::memcpy(o + 4 * x, texel, 4);
        }
      });
      return true;
    default: return false;
  }
}

bool UntileI8(const void* data, std::size_t bytes, long width, long height, uint8_t* out) {
  const std::size_t need = TexBufferSize(kTexI8, width, height);
  if (!need || !data || bytes < need) return false;
  const auto* src = static_cast<const uint8_t*>(data);
  const long tilesX = (width + 7) / 8, tilesY = (height + 3) / 4;
  const std::size_t w = static_cast<std::size_t>(width);
  if (width % 8 == 0 && height % 4 == 0) {
    // Whole tiles: each tile's four rows of eight bytes go to their rows.
    for (long ty = 0; ty < tilesY; ++ty) {
      uint8_t* row = out + static_cast<std::size_t>(ty) * 4 * w;
      for (long tx = 0; tx < tilesX; ++tx, src += 32)
        for (int y = 0; y < 4; ++y) std::memcpy(row + y * w + static_cast<std::size_t>(tx) * 8, src + 8 * y, 8);
    }
    return true;
  }
  for (long ty = 0; ty < tilesY; ++ty)
    for (long tx = 0; tx < tilesX; ++tx, src += 32) {
      const long x0 = tx * 8, y0 = ty * 4;
      const long cw = width - x0 < 8 ? width - x0 : 8, ch = height - y0 < 4 ? height - y0 : 4;
      for (long y = 0; y < ch; ++y)
        std::memcpy(out + static_cast<std::size_t>(y0 + y) * w + static_cast<std::size_t>(x0), src + 8 * y,
                    static_cast<std::size_t>(cw));
    }
  return true;
}

std::size_t Dxt1Size(long width, long height) {
  if (width <= 0 || height <= 0) return 0;
  return static_cast<std::size_t>((width + 3) / 4) * static_cast<std::size_t>((height + 3) / 4) * 8;
}

bool CmprToDxt1(const void* data, std::size_t bytes, long width, long height, uint8_t* out) {
  const std::size_t need = TexBufferSize(kTexCMPR, width, height);
  if (!need || !data || bytes < need) return false;
  const auto* src = static_cast<const uint8_t*>(data);
  const long bw = (width + 3) / 4, bh = (height + 3) / 4;
  const long tilesX = (width + 7) / 8, tilesY = (height + 7) / 8;
  if (width % 8 == 0 && height % 8 == 0) {
    // Whole tiles: a tile's top two blocks go to one row of blocks and its
    // bottom two to the next, two blocks at a time.
    if (gWide) {
      CmprToDxt1Wide(src, tilesX, tilesY, out);
      return true;
    }
    const std::size_t row = static_cast<std::size_t>(bw) * 8;
    for (long ty = 0; ty < tilesY; ++ty) {
      uint8_t* o = out + static_cast<std::size_t>(ty) * 2 * row;
      for (long tx = 0; tx < tilesX; ++tx, src += 32, o += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), BlocksToDxt1(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + row),
                         BlocksToDxt1(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 16))));
      }
    }
    return true;
  }
  for (long ty = 0; ty < tilesY; ++ty)
    for (long tx = 0; tx < tilesX; ++tx, src += 32)
      for (int b = 0; b < 4; ++b) {
        const long bx = tx * 2 + (b & 1), by = ty * 2 + (b >> 1);
        if (bx >= bw || by >= bh) continue;
        BlockToDxt1(src + 8 * b, out + 8 * static_cast<std::size_t>(by * bw + bx));
      }
  return true;
}

void DecodeDxt1Block(const uint8_t block[8], uint8_t out[64]) {
  const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
  const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
  uint8_t codes[4][4];
  Rgb565ToRgba8(c0, codes[0]);
  Rgb565ToRgba8(c1, codes[1]);
  if (c0 > c1) {
    for (int i = 0; i < 3; ++i) {
      codes[2][i] = static_cast<uint8_t>((2 * codes[0][i] + codes[1][i]) / 3);
      codes[3][i] = static_cast<uint8_t>((codes[0][i] + 2 * codes[1][i]) / 3);
    }
    codes[2][3] = codes[3][3] = 255;
  } else {
    for (int i = 0; i < 3; ++i) codes[2][i] = static_cast<uint8_t>((codes[0][i] + codes[1][i]) / 2);
    codes[2][3] = 255;
    codes[3][0] = codes[3][1] = codes[3][2] = codes[3][3] = 0;
  }
  for (int y = 0; y < 4; ++y) {
    const uint8_t bits = block[4 + y];
    for (int x = 0; x < 4; ++x) std::memcpy(out + 16 * y + 4 * x, codes[(bits >> (2 * x)) & 3], 4);
  }
}

}  // namespace host::gfx

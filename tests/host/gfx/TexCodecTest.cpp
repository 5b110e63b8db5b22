// The decoding of the console's tiled texture formats, against a tile layout
// written here from the formats' definitions, and the block-compression
// decoder against libsquish's.
#include "host/gfx/TexCodec.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/gfx/Gfx.h"
#include "tests/support/GfxTestUtil.h"
#include "tools/bigfile/BitmapRecordWriter.h"

namespace texcodectest {

namespace {

using namespace host::gfx;

TEST(TexCodec, SixteenBitTexelsExpandTheirFields) {
  struct Case {
    bool rgb565;
    uint16_t v;
    uint8_t r, g, b, a;
  } cases[] = {
      {true, 0xF800, 255, 0, 0, 255},    {true, 0x07E0, 0, 255, 0, 255},     {true, 0x001F, 0, 0, 255, 255},
      {true, 0x8410, 132, 130, 132, 255}, {false, 0xFFFF, 255, 255, 255, 255}, {false, 0x8000, 0, 0, 0, 255},
      {false, 0x7FFF, 255, 255, 255, 255}, {false, 0x0F00, 255, 0, 0, 0},     {false, 0x3012, 0, 17, 34, 109},
      {false, 0xC210, 132, 132, 132, 255},
  };
  for (const Case& c : cases) {
    uint8_t o[4];
    if (c.rgb565)
      Rgb565ToRgba8(c.v, o);
    else
      Rgb5a3ToRgba8(c.v, o);
    EXPECT_EQ(o[0], c.r) << std::hex << c.v;
    EXPECT_EQ(o[1], c.g) << std::hex << c.v;
    EXPECT_EQ(o[2], c.b) << std::hex << c.v;
    EXPECT_EQ(o[3], c.a) << std::hex << c.v;
  }
}

// Where texel (x, y) lives in tiled data: tiles of tw × th, rows of tiles from
// the top, tiles left to right, texels in rows inside a tile.
struct Layout {
  uint8_t format;
  int tw, th, bits;
};
std::size_t TexelIndex(const Layout& l, long width, long x, long y) {
  const long tilesX = (width + l.tw - 1) / l.tw;
  return static_cast<std::size_t>(((y / l.th) * tilesX + x / l.tw) * l.tw * l.th + (y % l.th) * l.tw + x % l.tw);
}

// The decoders that read whole tiles have a path for processors with AVX2
// and one for SSE2 alone: each of these runs on both.
class TexCodecPaths : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { UsePlainTexturePaths(GetParam()); }
  void TearDown() override { UsePlainTexturePaths(false); }
};
INSTANTIATE_TEST_SUITE_P(PlainAndWide, TexCodecPaths, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Plain" : "Wide"; });

TEST_P(TexCodecPaths, TiledTexelsDecodeToTheirPlacesIncludingClippedEdgeTiles) {
  // Partial tiles on the right and at the bottom; whole tiles, which are
  // decoded a tile at a time; and enough texels to meet most 16-bit values.
  const long sizes[][2] = {{12, 10}, {16, 16}, {256, 256}};
  for (const auto& size : sizes) {
    const long w = size[0], h = size[1];
    const Layout layouts[] = {{kTexI8, 8, 4, 8},      {kTexC8, 8, 4, 8},      {kTexC4, 8, 8, 4},
                              {kTexRGB565, 4, 4, 16}, {kTexRGB5A3, 4, 4, 16}, {kTexRGBA8, 4, 4, 32}};
    uint8_t palette[256][4];
    for (int i = 0; i < 256; ++i) palette[i][0] = static_cast<uint8_t>(i), palette[i][1] = static_cast<uint8_t>(255 - i),
                                  palette[i][2] = 7, palette[i][3] = static_cast<uint8_t>(i ^ 0x5A);
    std::mt19937 rng(3);
    for (const Layout& l : layouts) {
      const std::size_t bytes = TexBufferSize(l.format, w, h);
      std::vector<uint8_t> data(bytes, 0);
      std::vector<uint8_t> want(static_cast<std::size_t>(w * h) * 4);
      for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
          const std::size_t t = TexelIndex(l, w, x, y);
          uint8_t* o = &want[static_cast<std::size_t>(4 * (y * w + x))];
          const uint32_t v = rng();
          switch (l.format) {
            case kTexI8: data[t] = static_cast<uint8_t>(v), o[0] = o[1] = o[2] = o[3] = static_cast<uint8_t>(v); break;
            case kTexC8: data[t] = static_cast<uint8_t>(v), std::memcpy(o, palette[v & 255], 4); break;
            case kTexC4:
              data[t / 2] |= static_cast<uint8_t>((v & 15) << (t % 2 ? 0 : 4));  // first texel in the high half
              std::memcpy(o, palette[v & 15], 4);
              break;
            case kTexRGB565:
            case kTexRGB5A3:
              data[2 * t] = static_cast<uint8_t>(v >> 8), data[2 * t + 1] = static_cast<uint8_t>(v);
              if (l.format == kTexRGB565)
                Rgb565ToRgba8(static_cast<uint16_t>(v), o);
              else
                Rgb5a3ToRgba8(static_cast<uint16_t>(v), o);
              break;
            default: {
              // A, R of the 16 texels of a tile, then their G, B.
              const std::size_t tile = t / 16, i = t % 16;
              uint8_t* ar = &data[tile * 64 + 2 * i];
              uint8_t* gb = &data[tile * 64 + 32 + 2 * i];
              ar[0] = o[3] = static_cast<uint8_t>(v), ar[1] = o[0] = static_cast<uint8_t>(v >> 8);
              gb[0] = o[1] = static_cast<uint8_t>(v >> 16), gb[1] = o[2] = static_cast<uint8_t>(v >> 24);
            }
          }
        }
      std::vector<uint8_t> got(want.size(), 0xEE);
      ASSERT_TRUE(DecodeToRgba8(l.format, data.data(), data.size(), w, h, palette, got.data())) << int(l.format);
      EXPECT_EQ(gfxtest::FirstDifference(got, want, w), "") << "format " << int(l.format) << " at " << w << "x" << h;
    }
  }
}

TEST_P(TexCodecPaths, EverySixteenBitValueDecodesInWholeTilesAsItsTexelAlone) {
  // Whole tiles go eight texels at a time: each of the 65,536 values once.
  const long side = 256;
  const Layout layouts[] = {{kTexRGB565, 4, 4, 16}, {kTexRGB5A3, 4, 4, 16}};
  for (const Layout& l : layouts) {
    std::vector<uint8_t> data(TexBufferSize(l.format, side, side));
    for (std::size_t t = 0; t < data.size() / 2; ++t)
      data[2 * t] = static_cast<uint8_t>(t >> 8), data[2 * t + 1] = static_cast<uint8_t>(t);
    std::vector<uint8_t> got(static_cast<std::size_t>(side * side) * 4), want(got.size());
    ASSERT_TRUE(DecodeToRgba8(l.format, data.data(), data.size(), side, side, nullptr, got.data()));
    for (long y = 0; y < side; ++y)
      for (long x = 0; x < side; ++x) {
        const auto v = static_cast<uint16_t>(TexelIndex(l, side, x, y));
        uint8_t* o = &want[static_cast<std::size_t>(4 * (y * side + x))];
        if (l.format == kTexRGB565)
          Rgb565ToRgba8(v, o);
        else
          Rgb5a3ToRgba8(v, o);
      }
    EXPECT_EQ(gfxtest::FirstDifference(got, want, side), "") << "format " << int(l.format);
  }
}

TEST(TexCodec, DataShortOfItsTilesOrAnUnknownFormatIsRefused) {
  uint8_t palette[256][4] = {};
  std::vector<uint8_t> data(4096), out(16 * 16 * 4, 0xEE);
  struct Case {
    uint8_t format;
    std::size_t bytes;
    bool palette;
  } cases[] = {{kTexRGBA8, 16 * 16 * 4 - 1, false}, {kTexC4, 127, true}, {kTexCMPR, 127, false},
               {3, 4096, false},                    {kTexC8, 256, false}};
  for (const Case& c : cases) {
    EXPECT_FALSE(DecodeToRgba8(c.format, data.data(), c.bytes, 16, 16, c.palette ? palette : nullptr, out.data()))
        << int(c.format);
    EXPECT_EQ(out[0], 0xEE) << int(c.format);
  }
  std::vector<uint8_t> dxt(Dxt1Size(16, 16));
  EXPECT_FALSE(CmprToDxt1(data.data(), 127, 16, 16, dxt.data()));
}

TEST(TexCodec, PaletteEntriesDecodeByTheirLayout) {
  const uint8_t rgba[8] = {1, 2, 3, 4, 250, 251, 252, 253};
  const uint8_t be16[4] = {0xF8, 0x00, 0x30, 0x12};
  uint8_t out[256][4];
  ASSERT_TRUE(DecodeTlut(rgba, sizeof rgba, kTlutRGBA8, 2, out));
  EXPECT_EQ(std::memcmp(out[1], rgba + 4, 4), 0);
  ASSERT_TRUE(DecodeTlut(be16, sizeof be16, kTlutRGB565, 2, out));
  EXPECT_EQ(out[0][0], 255);
  EXPECT_EQ(out[0][3], 255);
  ASSERT_TRUE(DecodeTlut(be16, sizeof be16, kTlutRGB5A3, 2, out));
  EXPECT_EQ(out[1][3], 109);
  EXPECT_EQ(out[1][2], 34);
  EXPECT_FALSE(DecodeTlut(rgba, sizeof rgba, kTlutRGBA8, 3, out));
}

TEST(TexCodec, Dxt1BlocksDecodeAsLibsquishDecodesThem) {
  std::mt19937 rng(11);
  for (int n = 0; n < 2000; ++n) {
    uint8_t block[8];
    for (uint8_t& b : block) b = static_cast<uint8_t>(rng());
    if (n % 3 == 0) std::swap(block[0], block[2]), std::swap(block[1], block[3]);  // both colour orders
    if (n % 50 == 0) block[2] = block[0], block[3] = block[1];                     // equal ends
    uint8_t mine[64], theirs[64];
    DecodeDxt1Block(block, mine);
    squish::Decompress(theirs, block, squish::kDxt1);
    ASSERT_EQ(std::memcmp(mine, theirs, 64), 0) << "block " << n;
  }
}

TEST_P(TexCodecPaths, CmprTilesBecomeS3tcBlocksInLinearOrder) {
  // A picture with two tiles across and a partial tile row, and one of whole
  // tiles (converted a tile at a time), encoded by the tools' encoder,
  // converted to S3TC and decoded by libsquish as a whole image, against the
  // device's own decode of the tiles; then whole tiles of random bytes, whose
  // blocks have their colours in either order or equal.
  const long sizes[][3] = {{16, 12, 0}, {24, 16, 0}, {64, 64, 1}};
  for (const auto& size : sizes) {
    const long w = size[0], h = size[1];
    const bool random = size[2] != 0;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w * h) * 4);
    std::mt19937 rng(5);
    for (std::size_t i = 0; i < rgba.size(); ++i)
      rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? (rng() % 4 ? 255 : 0) : rng());
    std::vector<uint8_t> cmpr = BitmapRecordWriter::EncodeCMPR(rgba.data(), w, h);
    ASSERT_EQ(cmpr.size(), TexBufferSize(kTexCMPR, w, h));
    if (random) {
      for (uint8_t& b : cmpr) b = static_cast<uint8_t>(rng());
      for (std::size_t b = 0; b < cmpr.size(); b += 40) cmpr[b + 2] = cmpr[b], cmpr[b + 3] = cmpr[b + 1];
    }
    std::vector<uint8_t> dxt(Dxt1Size(w, h));
    ASSERT_TRUE(CmprToDxt1(cmpr.data(), cmpr.size(), w, h, dxt.data()));
    std::vector<uint8_t> theirs(rgba.size()), mine(rgba.size());
    squish::DecompressImage(theirs.data(), static_cast<int>(w), static_cast<int>(h), dxt.data(), squish::kDxt1);
    ASSERT_TRUE(DecodeToRgba8(kTexCMPR, cmpr.data(), cmpr.size(), w, h, nullptr, mine.data()));
    EXPECT_EQ(gfxtest::FirstDifference(mine, theirs, w), "") << w << "x" << h;
    // The encoder keeps transparency: a texel of alpha 0 decodes transparent.
    if (!random) {
      for (std::size_t i = 3; i < rgba.size(); i += 4) ASSERT_EQ(mine[i], rgba[i]) << i / 4;
    }
  }
}

}  // namespace

}  // namespace texcodectest

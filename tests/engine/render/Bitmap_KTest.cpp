/*
 * Checks a bitmap through its whole life: made empty or from pixels, loaded from a record, drawn
 * on, searched for palette colours and saved. Pixel data comes in two orders, linear by rows or
 * tiled, and this decides what works: bitmaps made without pixels are linear and are read back by
 * position here, while records and converted pixels are tiled. Data built by the tools'
 * BitmapRecordWriter serves as input and as the reference for tiling. The fixture supplies the
 * object system, whose load limit bounds a record and whose console collects the error messages.
 */
#include "engine/render/Bitmap_K.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Exception_K.h"
#include "tests/support/ObjectSystemScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/bigfile/BitmapRecordWriter.h"

namespace bitmap_ktest {

namespace {

// The object system is built on top of the host, so it is created after it and released before it.
class Bitmap_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = std::make_unique<ObjectSystemScope>();
  }
  void TearDown() override {
    scope.reset();
    HostFixture::TearDown();
  }
  // Loads a record the way a big file's loader does: the cursor bounded by the record.
  void LoadRecord(Bitmap_K& b, std::vector<uint8_t> rec) {
    // Room for one more byte gives even an empty record a real address, so the limit below is
    // never null, the value that lifts the limit again at the end.
    rec.reserve(rec.size() + 1);
    scope->cm().SetLoadLimit(rec.data() + rec.size());
    void* cursor = rec.data();
    b.Load(&cursor);
    scope->cm().SetLoadLimit(nullptr);
  }
  std::unique_ptr<ObjectSystemScope> scope;
};

const Color kRed(1, 0, 0, 1);

TEST_F(Bitmap_KTest, AFourBitBitmapMadeWithoutPixelsClearsToItsNearestPaletteEntry) {
  uint8_t palette[16 * 4] = {};
  // Entry i gets red 16 * i and full alpha. Red 50 is 2 away from entry 3 (48) and 14 away from
  // entry 4 (64), so entry 3 is chosen.
  for (int i = 0; i < 16; ++i) palette[4 * i] = static_cast<uint8_t>(i * 16), palette[4 * i + 3] = 255;
  Bitmap_K b;
  ASSERT_TRUE(b.InitBmap(16, 16, Bitmap_K::FMT_C4, nullptr, palette));
  EXPECT_EQ(b.GetDataSize(), 128);
  EXPECT_EQ(b.GetPalSize(), 16);
  ASSERT_NE(b.GetPalette(), nullptr);
  b.Clear(Color(50 / 255.0f, 0, 0, 1));  // entry 3 holds red 48
  // A byte holds two 4-bit indices, so index 3 fills it as 0x33, and 16 x 16 pixels take 128
  // bytes.
  for (long i = 0; i < 128; ++i) ASSERT_EQ(b.GetDatas()[i], 0x33) << i;
}

TEST_F(Bitmap_KTest, DataSizeAddsEachMipLevelRoundedUpTo128Bytes) {
  // 64 x 64 at four bytes gives 16384 + 4096 + 1024 = 21504. At half a byte it gives 2048 + 512.
  // The 8 x 8 case has mip levels of 16 and 4 bytes that each count as 128, while its base of 64
  // is not rounded. The 24-bit case takes four bytes a texel: 4 * 4 * 4 = 64.
  struct Case {
    int32_t w, h;
    uint8_t format, mips;
    long size;
  } cases[] = {{64, 64, Bitmap_K::FMT_BGRA, 2, 21504}, {64, 64, Bitmap_K::FMT_C4, 1, 2560},
               {8, 8, Bitmap_K::FMT_I8, 2, 64 + 128 + 128}, {4, 4, Bitmap_K::FMT_BGR, 0, 64}};
  for (const Case& c : cases) {
    BitmapRecord r;
    // A stored data size of 0 makes the load work the size out from dimensions, format and mip
    // levels.
    r.sizeX = c.w, r.sizeY = c.h, r.format = c.format, r.mipLevels = c.mips, r.dataSize = 0;
    r.data.assign(static_cast<std::size_t>(c.size), 0);
    // Sixteen entries of four bytes; a paletted record has to carry its palette after the pixels.
    if (c.format == Bitmap_K::FMT_C4) r.palette.assign(64, 0);
    Bitmap_K b;
    LoadRecord(b, BitmapRecordWriter::Write(r));
    EXPECT_EQ(b.GetDataSize(), c.size) << int(c.format);
    EXPECT_EQ(b.GetDataBytes(), static_cast<unsigned long>(c.size)) << int(c.format);
  }
}

TEST_F(Bitmap_KTest, PointsAreWrittenAndReadOnlyInTheByteFormatsAndClampedWhenOutside) {
  Bitmap_K bgr, bgra, sixteen;
  ASSERT_TRUE(bgr.InitBmap(8, 8, Bitmap_K::FMT_BGR, nullptr, nullptr));
  ASSERT_TRUE(bgra.InitBmap(8, 8, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  ASSERT_TRUE(sixteen.InitBmap(8, 8, Bitmap_K::FMT_16BIT, nullptr, nullptr));
  // Channels are scaled by 255 and truncated: 0.5 gives 127 and 0.25 gives 63.
  bgr.SetPoint(0, 5, Color(0.5f, 0.25f, 1.0f, 0.0f));
  // Starts with values no pixel can yield, so a channel that was not written is recognised.
  Color c(9, 9, 9, 9);
  // The false does not mean that nothing was read: the three colours are filled in, and only the
  // 32-bit format, which also supplies alpha, returns true.
  EXPECT_FALSE(bgr.GetPoint(-3, 5, c));  // reads (0, 5)
  EXPECT_NEAR(c.r, 127 / 255.0f, 1e-6f);
  EXPECT_NEAR(c.g, 63 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(c.b, 1.0f);
  EXPECT_FLOAT_EQ(c.a, 9.0f);  // 24-bit leaves alpha
  bgra.SetPoint(7, 7, Color(0, 1, 0, 0.5f));
  EXPECT_TRUE(bgra.GetPoint(7, 7, c));
  EXPECT_FLOAT_EQ(c.g, 1.0f);
  EXPECT_NEAR(c.a, 127 / 255.0f, 1e-6f);
  // Reading clamps a position to the edge, but writing outside is dropped, so a stray write cannot
  // colour a border pixel.
  bgra.SetPoint(8, 0, kRed);  // outside: nothing
  EXPECT_EQ(bgra.GetDatas()[8 * 4], 0);

  // In a 16-bit format SetPoint changes no byte, and GetPoint returns false and leaves the colour
  // alone.
  sixteen.SetPoint(1, 1, kRed);
  for (unsigned long i = 0; i < sixteen.GetDataBytes(); ++i) ASSERT_EQ(sixteen.GetDatas()[i], 0) << i;
  Color untouched(2, 2, 2, 2);
  EXPECT_FALSE(sixteen.GetPoint(1, 1, untouched));
  EXPECT_FLOAT_EQ(untouched.r, 2.0f);
}

TEST_F(Bitmap_KTest, RectanglesExcludeTheirFarEdgeAndNeedBothCornersInside) {
  Bitmap_K b;
  ASSERT_TRUE(b.InitBmap(8, 8, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  // The rectangle is refused as a whole, not clipped, because 8 is not a valid column or row.
  b.DrawRec(Vec2f(0, 0), Vec2f(8, 8), kRed);  // the far corner is outside
  for (unsigned long i = 0; i < b.GetDataBytes(); ++i) ASSERT_EQ(b.GetDatas()[i], 0) << i;
  // Corners are truncated to (2, 1) and (4, 3), and the far edge is left out, so columns 2 and 3
  // of rows 1 and 2 are filled.
  b.DrawRec(Vec2f(2.7f, 1), Vec2f(4, 3.9f), kRed);
  Color c;
  for (long y = 0; y < 8; ++y)
    for (long x = 0; x < 8; ++x) {
      // Reset for each pixel, so red from the one before cannot be mistaken for a result.
      c = Color(0, 0, 0, 0);
      b.GetPoint(x, y, c);
      EXPECT_EQ(c.r == 1.0f, x >= 2 && x < 4 && y >= 1 && y < 3) << x << "," << y;
    }
  // A corner within one pixel left of the bitmap truncates onto its first column.
  Bitmap_K left;
  ASSERT_TRUE(left.InitBmap(8, 8, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  // Truncation goes towards zero, so -0.5 becomes column 0 and passes the check; columns 0 and 1
  // are filled, column 2 is not.
  left.DrawRec(Vec2f(-0.5f, 0), Vec2f(2, 2), kRed);
  c = Color(0, 0, 0, 0);
  left.GetPoint(0, 0, c);
  EXPECT_EQ(c.r, 1.0f);
  c = Color(0, 0, 0, 0);
  left.GetPoint(2, 0, c);
  EXPECT_EQ(c.r, 0.0f);
}

TEST_F(Bitmap_KTest, ColoursPackIntoEachSixteenBitLayout) {
  // Each channel keeps its upper bits. In R5G6B5 the bytes give 31, 31 and 0, so 0xF800 + 0x03E0 =
  // 0xFBE0; in A4R4G4B4 the digits are 8, F, 7 and 0. Alpha 140 sets the single alpha bit, the top
  // one in FMT_16BIT and the lowest in R5G5B5A1.
  const Color c(1, 0.5f, 0, 0.55f);  // bytes 255, 127, 0 and alpha 140
  struct Case {
    uint8_t format;
    unsigned long value;
  } cases[] = {{Bitmap_K::FMT_16BIT, 0xFDE0}, {Bitmap_K::FMT_R5G6B5, 0xFBE0}, {Bitmap_K::FMT_A4R4G4B4, 0x8F70},
               {Bitmap_K::FMT_R5G5B5A1, 0xFBC1}};
  for (const Case& k : cases) {
    Bitmap_K b;
    ASSERT_TRUE(b.InitBmap(4, 4, k.format, nullptr, nullptr));
    EXPECT_EQ(b.GetColor(c), k.value) << int(k.format);
    b.Clear(c);
    // Linear 16-bit pixels lie in memory with the low byte first, unlike the big-endian palette
    // entries in the next test.
    EXPECT_EQ(b.GetDatas()[0] | b.GetDatas()[1] << 8, static_cast<int>(k.value)) << int(k.format);
  }
}

TEST_F(Bitmap_KTest, TheBestPaletteEntryIsReadInThePalettesLayoutAndTheFirstOfEqualsWins) {
  // Entries 2 and 5 are equally near; 16-bit entries sit 2 bytes apart, big-endian.
  struct Case {
    uint8_t palFormat;
    unsigned char r, g, b, a;
    unsigned char want;
  } cases[] = {{3, 200, 10, 10, 255, 2}, {2, 248, 0, 0, 255, 1}, {7, 0, 0xF0, 0, 0xE0, 3}};
  for (const Case& c : cases) {
    // Storage is four bytes an entry whatever the layout; the 16-bit layouts use only the front
    // half of it.
    std::vector<uint8_t> pal(16 * 4, 0);
    if (c.palFormat == 3) {
      for (int e : {2, 5}) pal[4 * e] = 200, pal[4 * e + 1] = 10, pal[4 * e + 2] = 10, pal[4 * e + 3] = 255;
    } else if (c.palFormat == 2) {
      // 0xF800 has all five red bits set, and 31 widens to 248.
      pal[2] = 0xF8, pal[3] = 0x00;  // entry 1: red 248
    } else {
      // Entry 3 starts at byte 6. With the top bit of 0x70F0 clear, three alpha bits follow (7,
      // widened to 0xE0), then four bits each for red 0, green 15 and blue 0.
      pal[6] = 0x70, pal[7] = 0xF0;  // entry 3: alpha 0xE0, green 0xF0
    }
    Bitmap_K b;
    ASSERT_TRUE(b.InitBmap(8, 8, Bitmap_K::FMT_C4, nullptr, pal.data()));
    b.SetPalFormat(c.palFormat);
    EXPECT_EQ(b.GetBestPalEntry(c.r, c.g, c.b, c.a), c.want) << int(c.palFormat);
  }
}

// Reads a pixel by rows, so it holds only for linear 16-bit bitmaps and positions inside them. The
// copy avoids reading a uint16_t through a byte pointer.
uint16_t Pixel(const Bitmap_K& b, long x, long y) {
  uint16_t v;
  std::memcpy(&v, b.GetDatas() + 2 * (x + y * b.GetWidth()), 2);
  return v;
}

TEST_F(Bitmap_KTest, LinesPlotBothEndsAndAreClippedToTheBitmap) {
  Bitmap_K b;
  ASSERT_TRUE(b.InitBmap(8, 8, Bitmap_K::FMT_R5G6B5, nullptr, nullptr));
  // The line is longer in x, so each of the seven columns gets one pixel. Y grows by half a pixel
  // a step and halves round up: 1.5 at column 5 becomes 2, 2.5 at column 3 becomes 3.
  b.DrawLine(Vec2f(6, 1), Vec2f(0, 4), kRed);  // shallow, right to left
  const int shallow[][2] = {{6, 1}, {5, 2}, {4, 2}, {3, 3}, {2, 3}, {1, 4}, {0, 4}};
  long set = 0;
  for (long i = 0; i < 64; ++i) set += Pixel(b, i % 8, i / 8) != 0;
  EXPECT_EQ(set, 7);
  for (const auto& p : shallow) EXPECT_EQ(Pixel(b, p[0], p[1]), 0xF800) << p[0] << "," << p[1];

  Bitmap_K c;
  ASSERT_TRUE(c.InitBmap(8, 8, Bitmap_K::FMT_R5G6B5, nullptr, nullptr));
  c.DrawLine(Vec2f(-10, -10), Vec2f(3, 3), kRed);  // reaches out: drawn up to the edge
  c.DrawLine(Vec2f(1e9f, 2), Vec2f(-1e9f, 2), kRed);
  c.DrawLine(Vec2f(20, 20), Vec2f(30, 40), kRed);  // wholly outside
  set = 0;
  for (long i = 0; i < 64; ++i) set += Pixel(c, i % 8, i / 8) != 0;
  // Four pixels of the diagonal, from (0, 0) to (3, 3), and eight of row 2, less the pixel (2, 2)
  // that both share.
  EXPECT_EQ(set, 4 + 8 - 1);
  for (long k = 0; k < 4; ++k) EXPECT_NE(Pixel(c, k, k), 0) << k;
  for (long x = 0; x < 8; ++x) EXPECT_NE(Pixel(c, x, 2), 0) << x;

  Bitmap_K bytes;
  ASSERT_TRUE(bytes.InitBmap(8, 8, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  // Lines are drawn only in 16-bit bitmaps here; the 32-bit one keeps all its bytes at zero.
  bytes.DrawLine(Vec2f(0, 0), Vec2f(7, 7), kRed);
  for (unsigned long i = 0; i < bytes.GetDataBytes(); ++i) ASSERT_EQ(bytes.GetDatas()[i], 0) << i;
}

TEST_F(Bitmap_KTest, SetUniversalTilesAsTheToolsTilerDoes) {
  // Twenty-four-bit pixels become four bytes a texel with alpha 255.
  std::vector<uint8_t> bgr(4 * 4 * 3);
  for (std::size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 7);
  Bitmap_K small(4, 4, Bitmap_K::FMT_BGR, bgr.data());
  ASSERT_EQ(small.GetDataBytes(), 64u);
  // A tile of 4 x 4 texels takes 64 bytes, with alpha and red in pairs in the first 32, so the
  // even bytes there are all alpha.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(small.GetDatas()[2 * i], 255) << i;
  EXPECT_FALSE(small.IsLinear());

  const long w = 16, h = 8;
  for (uint8_t format : {Bitmap_K::FMT_C4, Bitmap_K::FMT_C8, Bitmap_K::FMT_R5G6B5, Bitmap_K::FMT_A4R4G4B4,
                         Bitmap_K::FMT_BGRA, Bitmap_K::FMT_BGR}) {
    // Made only to ask for the bytes per pixel, which can be a fraction: a C4 bitmap of 16 x 8
    // needs 64 bytes.
    Bitmap_K probe;
    probe.InitBmap(w, h, format, nullptr, nullptr);
    const auto bytes = static_cast<std::size_t>(static_cast<float>(w * h) * probe.GetBytePerPixel());
    std::vector<uint8_t> linear(bytes);
    // i * 31 alone repeats after 256 bytes; adding i / 7 makes the blocks differ, so tiles put in
    // the wrong place are noticed.
    for (std::size_t i = 0; i < bytes; ++i) linear[i] = static_cast<uint8_t>(i * 31 + i / 7);
    Bitmap_K b(w, h, format, linear.data());
    // The loader takes a record's pixels as already tiled, so the engine's own conversion has to
    // give the same bytes as the tool's.
    const std::vector<uint8_t> tools = BitmapRecordWriter::Tile(format, linear.data(), w, h);
    ASSERT_EQ(b.GetDataBytes(), tools.size()) << int(format);
    EXPECT_EQ(std::memcmp(b.GetDatas(), tools.data(), tools.size()), 0) << int(format);
  }

  // A format the conversion does not know is reported and leaves no data.
  ExceptionLog_K::Clear();
  // I8 can be loaded from a record, already tiled, but cannot be converted from linear pixels.
  std::vector<uint8_t> i8(64, 1);
  Bitmap_K none(8, 8, Bitmap_K::FMT_I8, i8.data());
  EXPECT_EQ(none.GetDatas(), nullptr);
  EXPECT_STREQ(ExceptionLog_K::LastExpression(), "(Bool) (0==1)");
}

TEST_F(Bitmap_KTest, AGoodRecordLoadsItsTiledDataAndPalette) {
  BitmapRecord r;
  r.sizeX = 8, r.sizeY = 4, r.format = Bitmap_K::FMT_C8, r.formatCopy = 9, r.palFormat = 2, r.transparency = 1;
  r.flags = 0x8;
  // 8 x 4 texels of one byte each make 32 bytes, exactly one tile.
  r.data.assign(32, 7);
  // The record stores four bytes for each of the 256 entries, even though palette format 2 reads
  // two.
  r.palette.assign(256 * 4, 0);
  r.palette[0] = 0xAB;
  Bitmap_K b;
  LoadRecord(b, BitmapRecordWriter::Write(r));
  ASSERT_NE(b.GetDatas(), nullptr);
  EXPECT_EQ(b.GetWidth(), 8);
  EXPECT_EQ(b.GetHeight(), 4);
  EXPECT_EQ(b.GetFileDataSize(), 32);
  EXPECT_EQ(b.GetPalFormat(), 2);
  EXPECT_EQ(b.GetTransparency(), 1);
  EXPECT_EQ(b.GetFlags(), 0x8);
  EXPECT_FALSE(b.IsLinear());
  EXPECT_EQ(b.GetDatas()[31], 7);
  ASSERT_NE(b.GetPalette(), nullptr);
  EXPECT_EQ(b.GetPalette()[0], 0xAB);
}

TEST_F(Bitmap_KTest, ABadRecordIsReportedAndTheBitmapStaysEmpty) {
  BitmapRecord good;
  // A sound record is a 20-byte header and 8 * 8 * 2 = 128 bytes of pixels. Each case copies it
  // and spoils one thing.
  good.sizeX = good.sizeY = 8, good.format = Bitmap_K::FMT_R5G6B5, good.data.assign(128, 1);
  // The cuts sit right at the limits: 19 of 20 header bytes, 127 of 128 pixel bytes, 63 of 64
  // palette bytes. A data size of 1 << 20 claims far more than the record holds, and one of 100 is
  // less than the tiles need.
  struct Case {
    const char* what;
    BitmapRecord r;
    const char* said;
  } cases[] = {
      {"short header", [&] { auto r = good; r.truncate = 19; return r; }(), "shorter than its 20-byte header"},
      {"format 5", [&] { auto r = good; r.format = 5; return r; }(), "format code"},
      {"format 16", [&] { auto r = good; r.format = 16; return r; }(), "format code"},
      {"no width", [&] { auto r = good; r.sizeX = 0; return r; }(), "size"},
      {"huge height", [&] { auto r = good; r.sizeY = 1 << 30; return r; }(), "size"},
      {"negative size", [&] { auto r = good; r.dataSize = -5; return r; }(), "negative"},
      {"short of the tiles", [&] { auto r = good; r.dataSize = 100; r.data.resize(100); return r; }(), "tiles"},
      {"past the record", [&] { auto r = good; r.truncate = 20 + 127; return r; }(), "past the record"},
      {"size without data", [&] { auto r = good; r.dataSize = 1 << 20; return r; }(), "past the record"},
      {"CMPR without size", [&] { auto r = good; r.format = 14; r.dataSize = 0; return r; }(), "without its data size"},
      {"palette cut", [&] { auto r = good; r.format = 1; r.data.resize(32); r.palette.assign(63, 0); return r; }(),
       "past the record"},
      {"mips", [&] { auto r = good; r.mipLevels = 200; return r; }(), "mip"},
  };
  for (const Case& c : cases) {
    Bitmap_K b;
    LoadRecord(b, BitmapRecordWriter::Write(c.r));
    // A failed load leaves no half-filled bitmap behind: pixels, palette and width all stay empty.
    EXPECT_EQ(b.GetDatas(), nullptr) << c.what;
    EXPECT_EQ(b.GetPalette(), nullptr) << c.what;
    EXPECT_EQ(b.GetWidth(), 0) << c.what;
    EXPECT_TRUE(scope->ConsoleSaid(c.said)) << c.what;
  }
}

// Runs a shell command and returns what it prints. A command that cannot be started gives an empty
// string, so a search in the result fails and the test with it.
std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

TEST_F(Bitmap_KTest, SaveWritesLinearPixelsAsATgaThatImageMagickReads) {
  TempDisc disc;
  Bitmap_K b;
  ASSERT_TRUE(b.InitBmap(4, 2, Bitmap_K::FMT_BGRA, nullptr, nullptr));
  // Red and blue go into opposite corners, so swapped channels or a flipped image would show up.
  b.SetPoint(0, 0, Color(1, 0, 0, 1));
  b.SetPoint(3, 1, Color(0, 0, 1, 1));
  b.Save("SAVED.TGA");
  const std::string path = disc.Root() + "/SAVED.TGA";
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good());
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  // An 18-byte header and eight pixels of four bytes, 50 bytes in all, with nothing after them.
  ASSERT_EQ(bytes.size(), 18u + 4 * 2 * 4);
  EXPECT_EQ(bytes[2], 2);
  EXPECT_EQ(bytes[12], 4);
  EXPECT_EQ(bytes[14], 2);
  EXPECT_EQ(bytes[16], 32);
  // This value puts the origin at the top left, so the rows are stored from the top down, as in
  // the bitmap.
  EXPECT_EQ(bytes[17], 0x20);
  // Needs ImageMagick's convert on the path. It cuts out a single pixel and prints its colour as
  // text; errors are joined to the output.
  EXPECT_NE(Capture("convert '" + path + "' -crop 1x1+0+0 txt:- 2>&1").find("#FF0000FF"), std::string::npos);
  EXPECT_NE(Capture("convert '" + path + "' -crop 1x1+3+1 txt:- 2>&1").find("#0000FFFF"), std::string::npos);

  // Formats without a TGA form, and tiled pixels, write nothing.
  Bitmap_K i8, c4, tiled;
  ASSERT_TRUE(i8.InitBmap(8, 8, Bitmap_K::FMT_I8, nullptr, nullptr));
  ASSERT_TRUE(c4.InitBmap(8, 8, Bitmap_K::FMT_C4, nullptr, nullptr));
  std::vector<uint8_t> rgb565(8 * 8 * 2, 0xFF);
  // Pixels passed to InitBmap are taken as tiled, unlike the empty ones it makes itself, and Save
  // refuses them with a message.
  ASSERT_TRUE(tiled.InitBmap(8, 8, Bitmap_K::FMT_R5G6B5, rgb565.data(), nullptr));
  i8.Save("I8.TGA");
  c4.Save("C4.TGA");
  tiled.Save("TILED.TGA");
  for (const char* f : {"/I8.TGA", "/C4.TGA", "/TILED.TGA"}) EXPECT_FALSE(std::filesystem::exists(disc.Root() + f)) << f;
  EXPECT_TRUE(scope->ConsoleSaid("tiled"));
}

}  // namespace

}  // namespace bitmap_ktest

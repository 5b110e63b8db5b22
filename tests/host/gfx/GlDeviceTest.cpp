// The OpenGL back end, off-screen through EGL: what reaches the frame. A
// machine where no GL context can be made fails these tests with the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/gfx/Gfx.h"
#include "host/gfx/TexCodec.h"
#include "tests/support/GfxTestUtil.h"
#include "tools/bigfile/BitmapRecordWriter.h"

namespace gldevicetest {

namespace {

using namespace host::gfx;
using gfxtest::ColorQuad;
using gfxtest::Read;

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = gfxtest::OpenDevice(Kind::Headless, 64, 48);
    ASSERT_NE(device, nullptr);
    gfxtest::ScreenProjection(*device);
    device->SetCullMode(kCullNone);
  }
  // The colour of pixel (x, y) of the frame being drawn.
  Rgba8 At(long x, long y) {
    const std::vector<uint8_t> p = Read(*device, x, y, 1, 1);
    return Rgba8{p[0], p[1], p[2], p[3]};
  }
  std::unique_ptr<Device> device;
};

bool Same(Rgba8 a, Rgba8 b, int tol = 0) {
  return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
         std::abs(a.a - b.a) <= tol;
}
::testing::AssertionResult Is(Rgba8 got, Rgba8 want, int tol = 0) {
  if (Same(got, want, tol)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << ", "
                                       << int(got.a) << ") instead of (" << int(want.r) << ", " << int(want.g) << ", "
                                       << int(want.b) << ", " << int(want.a) << ")";
}

const Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

TEST_F(GlDeviceTest, OpensAnOpenGlCoreContextWithBlockCompression) {
  EXPECT_NE(device->Describe().find("Core Profile"), std::string::npos) << device->Describe();
  EXPECT_TRUE(device->HasS3tc());
  EXPECT_TRUE(Is(At(10, 10), kBlack));
}

TEST_F(GlDeviceTest, PixelsHaveTheirOriginAtTheTopLeftAndTheDisplayedFrameIsTheCopiedOne) {
  ColorQuad(*device, 0, 0, 8, 4, kRed);
  EXPECT_TRUE(Is(At(0, 0), kRed));
  EXPECT_TRUE(Is(At(7, 3), kRed));
  EXPECT_TRUE(Is(At(8, 0), kBlack));
  EXPECT_TRUE(Is(At(0, 4), kBlack));
  // Before the copy the displayed frame is still black; after it, it holds
  // the frame, which the copy cleared.
  std::vector<uint8_t> row(64 * 3);
  device->ReadFrameRow(1, row.data());
  EXPECT_EQ(row[2], 0);
  device->SetCopyClear(Rgba8{0, 0, 40, 255}, 0xFFFFFF);
  device->CopyDisp(true);
  device->ReadFrameRow(1, row.data());
  EXPECT_EQ(row[2], 255);  // blue, green, red
  EXPECT_EQ(row[8 * 3 + 2], 0);
  device->ReadFrameRow(47, row.data());
  EXPECT_EQ(row[2], 0);
  EXPECT_TRUE(Is(At(0, 0), Rgba8{0, 0, 40, 255}));
}

TEST_F(GlDeviceTest, ClockwiseQuadsAreFrontFaces) {
  struct Case {
    uint8_t cull;
    bool clockwise, drawn;
  } cases[] = {{kCullBack, true, true},   {kCullBack, false, false}, {kCullFront, true, false},
               {kCullFront, false, true}, {kCullAll, true, false},   {kCullNone, false, true}};
  for (const Case& c : cases) {
    device->ClearFrame();
    device->SetCullMode(c.cull);
    ColorQuad(*device, 10, 10, 10, 10, kGreen, -0.5f, c.clockwise);
    EXPECT_EQ(Same(At(15, 15), kGreen), c.drawn) << int(c.cull) << " " << c.clockwise;
  }
}

TEST_F(GlDeviceTest, DepthModesCompareAndWriteAsAsked) {
  struct Case {
    bool enable;
    uint8_t func;
    bool update;
    Rgba8 after;  // near green first, then far red
  } cases[] = {{true, kLequal, true, kGreen}, {true, kAlways, true, kRed}, {false, kLequal, true, kRed},
               {true, kGreater, true, kBlack}};  // nothing is beyond the cleared far depth
  for (const Case& c : cases) {
    device->ClearFrame();
    device->SetZMode(c.enable, c.func, c.update);
    ColorQuad(*device, 0, 0, 16, 16, kGreen, -0.8f);
    ColorQuad(*device, 0, 0, 16, 16, kRed, -0.2f);
    EXPECT_TRUE(Is(At(5, 5), c.after)) << int(c.func) << " " << c.enable;
  }
  // Without depth writes a far quad drawn later still passes.
  device->ClearFrame();
  device->SetZMode(true, kLequal, false);
  ColorQuad(*device, 0, 0, 16, 16, kGreen, -0.8f);
  ColorQuad(*device, 0, 0, 16, 16, kRed, -0.2f);
  EXPECT_TRUE(Is(At(5, 5), kRed));
  // A depth scale of 0 and offset of 1 writes the far value whatever the quad's depth.
  device->ClearFrame();
  device->SetZMode(true, kLequal, true);
  device->SetZScaleOffset(0, 1);
  ColorQuad(*device, 0, 0, 16, 16, kGreen, -0.9f);
  device->SetZScaleOffset(1, 0);
  ColorQuad(*device, 0, 0, 16, 16, kRed, -0.1f);
  EXPECT_TRUE(Is(At(5, 5), kRed));
}

TEST_F(GlDeviceTest, BlendingAlphaCompareAndWriteMasks) {
  device->SetZMode(true, kAlways, false);
  const Rgba8 halfRed{255, 0, 0, 128};
  struct Case {
    const char* what;
    uint8_t mode, src, dst;
    Rgba8 under, over, want;
  } cases[] = {
      {"alpha blend", kBlend, kBlSrcAlpha, kBlInvSrcAlpha, Rgba8{0, 0, 255, 255}, halfRed, Rgba8{128, 0, 127, 191}},
      {"additive", kBlend, kBlSrcAlpha, kBlOne, Rgba8{0, 100, 0, 255}, halfRed, Rgba8{128, 100, 0, 255}},
      {"subtract", kBlendSubtract, kBlOne, kBlOne, Rgba8{200, 200, 200, 255}, Rgba8{50, 100, 250, 0},
       Rgba8{150, 100, 0, 255}},
      {"none", kBlendNone, kBlOne, kBlZero, Rgba8{0, 0, 255, 255}, halfRed, halfRed},
  };
  for (const Case& c : cases) {
    device->SetBlendMode(kBlendNone, kBlOne, kBlZero, 3);
    ColorQuad(*device, 0, 0, 8, 8, c.under);
    device->SetBlendMode(c.mode, c.src, c.dst, 3);
    ColorQuad(*device, 0, 0, 8, 8, c.over);
    EXPECT_TRUE(Is(At(2, 2), c.want, 1)) << c.what;
  }
  device->SetBlendMode(kBlendNone, kBlOne, kBlZero, 3);

  // Alpha must exceed 128: a texel of alpha 100 is dropped, one of 200 kept.
  device->ClearFrame();
  device->SetAlphaCompare(kGreater, 128, kAopAnd, kAlways, 0);
  ColorQuad(*device, 0, 0, 8, 8, Rgba8{255, 0, 0, 100});
  ColorQuad(*device, 8, 0, 8, 8, Rgba8{255, 0, 0, 200});
  EXPECT_TRUE(Is(At(2, 2), kBlack));
  EXPECT_TRUE(Is(At(10, 2), Rgba8{255, 0, 0, 200}));
  device->SetAlphaCompare(kAlways, 0, kAopOr, kAlways, 0);

  // Destination alpha writes its constant; the alpha mask keeps the old one.
  device->ClearFrame();
  device->SetDstAlpha(true, 127);
  ColorQuad(*device, 0, 0, 8, 8, kGreen);
  EXPECT_TRUE(Is(At(2, 2), Rgba8{0, 255, 0, 127}));
  // Whatever alpha the pixel itself has (the shadow mask starts from it).
  ColorQuad(*device, 8, 0, 8, 8, Rgba8{0, 255, 0, 100});
  EXPECT_TRUE(Is(At(10, 2), Rgba8{0, 255, 0, 127}));
  device->SetDstAlpha(false, 0);
  device->SetAlphaUpdate(false);
  ColorQuad(*device, 0, 0, 8, 8, Rgba8{255, 0, 0, 10});
  EXPECT_TRUE(Is(At(2, 2), Rgba8{255, 0, 0, 127}));
  device->SetColorUpdate(false);
  ColorQuad(*device, 0, 0, 8, 8, kGreen);
  EXPECT_TRUE(Is(At(2, 2), Rgba8{255, 0, 0, 127}));
}

TEST_F(GlDeviceTest, DepthComparedBeforeTexturingIsWrittenAlsoWhereTheAlphaTestDrops) {
  // A green quad in front whose alpha the test may drop, then an opaque red
  // one behind it, with the alpha test passing above 0.
  struct Case {
    bool before;
    uint8_t func;
    uint8_t alpha;
    Rgba8 want;
  } cases[] = {
      {true, kLequal, 0, kBlack},  // the dropped texels still hide the red quad
      {false, kLequal, 0, kRed},
      {true, kLequal, 200, Rgba8{0, 255, 0, 200}},
      {true, kLess, 200, Rgba8{0, 255, 0, 200}},
      {false, kLess, 200, Rgba8{0, 255, 0, 200}},
  };
  for (const Case& c : cases) {
    device->ClearFrame();
    device->SetZMode(true, c.func, true);
    device->SetZCompLoc(c.before);
    device->SetAlphaCompare(kGreater, 0, kAopAnd, kAlways, 0);
    ColorQuad(*device, 0, 0, 16, 16, Rgba8{0, 255, 0, c.alpha}, -0.8f);
    ColorQuad(*device, 0, 0, 16, 16, kRed, -0.2f);
    EXPECT_TRUE(Is(At(5, 5), c.want)) << c.before << " " << int(c.func) << " " << int(c.alpha);
  }
}

TEST_F(GlDeviceTest, LightsAddTheirTermsAlsoWhereTheProgramLeavesThemOutOrUnattenuated) {
  // A white quad lit by colour channel 0 from lights straight over the pixel
  // read (its diffuse term 1 there, no ambient), the channel shown as it is.
  // A light whose colour is black still lights the alpha; one of distance
  // attenuation k = 0 adds nothing; a spot of a = k = (1, 0, 0) is not
  // attenuated; a spot of other coefficients is.
  const float x = 20.5f, y = 10.5f, z = -0.5f;
  LightObj plain;
  plain.pos[0] = x, plain.pos[1] = y, plain.pos[2] = z + 10;
  plain.dir[0] = 0, plain.dir[1] = 0, plain.dir[2] = -1;
  plain.color = Rgba8{100, 100, 100, 100};
  LightObj black = plain, none = plain, halved = plain;
  black.color = Rgba8{0, 0, 0, 60};
  none.color = Rgba8{255, 255, 255, 255};
  none.k[0] = 0;
  halved.k[0] = 2;  // a over k: half at every distance
  struct Case {
    const char* what;
    uint8_t attnFn;
    std::vector<LightObj> lights;
    Rgba8 want;
  } cases[] = {
      {"plain", kAfNone, {plain}, Rgba8{100, 100, 100, 100}},
      {"black beside plain", kAfNone, {plain, black}, Rgba8{100, 100, 100, 160}},
      {"unit spot", kAfSpot, {plain}, Rgba8{100, 100, 100, 100}},
      {"dark spot beside unit spot", kAfSpot, {plain, none}, Rgba8{100, 100, 100, 100}},
      {"halved spot", kAfSpot, {halved}, Rgba8{50, 50, 50, 50}},
  };
  device->SetZMode(false, kAlways, false);
  device->SetNumChans(1);
  device->SetChanAmbColor(kColor0A0, Rgba8{0, 0, 0, 0});
  device->SetChanMatColor(kColor0A0, Rgba8{255, 255, 255, 255});
  device->SetNumTexGens(0);
  device->SetNumTevStages(1);
  device->SetTevOrder(0, kTexNull, kTexNull, kColor0A0);
  device->SetTevColorIn(0, kCcZero, kCcZero, kCcZero, kCcRasC);
  device->SetTevAlphaIn(0, kCaZero, kCaZero, kCaZero, kCaRasA);
  for (const Case& c : cases) {
    device->ClearFrame();
    uint8_t mask = 0;
    for (std::size_t i = 0; i < c.lights.size(); ++i) {
      device->LoadLight(c.lights[i], static_cast<uint8_t>(1u << i));
      mask = static_cast<uint8_t>(mask | (1u << i));
    }
    device->SetChanCtrl(kColor0A0, true, kSrcReg, kSrcReg, mask, kDfClamp, c.attnFn);
    device->ClearVtxDesc();
    device->SetVtxDesc(kPos, kDirect);
    device->SetVtxDesc(kNrm, kDirect);
    device->SetVtxAttrFmt(7, kPos, kPosXYZ, kF32, 0);
    device->SetVtxAttrFmt(7, kNrm, kNrmXYZ, kF32, 0);
    const float xs[4] = {0, 64, 64, 0}, ys[4] = {0, 0, 48, 48};
    device->Begin(kQuads, 7, 4);
    for (int i = 0; i < 4; ++i) device->Position3f(xs[i], ys[i], z), device->Normal3f(0, 0, 1);
    device->End();
    EXPECT_TRUE(Is(At(20, 10), c.want, 1)) << c.what;
  }
}

TEST_F(GlDeviceTest, RangeAdjustedFogThickensAwayFromTheAxis) {
  // Linear green fog over 0 to 100 on a red quad half a unit before the eye
  // (whose space here is the screen's, pixels from the top-left corner):
  // by depth alone hardly any fog; by the distance across, 60 pixels out
  // along x, 60 % of it.
  device->SetZMode(true, kAlways, false);
  device->SetFog(kFogPerspLin, 0, 100, 0.1f, 1000, kGreen);
  struct Case {
    bool adjusted;
    long x;
    int green;
  } cases[] = {{false, 60, 1}, {true, 60, 153}, {true, 2, 5}};
  for (const Case& c : cases) {
    device->ClearFrame();
    device->SetFogRangeAdj(c.adjusted, 0);
    ColorQuad(*device, 0, 0, 64, 8, kRed);
    const Rgba8 got = At(c.x, 4);
    EXPECT_NEAR(got.g, c.green, 3) << c.adjusted << " at " << c.x;
    EXPECT_NEAR(got.r, 255 - c.green, 3) << c.adjusted << " at " << c.x;
  }
  device->SetFogRangeAdj(false, 0);
  device->SetFog(kFogNone, 0, 0, 0, 0, Rgba8{});
}

// The draws share one stream buffer that starts over when full: draws
// queued before it starts over still read their own vertices, and a draw
// larger than the buffer is drawn whole.
TEST_F(GlDeviceTest, DrawsKeepTheirVerticesAcrossTheStreamBufferStartingOver) {
  device->SetZMode(true, kAlways, false);
  device->SetBlendMode(kBlend, kBlOne, kBlOne, 3);
  // Three additive passes of a quad per pixel (some megabytes of vertices);
  // the sum tells each pixel's three draws apart from any other's.
  for (uint8_t pass = 0; pass < 3; ++pass)
    for (long y = 0; y < 48; ++y)
      for (long x = 0; x < 64; ++x)
        ColorQuad(*device, static_cast<float>(x), static_cast<float>(y), 1, 1,
                  Rgba8{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(pass * 20 + 1), 0});
  const std::vector<uint8_t> p = Read(*device, 0, 0, 64, 48);
  for (long y = 0; y < 48; ++y)
    for (long x = 0; x < 64; ++x) {
      const uint8_t* q = &p[static_cast<std::size_t>(y * 64 + x) * 4];
      ASSERT_TRUE(Is(Rgba8{q[0], q[1], q[2], 255}, Rgba8{static_cast<uint8_t>(3 * x), static_cast<uint8_t>(3 * y), 63, 255}))
          << x << ", " << y;
    }
  // One triangle list of 60000 vertices: a triangle over the frame, then
  // degenerate ones, then a last triangle over the top-left corner.
  device->ClearFrame();
  device->SetBlendMode(kBlendNone, kBlOne, kBlZero, 3);
  gfxtest::DirectFormat(*device, true, false);
  const long n = 60000;
  device->Begin(kTriangles, 7, static_cast<uint16_t>(n));
  for (long i = 0; i < n; ++i) {
    const long corner = i % 3;
    const bool first = i < 3, last = i >= n - 3;
    const float x = first ? (corner == 1 ? 128.0f : 0.0f) : last ? (corner == 1 ? 4.0f : 0.0f) : 0.0f;
    const float y = first ? (corner == 2 ? 96.0f : 0.0f) : last ? (corner == 2 ? 4.0f : 0.0f) : 0.0f;
    const Rgba8 c = last ? kRed : kGreen;
    device->Position3f(x, y, -0.5f), device->Color4u8(c.r, c.g, c.b, c.a);
  }
  device->End();
  EXPECT_TRUE(Is(At(0, 0), kRed));
  EXPECT_TRUE(Is(At(30, 30), kGreen));
  EXPECT_TRUE(Is(At(60, 2), kGreen));
}

TEST_F(GlDeviceTest, ViewportAndScissorCountFromTheTopLeft) {
  // The viewport maps the whole projection onto its rectangle.
  device->SetViewport(32, 24, 32, 24, 0, 1);
  ColorQuad(*device, 0, 0, 64, 48, kRed);
  EXPECT_TRUE(Is(At(31, 23), kBlack));
  EXPECT_TRUE(Is(At(32, 24), kRed));
  device->ClearFrame();
  device->SetViewport(0, 0, 64, 48, 0, 1);
  device->SetScissor(0, 0, 10, 5);
  ColorQuad(*device, 0, 0, 64, 48, kGreen);
  EXPECT_TRUE(Is(At(9, 4), kGreen));
  EXPECT_TRUE(Is(At(10, 4), kBlack));
  EXPECT_TRUE(Is(At(9, 5), kBlack));
}

// Every texture format, through its upload and a nearest-filtered quad, reads
// back as the device's decode of its tiles.
TEST_F(GlDeviceTest, EveryTextureFormatReadsBackAsItsDecode) {
  const long w = 16, h = 8;
  std::mt19937 rng(9);
  std::vector<uint8_t> palette16(256 * 2), palette32(256 * 4);
  for (auto& b : palette16) b = static_cast<uint8_t>(rng());
  for (auto& b : palette32) b = static_cast<uint8_t>(rng());
  struct Case {
    uint8_t format, tlut;
  } cases[] = {{kTexI8, 0},          {kTexRGB565, 0},         {kTexRGB5A3, 0},        {kTexRGBA8, 0},
               {kTexC4, kTlutRGB5A3}, {kTexC8, kTlutRGB565}, {kTexC8, kTlutRGBA8}, {kTexC4, kTlutIA8},
               {kTexCMPR, 0}};
  for (const Case& c : cases) {
    std::vector<uint8_t> data(TexBufferSize(c.format, w, h));
    if (c.format == kTexCMPR) {
      std::vector<uint8_t> rgba(static_cast<std::size_t>(w * h) * 4);
      for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? (rng() % 3 ? 255 : 0) : rng());
      data = BitmapRecordWriter::EncodeCMPR(rgba.data(), w, h);
    } else {
      for (auto& b : data) b = static_cast<uint8_t>(rng());
    }
    TexDesc t;
    t.data = data.data();
    t.bytes = data.size();
    t.width = static_cast<uint16_t>(w);
    t.height = static_cast<uint16_t>(h);
    t.format = c.format;
    t.minFilter = t.magFilter = kNear;
    const bool rgbaTlut = c.tlut == kTlutRGBA8;
    t.tlut = rgbaTlut ? palette32.data() : palette16.data();
    t.tlutBytes = rgbaTlut ? palette32.size() : palette16.size();
    t.tlutFormat = c.tlut;
    t.tlutEntries = c.format == kTexC4 ? 16 : 256;
    uint8_t pal[256][4];
    DecodeTlut(t.tlut, t.tlutBytes, c.tlut, t.tlutEntries, pal);
    std::vector<uint8_t> want(static_cast<std::size_t>(w * h) * 4);
    ASSERT_TRUE(DecodeToRgba8(c.format, data.data(), data.size(), w, h, pal, want.data()));

    const TexId id = device->CreateTexture(t);
    ASSERT_NE(id, 0u) << int(c.format);
    device->ClearFrame();
    device->BindTexture(id, 0);
    gfxtest::TexturedQuad(*device, 4, 4, static_cast<float>(w), static_cast<float>(h));
    // Mesa's S3TC decode may round the interpolated colours its own way.
    EXPECT_EQ(gfxtest::FirstDifference(Read(*device, 4, 4, w, h), want, w, c.format == kTexCMPR ? 1 : 0), "")
        << "format " << int(c.format) << " palette " << int(c.tlut);
    device->DeleteTexture(id);
  }
}

// An I8 texture goes to the GL as one byte a texel: filtered and scaled it
// must draw exactly as the same texels uploaded as RGBA8 do.
TEST_F(GlDeviceTest, AnIntensityTextureFiltersExactlyAsItsRgba8Form) {
  const long w = 8, h = 8;
  std::mt19937 rng(5);
  std::vector<uint8_t> texels(static_cast<std::size_t>(w * h));
  for (auto& t : texels) t = static_cast<uint8_t>(rng());
  // I8 tiles are 8 x 4 bytes; RGBA8 tiles 4 x 4 texels, their A, R pairs
  // then their G, B pairs.
  std::vector<uint8_t> i8(TexBufferSize(kTexI8, w, h)), rgba8(TexBufferSize(kTexRGBA8, w, h));
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      const uint8_t v = texels[static_cast<std::size_t>(y * w + x)];
      i8[static_cast<std::size_t>((y / 4) * 32 + (y % 4) * 8 + x)] = v;
      uint8_t* tile = &rgba8[static_cast<std::size_t>(((y / 4) * 2 + x / 4) * 64)];
      const int k = static_cast<int>((y % 4) * 4 + x % 4);
      tile[2 * k] = tile[2 * k + 1] = tile[32 + 2 * k] = tile[32 + 2 * k + 1] = v;
    }
  TexId ids[2] = {};
  for (int i = 0; i < 2; ++i) {
    TexDesc t;
    t.data = i ? rgba8.data() : i8.data();
    t.bytes = i ? rgba8.size() : i8.size();
    t.width = static_cast<uint16_t>(w);
    t.height = static_cast<uint16_t>(h);
    t.format = i ? kTexRGBA8 : kTexI8;
    ids[i] = device->CreateTexture(t);
    ASSERT_NE(ids[i], 0u);
  }
  device->ClearFrame();
  for (int i = 0; i < 2; ++i) {
    device->BindTexture(ids[i], 0);
    gfxtest::TexturedQuad(*device, 1.0f + 31.0f * static_cast<float>(i), 3.5f, 29.3f, 37.7f);
  }
  EXPECT_EQ(gfxtest::FirstDifference(Read(*device, 1, 3, 30, 39), Read(*device, 32, 3, 30, 39), 30, 0), "");
  for (TexId id : ids) device->DeleteTexture(id);
}

TEST_F(GlDeviceTest, WrapModesRepeatMirrorOrClamp) {
  // A 4 × 4 RGBA8 texture whose first column is red and the rest green.
  std::vector<uint8_t> tile(64, 0);
  for (int i = 0; i < 16; ++i) {
    tile[2 * i] = 255;
    tile[2 * i + 1] = i % 4 == 0 ? 255 : 0;
    tile[32 + 2 * i] = i % 4 == 0 ? 0 : 255;
  }
  struct Case {
    uint8_t wrap;
    Rgba8 at4;  // the texel one texture-width to the right of the first
  } cases[] = {{kRepeat, kRed}, {kMirror, kGreen}, {kClamp, kGreen}};
  for (const Case& c : cases) {
    TexDesc t;
    t.data = tile.data();
    t.bytes = tile.size();
    t.width = t.height = 4;
    t.minFilter = t.magFilter = kNear;
    t.wrapS = t.wrapT = c.wrap;
    const TexId id = device->CreateTexture(t);
    device->ClearFrame();
    device->BindTexture(id, 0);
    gfxtest::DirectFormat(*device, false, true);
    device->Begin(kQuads, 7, 4);
    device->Position3f(0, 0, -0.5f), device->TexCoord2f(0, 0);
    device->Position3f(8, 0, -0.5f), device->TexCoord2f(2, 0);
    device->Position3f(8, 4, -0.5f), device->TexCoord2f(2, 1);
    device->Position3f(0, 4, -0.5f), device->TexCoord2f(0, 1);
    device->End();
    EXPECT_TRUE(Is(At(0, 1), kRed)) << int(c.wrap);
    EXPECT_TRUE(Is(At(4, 1), c.at4)) << int(c.wrap);
    device->DeleteTexture(id);
  }
}

TEST_F(GlDeviceTest, AFrameRectangleCopiedToATextureKeepsItsTopRowFirst) {
  ColorQuad(*device, 0, 0, 16, 8, kRed);
  ColorQuad(*device, 0, 8, 16, 8, kGreen);
  const TexId id = device->CopyFrameToTexture(0, 0, 16, 16, 0, true);
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(Is(At(2, 2), kBlack));  // cleared by the copy
  EXPECT_EQ(device->CopyFrameToTexture(0, 0, 16, 16, id, false), id);  // same size: reused
  device->BindTexture(id, 0);
  gfxtest::TexturedQuad(*device, 32, 16, 16, 16);
  EXPECT_TRUE(Is(At(34, 18), kBlack));  // the second copy took the cleared frame
  ColorQuad(*device, 0, 0, 16, 8, kRed);
  ColorQuad(*device, 0, 8, 16, 8, kGreen);
  device->CopyFrameToTexture(0, 0, 16, 16, id, false);
  gfxtest::TexturedQuad(*device, 32, 16, 16, 16);
  EXPECT_TRUE(Is(At(34, 18), kRed));
  EXPECT_TRUE(Is(At(34, 29), kGreen));
  EXPECT_EQ(device->CopyFrameToTexture(60, 0, 16, 16, 0, false), 0u);  // leaves the frame
}

// A video picture: three planes in video range turned into RGB, times the
// vertex colour doubled; a plane of the same size is written over in place.
TEST_F(GlDeviceTest, VideoPlanesCombineIntoRgbTimesTheDoubledColour) {
  struct Case {
    uint8_t y, u, v;
    Rgba8 colour, want;
  } cases[] = {
      {235, 128, 128, {128, 128, 128, 255}, {255, 255, 255, 255}},  // white at the neutral colour
      {16, 128, 128, {128, 128, 128, 255}, {0, 0, 0, 255}},         // black
      {126, 128, 128, {128, 128, 128, 255}, {128, 128, 128, 255}},  // mid grey
      {81, 90, 240, {128, 128, 128, 255}, {255, 0, 0, 255}},        // red
      {145, 54, 34, {128, 128, 128, 255}, {0, 255, 0, 255}},        // green
      {41, 240, 110, {128, 128, 128, 255}, {0, 0, 255, 255}},       // blue
      {235, 128, 128, {64, 64, 64, 255}, {128, 128, 128, 255}},     // a fade halfway
  };
  TexId planes[3] = {0, 0, 0};
  for (const Case& c : cases) {
    const std::vector<uint8_t> y(8 * 4, c.y), u(4 * 2, c.u), v(4 * 2, c.v);
    const TexId ids[3] = {device->CreatePlane(y.data(), 8, 4, planes[0]), device->CreatePlane(u.data(), 4, 2, planes[1]),
                          device->CreatePlane(v.data(), 4, 2, planes[2])};
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(ids[i], 0u);
      if (planes[i]) {
        EXPECT_EQ(ids[i], planes[i]);  // the same size: written over
      }
      planes[i] = ids[i];
      device->BindTexture(ids[i], static_cast<uint8_t>(i));
    }
    device->SetYuvCombine(true);
    gfxtest::DirectFormat(*device, true, true);
    device->Begin(kQuads, 7, 4);
    const float xs[4] = {0, 16, 16, 0}, ys[4] = {0, 0, 16, 16}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i)
      device->Position3f(xs[i], ys[i], -0.5f), device->Color4u8(c.colour.r, c.colour.g, c.colour.b, c.colour.a),
          device->TexCoord2f(us[i], vs[i]);
    device->End();
    device->SetYuvCombine(false);
    EXPECT_TRUE(Is(At(8, 8), c.want, 3)) << int(c.y) << " " << int(c.u) << " " << int(c.v);
  }
  // Off again, the stages in force draw as before.
  ColorQuad(*device, 20, 20, 4, 4, kRed);
  EXPECT_TRUE(Is(At(21, 21), kRed));
  EXPECT_EQ(device->CreatePlane(nullptr, 8, 4, 0), 0u);
}

TEST_F(GlDeviceTest, VisibleCountIsTheSamplesThatPassedTheDepthTest) {
  ColorQuad(*device, 0, 0, 20, 20, kGreen, -0.8f);
  device->BeginVisibleCount(0);
  ColorQuad(*device, 10, 10, 10, 5, kRed, -0.9f);  // in front
  device->EndVisibleCount();
  device->BeginVisibleCount(1);
  ColorQuad(*device, 10, 10, 10, 5, kRed, -0.2f);  // behind
  device->EndVisibleCount();
  device->DrawDone();
  EXPECT_EQ(device->ReadVisibleCount(0), 50u);
  EXPECT_EQ(device->ReadVisibleCount(1), 0u);
}

TEST_F(GlDeviceTest, AReplayedListDrawsItsIndexedQuad) {
  const float pos[4][3] = {{0, 0, -0.5f}, {8, 0, -0.5f}, {8, 8, -0.5f}, {0, 8, -0.5f}};
  const uint8_t clr[4] = {0, 0, 255, 255};
  device->ClearVtxDesc();
  device->SetVtxDesc(kPos, kIndex8);
  device->SetVtxDesc(kClr0, kIndex8);
  device->SetVtxAttrFmt(3, kPos, kPosXYZ, kF32, 0);
  device->SetVtxAttrFmt(3, kClr0, kClrRGBA, kRGBA8, 0);
  device->SetArray(kPos, pos, 12, sizeof pos);
  device->SetArray(kClr0, clr, 0, sizeof clr);
  alignas(32) uint8_t list[32];
  device->BeginDisplayList(list, sizeof list);
  device->Begin(kQuads, 3, 4);
  for (uint8_t i = 0; i < 4; ++i) device->Index8(i), device->Index8(0);
  device->End();
  ASSERT_EQ(device->EndDisplayList(), 32u);
  EXPECT_TRUE(Is(At(4, 4), kBlack));
  device->CallDisplayList(list, 32);
  EXPECT_TRUE(Is(At(4, 4), Rgba8{0, 0, 255, 255}));
}

// A list drawn again comes from the store it was kept in, between draws
// streamed as they come, and a colour written into its array shows at once.
TEST_F(GlDeviceTest, AKeptListDrawsAmongStreamedDrawsAndShowsItsArrayWritten) {
  const float pos[4][3] = {{0, 0, -0.5f}, {8, 0, -0.5f}, {8, 8, -0.5f}, {0, 8, -0.5f}};
  uint8_t clr[4] = {0, 0, 255, 255};
  const auto indexed = [&] {
    device->ClearVtxDesc();
    device->SetVtxDesc(kPos, kIndex8);
    device->SetVtxDesc(kClr0, kIndex8);
    device->SetVtxAttrFmt(3, kPos, kPosXYZ, kF32, 0);
    device->SetVtxAttrFmt(3, kClr0, kClrRGBA, kRGBA8, 0);
    device->SetArray(kPos, pos, 12, sizeof pos);
    device->SetArray(kClr0, clr, 0, sizeof clr);
  };
  indexed();
  alignas(32) uint8_t list[32];
  device->BeginDisplayList(list, sizeof list);
  device->Begin(kQuads, 3, 4);
  for (uint8_t i = 0; i < 4; ++i) device->Index8(i), device->Index8(0);
  device->End();
  ASSERT_EQ(device->EndDisplayList(), 32u);
  const Rgba8 kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
  for (int round = 0; round < 3; ++round) {
    if (round == 2) clr[0] = 255, clr[1] = 255;
    const Rgba8 want = round == 2 ? kWhite : kBlue;
    device->ClearFrame();
    indexed();
    device->CallDisplayList(list, 32);
    ColorQuad(*device, 16, 0, 8, 8, kRed);
    indexed();
    device->CallDisplayList(list, 32);
    ColorQuad(*device, 32, 0, 8, 8, kGreen);
    EXPECT_TRUE(Is(At(4, 4), want)) << round;
    EXPECT_TRUE(Is(At(20, 4), kRed)) << round;
    EXPECT_TRUE(Is(At(36, 4), kGreen)) << round;
  }
}

// Lists too large to be kept together: the store lets go of one to keep the
// other, and what is drawn from it is still each list's own.
TEST_F(GlDeviceTest, ListsBeyondTheKeptStoreDrawTheirOwnVertices) {
  const float pos[2][3] = {{2.5f, 2.5f, -0.5f}, {5.5f, 5.5f, -0.5f}};
  const uint8_t clr[2][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}};
  device->ClearVtxDesc();
  device->SetVtxDesc(kPos, kIndex8);
  device->SetVtxDesc(kClr0, kIndex8);
  device->SetVtxAttrFmt(0, kPos, kPosXYZ, kF32, 0);
  device->SetVtxAttrFmt(0, kClr0, kClrRGBA, kRGBA8, 0);
  device->SetArray(kPos, pos, 12, sizeof pos);
  device->SetArray(kClr0, clr, 4, sizeof clr);
  const auto list = [](uint8_t i) {
    std::vector<uint8_t> l;
    for (int p = 0; p < 3; ++p) {
      l.insert(l.end(), {static_cast<uint8_t>(kPoints | 0), 60000 >> 8, 60000 & 255});
      for (int v = 0; v < 60000; ++v) l.push_back(i), l.push_back(i);
    }
    return l;
  };
  const std::vector<uint8_t> lists[2] = {list(0), list(1)};
  for (int call = 0; call < 4; ++call) {
    const int which = call % 2;
    device->ClearFrame();
    device->CallDisplayList(lists[which].data(), lists[which].size());
    EXPECT_TRUE(Is(At(2, 2), which ? kBlack : kRed)) << call;
    EXPECT_TRUE(Is(At(5, 5), which ? kGreen : kBlack)) << call;
  }
}

}  // namespace

}  // namespace gldevicetest

// Bitmap fonts: a writer-made font of known advances on two pages, measured
// and drawn through a renderer that keeps the screen quads it is sent.
#include "engine/render/Fonts_K.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/program/Globals.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/FontString_K.h"
#include "tests/support/MeshScope.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/RecordingRenderer.h"
#include "tools/bigfile/BigFileWriter.h"
#include "tools/bigfile/FontRecordWriter.h"

namespace fonts_ktest {

namespace {

using FontRecordWriter::Code;

// Splits what it receives by path: bitmap font glyphs arrive through Draw2DQuad, the built-in font
// through DrawQuad, and material changes are logged on their own. Tests can then check the
// geometry and the number of switches separately.
class QuadRenderer : public RecordingRenderer {
 public:
  struct Quad2D {
    Vec2f p0, p1, uv0, uv1;
    Color top, bottom;
    float z;
    Material_K* material;
  };
  void Draw2DQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, const Color& top,
                  const Color& bottom, float z) override {
    // The material is read at the moment of the draw, because later glyphs may switch it; this is
    // what ties each quad to its page.
    quads2D.push_back({p0, p1, uv0, uv1, top, bottom, z, GetActiveMaterial()});
  }
  struct Quad3 {
    Vec2f p0, p1, uv0, uv1;
    Vec3f rgb;
    float z;
  };
  void DrawQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, const Vec3f& rgb,
                float z) override {
    builtIn.push_back({p0, p1, uv0, uv1, rgb, z});
  }
  using RecordingRenderer::DrawQuad;
  using RecordingRenderer::DrawString;
  // Names Renderer_K explicitly to run its text code instead of the recording parent's handling,
  // so that the built-in font's characters come back through DrawQuad above.
  void DrawString(const Vec2f& p, const char* t, const Color& c, float a, float b) override {
    Renderer_K::DrawString(p, t, c, a, b);
  }
  std::vector<Quad3> builtIn;
  // Logs each call, even one that sets the material already active, so a redundant switch would
  // show up in the list. The base call keeps GetActiveMaterial current for the quads that follow.
  void SetActiveMaterial(Material_K* m) override {
    Renderer_K::SetActiveMaterial(m);
    switches.push_back(m);
  }
  std::vector<Quad2D> quads2D;
  std::vector<Material_K*> switches;
};

// Gives each test a fresh object scope with two texture pages, and puts its own renderer in the
// global gData.MainRdr for the length of the test.
class Fonts_KTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    scope = std::make_unique<MeshScope>();
    // Both classes must be registered before Page runs below, since it creates a Bitmap_K by name
    // through the class manager.
    cm().RegisterClass("Fonts_K", "ResourceObject_K", Fonts_K::NewObject);
    cm().RegisterClass("Bitmap_K", "ResourceObject_K", Bitmap_K::NewObject);
    old = gData.MainRdr;
    gData.MainRdr = &rdr;
    pages[0] = Page("PAGE0", 64, 32);
    pages[1] = Page("PAGE1", 128, 128);
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the global stops pointing at this fixture's renderer first, then
    // the scope goes, then the host.
    gData.MainRdr = old;
    scope.reset();
    HostFixture::TearDown();
  }
  ClassManager_K& cm() { return scope->cm(); }

  // Makes a material whose first texture is a new bitmap called name + "_TEX". A width of zero
  // skips InitBmap and leaves the bitmap without dimensions, which the bad-record test uses.
  Material_K* Page(const char* name, long w, long h) {
    Material_K* m = scope->AddMaterial(name, 0);
    const BaseObject_KHdl b = cm().NewObject(Name_K("Bitmap_K"), Name_K((std::string(name) + "_TEX").c_str()));
    if (w > 0) dynamic_cast<Bitmap_K*>(cm().GetPtr(b))->InitBmap(w, h, Bitmap_K::FMT_BGRA, nullptr, nullptr);
    m->SetBitmap(Bitmap_KHdl(b), 0);
    return m;
  }
  // y is the vertical offset from the pen; the other four values are the rectangle on the page in
  // texels. The glyph's width, x1 - x0, is also its advance.
  static FontGlyphRecord Glyph(const std::string& c, uint32_t page, float y, float x0, float y0, float x1, float y1) {
    return FontGlyphRecord{Code(c), page, y, x0, y0, x1, y1};
  }
  // A advances 10, B 12 (on the second page), space 4, the icon byte 5
  // advances 8, é 9; A is listed twice, its second record ignored.
  static FontRecord Standard() {
    FontRecord r;
    // The second A is 99 wide and on the other page, so using it by mistake would upset nearly
    // every width and position checked below.
    r.glyphs = {Glyph("A", 0, 2, 0, 0, 10, 16),  Glyph("B", 1, 1, 20, 0, 32, 20), Glyph(" ", 0, 0, 40, 0, 44, 16),
                Glyph("\x05", 0, 0, 50, 0, 58, 8), Glyph("é", 0, -1, 0, 16, 9, 30), Glyph("A", 1, 0, 0, 0, 99, 99)};
    r.pages = {BigFileWriter::Id("PAGE0"), BigFileWriter::Id("PAGE1")};
    return r;
  }
  Fonts_K* Load(const FontRecord& r, const char* name = "DB:>TEST.TFONT") {
    return scope->Load<Fonts_K>("Fonts_K", name, nullptr, FontRecordWriter::Write(r));
  }
  // Text starts at (100, 50), and the expected positions below build on that: an A with offset 2
  // has its top at 52, and the pen stands at 110 after it.
  FontParam_K Param(const char* text) {
    FontParam_K p;
    p.text = text;
    p.startX = 100, p.startY = 50;
    return p;
  }

  std::unique_ptr<MeshScope> scope;
  QuadRenderer rdr;
  Renderer_K* old = nullptr;
  Material_K* pages[2] = {};
};

// A valid character's bytes are joined with the first one highest, so C3 A9 gives 0xC3A9.
// Malformed input gives code 1 and length 1, which lets a caller step over it and still make
// progress.
TEST(UTF8CharTest, CodesAreTheBytesPackedBigEndian) {
  const struct {
    const char* text;
    uint32_t code;
    long bytes;
  } cases[] = {
      {"A", 0x41, 1},           {"é", 0xC3A9, 2},           {"§", 0xC2A7, 2},
      {"€", 0xE282AC, 3},       {"\xF0\x9F\x98\x80", 0xF09F9880, 4},
      {"\xA9x", 1, 1},          // a stray continuation byte
      {"\xC3", 1, 1},           // a lead byte cut by the end: nothing past the zero is read
      {"\xE2\x82", 1, 1},
  };
  for (const auto& c : cases) {
    const std::size_t n = std::strlen(c.text) + 1;
    // A heap block of exactly the text's length plus its zero lets a memory checker catch a read
    // beyond the terminator.
    std::unique_ptr<char[]> exact(new char[n]);
    std::memcpy(exact.get(), c.text, n);
    EXPECT_EQ(GetUTF8CharCode(exact.get()), c.code) << c.text;
    EXPECT_EQ(GetUTF8CharBytes(exact.get()), c.bytes) << c.text;
  }
}

// A caret hides the three characters after it, the section sign takes three digits, and a bar or
// tilde stands alone. Each text therefore measures as plain AB, 10 + 12 = 22.
TEST_F(Fonts_KTest, InlineCodesAreNeitherMeasuredNorDrawn) {
  Fonts_K* f = Load(Standard());
  ASSERT_NE(f, nullptr);
  // The literal is split after \xA7 because a hex escape runs on through all following hex digits
  // and would swallow the 100.
  for (const char* text : {"AB", "A^xyzB", "A|B", "A~B", "A\xC2\xA7" "100B", "^abcAB|~", "AxB"})
    EXPECT_EQ(f->GetSizeStr(text), 22) << text;  // x has no glyph
  EXPECT_EQ(f->GetSizeStr(""), 0);
  EXPECT_EQ(f->GetSizeChar("A"), 10);
  EXPECT_EQ(f->GetSizeChar("é"), 9);
  // A lone character without a glyph reports -1, whereas inside a string it adds nothing to the
  // width.
  EXPECT_EQ(f->GetSizeChar("x"), -1);

  FontParam_K p = Param("A^xyz|B~");
  f->DrawString(p);
  ASSERT_EQ(rdr.quads2D.size(), 2u);
  EXPECT_FLOAT_EQ(p.penX, 122.0f);
}

TEST_F(Fonts_KTest, CodesCutByTheEndOfTheTextStopThere) {
  Fonts_K* f = Load(Standard());
  // Each text in a buffer of its exact size: a skip past the zero would be
  // reported by the address checker.
  for (const char* text : {"A^x", "A^", "A\xC2\xA7" "05", "A\xC2\xA7", "A\xC3"}) {
    const std::size_t n = std::strlen(text) + 1;
    std::unique_ptr<char[]> exact(new char[n]);
    std::memcpy(exact.get(), text, n);
    EXPECT_EQ(f->GetSizeStr(exact.get()), 10) << text;
    FontParam_K p = Param(exact.get());
    f->DrawString(p);
    // The incomplete size code "05" must not be applied, so the factor stays at its default.
    EXPECT_FLOAT_EQ(p.sizeFactor, 1.0f) << text;
    long top, bottom, top2;
    f->GetSizeYStr(exact.get(), top, bottom, top2);
    // The A alone decides the bottom: offset 2 plus height 16 is 18.
    EXPECT_EQ(bottom, 18) << text;
  }
}

// The three digits are a percentage, so 050 halves what follows, on top of the caller's scale. The
// factor is left in p after the call, so reusing the same parameters would start from it.
TEST_F(Fonts_KTest, TheSizeCodeScalesTheGlyphsAfterItAndStaysInTheParameters) {
  Fonts_K* f = Load(Standard());
  FontParam_K p = Param("A\xC2\xA7" "050B");
  p.scale = 2.0f;
  f->DrawString(p);
  ASSERT_EQ(rdr.quads2D.size(), 2u);
  EXPECT_FLOAT_EQ(rdr.quads2D[0].p1.x - rdr.quads2D[0].p0.x, 20.0f);  // 10 at scale 2
  EXPECT_FLOAT_EQ(rdr.quads2D[1].p0.x, 120.0f);
  EXPECT_FLOAT_EQ(rdr.quads2D[1].p1.x - rdr.quads2D[1].p0.x, 12.0f);  // 12 x 2 x 0.5
  EXPECT_FLOAT_EQ(rdr.quads2D[1].p0.y, 51.0f);                        // offset 1 x 2 x 0.5
  EXPECT_FLOAT_EQ(p.sizeFactor, 0.5f);
  // 100 + 20 for the A at full scale + 12 for the halved B.
  EXPECT_FLOAT_EQ(p.penX, 132.0f);
}

// Five quads need three switches: both As share page 0, B moves to page 1, and the space returns
// to page 0, where the last A finds its page already active. The space is drawn as a quad of its
// own.
TEST_F(Fonts_KTest, GlyphsTakeTheirPagesTextureRectangleAndSwitchMaterialOnlyBetweenPages) {
  Fonts_K* f = Load(Standard());
  FontParam_K p = Param("AAB A");
  f->DrawString(p);
  ASSERT_EQ(rdr.quads2D.size(), 5u);
  const std::vector<Material_K*> expected = {pages[0], pages[1], pages[0]};
  EXPECT_EQ(rdr.switches, expected);
  const QuadRenderer::Quad2D& a = rdr.quads2D[0];
  EXPECT_EQ(a.material, pages[0]);
  EXPECT_FLOAT_EQ(a.p0.y, 52.0f);
  EXPECT_FLOAT_EQ(a.p1.y, 68.0f);
  // Both edges of the texture rectangle are shifted by a quarter texel before dividing by the page
  // size, so 0 to 10 becomes 0.25 to 10.25 over 64.
  EXPECT_FLOAT_EQ(a.uv0.x, 0.25f / 64);
  EXPECT_FLOAT_EQ(a.uv0.y, 0.25f / 32);
  EXPECT_FLOAT_EQ(a.uv1.x, 10.25f / 64);
  EXPECT_FLOAT_EQ(a.uv1.y, 16.25f / 32);
  const QuadRenderer::Quad2D& b = rdr.quads2D[2];
  EXPECT_EQ(b.material, pages[1]);
  EXPECT_FLOAT_EQ(b.uv0.x, 20.25f / 128);
  EXPECT_FLOAT_EQ(b.uv1.y, 20.25f / 128);
  EXPECT_FLOAT_EQ(b.p0.x, 120.0f);
  // The page stays active after the call.
  EXPECT_EQ(rdr.GetActiveMaterial(), pages[0]);
}

TEST_F(Fonts_KTest, TheClipWindowCutsGlyphsAndTheirTextureProportionally) {
  FontRecord r = Standard();
  r.glyphs.push_back(Glyph("C", 0, 0, 0, 4, 8, 24));  // 20 high, v from 4.25 to 24.25 texels
  Fonts_K* f = Load(r);
  FontParam_K p = Param("CCC");
  // The C covers 95 to 115 on screen, so the window from 100 to 110 cuts 5 of its 20 units off
  // each end.
  p.startY = 95;
  p.clipTop = 100, p.clipBottom = 110;
  f->DrawString(p);
  ASSERT_EQ(rdr.quads2D.size(), 3u);
  const QuadRenderer::Quad2D& q = rdr.quads2D[0];
  EXPECT_FLOAT_EQ(q.p0.y, 100.0f);
  EXPECT_FLOAT_EQ(q.p1.y, 110.0f);
  // The texture must lose the same share as the screen quad, a quarter at each end, or the
  // remaining part would look stretched. Here v runs from 9.25 to 19.25 texels.
  const float vA = 4.25f / 32, vB = 24.25f / 32, quarter = (vB - vA) / 4;
  EXPECT_NEAR(q.uv0.y, vA + quarter, 1e-6);
  EXPECT_NEAR(q.uv1.y, vB - quarter, 1e-6);

  // Glyphs wholly above or below the window are skipped; the pen still moves.
  rdr.quads2D.clear();
  // From 60 the lowest edge is C's at 80, above the window; from 120 both glyphs start below 110.
  // The pen still advances 8 + 10.
  for (float y : {60.0f, 120.0f}) {
    FontParam_K o = Param("CA");
    o.startY = y;
    o.clipTop = 100, o.clipBottom = 110;
    f->DrawString(o);
    EXPECT_FLOAT_EQ(o.penX, 118.0f);
  }
  EXPECT_TRUE(rdr.quads2D.empty());
  // Without clipping (one bound negative) the glyph is whole.
  FontParam_K o = Param("C");
  o.startY = 95;
  o.clipTop = 100, o.clipBottom = -1;
  f->DrawString(o);
  ASSERT_EQ(rdr.quads2D.size(), 1u);
  EXPECT_FLOAT_EQ(rdr.quads2D[0].p1.y, 115.0f);
}

// An end colour counts as black while red, green and blue all stay under 0.01; a single component
// at 0.01 is enough to turn the icon grey. Alpha plays no part in the choice, and the grey keeps
// the alpha of each given colour.
TEST_F(Fonts_KTest, IconCharactersAreGreyUnlessTheEndColourIsBlack) {
  Fonts_K* f = Load(Standard());
  const struct {
    Color end;
    bool grey;
  } cases[] = {
      {Color(0, 0, 0, 0.5f), false},
      {Color(0.009f, 0.009f, 0.009f, 1), false},
      {Color(0, 0.01f, 0, 0.5f), true},
      {Color(1, 1, 1, 0.25f), true},
  };
  for (const auto& c : cases) {
    rdr.quads2D.clear();
    // Split so that the A is not read as another hex digit of the escape.
    FontParam_K p = Param("\x05" "A");
    p.startColor = Color(1, 0, 0, 0.75f);
    p.endColor = c.end;
    f->DrawString(p);
    ASSERT_EQ(rdr.quads2D.size(), 2u);
    const QuadRenderer::Quad2D& icon = rdr.quads2D[0];
    if (c.grey) {
      EXPECT_FLOAT_EQ(icon.top.r, 0.5f);
      EXPECT_FLOAT_EQ(icon.top.g, 0.5f);
      EXPECT_FLOAT_EQ(icon.top.a, 0.75f);
      EXPECT_FLOAT_EQ(icon.bottom.b, 0.5f);
      EXPECT_FLOAT_EQ(icon.bottom.a, c.end.a);
    } else {
      EXPECT_FLOAT_EQ(icon.top.r, 1.0f);
      EXPECT_FLOAT_EQ(icon.top.g, 0.0f);
      EXPECT_FLOAT_EQ(icon.bottom.g, c.end.g);
    }
    // A letter always keeps the given colours.
    EXPECT_FLOAT_EQ(rdr.quads2D[1].top.r, 1.0f);
    EXPECT_FLOAT_EQ(rdr.quads2D[1].bottom.a, c.end.a);
  }
}

// The copies come in the order left, up, right, down, each 2 away from the text position. The text
// itself is the fifth quad, so it lies over its outline.
TEST_F(Fonts_KTest, TheOutlineDrawsFourShiftedCopiesFirst) {
  Fonts_K* f = Load(Standard());
  FontParam_K p = Param("A");
  p.outline = 1;
  p.outlineOffset = 2;
  p.outlineColor = Color(0, 0, 1, 0.5f);
  p.startColor = Color(1, 1, 1, 0.8f);
  p.depth = 0.3f;
  f->DrawString(p);
  ASSERT_EQ(rdr.quads2D.size(), 5u);
  const float dx[4] = {-2, 0, 2, 0}, dy[4] = {0, -2, 0, 2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(rdr.quads2D[i].p0.x, 100 + dx[i]);
    EXPECT_FLOAT_EQ(rdr.quads2D[i].p0.y, 52 + dy[i]);
    EXPECT_FLOAT_EQ(rdr.quads2D[i].top.b, 1.0f);
    EXPECT_FLOAT_EQ(rdr.quads2D[i].bottom.a, 0.4f * 0.4f);
    EXPECT_FLOAT_EQ(rdr.quads2D[i].z, 0.3f);
  }
  EXPECT_FLOAT_EQ(rdr.quads2D[4].p0.x, 100.0f);
  EXPECT_FLOAT_EQ(rdr.quads2D[4].top.a, 0.8f);
  // The caller's outline colour is left as it was.
  EXPECT_FLOAT_EQ(p.outlineColor.a, 0.5f);
}

TEST_F(Fonts_KTest, TheShortFormDrawsWithoutOutlineOrClipAtItsPosition) {
  Fonts_K* f = Load(Standard());
  f->DrawString("AB", 7, 9, Color(1, 0, 0, 1), Color(0, 1, 0, 1), 1.0f, 0.2f);
  // Positions follow from the arguments: top 9 + 2 = 11, and B starts at 7 + 10 = 17.
  ASSERT_EQ(rdr.quads2D.size(), 2u);
  EXPECT_FLOAT_EQ(rdr.quads2D[0].p0.x, 7.0f);
  EXPECT_FLOAT_EQ(rdr.quads2D[0].p0.y, 11.0f);
  EXPECT_FLOAT_EQ(rdr.quads2D[1].p0.x, 17.0f);
  EXPECT_FLOAT_EQ(rdr.quads2D[1].bottom.g, 1.0f);
  EXPECT_FLOAT_EQ(rdr.quads2D[1].z, 0.2f);
}

// Drawing replaces the character with the space glyph, so the second A lands at 100 + 10 + 4 =
// 114. Measuring looks up the character's own code, finds no glyph and adds nothing, which makes
// the drawn text 4 wider than its measured 20.
TEST_F(Fonts_KTest, TheSuperscriptTwoDrawsAsASpaceButMeasuresAsItself) {
  Fonts_K* f = Load(Standard());
  FontParam_K p = Param("A\xC2\xB2" "A");
  f->DrawString(p);
  ASSERT_EQ(rdr.quads2D.size(), 3u);
  EXPECT_FLOAT_EQ(rdr.quads2D[2].p0.x, 114.0f);
  EXPECT_EQ(f->GetSizeStr("A\xC2\xB2" "A"), 20);  // no glyph of its own
}

// 1024 and -1 are the starting values, and they remain when no character has a glyph, so a caller
// must expect a top below the bottom for such text.
TEST_F(Fonts_KTest, TheVerticalExtentTakesTheHighestTopAndLowestBottom) {
  Fonts_K* f = Load(Standard());
  long top = 0, bottom = 0, top2 = 0;
  f->GetSizeYStr("", top, bottom, top2);
  EXPECT_EQ(top, 1024);
  EXPECT_EQ(top2, 1024);
  EXPECT_EQ(bottom, -1);
  f->GetSizeYStr("xyz", top, bottom, top2);
  EXPECT_EQ(top, 1024);
  EXPECT_EQ(bottom, -1);
  f->GetSizeYStr("AéB", top, bottom, top2);
  // The top comes from é with its offset of -1, while the lowest bottom comes from B: different
  // glyphs may set the two ends.
  EXPECT_EQ(top, -1);
  EXPECT_EQ(top2, -1);
  EXPECT_EQ(bottom, 21);  // B: 1 + 20
}

// Six records yield five glyphs because the repeated A is dropped. A one-byte character's code is
// the byte itself, so 'A' can be looked up directly.
TEST_F(Fonts_KTest, LoadingKeepsTheFirstGlyphOfACodeAndResolvesThePages) {
  Fonts_K* f = Load(Standard());
  ASSERT_NE(f, nullptr);
  const FontGlyph_K* a = f->FindGlyph('A');
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->x1, 10.0f);
  EXPECT_EQ(a->page, 0u);
  EXPECT_EQ(f->GetNbGlyphs(), 5);
  EXPECT_EQ(f->GetNbPages(), 2);
  CharDesc_K d;
  ASSERT_EQ(f->GetCharDesc("B", d), 1);
  EXPECT_EQ(d.page.GetPtr(), pages[1]);
  EXPECT_FLOAT_EQ(d.x0, 20.0f);
  EXPECT_FLOAT_EQ(d.y1, 20.0f);
  EXPECT_FLOAT_EQ(d.yOffset, 1.0f);
  EXPECT_EQ(f->GetCharDesc("q", d), 0);
}

TEST_F(Fonts_KTest, ManyGlyphsGrowTheTable) {
  FontRecord r;
  for (uint32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) {
    // Packs the three UTF-8 bytes of c the way the font stores codes: 0x4E00 becomes E4 B8 80, or
    // 0xE4B880.
    const uint32_t code = 0xE00000 | ((0x80 | ((c >> 6) & 0x3F)) << 8) | (0x80 | (c & 0x3F)) | (((c >> 12) & 0xF) << 16);
    r.glyphs.push_back(FontGlyphRecord{code, 0, 0, 0, 0, static_cast<float>(c % 7), 1});
  }
  r.pages = {BigFileWriter::Id("PAGE0")};
  Fonts_K* f = Load(r);
  ASSERT_EQ(f->GetNbGlyphs(), 3000);
  EXPECT_GE(f->GetGlyphCapacity(), 4096);
  for (const FontGlyphRecord& g : r.glyphs) {
    // Widths repeat from 0 to 6, so neighbouring codes differ and a lookup that returned the
    // neighbour would fail here.
    const FontGlyph_K* found = f->FindGlyph(g.code);
    ASSERT_NE(found, nullptr);
    EXPECT_FLOAT_EQ(found->x1, g.x1);
  }
}

// The overrides write a count that disagrees with the data behind it. A count too large for the
// record drops that whole list instead of loading part of it, and Load still returns a font.
TEST_F(Fonts_KTest, BadRecordsAreReportedAndDrawNothingOutOfBounds) {
  {
    FontRecord r = Standard();
    r.glyphCountOverride = 1000000;
    Fonts_K* f = Load(r, "DB:>BAD1.TFONT");
    EXPECT_EQ(f->GetNbGlyphs(), 0);
    EXPECT_TRUE(scope->ConsoleSaid("glyph count is beyond the record"));
  }
  {
    FontRecord r = Standard();
    r.pageCountOverride = 50;
    Fonts_K* f = Load(r, "DB:>BAD2.TFONT");
    EXPECT_EQ(f->GetNbPages(), 0);
    EXPECT_TRUE(scope->ConsoleSaid("page count is beyond the record"));
    FontParam_K p = Param("AB");
    // The glyphs survived although the page list did not, so the text still advances by 22 while
    // nothing is drawn.
    f->DrawString(p);
    EXPECT_TRUE(rdr.quads2D.empty());
    EXPECT_FLOAT_EQ(p.penX, 122.0f);
  }
  {
    // A glyph on a page past the list, and a page whose texture has no size.
    FontRecord r = Standard();
    r.glyphs.push_back(Glyph("Z", 7, 0, 0, 0, 5, 5));
    Page("FLAT", 0, 0);
    r.pages[1] = BigFileWriter::Id("FLAT");
    Fonts_K* f = Load(r, "DB:>BAD3.TFONT");
    EXPECT_TRUE(scope->ConsoleSaid("name a page past"));
    // Z has no page and B's page has no dimensions to divide by, so both are skipped but still
    // move the pen: A starts at 100 + 5 + 12 = 117.
    FontParam_K p = Param("ZBA");
    f->DrawString(p);
    ASSERT_EQ(rdr.quads2D.size(), 1u);  // only A
    EXPECT_FLOAT_EQ(rdr.quads2D[0].p0.x, 117.0f);
  }
}

// Starts at 33 because 32 is the space, which has no shape to show. Each shape is eight rows of
// one byte.
TEST(FontString_KTest, EveryValueFrom33To254HasSetPixels) {
  std::vector<std::vector<uint8_t>> shapes;
  for (int v = 33; v <= 254; ++v) {
    uint8_t rows[8];
    FontString_K::GetShape(v, rows);
    shapes.emplace_back(rows, rows + 8);
    EXPECT_NE(std::vector<uint8_t>(8, 0), shapes.back()) << v;
  }
}

TEST_F(Fonts_KTest, TheBuiltInFontDrawsEachByteInItsCellAndBreaksLines) {
  // Init has to come first, as it provides the material and bitmap that the checks and the drawing
  // below depend on.
  rdr.GetFontString().Init();
  Material_K* m = rdr.GetFontString().GetMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetRenderFlags() & 0x300, 0x300u);
  ASSERT_NE(m->GetBitmap(0).GetPtr(), nullptr);
  EXPECT_EQ(m->GetBitmap(0).GetPtr()->GetWidth(), 128);
  Material_K* before = pages[0];
  rdr.SetActiveMaterial(before);
  // At scale 2 an 8-pixel cell is 16 wide. The space advances without a quad, putting b at 10 + 4
  // x 16 = 74. The newline and tilde bring c back to x 10 at y 60, and the final control byte
  // draws nothing.
  rdr.DrawString(Vec2f(10, 20), "A\xC8\xFE b\n~c\x01", Color(1, 0.5f, 0, 1), 0.3f, 2.0f);
  EXPECT_EQ(rdr.GetActiveMaterial(), before);  // put back
  ASSERT_EQ(rdr.builtIn.size(), 5u);  // A, 0xC8, 0xFE, b, c
  const float xs[5] = {10, 26, 42, 74, 10}, ys[5] = {20, 20, 20, 20, 60};
  const int values[5] = {'A', 0xC8, 0xFE, 'b', 'c'};
  for (int i = 0; i < 5; ++i) {
    const auto& q = rdr.builtIn[i];
    EXPECT_FLOAT_EQ(q.p0.x, xs[i]) << i;
    EXPECT_FLOAT_EQ(q.p0.y, ys[i]) << i;
    EXPECT_FLOAT_EQ(q.p1.x - q.p0.x, 16.0f) << i;
    // Cells begin at byte 32 and run 16 to a row. For A, 65 - 32 = 33 is column 1, row 2, so u
    // starts at 8.05 / 128 and v ends at 23.7 / 128; the small insets keep both edges inside the
    // cell.
    const int cell = values[i] - 32;
    EXPECT_FLOAT_EQ(q.uv0.x, (static_cast<float>((cell % 16) * 8) + 0.05f) / 128) << i;
    EXPECT_NEAR(q.uv1.y, (static_cast<float>((cell / 16) * 8) + 7.7f) / 128, 1e-6) << i;
    EXPECT_FLOAT_EQ(q.rgb.y, 0.5f);
    EXPECT_FLOAT_EQ(q.z, 0.3f);
  }
}

}  // namespace

}  // namespace fonts_ktest

// Text layout: a line of 10,000 glyphs (ASCII and two-byte Latin-1 letters,
// with a few inline codes) laid out by the font and sent as screen-quad
// requests to a renderer that takes them, against the same walk looking each
// glyph up in std::unordered_map, in alternating rounds.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/Compare.h"
#include "engine/core/ClassManager_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/Material_K.h"
#include "engine/program/Globals.h"
#include "engine/render/Fonts_K.h"
#include "engine/render/Renderer_K.h"
#include "tools/bigfile/FontRecordWriter.h"

namespace {

// Takes the quads: their count and the last right edge.
class QuadSink : public Renderer_K {
 public:
  void Draw2DQuad(const Vec2f&, const Vec2f& p1, const Vec2f&, const Vec2f&, const Color&, const Color&,
                  float) override {
    ++quads;
    right = p1.x;
  }
  long quads = 0;
  float right = 0;
};

uint32_t CodeOf(int v) { return v < 0x80 ? static_cast<uint32_t>(v) : (0xC0u | (v >> 6)) << 8 | (0x80u | (v & 0x3F)); }

std::string Utf8(int v) {
  std::string s;
  if (v < 0x80) {
    s += static_cast<char>(v);
  } else {
    s += static_cast<char>(0xC0 | (v >> 6));
    s += static_cast<char>(0x80 | (v & 0x3F));
  }
  return s;
}

struct Glyph {
  float yOffset, x0, y0, x1, y1;
};

void BM_FontLayoutVsUnorderedMap(benchmark::State& state) {
  FontRecord record;
  std::vector<int> values;
  for (int v = 32; v <= 255; ++v)
    if (v < 127 || v >= 192) values.push_back(v);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const float x = static_cast<float>((i % 16) * 16), y = static_cast<float>((i / 16) * 16);
    record.glyphs.push_back(FontGlyphRecord{CodeOf(values[i]), 0, 1, x, y, x + 6 + static_cast<float>(i % 5), y + 12});
  }
  // One page: a material over a 256 x 256 texture.
  if (!gData.ClassMgr) gData.ClassMgr = new ClassManager_K();
  ClassManager_K& cm = *gData.ClassMgr;
  cm.RegisterClass("Material_K", "BaseObject_K", Material_K::NewObject);
  cm.RegisterClass("Bitmap_K", "ResourceObject_K", Bitmap_K::NewObject);
  cm.RegisterClass("Fonts_K", "ResourceObject_K", Fonts_K::NewObject);
  const BaseObject_KHdl page = cm.NewResource(Name_K("Material_K"), Name_K("BENCH_FONT_PAGE"));
  const BaseObject_KHdl tex = cm.NewObject(Name_K("Bitmap_K"), Name_K("BENCH_FONT_TEX"));
  static_cast<Bitmap_K*>(cm.GetPtr(tex))->InitBmap(256, 256, Bitmap_K::FMT_BGRA, nullptr, nullptr);
  Material_KHdl(page).GetPtr()->SetBitmap(Bitmap_KHdl(tex), 0);
  record.pages = {Name_K("BENCH_FONT_PAGE").id};
  std::vector<uint8_t> bytes = FontRecordWriter::Write(record);
  auto* font = dynamic_cast<Fonts_K*>(cm.GetPtr(cm.NewResource(Name_K("Fonts_K"), Name_K("DB:>BENCH.TFONT"))));
  void* cursor = bytes.data();
  font->Load(&cursor);
  font->EndLoad();

  std::unordered_map<uint32_t, Glyph> map;
  for (const FontGlyphRecord& g : record.glyphs) map.emplace(g.code, Glyph{g.yOffset, g.x0, g.y0, g.x1, g.y1});

  // 10,000 glyphs; every 500th place an inline code the walks skip.
  std::string text;
  for (int i = 0; i < 10000; ++i) {
    if (i % 500 == 250) text += (i % 1000 == 250) ? "^abc" : "|";
    text += Utf8(values[(i * 7) % values.size()]);
  }

  QuadSink sink;
  Renderer_K* saved = gData.MainRdr;
  gData.MainRdr = &sink;
  float referenceRight = 0, engineRight = 0;
  long referenceCount = 0;
  Compare(state,
          {.run =
               [&] {
                 float pen = 0;
                 long n = 0;
                 for (const char* p = text.c_str(); *p;) {
                   if (*p == '^') {
                     p += 4;
                     continue;
                   }
                   if (*p == '|' || *p == '~') {
                     ++p;
                     continue;
                   }
                   const long len = GetUTF8CharBytes(p);
                   const auto it = map.find(GetUTF8CharCode(p));
                   if (it != map.end()) {
                     pen += it->second.x1 - it->second.x0;
                     ++n;
                   }
                   p += len;
                 }
                 referenceRight = pen;
                 referenceCount = n;
                 benchmark::DoNotOptimize(pen);
               }},
          {.run = [&] {
            sink.quads = 0;
            FontParam_K p;
            p.text = text.c_str();
            font->DrawString(p);
            // Read through the const view: with GCC 12 the read-write form
            // on a variable the lambda holds by reference writes a copy on the
            // stack and never the variable, which then reads back 0.
            engineRight = p.penX;
            benchmark::DoNotOptimize(std::as_const(engineRight));
          }});
  gData.MainRdr = saved;
  // The font's pen and its last quad end where the reference's pen ends.
  if (sink.quads != referenceCount || sink.right != referenceRight || engineRight != referenceRight)
    state.SkipWithError("the two walks laid the line out differently");
  state.counters["glyphs"] = static_cast<double>(referenceCount);
}
BENCHMARK(BM_FontLayoutVsUnorderedMap)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace

// Text layout: a line of 10,000 glyphs (ASCII and two-byte Latin-1 letters,
// with a few inline codes) laid out by the font and sent as screen-quad
// requests to a renderer that takes them, against the same walk looking each
// glyph up in std::unordered_map and sending the same quad (corners, texture
// corners, colours, depth) to the same renderer, in alternating rounds. Both
// sides must send the same quads.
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

// A quad request as the renderer takes it.
struct Quad {
  Vec2f p0, p1, uv0, uv1;
  Color c0, c1;
  float depth;
  bool operator==(const Quad& o) const {
    return p0.x == o.p0.x && p0.y == o.p0.y && p1.x == o.p1.x && p1.y == o.p1.y && uv0.x == o.uv0.x &&
           uv0.y == o.uv0.y && uv1.x == o.uv1.x && uv1.y == o.uv1.y && c0.r == o.c0.r && c0.g == o.c0.g &&
           c0.b == o.c0.b && c0.a == o.c0.a && c1.r == o.c1.r && c1.g == o.c1.g && c1.b == o.c1.b &&
           c1.a == o.c1.a && depth == o.depth;
  }
};

// Takes the quads into a queue, as a renderer keeps its 2D requests.
class QuadSink : public Renderer_K {
 public:
  void Draw2DQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, const Color& c0,
                  const Color& c1, float depth) override {
    got.push_back({p0, p1, uv0, uv1, c0, c1, depth});
  }
  std::vector<Quad> got;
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
  std::vector<Quad> referenceQuads, engineQuads;
  sink.got.reserve(20000);
  const FontParam_K defaults;
  Material_K* pageMaterial = Material_KHdl(page).GetPtr();
  const float iw = 1.0f / 256, ih = 1.0f / 256;
  const CompareSide reference{.run = [&] {
                 sink.got.clear();
                 Renderer_K* r = gData.MainRdr;
                 r->SetActiveMaterial(pageMaterial);
                 float pen = defaults.startX;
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
                     const Glyph& g = it->second;
                     const float top = defaults.startY + g.yOffset, bottom = top + (g.y1 - g.y0);
                     const float advance = g.x1 - g.x0;
                     r->Draw2DQuad(Vec2f(pen, top), Vec2f(pen + advance, bottom),
                                   Vec2f((g.x0 + 0.25f) * iw, (g.y0 + 0.25f) * ih),
                                   Vec2f((g.x1 + 0.25f) * iw, (g.y1 + 0.25f) * ih), defaults.startColor,
                                   defaults.endColor, defaults.depth);
                     pen += advance;
                   }
                   p += len;
                 }
                 referenceRight = pen;
                 benchmark::DoNotOptimize(pen);
               }};
  const CompareSide engine{.run = [&] {
            sink.got.clear();
            FontParam_K p;
            p.text = text.c_str();
            font->DrawString(p);
            // Read through the const view: with GCC 12 the read-write form
            // on a variable the lambda holds by reference writes a copy on the
            // stack and never the variable, which then reads back 0.
            engineRight = p.penX;
            benchmark::DoNotOptimize(std::as_const(engineRight));
          }};
  Compare(state, reference, engine);
  // Once more each, for the check.
  reference.run();
  referenceQuads = sink.got;
  engine.run();
  engineQuads = sink.got;
  gData.MainRdr = saved;
  // The same quads, and the font's pen and its last quad end where the
  // reference's pen ends.
  if (engineQuads.empty() || engineQuads != referenceQuads || engineQuads.back().p1.x != referenceRight ||
      engineRight != referenceRight)
    state.SkipWithError("the two walks laid the line out differently");
  state.counters["glyphs"] = static_cast<double>(referenceQuads.size());
}
BENCHMARK(BM_FontLayoutVsUnorderedMap)->Iterations(31)->Unit(benchmark::kMicrosecond);

}  // namespace

// The screen-quad family of GCRenderer_K: each quad is one request of four
// vertices to the 2D drawer, joined into its batch's strip.
#include "engine/render/Material_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "engine/render/gc/GCColorByte_K.h"

namespace {

using gc_color_byte_k::Byte;

using Vertex2D = Draw2D_K::Vertex2D;

// The vertex depth of a 2D draw: at least the current near distance, negated.
float Depth(float z) { return -(z < Renderer_K::Renderer_KCurrentNear ? Renderer_K::Renderer_KCurrentNear : z); }

// The last parameter is called w because v already names the vertex; it ends up in v.v.
void Put(Vertex2D& v, float x, float y, float z, uint8_t r, uint8_t g, uint8_t b, uint8_t a, float u, float w) {
  v.x = x, v.y = y, v.z = z;
  v.r = r, v.g = g, v.b = b, v.a = a;
  v.u = u, v.v = w;
}

// The quad's corners in strip order from p0 and p1, texture coordinates in
// the same pattern.
void Corners(Vertex2D* out, const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, float z,
             const uint8_t (*rgba)[4]) {
  // The corners run (x0,y0), (x1,y0), (x0,y1), (x1,y1), so that triangles 0-1-2 and 1-2-3 of the
  // strip share the diagonal 1-2. With p0 = (0,0) and p1 = (64,32) the vertices are (0,0), (64,0),
  // (0,32), (64,32).
  const float xs[4] = {p0.x, p1.x, p0.x, p1.x}, ys[4] = {p0.y, p0.y, p1.y, p1.y};
  const float us[4] = {uv0.x, uv1.x, uv0.x, uv1.x}, vs[4] = {uv0.y, uv0.y, uv1.y, uv1.y};
  for (int i = 0; i < 4; ++i)
    Put(out[i], xs[i], ys[i], z, rgba[i][0], rgba[i][1], rgba[i][2], rgba[i][3], us[i], vs[i]);
}

}  // namespace

// A quad in one flat colour: it asks for vertices without a material, so the colour's own alpha
// alone decides whether it counts as translucent.
void GCRenderer_K::DrawQuad(const Vec2f& p0, const Vec2f& p1, const Color& c, float z) {
  Vertex2D* v = draw2D_.Request(nullptr, c.a < 1.0f, 4);
  // When Request gives no vertices the quad is dropped, and nothing may be written or joined.
  if (!v) return;
  const uint8_t rgba[4] = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  const uint8_t all[4][4] = {{rgba[0], rgba[1], rgba[2], rgba[3]},
                             {rgba[0], rgba[1], rgba[2], rgba[3]},
                             {rgba[0], rgba[1], rgba[2], rgba[3]},
                             {rgba[0], rgba[1], rgba[2], rgba[3]}};
  Corners(v, p0, p1, Vec2f(0, 0), Vec2f(0, 0), Depth(z), all);
  draw2D_.Join(v);
}

// A textured quad under the active material. It counts as translucent when the opacity is under 1
// or when bit 0x20 is set, the bit SetRenderBlendOp turns into source-alpha blending; the vertices
// carry alpha 255 in either case.
void GCRenderer_K::DrawQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, const Vec3f& rgb,
                            float z) {
  Material_K* m = GetActiveMaterial();
  const bool translucent = m && (m->GetOpacity() < 1.0f || (m->GetRenderFlags() & 0x20));
  Vertex2D* v = draw2D_.Request(m, translucent, 4);
  if (!v) return;
  const uint8_t c[4] = {Byte(rgb.x), Byte(rgb.y), Byte(rgb.z), 255};
  const uint8_t all[4][4] = {{c[0], c[1], c[2], c[3]}, {c[0], c[1], c[2], c[3]}, {c[0], c[1], c[2], c[3]},
                             {c[0], c[1], c[2], c[3]}};
  Corners(v, p0, p1, uv0, uv1, Depth(z), all);
  draw2D_.Join(v);
}

// A vertical gradient: Corners puts p0.y on vertices 0 and 1 and p1.y on 2 and 3, so top colours
// the p0 edge and bottom the p1 edge.
void GCRenderer_K::Draw2DQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, const Color& top,
                              const Color& bottom, float z) {
  Material_K* m = GetActiveMaterial();
  // This ends as the smallest of 1, the two alphas and the material's opacity: alphas 1 and 0.8
  // with opacity 0.5 give 0.5, and a result under 1 asks for a translucent batch.
  float a = 1.0f;
  a = top.a < a ? top.a : a;
  a = bottom.a < a ? bottom.a : a;
  if (m && m->GetOpacity() < a) a = m->GetOpacity();
  const bool translucent = a < 1.0f || (m && (m->GetRenderFlags() & 0x20));
  Vertex2D* v = draw2D_.Request(m, translucent, 4);
  if (!v) return;
  // The points are relative to the active viewport, so its corner is added to reach screen pixels:
  // in a viewport at x 320, a point at 10 lands on 330. Without a viewport the offset stays 0.
  long ox = 0, oy = 0, w = 0, h = 0;
  if (Viewport_K* vp = GetViewport(GetActiveViewport())) vp->GetPosAndSize(ox, oy, w, h);
  const Vec2f o(static_cast<float>(ox), static_cast<float>(oy));
  const uint8_t t[4] = {Byte(top.r), Byte(top.g), Byte(top.b), Byte(top.a * a)};
  const uint8_t b[4] = {Byte(bottom.r), Byte(bottom.g), Byte(bottom.b), Byte(bottom.a * a)};
  const uint8_t all[4][4] = {{t[0], t[1], t[2], t[3]}, {t[0], t[1], t[2], t[3]}, {b[0], b[1], b[2], b[3]},
                             {b[0], b[1], b[2], b[3]}};
  Corners(v, Vec2f(p0.x + o.x, p0.y + o.y), Vec2f(p1.x + o.x, p1.y + o.y), uv0, uv1, Depth(z), all);
  draw2D_.Join(v);
}

// The four points are written as they come, so they must already be in strip order, with points 1
// and 2 on the shared diagonal. Each array must hold four entries; a null one draws nothing.
void GCRenderer_K::Draw2DQuad(const Vec2f* points, const Vec3f* rgb, const Vec2f* uv, float z, float alpha) {
  if (!points || !rgb || !uv) return;
  Material_K* m = GetActiveMaterial();
  float a = alpha < 1.0f ? alpha : 1.0f;
  if (m && m->GetOpacity() < a) a = m->GetOpacity();
  const bool translucent = a < 1.0f || (m && (m->GetRenderFlags() & 0x20));
  Vertex2D* v = draw2D_.Request(m, translucent, 4);
  if (!v) return;
  long ox = 0, oy = 0, w = 0, h = 0;
  if (Viewport_K* vp = GetViewport(GetActiveViewport())) vp->GetPosAndSize(ox, oy, w, h);
  const float depth = Depth(z);
  const uint8_t ab = Byte(alpha);
  for (int i = 0; i < 4; ++i)
    Put(v[i], points[i].x + static_cast<float>(ox), points[i].y + static_cast<float>(oy), depth, Byte(rgb[i].x),
        Byte(rgb[i].y), Byte(rgb[i].z), ab, uv[i].x, uv[i].y);
  draw2D_.Join(v);
}

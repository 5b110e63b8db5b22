#pragma once
// A renderer that keeps what the engine asked of it: the 2D quads and texts,
// the display settings, a frame of a chosen colour per row for the screen
// shots, the viewports drawn and the passes of their draws, and what the
// worlds drew: per viewport the nodes whose objects were drawn (with their
// clip flags, omni lights and draw alpha), the sort streams, lines, 3D texts
// and strips.
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"

class RecordingRenderer : public Renderer_K {
 public:
  struct Quad {
    Vec2f min, max;
    Color color;
    float depth;
  };
  struct Text {
    Vec2f pos;
    std::string text;
    Color color;
    float a, b;
  };

  using Renderer_K::Draw;
  // The viewports drawn, in order.
  void Draw(long viewport, float dt) override {
    viewportsDrawn.push_back(viewport);
    Renderer_K::Draw(viewport, dt);
  }
  // The passes of a viewport's draw: "View 1", "View 0", "Transparent",
  // "PostEffects", each with the draw's pass word when it has one, and
  // "Flush" for each end of the active viewport.
  void SetViewMatrix(bool on) override { passes.push_back(on ? "View 1" : "View 0"); }
  void DrawTransparent(DrawInfo_K& info) override { passes.push_back("Transparent " + std::to_string(info.flags)); }
  void DrawPostRenderEffects(DrawInfo_K&) override { passes.push_back("PostEffects"); }
  void FlushActiveViewport() override { passes.push_back("Flush"); }

  struct Drawn {
    long viewport;
    Node_K* node;
    Object_K* object;
    unsigned long clipFlags;
    std::vector<Node_K*> omnis;
    // The draw alpha the object's own Draw left.
    float alpha = 1.0f;
    // Where the model-view matrix puts the node's origin.
    Vec3f viewOrigin{0, 0, 0};
  };
  void DrawObject(DrawInfo_K& info, Object_K* object, ObjectDatas_K* datas) override {
    Drawn d{info.viewportIndex, info.node, object, info.clipFlags, {}, 1.0f, info.modelView.TransformPoint(Vec3f(0, 0, 0))};
    for (long i = 0; i < info.nbOmnis; ++i) d.omnis.push_back(info.omnis[i].node);
    Renderer_K::DrawObject(info, object, datas);
    d.alpha = info.factor;
    drawn.push_back(d);
  }
  void PushSo(unsigned char so) override { sortStreams.push_back(so); }
  // The deferred draws, one line each: "Order d", "Do level", "Ds state",
  // "Context 0x...", "Material", "Viz" (or "Viz none" once queryRoom is
  // spent), "Draw context" and "Linked previous", in call order. Draws and
  // queries get record indices from 0; lists holds each draw's display list
  // and queryPoints each query's point.
  void PushOrder(float d) override { pushes.push_back(Call("Order", {d})); }
  void PushDo(unsigned char level) override { pushes.push_back("Do " + std::to_string(level)); }
  void PushDs(unsigned short state) override { pushes.push_back("Ds " + std::to_string(state)); }
  void SetRenderContext(unsigned long c) override {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Context 0x%lx", c);
    pushes.push_back(buf);
  }
  void SetMaterial(Material_K* m, long) override {
    pushes.push_back("Material");
    materials.push_back(m);
  }
  void SetLocal2Cam(const Mat4x4& m, unsigned long) override { local2Cam.push_back(m); }
  long PushVizQuery(DrawInfo_K&, const Vec3f& p) override {
    if (queryRoom == 0) {
      pushes.push_back("Viz none");
      return -1;
    }
    --queryRoom;
    pushes.push_back("Viz");
    queryPoints.push_back(p);
    return nextRecord++;
  }
  long PushADraw(StreamList_K*, BaseDisplayList_K* list, long context) override {
    pushes.push_back("Draw " + std::to_string(context));
    lists.push_back(list);
    return nextRecord++;
  }
  long PushLinkedDraw(long previous, StreamList_K*, BaseDisplayList_K* list) override {
    pushes.push_back("Linked " + std::to_string(previous));
    lists.push_back(list);
    return nextRecord++;
  }
  // The pushes that start with the prefix.
  std::vector<std::string> Pushed(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& p : pushes)
      if (p.compare(0, prefix.size(), prefix) == 0) out.push_back(p);
    return out;
  }
  void DrawLine(const Vec3f&, const Vec3f&, const Color&, bool, bool) override { ++lines3D; }
  void DrawLine(const Vec2f&, const Vec2f&, const Color&, float) override { ++lines2D; }
  void DrawStripAfterScene(Vertex3D*, unsigned long count, bool) override { strips.push_back(count); }
  void DrawString(const Vec3f&, const char* t, const Color&, bool) override { texts3D.push_back(t); }
  // The nodes drawn in a viewport, in drawing order.
  std::vector<Node_K*> DrawnIn(long viewport) const {
    std::vector<Node_K*> out;
    for (const Drawn& d : drawn)
      if (d.viewport == viewport) out.push_back(d.node);
    return out;
  }
  bool WasDrawn(long viewport, const Node_K* node) const {
    for (const Drawn& d : drawn)
      if (d.viewport == viewport && d.node == node) return true;
    return false;
  }

  void SetBlankMaterial() override { ++blankMaterials; }
  void DrawQuad(const Vec2f& a, const Vec2f& b, const Color& c, float depth) override {
    quads.push_back({a, b, c, depth});
  }
  // Quads shaded from one colour to another, and textured 2D quads, with
  // the texture set last.
  struct ShadedQuad {
    Vec2f min, max;
    Color from, to;
  };
  struct TexturedQuad {
    Vec2f min, max, uv0, uv1;
    Color top, bottom;
    Bitmap_K* texture;
  };
  void DrawQuad(const Vec2f& a, const Vec2f& b, const Color& from, const Color& to, float) override {
    shadedQuads.push_back({a, b, from, to});
  }
  void SetActiveTexture(Bitmap_K* bitmap, long) override { activeTexture = bitmap; }
  void Draw2DQuad(const Vec2f& a, const Vec2f& b, const Vec2f& uv0, const Vec2f& uv1, const Color& top,
                  const Color& bottom, float) override {
    texturedQuads.push_back({a, b, uv0, uv1, top, bottom, activeTexture});
  }
  void DrawString(const Vec2f& p, const char* t, const Color& c, float a, float b) override {
    texts.push_back({p, t, c, a, b});
  }
  void SetGammaRamp(float r, float g, float b) override { calls.push_back(Call("GammaRamp", {r, g, b})); }
  void SetBrightness(float v) override { calls.push_back(Call("Brightness", {v})); }
  void SetContrast(float v) override { calls.push_back(Call("Contrast", {v})); }
  void SetGamma(float v) override { calls.push_back(Call("Gamma", {v})); }
  // Row y of the frame is rowColor(y) as blue, green, red.
  void ReadFrameRow(long y, uint8_t* bgr) override {
    if (!rowColor) return Renderer_K::ReadFrameRow(y, bgr);
    const uint32_t rgb = rowColor(y);
    for (long x = 0; x < GetFrameWidth(); ++x) {
      bgr[3 * x] = rgb & 0xff;
      bgr[3 * x + 1] = (rgb >> 8) & 0xff;
      bgr[3 * x + 2] = (rgb >> 16) & 0xff;
    }
  }

  // "Name a b c" with the values as %g.
  static std::string Call(const char* name, std::initializer_list<float> values) {
    std::string s = name;
    for (float v : values) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " %g", v);
      s += buf;
    }
    return s;
  }
  void Clear() {
    quads.clear();
    shadedQuads.clear();
    texturedQuads.clear();
    texts.clear();
    calls.clear();
    blankMaterials = 0;
    drawn.clear();
    sortStreams.clear();
    strips.clear();
    texts3D.clear();
    lines3D = lines2D = 0;
    viewportsDrawn.clear();
    passes.clear();
    pushes.clear();
    materials.clear();
    local2Cam.clear();
    queryPoints.clear();
    lists.clear();
    nextRecord = 0;
  }
  // The first text drawn with that content, or null.
  const Text* FindText(const std::string& t) const {
    for (const Text& x : texts)
      if (x.text == t) return &x;
    return nullptr;
  }

  std::vector<Quad> quads;
  std::vector<ShadedQuad> shadedQuads;
  std::vector<TexturedQuad> texturedQuads;
  Bitmap_K* activeTexture = nullptr;
  std::vector<Text> texts;
  std::vector<std::string> calls;
  int blankMaterials = 0;
  std::vector<Drawn> drawn;
  std::vector<int> sortStreams;
  std::vector<unsigned long> strips;
  std::vector<std::string> texts3D;
  int lines3D = 0, lines2D = 0;
  std::vector<long> viewportsDrawn;
  std::vector<std::string> passes;
  uint32_t (*rowColor)(long y) = nullptr;
  std::vector<std::string> pushes;
  std::vector<Material_K*> materials;
  std::vector<Mat4x4> local2Cam;
  std::vector<Vec3f> queryPoints;
  std::vector<BaseDisplayList_K*> lists;
  long nextRecord = 0;
  long queryRoom = 32;
};

#pragma once
// The renderer: begins, draws and ends each frame over its viewports and waits
// for the vertical retrace. The generic class draws nothing.
#include <cstdint>

#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/render/Viewport_K.h"

class Bitmap_K;
class DrawInfo_K;
class Material_K;
class Object_K;
class ObjectDatas_K;

// One vertex of a strip drawn after the scene.
struct Vertex3D {
  Vec3f pos;
  Color color;
};

class Renderer_K : public MemObject_K {
 public:
  static constexpr int kViewports = 7;
  // Bits of flags, the effect flags the debug tools switch.
  static constexpr uint32_t kImageMode = 0x2;
  static constexpr uint32_t kDepthOfField = 0x10;
  static constexpr uint32_t kVSync = 0x20;  // frames wait for the vertical retrace
  // The least time of a headless frame without the retrace, in seconds.
  static constexpr double kHeadlessDrawTime = 0.001;
  static constexpr uint32_t kScreenDistortion = 0x400;
  static constexpr uint32_t kBloom = 0x800;
  static constexpr uint32_t kBlackAndWhite = 0x1000;
  static constexpr uint32_t kRadialMotionBlur = 0x8000;
  static constexpr uint32_t kDebugBuffers = 0x20000000;
  // The size of the frame when the renderer was not given one.
  static constexpr long kScreenWidth = 640;
  static constexpr long kScreenHeight = 480;

  virtual ~Renderer_K() = default;
  virtual bool Init(long width, long height);
  virtual void InitViewport(unsigned long count);
  virtual void BeginRender() {}
  // Draws the world of every viewport in use, ends the draw of each world
  // once, then draws the permanent overlay.
  virtual void Draw(float dt);
  // One viewport: its world drawn from its camera node's camera.
  virtual void DrawViewport(long index);
  virtual void EndRender(float) {}
  virtual void WaitForRetrace(float);
  virtual void WaitEndFrame() {}
  virtual void CleanAllDatas() {}
  virtual void Shut() {}

  // 2D drawing over the frame. The generic renderer draws nothing.
  virtual void SetBlankMaterial() {}
  virtual void SetActiveTexture(Bitmap_K*, long) {}
  // Position, size, texture coordinates min and max, two colours, depth.
  virtual void Draw2DQuad(const Vec2f&, const Vec2f&, const Vec2f&, const Vec2f&, const Color&, const Color&,
                          float) {}
  virtual void DrawQuad(const Vec2f&, const Vec2f&, const Color&, float) {}
  // Top-left, bottom-right, first and second colour, depth.
  virtual void DrawQuad(const Vec2f&, const Vec2f&, const Color&, const Color&, float) {}
  virtual void DrawString(const Vec2f&, const char*, const Color&, float, float) {}

  // What the world draws through. The generic renderer draws nothing;
  // DrawObject lets the object and its per-node data draw themselves.
  virtual void PushSo(unsigned char) {}
  virtual void DrawLine(const Vec3f&, const Vec3f&, const Color&, bool, bool) {}
  virtual void DrawLine(const Vec2f&, const Vec2f&, const Color&, float) {}
  virtual void DrawStripAfterScene(Vertex3D*, unsigned long, bool) {}
  virtual void DrawString(const Vec3f&, const char*, const Color&, bool) {}
  virtual void SetActiveMaterial(Material_K*) {}
  // Gives up a bitmap's texture slot; the generic renderer holds none.
  virtual void FreeTexture(short) {}
  virtual void DrawTransparent(DrawInfo_K&) {}
  virtual void DrawState(unsigned short) {}
  virtual void SetRenderContext(unsigned long) {}
  virtual void SetLocal2Cam(const Mat4x4&, unsigned long) {}
  virtual void DrawObject(DrawInfo_K& info, Object_K* object, ObjectDatas_K* datas);
  // A ground-plane point (x, z) around the camera's ground position, on the
  // screen at a scale: the screen's centre is the camera.
  virtual Vec2f GetScreen2DPt(const Vec2f& point, const Vec2f& camera, float scale) const;

  // Display settings; this platform has none to apply.
  virtual void SetGammaRamp(float, float, float) {}
  virtual void SetBrightness(float) {}
  virtual void SetContrast(float) {}
  virtual void SetGamma(float) {}

  // Writes the frame as an uncompressed TGA file named name in the host's
  // screen-shot folder. Leading separators are dropped; a name that would
  // reach outside that folder is refused with a console message.
  virtual bool MakeScreenShot(const char* name);
  // One row of the frame (top row first) as blue, green, red bytes. The
  // generic renderer holds no picture: its frame is black.
  virtual void ReadFrameRow(long y, uint8_t* bgr);
  long GetFrameWidth() const { return width > 0 ? width : kScreenWidth; }
  long GetFrameHeight() const { return height > 0 ? height : kScreenHeight; }

  Viewport_K* GetViewport(long i) { return i >= 0 && i < kViewports ? &viewports[i] : nullptr; }
  Viewport_K viewports[kViewports];

  long width = 0;
  long height = 0;
  int8_t nbViewports = 0;
  uint32_t frameFlags = 0;
  uint32_t flags = kVSync;
  // 0 pixel with radiosity, 1 pixel, 2 vertex, 3 vertex with radiosity.
  uint32_t lightingType = 0;
  // Width over height of the screen: 4/3 or 16/9.
  static float ScreenRatio;
  // The overlay drawn over everything every frame, supplied by the game layer.
  void (*permanentDraw)(float dt) = nullptr;

 private:
  double nextRetrace_ = 0.0;
};

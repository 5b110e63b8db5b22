#pragma once
// The engine's renderer interface and its platform-independent front end.
// It owns the seven viewports (six split ones and the full-screen overlay
// viewport 6), the render settings and effect flags, the frame sequence that
// draws the split viewports and then the overlay (debug displays, render
// statistics, the console's text), the renderer's console commands and a
// small 3D noise table. The platform's renderer overrides what touches the
// graphics processor; this class draws nothing by itself.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/String_K.h"
#include "engine/render/FontString_K.h"
#include "engine/render/PerlinArray3D_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"

class BaseDisplayList_K;
class Bitmap_K;
class Bitmap_KHdl;
class DrawInfo_K;
class IndexBuffer_K;
class LightData_K;
class Material_K;
class Node_K;
class ObjConstant_K;
class Object_K;
class ObjectDatas_K;
class StreamList_K;
class VertexBuffer_K;
struct PrimitiveInfo_K;

// One vertex of an immediate strip, in camera space (z in front): its
// position, its fog value, its colour and its texture coordinates.
struct Vertex3D {
  Vec3f pos{0, 0, 0};
  float fog = 0.0f;
  Color color{1, 1, 1, 1};
  float u = 0.0f, v = 0.0f;
  Vertex3D() = default;
  Vertex3D(const Vec3f& p, const Color& c) : pos(p), color(c) {}
};

// The full white of a 2D draw.
extern const Color PureWhiteness;

class Renderer_K : public MemObject_K {
 public:
  static constexpr int kViewports = 7;
  static constexpr int kSplitViewports = 6;
  static constexpr int kOverlayViewport = 6;
  static constexpr int kTextureStages = 11;

  // Effect flags.
  static constexpr uint32_t kImageMode = 0x2;  // set when a game is activated
  static constexpr uint32_t kDepthOfField = 0x10;
  static constexpr uint32_t kVSync = 0x20;  // frames wait for the vertical retrace
  static constexpr uint32_t kSpecialVision = 0x80;
  static constexpr uint32_t kSpecialVision2 = 0x200;
  static constexpr uint32_t kScreenDistortion = 0x400;
  static constexpr uint32_t kBloom = 0x800;
  static constexpr uint32_t kBlackAndWhite = 0x1000;
  static constexpr uint32_t kRadialMotionBlur = 0x8000;
  static constexpr uint32_t kDebugBuffers = 0x20000000;
  static constexpr uint32_t kVideoCapture = 0x80000000;
  static constexpr uint32_t kDefaultEffects = 0x822;

  // The least time of a headless frame without the retrace, in seconds.
  static constexpr double kHeadlessDrawTime = 0.001;
  // The size of the frame of a renderer never given one.
  static constexpr long kDefaultSize = 100;

  // The display's aspect.
  enum ScreenType { SCREEN_4_3 = 0, SCREEN_16_9 = 1 };

  Renderer_K();

  // The renderer's operations, in the order of its table.
  virtual ~Renderer_K();
  virtual bool Init(long width, long height);
  // Releases and deletes every vertex and index buffer.
  virtual void Shut();
  virtual void Reset() {}
  virtual void UpdateResource() {}
  // Forgets the material and textures of the last frame.
  virtual void BeginRender();
  // Ends the active viewport, and with a time step the draw of each split
  // viewport's world.
  virtual void EndRender(float dt);
  // The split viewports in order, then the overlay viewport 6.
  virtual void Draw(float dt);
  virtual void WaitEndFrame() {}
  // Paces the frames at the video rate (see the definition).
  virtual void WaitForRetrace(float dt);
  virtual void CleanAllDatas() {}
  virtual long Minimize() { return 0; }
  // One viewport with its draw context; viewport 6 adds the overlay pass.
  virtual void Draw(long viewport, float dt);
  virtual void SetViewMatrix(bool) {}
  virtual void DrawTransparent(DrawInfo_K&) {}
  virtual void DrawPostRenderEffects(DrawInfo_K&) {}
  // Lays out the split viewports for a split type of 1 to 4 (two side by
  // side on a wide screen, one above the other otherwise); other types
  // change nothing.
  virtual void InitViewport(unsigned long split);
  virtual void ClearZBuffer(long, long, long, long) {}
  virtual void ClearFrameBuffer(long, long, long, long) {}
  // The active viewport's horizontal and vertical sizes, a third value and
  // its centre.
  virtual void GetRendererParams(float& hSize, float& vSize, float& third, float& hCenter, float& vCenter);
  virtual long GetViewportParam(long, float&, float&, float&, float&, float&) { return 0; }
  // Display settings; this platform has none to apply.
  virtual void SetGammaRamp(float, float, float) {}
  virtual void SetBrightness(float) {}
  virtual void SetContrast(float) {}
  virtual void SetGamma(float) {}
  virtual void SetClearColor(const Color& c) { clearColor_ = c; }
  virtual float GetBrightness() { return 0.0f; }
  virtual float GetContrast() { return 1.0f; }
  virtual float GetGamma() { return 1.0f; }
  virtual Color GetClearColor() { return clearColor_; }
  virtual void MoveScreenOrigin(long, long) {}
  virtual void SetDOF_Depth(float depth) { dofDepth_ = depth; }
  // Deferred draw records; the generic renderer keeps none.
  virtual void PushOrder(float) {}
  virtual void PushSo(unsigned char) {}
  virtual void PushDo(unsigned char) {}
  virtual void PushDs(unsigned short) {}
  virtual unsigned char PushGroupId(unsigned char) { return 0; }
  virtual long PushDraw(const PrimitiveInfo_K*, long) { return -1; }
  virtual void PushMatrix(const Mat4x4*) {}
  virtual void SetDLight(const DrawInfo_K&) {}
  virtual long GetPushedVertexConstant(long) { return pushedVertexConstant_; }
  virtual long PushVertexConstant(long) { return pushedVertexConstant_; }
  virtual void SetVertexConstant(ObjConstant_K*, long) {}
  virtual void SetActiveMaterial(Material_K* material) { currentMaterial_ = material; }
  // The system data's default material.
  virtual void SetBlankMaterial();
  virtual void SetActiveTexture(Bitmap_K*, long) {}
  // Gives up a bitmap's texture slot; the generic renderer holds none.
  virtual void FreeTexture(short) {}
  virtual VertexBuffer_K* CreateVertexBuffer(long size);
  // A buffer the renderer does not hold is reported (null is ignored).
  virtual void DeleteVertexBuffer(VertexBuffer_K* buffer);
  virtual IndexBuffer_K* CreateIndexBuffer(long count);
  virtual void DeleteIndexBuffer(IndexBuffer_K* buffer);
  virtual void SetLightFactor(float r, float g, float b);
  virtual void GetLightFactor(float& r, float& g, float& b);
  // The special vision colours of a node lit with them (node flag
  // 0x20000000); a and b are left as they are for any other node.
  virtual void GetSpecialVisionColor(Vec3f& a, Vec3f& b, const Node_K* node);
  virtual void SetSpecialVisionColor(const Vec3f& a, const Vec3f& b, const Vec3f& c, const Vec3f& d);
  virtual long GetTextureSize() { return 0; }
  virtual long GetPercentAlloc(long) { return 0; }
  virtual void MarkHandles();
  virtual void SetCurrentFogColor(const Vec3f& c) { fogColor_ = c; }
  // Lights a strip vertex's colour with a directional light (or the special
  // vision colours) for a normal.
  virtual void ApplyDirectionalOnVertex(Vertex3D* vertex, Vec3f& normal, LightData_K& light);
  // The vertex's fog value from a fog plane (xyz, w) over 0 to 255.
  virtual void ApplyFogOnVertex(Vertex3D* vertex, Vec4f& fog);
  // Immediate drawing; the generic renderer draws nothing.
  virtual void DrawFace(Vertex3D&, Vertex3D&, Vertex3D&) {}
  virtual void DrawStrip(Vertex3D*, unsigned long, bool) {}
  virtual void DrawStripAfterScene(Vertex3D*, unsigned long, bool) {}
  virtual void DrawLine(const Vec3f&, const Vec3f&, const Color&, bool, bool) {}
  virtual void DrawLine(const Vec2f&, const Vec2f&, const Color&, float) {}
  virtual void DrawImage(Bitmap_KHdl&) {}
  virtual void DrawCross(const Vec3f&, const Color&, float) {}
  virtual void Draw2DQuad(const Vec2f&, const Vec2f&, const Vec2f&, const Vec2f&, const Color&, const Color&, float) {}
  virtual void DrawQuad(const Vec2f&, const Vec2f&, const Color&, const Color&, float) {}
  virtual void DrawQuad(const Vec2f&, const Vec2f&, const Color&, float) {}
  virtual void DrawQuad(const Vec2f&, const Vec2f&, const Vec2f&, const Vec2f&, const Vec3f&, float) {}
  virtual void DrawTri(const Vec2f&, const Vec2f&, const Vec2f&, const Color&, float) {}
  virtual void Draw2DQuad(const Vec2f*, const Vec3f*, const Vec2f*, float, float) {}
  virtual void DrawStrip(const Vec2f*, long, const Color&, float) {}
  virtual void DrawFan(const Vec2f*, long, const Color&, float) {}
  virtual void EnableZBuffer(bool) {}
  // Text in the built-in font at a screen position (pixels), at a depth and
  // a scale; a line feed or "~" starts a new line 10 pixels lower.
  virtual void DrawString(const Vec2f& pos, const char* text, const Color& color, float depth, float scale);
  // Text in the built-in font at a view-space point, projected with the
  // active viewport; nothing behind the camera or beyond its far distance.
  virtual void DrawString(const Vec3f& pos, const char* text, bool);
  virtual void DrawString(const Vec3f& pos, const char* text, const Color& color, bool);
  virtual void SetShadowMapRect(const Vec2f& a, const Vec2f& b, const Vec2f& c);
  virtual long RenderScreen(unsigned char**, long&, long&, unsigned char&, bool) { return 0; }
  // Writes the frame as an uncompressed TGA file named name in the host's
  // screen-shot folder. Leading separators are dropped; a name that would
  // reach outside that folder is refused with a console message.
  virtual bool MakeScreenShot(const char* name);
  // Starts a video capture: the frame-rate display goes off.
  virtual void MakeAVI(long frameBuffer, long fps);
  virtual void CloseAVI();
  // Makes a viewport the one being drawn and takes its projection values.
  virtual void SetActiveViewport(long viewport);
  virtual void FlushActiveViewport() {}

  // What the world draws through, beyond the table above.
  virtual void DrawState(unsigned short) {}
  virtual void SetRenderContext(unsigned long) {}
  virtual void SetLocal2Cam(const Mat4x4&, unsigned long) {}
  // Stand-ins that the console back end and its deferred draws fill in: a
  // deferred record of a display list over a stream list (its index, -1
  // when none was pushed), one linked behind a previous record, a
  // visibility query of a camera-space point, a material on a colour
  // channel, the draw's omni lights, fog off and the directional light's
  // colour.
  virtual long PushADraw(StreamList_K*, BaseDisplayList_K*, long) { return -1; }
  virtual long PushLinkedDraw(long, StreamList_K*, BaseDisplayList_K*) { return -1; }
  virtual long PushVizQuery(DrawInfo_K&, const Vec3f&) { return -1; }
  virtual void SetMaterial(Material_K*, long) {}
  virtual void SetOmnis(const DrawInfo_K&) {}
  virtual void DisableFog() {}
  virtual void SetLight(const Color&) {}
  // Lets the object and its per-node data draw themselves.
  virtual void DrawObject(DrawInfo_K& info, Object_K* object, ObjectDatas_K* datas);
  // One row of the frame (top row first) as blue, green, red bytes. The
  // generic renderer holds no picture: its frame is black.
  virtual void ReadFrameRow(long y, uint8_t* bgr);

  // Screen size and viewports.
  void SetSize(long w, long h);
  void GetSize(long& w, long& h) const {
    w = width;
    h = height;
  }
  long GetFrameWidth() const { return width > 0 ? width : kDefaultSize; }
  long GetFrameHeight() const { return height > 0 ? height : kDefaultSize; }
  long GetNbViewport() const { return nbViewports; }
  // The viewport of an index of 0 to 6; null for any other.
  Viewport_K* GetViewport(long i) { return i >= 0 && i < kViewports ? &viewports[i] : nullptr; }
  long GetActiveViewport() const { return activeViewport_; }
  // The camera node of the viewport drawn last (the current camera), null
  // when that viewport shows none.
  Node_K* GetCurrentCameraNode();
  void SetWorldToVp(long index, const BaseObject_KHdl& world);
  // 50 on 50 Hz video, else 60.
  long GetFreq() const;
  float GetXScaleFactor() const { return xScaleFactor_; }

  uint32_t IsEffectFlag(uint32_t bits) const { return flags & bits; }
  void EnableEffectFlag(uint32_t bits) { flags |= bits; }
  void DisableEffectFlag(uint32_t bits) { flags &= ~bits; }

  // Settings.
  void SetLodPatchMax(long v) { lodPatchMax_ = v; }
  void SetLodPatchMin(long v) { lodPatchMin_ = v; }
  void SetLodPatchDist(float v) { lodPatchDist_ = v; }
  void SetLodDist(float v) { lodDist_ = v; }
  void SetLodFadeDist(float v) { lodFadeDist_ = v; }
  void SetLodShadowFadeDist(float v) { lodShadowFadeDist_ = v; }
  void SetParticlesFadeDist(float v) { particlesFadeDist_ = v; }
  void SetLightingType(uint32_t v) { lightingType = v; }
  void SetLodTexture(uint32_t v) { lodTexture_ = v; }
  void SetTextureFiltering(uint32_t v) { textureFiltering_ = v; }
  void SetTextureQuality(uint32_t v) { textureQuality_ = v; }
  void SetMaxAnisotropy(uint32_t v) { maxAnisotropy_ = v; }
  void SetMultisampleType(uint32_t v) { multisampleType_ = v; }
  long GetLodPatchMax() const { return lodPatchMax_; }
  long GetLodPatchMin() const { return lodPatchMin_; }
  float GetLodPatchDist() const { return lodPatchDist_; }
  float GetLodDist() const { return lodDist_; }
  float GetLodFadeDist() const { return lodFadeDist_; }
  float GetLodShadowFadeDist() const { return lodShadowFadeDist_; }
  float GetParticlesFadeDist() const { return particlesFadeDist_; }
  uint32_t GetLightingType() const { return lightingType; }
  uint32_t GetLodTexture() const { return lodTexture_; }
  uint32_t GetTextureFiltering() const { return textureFiltering_; }
  uint32_t GetTextureQuality() const { return textureQuality_; }
  uint32_t GetMaxAnisotropy() const { return maxAnisotropy_; }
  uint32_t GetMultisampleType() const { return multisampleType_; }
  float GetDOF_Depth() const { return dofDepth_; }
  const Vec3f& GetCurrentFogColor() const { return fogColor_; }
  Material_K* GetActiveMaterial() const { return currentMaterial_; }
  Bitmap_K* GetActiveTexture(long stage) const {
    return stage >= 0 && stage < kTextureStages ? activeTextures_[stage] : nullptr;
  }
  const Vec3f& GetSpecialVisionColor(int i) const { return specialVision_[i & 3]; }
  float GetSmoothedFrameRate() const { return frameRate_; }
  long GetNbVertexBuffers() const { return vertexBuffers_.GetSize(); }
  long GetNbIndexBuffers() const { return indexBuffers_.GetSize(); }

  // The screen point of a ground-plane point a seen from b at a scale,
  // turned by v (cosine, sine) about the origin.
  void GetScreen2DPt(Vec2f& out, const Vec2f& a, const Vec2f& b, const Vec2f& origin, const Vec2f& v,
                     float scale) const;
  // A ground-plane point (x, z) around the camera's ground position, on the
  // screen at a scale: the screen's centre is the camera.
  Vec2f GetScreen2DPt(const Vec2f& point, const Vec2f& camera, float scale) const;

  const PerlinArray3D_K<8, 8, 8>& GetNoise() const { return noise_; }
  FontString_K& GetFontString() { return fontString_; }

  static void SwitchScreen(int type);
  static float GetScreenRatio() { return ScreenRatio; }
  static float GetDefaultNear() { return Renderer_KDefaultNear; }

  Viewport_K viewports[kViewports];
  // Split viewports in use (1 to 4), 0 until the first layout.
  int8_t nbViewports = 0;
  long width = kDefaultSize;
  long height = kDefaultSize;
  // The effect flags.
  uint32_t flags = kDefaultEffects;
  // 0 pixel with radiosity, 1 pixel, 2 vertex, 3 vertex with radiosity.
  uint32_t lightingType = 0;
  // The overlay drawn over everything every frame, supplied by the game layer.
  void (*permanentDraw)(float dt) = nullptr;

  // Width over height of the screen: 4/3 or 16/9.
  static float ScreenRatio;
  static float PixelRatio;
  static const float Renderer_KDefaultNear;
  static float Renderer_KCurrentNear;

 protected:
  // For the platform's renderer: the active texture of a stage (0 to 10) and
  // the texture counter that the statistics show as "LightC2".
  void SetActiveTextureSlot(long stage, Bitmap_K* bitmap) {
    if (stage >= 0 && stage < kTextureStages) activeTextures_[stage] = bitmap;
  }
  void SetLightCache2(const CacheState_K& c) { lightCache2_ = c; }

 private:
  void RegisterCommands();
  void DrawOverlay(DrawInfo_K& info, float dt);
  void DrawStatistics(float dt);
  void DrawConsoleText();

  int8_t activeViewport_ = 0;
  Material_K* currentMaterial_ = nullptr;
  Bitmap_K* activeTextures_[kTextureStages] = {};
  long pushedVertexConstant_ = 0;
  float lodDist_ = 10.0f;
  float lodPatchDist_ = -1.0f;  // below 0: the camera's far distance
  long lodPatchMax_ = 8;
  long lodPatchMin_ = 1;
  // Filled by the platform's renderer; shown by the statistics overlay.
  CacheState_K lightCache1_{0, 0, 0}, lightCache2_{0, 0, 0}, patchCache_{0, 0, 0};
  uint8_t drawByte_ = 0;
  float statPhase_ = 0.0f;
  float lightFactor_[3] = {1.0f, 1.0f, 1.0f};
  Vec3f fogColor_{0, 0, 0};
  uint32_t lodTexture_ = 0;
  uint32_t textureQuality_ = 0;
  uint32_t textureFiltering_ = 0;  // 0 bilinear, 1 trilinear, 2 anisotropic
  uint32_t maxAnisotropy_ = 1;
  uint32_t multisampleType_ = 0;
  Color clearColor_{0, 0, 0, 1};
  Color secondColor_{0.5f, 0.5f, 0.5f, 1};
  Vec3f vectors_[2] = {{0, 0, 1}, {1, 0, 0}};
  float lodFadeDist_ = 10.0f;
  float lodShadowFadeDist_ = 10.0f;
  float particlesFadeDist_ = 20.0f;
  float dofDepth_ = 34.0f;
  Vec3f specialVision_[4] = {{0, 8.0f / 255.0f, 40.0f / 255.0f}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}};
  Vec2f shadowMapRect_[3] = {{0, 0}, {0, 0}, {0, 0}};
  // The active viewport's sizes, a third value and its centre.
  float activeParams_[5] = {0, 0, 0, 0, 0};
  float xScaleFactor_ = 4.0f / 3.0f;
  // Statistics: the measured periods stand at their defaults here.
  float gpuPeriod_ = 30.0f, cpuPeriod_ = 30.0f;
  float frameTarget_ = 30.0f;
  float refresh_ = 0.0f;
  float gpuRate_ = 60.0f, cpuRate_ = 60.0f, frameRate_ = 60.0f;
  String_K<256> timeText_, gpuText_, cpuText_, fpsText_;
  String_K<256> memTexts_[3];    // fragments, largest block, free memory
  String_K<256> cacheTexts_[4];  // matrices, two light caches, patch cache
  String_K<256> gblText_, gifText_;
  CacheState_K gblTransfer_{0, 0, 0}, gifTransfer_{0, 0, 0};
  DynArray_K<VertexBuffer_K*, 8, 0, 0, 4> vertexBuffers_;
  DynArray_K<IndexBuffer_K*, 8, 0, 0, 4> indexBuffers_;
  PerlinArray3D_K<8, 8, 8> noise_;
  FontString_K fontString_;
  double nextRetrace_ = 0.0;
};

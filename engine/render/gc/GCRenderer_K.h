#pragma once
// The console's renderer over the host graphics device. It binds each frame
// to the device: the frame buffers (the device's drawn and displayed frames,
// the first frame after Init kept black), each viewport's projection and
// camera matrices, the material and texture bindings, the graphics state
// through three cached words (draw state, blend op, render context) that send
// only what changed, one directional light, three omni lights and the
// viewport's height fog. Screen shots read the displayed frame back.
//
// What is drawn after the opaque scene is deferred: drawables push records
// (a snapshot of the draw state with the stream list and display list to
// call) that the transparent pass sorts by order level and depth and
// replays, running full-screen actions at fixed levels. Immediate strips go
// through the same records; screen quads are batched by the 2D drawer.
//
// The video's retrace is a clock at the video rate (50 or 60 Hz); in a window
// the shown frame also waits for it through the swap interval. Headless runs
// with a fixed frame step do not wait.
#include <cstdint>
#include <memory>

#include "engine/core/Math3D_K.h"
#include "engine/render/ARamXAllocator_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/render/Draw2D_K.h"
#include "engine/render/Draw3D_K.h"
#include "engine/render/ExtPrimitiveInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/StreamList_K.h"
#include "host/gfx/Gfx.h"

class Bitmap_K;
class DrawInfo_K;
class HFogData_K;
class Material_K;

// Where the renderer reads the video's retrace count and waits for the next
// retrace; tests put their own in place of the clock.
// One mip level of a blur built from mip levels: its weight, its blend
// factor (128 is 1.0) and whether it is near enough to sample.
struct MipmapGC {
  float weight = 0.0f;
  uint32_t blend = 0;
  uint8_t nearFlag = 0;
};

// One side of a Gaussian bell of deviation sigma, centre first, in out
// (room for 4·sigma + 1 values); normalised to a sum of 1 when asked. The
// number of values written.
long GaussianNormSequence(float* out, float sigma, bool normalise);
// The weights and blend factors of mip levels 0 to L (levels has room for
// 16) for a blur of a radius on a picture of width by height; the number of
// usable levels, 0 when no table can be built.
long Compute_MipmapedGaussConvol(MipmapGC* levels, int width, int height, float radius, float threshold);

class RetraceSource_K {
 public:
  virtual ~RetraceSource_K() = default;
  virtual uint32_t GetRetraceCount() = 0;
  virtual void WaitForRetrace() = 0;
};

class GCRenderer_K : public Renderer_K {
 public:
  // Draw-state bits.
  enum : unsigned short {
    DS_ZTEST = 0x1,
    DS_ZWRITE = 0x2,
    DS_COLOR = 0x4,
    DS_ALPHA = 0x8,
    DS_ATEST_GROUP = 0x10,
    DS_NO_ATEST = 0x20,
    DS_AREF_128 = 0x40,
    DS_CULL_BACK = 0x80,
    DS_CULL_FRONT = 0x100,
    DS_NO_DST_ALPHA = 0x800,
    DS_DEFAULT = 0x8F,
    DS_DEFAULT_NO_ALPHA = 0x87,
    DS_DEPTH_ONLY = 2,
  };
  // Render contexts.
  enum : unsigned long {
    RC_LIT = 0x100,
    RC_LIT_KONST = 0x200,
    RC_LIT2 = 0x400,
    RC_LIT_TEX = 0x800,
    RC_LIT_TEX_KONST = 0x1000,
    RC_VTX_TEX = 0x2000,
    RC_VTX_TEX_KONST = 0x4000,
    RC_REG = 0x8000,
    RC_VTX_TEX_A1 = 0x10000,
    RC_BLOOM = 0x20000,
    RC_KONST_C1 = 0x40000,
    RC_VTX_TEXA = 0x80000,
    RC_CALLER = 0x100000,
  };
  static constexpr uint32_t kIdentityMatrixId = 60;
  static constexpr uint32_t kIdentitySlot = kIdentityMatrixId;
  static constexpr uint32_t kTwoFrames = 0x8000;  // platform flag "2 Frames"
  static constexpr int kNbLevels = 20;
  static constexpr long kMaxSorted = 4096;
  static constexpr int kNbVizQueries = 32;
  static constexpr long kVizQuerySize = 96;
  static constexpr uint32_t kVizQueryContext = RC_REG;
  static constexpr unsigned short kDefaultDrawState = DS_DEFAULT;
  static constexpr long kPoolSize = 262144;
  using BlockPool = ARamXAllocator_K<256, 32, kPoolSize>;

  GCRenderer_K();
  ~GCRenderer_K() override;

  bool Init(long width, long height) override;
  void Shut() override;
  void BeginRender() override;
  void EndRender(float dt) override;
  // The projection and platform state of one viewport, then its drawing.
  void Draw(long viewport, float dt) override;
  using Renderer_K::Draw;
  void FlushActiveViewport() override;
  // Paces frames without the retrace; with it, EndRender has waited.
  void WaitForRetrace(float dt) override;
  void ClearZBuffer(long x, long y, long w, long h) override;
  // The orthographic projection of the viewport being drawn, and back to its
  // perspective one.
  virtual void SetOrthographic();
  virtual void RestoreViewport();
  void SetLocal2Cam(const Mat4x4& m, unsigned long id) override;
  void SetWorldToCam(const Mat4x4& m);
  void SetActiveMaterial(Material_K* material) override;
  void SetMaterial(Material_K* material, long channel) override;
  void SetActiveTexture(Bitmap_K* bitmap, long stage) override;
  virtual void SetTexture(Bitmap_K* bitmap, long wrapS, long wrapT, long map);
  void FreeTexture(short id) override;
  long Minimize() override;
  void ReadFrameRow(long y, uint8_t* bgr) override;

  // ---- deferred draw records
  void PushOrder(float depth) override { pushedOrder_ = depth; }
  // Levels run 0 to 19; a higher one is reported and taken as 19.
  void PushDo(unsigned char level) override;
  void PushDs(unsigned short state) override { pushedDs_ = state; }
  // A record of the current state; context -1 takes the current context word
  // with its low 8 bits cleared. Returns its index.
  long PushADraw(StreamList_K* streams, BaseDisplayList_K* list, long context) override;
  // A record drawn only right after the record prev (when prev >= 0).
  long PushLinkedDraw(long prev, StreamList_K* streams, BaseDisplayList_K* list) override;
  // An occlusion test of a view-space point: the record's index, or -1 when
  // every query slot of the pass is taken.
  long PushVizQuery(DrawInfo_K& info, const Vec3f& pos) override;
  // Replays one record; 0 when it was a visibility test that saw nothing.
  long DrawExtPrimitive(ExtPrimitiveInfo_K* record);
  // Stable radix sort of the list of elements starting at first; the first
  // element of the sorted list (0xFFFF for an empty list).
  static uint16_t SortRendererDatas(SortElem_K* elems, uint16_t first = 0);
  void DrawTransparent(DrawInfo_K& info) override;
  // Advances the pass to a level, running the actions of the levels entered.
  void DrawOrder(DrawInfo_K& info, uint8_t target);
  // The key of a depth: 65535 / (1 + depth), truncated; 65535 for depths of
  // -1 and below (and for a depth that is no number).
  static uint32_t DepthKey(float depth);

  // ---- scratch blocks, valid until the end of the transparent pass
  int16_t AllocBlock(long size) { return pool_.AllocBlock(size); }
  void FreeBlock(int16_t h) { pool_.FreeBlock(h); }
  void* GetBlockPtr(int16_t h) const { return pool_.GetBlockPtr(h); }
  const BlockPool& GetBlockPool() const { return pool_; }
  // Pool statistics in KB: size, this frame's high-water mark, highest ever.
  long GetPoolSizeKB() const { return poolKB_; }
  long GetPoolHighWaterKB() const { return poolHighKB_; }
  long GetPoolHighestKB() const { return poolHighestKB_; }

  long GetNbRecords() const { return records_.GetSize(); }
  const ExtPrimitiveInfo_K& GetRecord(long i) const { return records_[i]; }
  uint32_t GetLevelCount(int level) const { return level >= 0 && level < kNbLevels ? levelCounts_[level] : 0; }
  uint8_t GetCurrentLevel() const { return currentLevel_; }

  // ---- immediate drawing
  void DrawFace(Vertex3D&, Vertex3D&, Vertex3D&) override {}
  // Camera-space triangle strips, pushed as deferred records in pieces of
  // at most 126 triangles.
  void DrawStrip(Vertex3D* v, unsigned long triangles, bool) override;
  void DrawStripAfterScene(Vertex3D* v, unsigned long triangles, bool) override;
  void Draw2DQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, const Color& top,
                  const Color& bottom, float z) override;
  void DrawQuad(const Vec2f&, const Vec2f&, const Color&, const Color&, float) override {}
  void DrawQuad(const Vec2f& p0, const Vec2f& p1, const Color& color, float z) override;
  void DrawQuad(const Vec2f& p0, const Vec2f& p1, const Vec2f& uv0, const Vec2f& uv1, const Vec3f& rgb,
                float z) override;
  void Draw2DQuad(const Vec2f* points, const Vec3f* rgb, const Vec2f* uv, float z, float alpha) override;
  void DrawStrip(const Vec2f*, long, const Color&, float) override {}
  void DrawFan(const Vec2f*, long, const Color&, float) override {}

  Draw2D_K& GetDraw2D() { return draw2D_; }
  Draw3D_K& GetDraw3D() { return draw3D_; }

  // ---- screen effects, from a copy of the viewport's frame
  // Copies the viewport's rectangle (at half size when asked) into the
  // frame-buffer texture and binds it on texture map 0.
  virtual void RetreiveFrameBuffer(DrawInfo_K& info, bool half);
  // One quad drawn at once, in pixels under the orthographic projection;
  // texture coordinates in texels of a texture of the given size.
  virtual void ImmediatQuad(const Vec2f& uv0, const Vec2f& uv1, const Vec2f& p0, const Vec2f& p1, const Vec2f& size,
                            const Color& color, float z);
  // Darkens the picture where the shadow volumes marked the frame's alpha.
  virtual void ResolveShadows(DrawInfo_K& info);
  // The warp zone, the radial blur and the bloom, from one half-size copy
  // (the action of level 18; the renderer's table entry of that name does
  // nothing on this platform).
  virtual void PostEffects(DrawInfo_K& info);
  virtual void SpecialWarpZone(DrawInfo_K& info);
  virtual void RadialMBlur(DrawInfo_K& info);
  host::gfx::TexId GetFrameTexture() const { return frameTexture_; }
  long GetFrameTextureWidth() const { return frameTexSize_[0]; }
  long GetFrameTextureHeight() const { return frameTexSize_[1]; }
  long GetNbFrameCopies() const { return frameCopies_; }
  const MipmapGC* GetMipmapGC() const { return mipmapGC_; }
  long GetNbMipmapGC() const { return nbMipmapGC_; }


  // The render-state words.
  virtual void InitRenderStates();
  // Forgets the cached words and the bound material, so that the next call
  // of each programs every group (a new viewport forgets the draw state, a
  // new frame the blend op, the context and the material).
  void ForgetStates();
  void DrawState(unsigned short word) override;
  virtual void SetRenderBlendOp(unsigned long flags);
  void SetRenderContext(unsigned long context) override;

  // Lights, omni lights and fog.
  bool SetLights(const DrawInfo_K& di, const Color& c);
  // The renderer's one-colour form stays callable beside the draw's.
  using Renderer_K::SetLight;
  bool SetLight(const DrawInfo_K& di, const Color& c);
  void SetOmnis(const DrawInfo_K& di) override;
  void SetFog(const DrawInfo_K& di);
  virtual void EnableFog();
  void DisableFog() override;
  virtual void NoFog();
  virtual void NoOmnis();
  // Loads a light object: index 0 the directional light, 1 to 3 the omnis.
  virtual void LoadLight(const GCLight_K& light, long index);
  // A TEV colour register, kept for the records and sent to the device.
  virtual void SetTevColor(long reg, host::gfx::Rgba8 color);
  host::gfx::Rgba8 GetTevColor(long reg) const { return tevColors_[reg & 3]; }
  void DrawLine(const Vec2f& from, const Vec2f& to, const Color& c, float depth) override;
  using Renderer_K::DrawLine;

  host::gfx::Device* GetDevice() const { return device_.get(); }
  // Null puts the video clock back.
  void SetRetraceSource(RetraceSource_K* source) { retrace_ = source; }

  // What the state words and the matrices hold, for the statistics and tests.
  unsigned short GetDrawState() const { return drawState_; }
  uint32_t GetBlendOpCache() const { return blendOp_; }
  uint32_t GetRenderContextCache() const { return renderContext_; }
  uint32_t GetOmniMask() const { return omniMask_; }
  long GetOmniCount() const { return omniCount_; }
  const HFogData_K* GetSelectedFog() const { return selectedFog_; }
  const HFogData_K* GetActiveFog() const { return activeFog_; }
  float GetFogStart() const { return fogStart_; }
  float GetFogEnd() const { return fogEnd_; }
  host::gfx::Rgba8 GetAmbient() const { return ambient_; }
  const host::gfx::LightObj& GetLight0() const { return light0_; }
  const host::gfx::LightObj& GetOmniLight(int i) const { return omniLights_[i % 3]; }
  const float (*GetProjection() const)[4] { return projection_; }
  const float (*GetOrtho() const)[4] { return ortho_; }
  const float (*GetPosMatrix() const)[4] { return posMtx_; }
  const float (*GetNrmMatrix() const)[3] { return nrmMtx_; }
  const Mat4x4& GetWorldToCam() const { return worldToCam_; }
  uint32_t GetFrameCounter() const { return frameCounter_; }
  uint32_t GetFogId() const { return fogId_; }
  bool IsBlack() const { return black_; }
  uint32_t GetMatrixLoads() const { return matrixLoads_; }
  unsigned char GetPushedDo() const { return pushedDo_; }

  // The colour byte of a component: 255·v truncated, within 0 to 255.
  static uint8_t ToByte(float v);

 private:
  void PushStrip(Vertex3D* v, unsigned long triangles);
  long VizSlotOf(const BaseDisplayList_K* list) const;
  void ProgramFog();
  void FogOff(float start, float end, float nearZ, float farZ);
  void LoadViewport(long x, long y, long w, long h);
  uint32_t RetraceCount();
  void WaitRetrace();
  bool Paced() const;

  std::unique_ptr<host::gfx::Device> device_;
  void* auxBlock_ = nullptr;  // the block allocator's storage
  uint32_t frameCounter_ = 0;
  uint8_t currentFrameBuffer_ = 0;  // 0 A, 1 B
  bool black_ = true;
  bool copyAlpha_ = false;
  uint32_t retraceAtBegin_ = 0;
  RetraceSource_K* retrace_ = nullptr;

  // State words.
  uint32_t blendOp_ = 0xFFFFFFFF;
  float pushedOrder_ = 0.0f;
  unsigned char pushedDo_ = 1;
  unsigned char viewportByte_ = 0;
  unsigned short pushedDs_ = DS_DEFAULT;
  unsigned short drawState_ = static_cast<unsigned short>(~DS_DEFAULT);
  uint32_t renderContext_ = 0xFFFFFFFF;
  uint8_t materialNibble_ = 0;
  uint32_t lastMatrixId_ = kIdentityMatrixId;
  uint32_t matrixLoads_ = 0;

  // Lights and fog.
  host::gfx::LightObj light0_;
  host::gfx::Rgba8 ambient_{0, 0, 0, 255};
  float colorFactors_[4] = {1, 1, 1, 1};
  long omniCount_ = 0;
  uint32_t omniMask_ = 0;
  host::gfx::LightObj omniLights_[3];
  const HFogData_K* selectedFog_ = nullptr;
  const HFogData_K* activeFog_ = nullptr;
  float fogNear_ = 0, fogFar_ = 0, fogStart_ = 0, fogEnd_ = 0;
  host::gfx::Rgba8 fogColor_{0, 0, 0, 255};
  uint32_t fogId_ = 0;  // a new number for each fog set-up
  host::gfx::Rgba8 tevColors_[4] = {};

  // Matrices in the device's layout (row-major, column vectors).
  Material_K* material_ = nullptr;
  float posMtx_[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float nrmMtx_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Mat4x4 worldToCam_;
  float projection_[4][4] = {};
  float ortho_[4][4] = {};
  // The active viewport's rectangle.
  long vpRect_[4] = {0, 0, 0, 0};

  // Deferred pass.
  uint8_t currentLevel_ = 0;
  uint32_t levelCounts_[kNbLevels] = {};
  uint8_t levelEnabled_[kNbLevels] = {};
  DynArray_K<ExtPrimitiveInfo_K, 256, 0, 0, 32> records_;
  DisplayList_K vizLists_[kNbVizQueries];
  long vizCount_ = 0;
  BlockPool pool_;
  long poolKB_ = 0, poolHighKB_ = 0, poolHighestKB_ = 0;

  Draw2D_K draw2D_;
  Draw3D_K draw3D_;

  // Screen effects.
  void ReleaseFrameTexture();
  void ForceDrawState(unsigned short word);
  void EffectFans(const Material_K* m, long segments, const float* wobble, const float scales[4]);
  host::gfx::TexId frameTexture_ = 0;
  long frameTexSize_[2] = {0, 0};
  long frameCopies_ = 0;
  MipmapGC mipmapGC_[16];
  long nbMipmapGC_ = 0;
};

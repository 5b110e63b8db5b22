#pragma once
// The console's renderer over the host graphics device: Init opens the device
// (off-screen when headless, a window otherwise), each frame ends by copying
// the drawn frame to the displayed one and presenting it, and screen shots
// read the displayed frame back. Its construction reserves the block of the
// renderer's auxiliary allocator.
//
// What is drawn after the opaque scene is deferred: drawables push records
// (a snapshot of the draw state with the stream list and display list to
// call) that the transparent pass sorts by order level and depth and
// replays, running full-screen actions at fixed levels. Immediate strips go
// through the same records; screen quads are batched by the 2D drawer.
#include <memory>

#include "engine/render/ARamXAllocator_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/render/Draw2D_K.h"
#include "engine/render/Draw3D_K.h"
#include "engine/render/ExtPrimitiveInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/StreamList_K.h"
#include "host/gfx/Gfx.h"

class GCRenderer_K : public Renderer_K {
 public:
  static constexpr int kNbLevels = 20;
  static constexpr long kMaxSorted = 4096;
  static constexpr int kNbVizQueries = 32;
  static constexpr long kVizQuerySize = 96;
  static constexpr uint32_t kVizQueryContext = 0x8000;
  static constexpr uint32_t kIdentitySlot = 60;
  static constexpr unsigned short kDefaultDrawState = 143;
  static constexpr long kPoolSize = 262144;
  using BlockPool = ARamXAllocator_K<256, 32, kPoolSize>;

  GCRenderer_K();
  ~GCRenderer_K() override;
  bool Init(long width, long height) override;
  void BeginRender() override;
  void EndRender(float dt) override;
  using Renderer_K::Draw;
  void Draw(long viewport, float dt) override;
  void FlushActiveViewport() override;
  long Minimize() override;
  void ReadFrameRow(long y, uint8_t* bgr) override;
  void FreeTexture(short id) override;

  host::gfx::Device* GetDevice() const { return device_.get(); }
  uint32_t GetFrameCounter() const { return frameCounter_; }

  // ---- deferred draw records
  void PushOrder(float depth) override { pushedOrder_ = depth; }
  // Levels run 0 to 19; a higher one is reported and taken as 19.
  void PushDo(unsigned char level) override;
  void PushDs(unsigned short state) override { pushedDs_ = state; }
  // A record of the current state; context -1 takes the current context word
  // with its low 8 bits cleared. Returns its index.
  virtual long PushADraw(StreamList_K* streams, BaseDisplayList_K* list, long context);
  // A record drawn only right after the record prev (when prev >= 0).
  long PushLinkedDraw(long prev, StreamList_K* streams, BaseDisplayList_K* list);
  // An occlusion test of a view-space point: the record's index, or -1 when
  // every query slot of the pass is taken.
  long PushVizQuery(DrawInfo_K& info, const Vec3f& pos);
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

  // ---- full-screen actions of the pass (the screen effects fill them in)
  virtual void ResolveShadows(DrawInfo_K&) {}

  // ---- render state words, lights, fog, matrices and projections: least
  // forms that the back end fills in (see GCRendererStates_K.cpp).
  void DrawState(unsigned short word) override;
  virtual void SetRenderBlendOp(unsigned long flags);
  void SetRenderContext(unsigned long context) override;
  void SetLocal2Cam(const Mat4x4& m, unsigned long id) override;
  virtual void SetMaterial(Material_K* material, long channel);
  virtual void SetTexture(Bitmap_K* bitmap, long wrapS, long wrapT, long map);
  virtual void NoFog();
  virtual void DisableFog();
  virtual void EnableFog();
  virtual void NoOmnis();
  virtual void LoadLight(const GCLight_K& light, long index);
  virtual void SetTevColor(long reg, host::gfx::Rgba8 color);
  // The orthographic projection of the viewport being drawn, and back to its
  // perspective one.
  virtual void SetOrthographic();
  virtual void RestoreViewport();
  host::gfx::Rgba8 GetTevColor(long reg) const { return tevColors_[reg & 3]; }

 protected:
  // The back end's state that records capture and restore.
  float lastPosMtx_[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float lastNrmMtx_[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  uint32_t lastMtxId_ = kIdentitySlot;
  uint32_t mtxLoadCount_ = 0;  // the matrix generation
  uint32_t blendOpCache_ = ~0u;
  uint32_t renderContextCache_ = ~0u;
  uint16_t drawStateCache_ = static_cast<uint16_t>(~kDefaultDrawState);
  GCLight_K light0_;
  uint8_t ambient_[4] = {0, 0, 0, 255};
  float colorFactors_[4] = {1, 1, 1, 1};
  uint32_t omniCount_ = 0, omniMask_ = 0;
  GCLight_K omnis_[3];
  uint32_t fogId_ = 0, fogEnabled_ = 0;
  float fogParams_[4] = {0, 0, 0, 0};
  host::gfx::Rgba8 tevColors_[4] = {};
  float projMtx_[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  float orthoMtx_[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

 private:
  void PushStrip(Vertex3D* v, unsigned long triangles);
  long VizSlotOf(const BaseDisplayList_K* list) const;

  void* auxBlock_ = nullptr;
  std::unique_ptr<host::gfx::Device> device_;
  uint32_t frameCounter_ = 0;
  bool black_ = true;  // the video shows nothing until the second frame

  // Deferred pass.
  float pushedOrder_ = 0.0f;
  uint8_t pushedDo_ = 1;
  uint16_t pushedDs_ = kDefaultDrawState;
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
};

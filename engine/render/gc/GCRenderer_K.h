#pragma once
// The console's renderer over the host graphics device. It binds each frame
// to the device: the frame buffers (the device's drawn and displayed frames,
// the first frame after Init kept black), each viewport's projection and
// camera matrices, the material and texture bindings, the graphics state
// through three cached words (draw state, blend op, render context) that send
// only what changed, one directional light, three omni lights and the
// viewport's height fog. Screen shots read the displayed frame back.
//
// The video's retrace is a clock at the video rate (50 or 60 Hz); in a window
// the shown frame also waits for it through the swap interval. Headless runs
// with a fixed frame step do not wait.
#include <cstdint>
#include <memory>

#include "engine/core/Math3D_K.h"
#include "engine/render/Renderer_K.h"
#include "host/gfx/Gfx.h"

class Bitmap_K;
class DrawInfo_K;
class HFogData_K;
class Material_K;

// Where the renderer reads the video's retrace count and waits for the next
// retrace; tests put their own in place of the clock.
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
  static constexpr uint32_t kTwoFrames = 0x8000;  // platform flag "2 Frames"

  GCRenderer_K();
  ~GCRenderer_K() override;

  bool Init(long width, long height) override;
  void Shut() override;
  void BeginRender() override;
  void EndRender(float dt) override;
  // The projection and platform state of one viewport, then its drawing.
  void Draw(long viewport, float dt) override;
  using Renderer_K::Draw;
  // Paces frames without the retrace; with it, EndRender has waited.
  void WaitForRetrace(float dt) override;
  void ClearZBuffer(long x, long y, long w, long h) override;
  void RestoreViewport();
  void SetLocal2Cam(const Mat4x4& m, unsigned long id) override;
  void SetWorldToCam(const Mat4x4& m);
  void SetActiveMaterial(Material_K* material) override;
  void SetMaterial(Material_K* material, uint8_t channel);
  void SetActiveTexture(Bitmap_K* bitmap, long stage) override;
  void SetTexture(Bitmap_K* bitmap, uint8_t wrapS, uint8_t wrapT, uint8_t map);
  void FreeTexture(short id) override;
  long Minimize() override;
  void PushOrder(float order) override { pushedOrder_ = order; }
  void PushDo(unsigned char order) override { pushedDo_ = order; }
  void PushDs(unsigned short state) override { pushedDs_ = state; }
  void ReadFrameRow(long y, uint8_t* bgr) override;

  // The render-state words.
  virtual void InitRenderStates();
  // Forgets the cached words and the bound material, so that the next call
  // of each programs every group (a new viewport forgets the draw state, a
  // new frame the blend op, the context and the material).
  void ForgetStates();
  void DrawState(unsigned short word) override;
  void SetRenderBlendOp(unsigned long flags);
  void SetRenderContext(unsigned long context) override;

  // Lights, omni lights and fog.
  bool SetLights(const DrawInfo_K& di, const Color& c);
  bool SetLight(const DrawInfo_K& di, const Color& c);
  void SetOmnis(const DrawInfo_K& di);
  void SetFog(const DrawInfo_K& di);
  void EnableFog();
  void DisableFog();
  void NoFog();
  void NoOmnis();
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
  bool IsBlack() const { return black_; }
  uint32_t GetMatrixLoads() const { return matrixLoads_; }
  unsigned char GetPushedDo() const { return pushedDo_; }

  // The colour byte of a component: 255·v truncated, within 0 to 255.
  static uint8_t ToByte(float v);

 private:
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
  unsigned char pushedDo_ = 0;
  unsigned char viewportByte_ = 0;
  unsigned short pushedDs_ = 0;
  unsigned short drawState_ = static_cast<unsigned short>(~DS_DEFAULT);
  uint32_t renderContext_ = 0xFFFFFFFF;
  uint8_t materialNibble_ = 0;
  uint32_t lastMatrixId_ = 0;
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

  // Matrices in the device's layout (row-major, column vectors).
  Material_K* material_ = nullptr;
  float posMtx_[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float nrmMtx_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Mat4x4 worldToCam_;
  float projection_[4][4] = {};
  float ortho_[4][4] = {};
  // The active viewport's rectangle.
  long vpRect_[4] = {0, 0, 0, 0};
};

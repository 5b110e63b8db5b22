/*
 * Drives the graphics device for the renderer: it opens and closes it, paces the frames and turns
 * viewports, matrices, materials, lights and fog into device state. BeginRender forgets what was
 * cached, Draw sets up each viewport, and EndRender flushes the batches, copies the frame and
 * shows it. Many setters compare a word or key with the last one and return early when it is
 * unchanged, so code that goes straight to the device must invalidate the matching cache. The same
 * members are copied into deferred records and restored from them, which makes them the current
 * state for immediate and replayed draws alike. SetRenderContext comes after lights and textures,
 * as its key is built from them.
 */
#include "engine/render/gc/GCRenderer_K.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "engine/core/Exception_K.h"
#include "engine/render/SystemDatas_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/Bitmap_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Material_K.h"
#include "engine/render/TextureManager_K.h"
#include "engine/render/Viewport_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/HFog_K.h"
#include "engine/scene/LightData_K.h"
#include "engine/scene/Node_K.h"
#include "engine/scene/Omni_K.h"
#include "host/os/Options.h"

namespace gx = host::gfx;

namespace {

constexpr uint32_t kProgramNoTexture = 0x800000;
constexpr uint32_t kLightKeepOnLightMap = 0x800000;
constexpr uint32_t kMaterialNoFog = 0x1000;
constexpr uint32_t kTexMtx0 = 30;  // the material's texture matrix
constexpr uint32_t kTexMtx1 = 33;  // the object's position matrix, for projected textures
constexpr float kPi = 3.14159265358979f;

void ReportToConsole(const char* message) { ConsoleSink_K::PrintErrorString(0, "Graphics: %s", message); }

// The video's retrace as a clock at the video rate.
uint32_t ClockRetraces(long freq) {
  // The count wraps at 32 bits and starts at an arbitrary point, so only differences between two
  // counts mean anything.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(now * static_cast<double>(freq)));
}

void ClockWait(long freq) {
  // Sleeps to the next tick, not for a whole period: at 60 per second and 10.51 s the count is
  // 630, tick 631 falls at 10.5167 s, and the wait is about 7 ms.
  const uint32_t next = ClockRetraces(freq) + 1;
  const double at = static_cast<double>(next) / static_cast<double>(freq);
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (at > now) std::this_thread::sleep_for(std::chrono::duration<double>(at - now));
}

// The inverse transpose of a 3×3 matrix: its cofactors over its determinant
// (the cofactors alone for a singular one, which keep the directions).
void InverseTranspose(const float a[3][4], float out[3][3]) {
  // Taking the indices cyclically, 0-1-2-0, gives each cofactor its sign without a separate
  // factor.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      out[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  const float det = a[0][0] * out[0][0] + a[0][1] * out[0][1] + a[0][2] * out[0][2];
  if (det == 0.0f) return;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i][j] /= det;
}

Vec3f Normalized(const Vec3f& v) {
  const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
  // A zero vector, or one with NaN, has no direction and gives zero rather than a division by
  // zero.
  if (!(l2 > 0.0f)) return Vec3f(0, 0, 0);
  const float inv = 1.0f / std::sqrt(l2);
  return Vec3f(v.x * inv, v.y * inv, v.z * inv);
}

void Put3(float out[3], const Vec3f& v) { out[0] = v.x, out[1] = v.y, out[2] = v.z; }

// The console's orthographic projection: top, bottom, left, right, near, far,
// depth from −1 (near) to 0 (far).
void Ortho(float m[4][4], float t, float b, float l, float r, float n, float f) {
  std::memset(m, 0, sizeof(float) * 16);
  // With t above b in value the picture stands upright; passing 0 as top and 480 as bottom makes y
  // run downwards: 0 maps to 1 and 480 to -1.
  m[0][0] = 2.0f / (r - l);
  m[0][3] = -(r + l) / (r - l);
  m[1][1] = 2.0f / (t - b);
  m[1][3] = -(t + b) / (t - b);
  m[2][2] = -1.0f / (f - n);
  m[2][3] = -f / (f - n);
  m[3][3] = 1.0f;
}

}  // namespace

// Truncates rather than rounds, so 0.5 gives 127. Values out of range are clamped and NaN gives 0,
// as the conversion would otherwise be undefined.
uint8_t GCRenderer_K::ToByte(float v) {
  const float x = v * 255.0f;
  if (!(x > 0.0f)) return 0;
  if (x >= 255.0f) return 255;
  return static_cast<uint8_t>(x);
}

// The pool works inside one block aligned to 32 bytes, which this object owns and frees in the
// destructor. A failed allocation is noticed later, by Init.
GCRenderer_K::GCRenderer_K() {
  auxBlock_ = K_Alloc(kPoolSize, "ARamXAllocator_K", __FILE__, __LINE__, 32);
  pool_.SetStorage(static_cast<uint8_t*>(auxBlock_));
  poolKB_ = kPoolSize / 1024;
  for (DisplayList_K& l : vizLists_) l.Alloc(kVizQuerySize, "DisplayList_K");
  worldToCam_.SetIdentity();
}

GCRenderer_K::~GCRenderer_K() {
  // The textures live on the device that closes with the renderer: every slot
  // is given up first, so that no bitmap keeps one.
  if (gCore->TextureMgr && device_) {
    gCore->TextureMgr->BeginRender();
    gCore->TextureMgr->Minimize();
  }
  // The 2D drawer is shut while the device still exists, and the pool lets go of its storage
  // before the block is freed.
  draw2D_.Shut();
  device_.reset();
  pool_.SetStorage(nullptr);
  K_Free(auxBlock_);
}

// ------------------------------------------------------------------ video

bool GCRenderer_K::Paced() const {
  // Tells whether frames are held to the video rate. An attached retrace always is; otherwise a
  // headless run with fixed frames and a recording device go as fast as they can.
  if (retrace_) return true;
  const host::Options& o = host::GetOptions();
  return !(o.headless && o.fixedFrame) && (!device_ || device_->GetKind() != gx::Kind::Recording);
}

uint32_t GCRenderer_K::RetraceCount() { return retrace_ ? retrace_->GetRetraceCount() : ClockRetraces(GetFreq()); }

// Returns at once when there is no retrace and the run is not paced, so a loop that waits for the
// count to change must first check Paced.
void GCRenderer_K::WaitRetrace() {
  if (retrace_)
    retrace_->WaitForRetrace();
  else if (Paced())
    ClockWait(GetFreq());
}

// The base class comes first because it sets the frame size that the device is opened with. False
// means the renderer has no usable device; the drawers are then not initialised.
bool GCRenderer_K::Init(long w, long h) {
  if (!auxBlock_ || !Renderer_K::Init(w, h)) return false;
  // Set before the device is opened, so that messages from the opening reach the console too.
  gx::SetReporter(ReportToConsole);
  gx::OpenParams params;
  params.kind = gx::ProgramKind();
  params.width = GetFrameWidth();
  params.height = GetFrameHeight();
  std::string error;
  device_ = gx::Open(params, &error);
  if (!device_) {
    ConsoleSink_K::PrintErrorString(0, "GCRenderer_K: the graphics device cannot be opened: %s", error.c_str());
    return false;
  }
  // The video's render mode is the device's frame: one progressive field of
  // the frame's size, copied whole to the displayed frame.
  const long fw = GetFrameWidth(), fh = GetFrameHeight();
  device_->SetScissor(0, 0, fw, fh);
  device_->SetPixelFmt(1, 0);
  device_->SetDither(true);
  InitRenderStates();
  frameCounter_ = 0;
  currentFrameBuffer_ = 0;
  // Black means that no picture has been presented yet; EndRender clears it with the first one.
  black_ = true;
  device_->SetCopyClear(gx::Rgba8{0, 0, 0, 255}, 0xFFFFFF);
  device_->ClearFrame();
  device_->Flush();
  if (Paced()) WaitRetrace();
  frameCounter_ = 1;
  currentFrameBuffer_ = 1;
  draw2D_.Init();
  // Read by no effect of this renderer, as on the console.
  nbMipmapGC_ = Compute_MipmapedGaussConvol(mipmapGC_, static_cast<int>(fw), static_cast<int>(fh), 14.0f, 1.0f);
  GetFontString().Init();
  return true;
}

// Only stops the drawing. The device stays open until the destructor, which still needs it to give
// up the textures.
void GCRenderer_K::Shut() {
  Renderer_K::Shut();
  if (!device_) return;
  black_ = true;
  device_->Flush();
  if (Paced()) WaitRetrace();
}

void GCRenderer_K::BeginRender() {
  Renderer_K::BeginRender();
  material_ = nullptr;
  if (device_) LoadViewport(0, 0, GetFrameWidth(), GetFrameHeight());
  // No real key equals this value, so the first blend and context of the frame are programmed
  // whatever the last frame left.
  blendOp_ = 0xFFFFFFFF;
  renderContext_ = 0xFFFFFFFF;
  // Kept for EndRender, which measures the frame's length in retraces from here.
  retraceAtBegin_ = RetraceCount();
  if (gCore->TextureMgr) gCore->TextureMgr->BeginRender();
  InitRenderStates();
  draw2D_.Begin();
}

void GCRenderer_K::EndRender(float dt) {
  // The last 2D batches must be drawn before the flush and the copy, or they would miss this
  // frame.
  draw2D_.End(*this);
  if (device_) device_->Flush();
  draw3D_.EndRender();
  if (gCore->TextureMgr) {
    long a = 0, b = 0;
    gCore->TextureMgr->EndRender(a, b);
    SetLightCache2(CacheState_K{static_cast<unsigned long>(a), static_cast<unsigned long>(b),
                                static_cast<unsigned long>(b)});
  }
  Renderer_K::EndRender(dt);
  if (!device_) return;
  device_->SetCopyClear(gx::Rgba8{0, 0, 0, 255}, 0xFFFFFF);
  // The copy also clears the frame, and the write masks are put in a known state for it; without
  // copyAlpha_ the alpha writes are then turned off.
  DrawState(DS_DEFAULT);
  if (!copyAlpha_) DrawState(DS_DEFAULT_NO_ALPHA);
  device_->CopyDisp(true);
  device_->DrawDone();
  const bool vsync = IsEffectFlag(kVSync) != 0;
  const bool twoFrames = (gCore->PlatformFlags & kTwoFrames) != 0;
  const bool window = device_->GetKind() == gx::Kind::Window;
  // A window waits for the retrace in its swap.
  if (window) device_->SetSwapInterval(vsync ? (twoFrames ? 2 : 1) : 0);
  // Init leaves the counter at 1, so the first frame is rendered but not shown, and the second is
  // the first to be presented.
  if (frameCounter_ >= 2 || !black_) {
    black_ = false;
    device_->Present();
  }
  // With two frames asked for and vsync on, a frame begun at retrace 100 waits here for 101, then
  // once more because 101 - 100 is within the allowed 1, and ends at 102. The unsigned difference
  // stays right when the count wraps.
  if (!window && Paced()) {
    if (twoFrames)
      while (RetraceCount() == retraceAtBegin_) WaitRetrace();
    const uint32_t allowed = twoFrames ? 1 : 0;
    if (vsync && RetraceCount() - retraceAtBegin_ <= allowed) WaitRetrace();
  }
  device_->Flush();
  ++frameCounter_;
  currentFrameBuffer_ = (frameCounter_ & 1) ? 1 : 0;
}

void GCRenderer_K::WaitForRetrace(float dt) {
  // With the retrace on, the end of the frame has waited for it.
  if (IsEffectFlag(kVSync) && device_) return;
  Renderer_K::WaitForRetrace(dt);
}

void GCRenderer_K::ReadFrameRow(long y, uint8_t* bgr) {
  // The device's row is used only when it is as wide as the renderer's frame; otherwise the base
  // class fills the row.
  if (!device_ || device_->FrameWidth() != GetFrameWidth()) return Renderer_K::ReadFrameRow(y, bgr);
  device_->ReadFrameRow(y, bgr);
}

long GCRenderer_K::Minimize() {
  if (gCore->TextureMgr) gCore->TextureMgr->Minimize();
  records_.Minimize();
  draw2D_.Minimize();
  return 1;
}

// ------------------------------------------------------------------ viewports

void GCRenderer_K::LoadViewport(long x, long y, long w, long h) {
  // Remembered so that ClearZBuffer can put the rectangle back. The device is used unchecked here,
  // so callers test it first.
  vpRect_[0] = x, vpRect_[1] = y, vpRect_[2] = w, vpRect_[3] = h;
  device_->SetViewport(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h), 0,
                       1);
  device_->SetScissor(x, y, w, h);
}

void GCRenderer_K::Draw(long index, float dt) {
  // The deferred pass starts over with each viewport.
  PushDo(1);
  PushDs(kDefaultDrawState);
  // Level 0 lies below the levels of the records, so the level actions of this viewport all lie
  // ahead.
  currentLevel_ = 0;
  // Every group programmed anew: the cache alone would leave the device's
  // state of the last draw in place for groups the next word leaves clear (a
  // sky drawn first, without depth, would test and write it; the last frame's
  // end leaves alpha writes off for its copy).
  drawState_ = static_cast<unsigned short>(~DS_DEFAULT);
  DrawState(kDefaultDrawState);
  matrixLoads_ = 0xFFFFFFFF;
  Viewport_K* vp = GetViewport(index);
  if (!vp || !device_) return Renderer_K::Draw(index, dt);
  long x, y, w, h;
  vp->GetPosAndSize(x, y, w, h);
  // The near plane is drawn in by this margin, so that geometry placed exactly at
  // Renderer_KCurrentNear, which is n + e, is not clipped away.
  const float e = 0.001f;
  float n = Renderer_KDefaultNear - e, f = 100.0f;
  std::memset(projection_, 0, sizeof projection_);
  Camera_K* cam = vp->GetCameraObject();
  if (cam) {
    // Depth left by an earlier viewport would hide this one where they overlap. The comparisons
    // are strict, so two halves that only share an edge, 0 to 320 and 320 to 640, cause no clear.
    for (long m = 0; m < index; ++m) {
      long mx, my, mw, mh;
      viewports[m].GetPosAndSize(mx, my, mw, mh);
      if (x < mx + mw && mx < x + w && y < my + mh && my < y + h) {
        ClearZBuffer(x, y, w, h);
        break;
      }
    }
    n = (cam->GetNearClip() > Renderer_KDefaultNear ? cam->GetNearClip() : Renderer_KDefaultNear) - e;
    f = cam->GetFarClip();
    cam->UpdateInverseWorldMatrix(Node_KHdl(vp->GetCamera()).GetPtr());
    SetWorldToCam(vp->GetMatrixInv());
    if (!(vp->HRatio > 0.f)) ExceptionFonc_K("HRatio>0.f", "GCRenderer_K", __LINE__, "");
    if (!(vp->VRatio > 0.f)) ExceptionFonc_K("VRatio>0.f", "GCRenderer_K", __LINE__, "");
    // A ratio that is not above 0 would divide by zero: it projects as 1.
    projection_[0][0] = vp->HRatio > 0.f ? 1.0f / vp->HRatio : 1.0f;
    projection_[1][1] = vp->VRatio > 0.f ? 1.0f / vp->VRatio : 1.0f;
  } else {
    // Without a camera the whole frame is used with ratios of 1.
    x = y = 0;
    w = GetFrameWidth();
    h = GetFrameHeight();
    projection_[0][0] = projection_[1][1] = 1.0f;
  }
  // Puts depth at -1 on the near plane and 0 on the far one. For z = -n the row gives -n over w =
  // n, which is -1; for z = -f it gives -f + k(f - n), which is 0.
  const float k = f / (f - n);
  projection_[2][2] = 1.0f - k;
  projection_[2][3] = -k * n;
  projection_[3][2] = -1.0f;
  // Pixels of the whole screen, y down, over the viewport's rectangle.
  Ortho(ortho_, static_cast<float>(y), static_cast<float>(y + h), static_cast<float>(x), static_cast<float>(x + w), n,
        f);
  Renderer_KCurrentNear = n + e;
  device_->SetProjection(projection_, false);
  LoadViewport(x, y, w, h);
  // Also forgets the selected fog, so the first fogged draw of this viewport chooses its own
  // parameters in SetFog.
  NoFog();
  NoOmnis();
  device_->SetFogRangeAdj(true, static_cast<uint16_t>(x + w / 2));
  viewportByte_ = 0;
  Renderer_K::Draw(index, dt);
}

void GCRenderer_K::FlushActiveViewport() { draw2D_.End(*this); }

// Resets the depth of one rectangle by drawing a quad that writes depth only, since other
// viewports share the same depth buffer. Projection, viewport and scissor are put back at the end.
void GCRenderer_K::ClearZBuffer(long x, long y, long w, long h) {
  if (!device_ || w <= 0 || h <= 0) return;
  // Scale 0 and offset 1 turn each depth into the far value, so the quad's own z has no effect.
  device_->SetZScaleOffset(0, 1);
  NoOmnis();
  DisableFog();
  SetActiveMaterial(nullptr);
  SetRenderContext(RC_VTX_TEX);
  DrawState(DS_DEPTH_ONLY);
  // The quad over the rectangle in pixels of the frame; its depth becomes the
  // far value whatever it is.
  const float fw = static_cast<float>(GetFrameWidth()), fh = static_cast<float>(GetFrameHeight());
  // A projection over the whole frame is needed because the rectangle is in frame pixels, while
  // ortho_ still belongs to whichever viewport was set last.
  float screen[4][4];
  Ortho(screen, 0, fh, 0, fw, Renderer_KDefaultNear, 100.0f);
  device_->SetViewport(0, 0, fw, fh, 0, 1);
  device_->SetScissor(x, y, w, h);
  device_->SetProjection(screen, true);
  device_->SetCurrentMtx(gx::kIdentityMtx);
  device_->ClearVtxDesc();
  device_->SetVtxDesc(gx::kPos, gx::kDirect);
  device_->SetVtxDesc(gx::kClr0, gx::kDirect);
  const float x0 = static_cast<float>(x), y0 = static_cast<float>(y);
  const float x1 = static_cast<float>(x + w), y1 = static_cast<float>(y + h);
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  // Format 5 is position and colour, which matches the two attributes described above.
  device_->Begin(gx::kQuads, 5, 4);
  for (int i = 0; i < 4; ++i) device_->Position3f(xs[i], ys[i], -0.9f), device_->Color4u8(255, 255, 0, 255);
  device_->End();
  // Left at scale 0, every later draw would land on the far plane.
  device_->SetZScaleOffset(1, 0);
  device_->SetProjection(projection_, false);
  device_->SetViewport(static_cast<float>(vpRect_[0]), static_cast<float>(vpRect_[1]), static_cast<float>(vpRect_[2]),
                       static_cast<float>(vpRect_[3]), 0, 1);
  device_->SetScissor(vpRect_[0], vpRect_[1], vpRect_[2], vpRect_[3]);
}

void GCRenderer_K::SetOrthographic() {
  // Replaces the perspective until someone loads projection_ again; the callers do so after their
  // quads.
  if (device_) device_->SetProjection(ortho_, true);
}

void GCRenderer_K::RestoreViewport() {
  if (!device_) return;
  // The whole frame is the fallback when no viewport is active or the active one can't be found.
  long x = 0, y = 0, w = GetFrameWidth(), h = GetFrameHeight();
  if (GetActiveViewport() != -1)
    if (const Viewport_K* vp = GetViewport(GetActiveViewport())) vp->GetPosAndSize(x, y, w, h);
  device_->SetProjection(projection_, false);
  LoadViewport(x, y, w, h);
}

// ------------------------------------------------------------------ matrices

void GCRenderer_K::SetWorldToCam(const Mat4x4& m) {
  worldToCam_ = m;
  // The engine's camera looks along positive z and the device's along negative z. Points are row
  // vectors here, so the third column carries the resulting z and is the one negated.
  for (int r = 0; r < 4; ++r) worldToCam_[r][2] = -worldToCam_[r][2];
}

// Loads the matrix of the next draws for positions, projected textures and normals. The identity
// id leaves posMtx_ and the loaded matrices alone and only selects the device's identity.
void GCRenderer_K::SetLocal2Cam(const Mat4x4& m, unsigned long id) {
  if (!device_) return;
  if (id == kIdentityMatrixId) {
    device_->SetCurrentMtx(gx::kIdentityMtx);
  } else {
    // Transposed from row to column vectors, with z negated for the device. A translation in row 3
    // of m ends in column 3 here.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) posMtx_[i][j] = (i == 2 ? -1.0f : 1.0f) * m[j][i];
    device_->LoadPosMtx(posMtx_, 0);
    device_->LoadTexMtx(&posMtx_[0][0], kTexMtx1, true);
    InverseTranspose(posMtx_, nrmMtx_);
    device_->LoadNrmMtx(nrmMtx_, 0);
    device_->SetCurrentMtx(0);
  }
  lastMatrixId_ = static_cast<uint32_t>(id);
  // Each call gets a new generation number. Records pushed under the same number share a matrix,
  // which lets DrawExtPrimitive skip the load between them.
  ++matrixLoads_;
}

// ------------------------------------------------------------------ materials

void GCRenderer_K::SetActiveMaterial(Material_K* material) {
  if (!material) {
    // The blank material; when the system data has none, nothing is set.
    material = gCore->SystemDatas ? gCore->SystemDatas->GetDefaultMaterial().GetPtr() : nullptr;
    if (!material) return;
  }
  // A material set this way shows its plain colours. Draws that need the factors from SetLight go
  // through SetMaterial instead, which leaves them alone.
  for (float& f : colorFactors_) f = 1.0f;
  SetMaterial(material, gx::kColor0A0);
}

// Binds a material on the given colour channel. Texture and texture matrix are loaded only when
// the material changes; blend, colours and fog are redone each time, because the colour factors
// may differ between two draws with the same material.
void GCRenderer_K::SetMaterial(Material_K* material, long channel) {
  if (!material || !device_) return;
  const uint32_t flags = material->GetRenderFlags();
  if (material != material_) {
    Bitmap_K* texture = material->GetBitmap(0).GetPtr();
    if ((gCore->ProgramFlags & kProgramNoTexture) && gCore->SystemDatas)
      texture = gCore->SystemDatas->GetWhiteTexture().GetPtr();
    // The slot is updated for a null texture as well, so it does not keep naming the previous
    // material's bitmap.
    SetActiveTextureSlot(0, texture);
    if (texture && gCore->TextureMgr)
      gCore->TextureMgr->LoadTexture(texture, (flags & Material_K::RF_CLAMP_S) ? gx::kClamp : gx::kRepeat,
                                    (flags & Material_K::RF_CLAMP_T) ? gx::kClamp : gx::kRepeat, 0);
    // The transform transposed for column vectors, without translation.
    float t[3][4];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) t[i][j] = material->GetTMatrix(j, i);
      t[i][3] = 0.0f;
    }
    device_->LoadTexMtx(&t[0][0], kTexMtx0, true);
    material_ = material;
    // SetRenderContext takes the lowest bit of this into its key.
    materialNibble_ = static_cast<uint8_t>(material->GetWordB() & 0xF);
    Renderer_K::SetActiveMaterial(material);
  }
  SetRenderBlendOp(flags);
  const Vec3f& d = material->GetDiffuse();
  const float* f = colorFactors_;
  device_->SetChanMatColor(static_cast<uint8_t>(channel), gx::Rgba8{ToByte(d.x * f[0]), ToByte(d.y * f[1]), ToByte(d.z * f[2]),
                                              ToByte(material->GetOpacity() * f[3])});
  const Vec3f& e = material->GetEmissive();
  // Register 0 holds the emissive colour, which the first lit stage adds to the light.
  SetTevColor(gx::kTevReg0, gx::Rgba8{ToByte(e.x * f[0]), ToByte(e.y * f[1]), ToByte(e.z * f[2]), 255});
  if (flags & kMaterialNoFog)
    DisableFog();
  else
    EnableFog();
}

void GCRenderer_K::SetActiveTexture(Bitmap_K* bitmap, long stage) {
  SetActiveTextureSlot(stage, bitmap);
  if (bitmap && gCore->TextureMgr) gCore->TextureMgr->LoadTexture(bitmap, gx::kRepeat, gx::kRepeat, 0);
}

void GCRenderer_K::SetTexture(Bitmap_K* bitmap, long wrapS, long wrapT, long map) {
  if (bitmap && gCore->TextureMgr)
    gCore->TextureMgr->LoadTexture(bitmap, static_cast<uint8_t>(wrapS), static_cast<uint8_t>(wrapT),
                                  static_cast<uint8_t>(map));
}

void GCRenderer_K::FreeTexture(short id) {
  // A negative id stands for a bitmap without a texture slot and is ignored.
  if (gCore->TextureMgr && id >= 0) gCore->TextureMgr->RemoveTexture(static_cast<unsigned long>(id));
}

// ------------------------------------------------------------------ state words

void GCRenderer_K::InitRenderStates() {
  if (!device_) return;
  gx::Device& d = *device_;
  d.SetPixelFmt(1, 0);
  d.SetClipMode(true);
  d.SetTexCoordGen(0, gx::kTgTexCoord0, kTexMtx0);
  // Vertex formats: position, normal, colour 0, texture 0, texture 1.
  struct Attr {
    uint8_t attr, count, type, frac;
  };
  // The last number is the count of fraction bits: with 10, a stored 1024 means 1.0; with 12 it is
  // 4096, and a normal's 64 means 1.0 with 6.
  const Attr kF = {gx::kPos, gx::kPosXYZ, gx::kF32, 0}, kP10 = {gx::kPos, gx::kPosXYZ, gx::kS16, 10},
             kP12 = {gx::kPos, gx::kPosXYZ, gx::kS16, 12}, kN = {gx::kNrm, gx::kNrmXYZ, gx::kS8, 6},
             kC = {gx::kClr0, gx::kClrRGBA, gx::kRGBA8, 0}, kT0 = {gx::kTex0, gx::kTexST, gx::kS16, 10},
             kT1 = {gx::kTex1, gx::kTexST, gx::kS16, 10}, kT0f = {gx::kTex0, gx::kTexST, gx::kF32, 0};
  // The place in this list is the format number used in draws: 4 for textured quads and strips, 5
  // for lines and depth clears, 7 for visibility squares. Changing the order breaks those draws.
  const std::initializer_list<Attr> formats[8] = {
      {kF, kN, kC, kT0, kT1}, {kP10, kN, kT0, kT1}, {kP12, kN, kT0}, {kP10, kC, kT0},
      {kF, kC, kT0f},         {kF, kC},             {kF, kT0f},      {kF},
  };
  for (uint8_t fmt = 0; fmt < 8; ++fmt)
    for (const Attr& a : formats[fmt]) d.SetVtxAttrFmt(fmt, a.attr, a.count, a.type, a.frac);
  // Coordinate generation was just programmed directly, so the cached context no longer describes
  // the device.
  renderContext_ = 0xFFFFFFFF;
}

// For use after something else has changed the device. The next blend, context and material are
// then programmed in full, but a draw state only in the groups where it differs from the stored
// complement.
void GCRenderer_K::ForgetStates() {
  drawState_ = static_cast<unsigned short>(~DS_DEFAULT);
  blendOp_ = 0xFFFFFFFF;
  renderContext_ = 0xFFFFFFFF;
  material_ = nullptr;
}

// Programs only the groups in which the word differs from the last one. drawState_ must therefore
// match the device; ForceDrawState is the way to set a word when it may not.
void GCRenderer_K::DrawState(unsigned short word) {
  if (word == drawState_ || !device_) return;
  gx::Device& d = *device_;
  const unsigned diff = static_cast<unsigned>(word ^ drawState_);
  // Without the test bit the comparison passes always instead of the depth unit being switched
  // off, so that depth can still be written.
  if (diff & (DS_ZTEST | DS_ZWRITE)) d.SetZMode(true, (word & DS_ZTEST) ? gx::kLequal : gx::kAlways, word & DS_ZWRITE);
  // The second comparison never passes and is joined by "or", so the first alone decides: alpha
  // above 0, or above 128 with DS_AREF_128.
  if (diff & (DS_ATEST_GROUP | DS_NO_ATEST | DS_AREF_128))
    d.SetAlphaCompare((word & DS_NO_ATEST) ? gx::kAlways : gx::kGreater, (word & DS_AREF_128) ? 128 : 0, gx::kAopOr,
                      gx::kNever, 0);
  if (diff & DS_NO_DST_ALPHA) {
    // Unless the bit is set, the alpha written to the frame is the constant 127 whatever the
    // draw's own alpha is.
    if (word & DS_NO_DST_ALPHA)
      d.SetDstAlpha(false, 0);
    else
      d.SetDstAlpha(true, 127);
  }
  if (diff & (DS_CULL_BACK | DS_CULL_FRONT))
    d.SetCullMode((word & DS_CULL_BACK) ? gx::kCullBack : (word & DS_CULL_FRONT) ? gx::kCullFront : gx::kCullNone);
  // Both masks are set together when either bit changes.
  if (diff & (DS_COLOR | DS_ALPHA)) {
    d.SetColorUpdate(word & DS_COLOR);
    d.SetAlphaUpdate(word & DS_ALPHA);
  }
  drawState_ = word;
}

// Chooses blending, the place of the depth test and culling from a material's render flags. With
// an unchanged key it returns at once and leaves culling alone too, so a full draw state word has
// to be set after this call.
void GCRenderer_K::SetRenderBlendOp(unsigned long flags) {
  const uint32_t key = static_cast<uint32_t>(flags & 0x27060);
  if (key == blendOp_ || !device_) return;
  gx::Device& d = *device_;
  // True tests depth before texturing. The two cases that clear it test afterwards, so that texels
  // thrown out by the alpha test leave no depth behind.
  bool before = true;
  switch (flags & 0x7060) {
    case 0x20: d.SetBlendMode(gx::kBlend, gx::kBlSrcAlpha, gx::kBlInvSrcAlpha, 3); break;
    case 0x40:
      d.SetBlendMode(gx::kBlendNone, gx::kBlOne, gx::kBlZero, 3);
      before = false;
      break;
    case 0x60:
      d.SetBlendMode(gx::kBlend, gx::kBlSrcAlpha, gx::kBlInvSrcAlpha, 3);
      before = false;
      break;
    case 0x1000:
    // Additive, weighted by the source's alpha, with or without the 0x20 bit.
    case 0x1020: d.SetBlendMode(gx::kBlend, gx::kBlSrcAlpha, gx::kBlOne, 3); break;
    case 0x2000:
    case 0x2020: d.SetBlendMode(gx::kBlendSubtract, gx::kBlOne, gx::kBlOne, 3); break;
    case 0x4000:
    // Additive as well, but weighted by the alpha already in the frame.
    case 0x4020: d.SetBlendMode(gx::kBlend, gx::kBlDstAlpha, gx::kBlOne, 3); break;
    default: d.SetBlendMode(gx::kBlendNone, gx::kBlOne, gx::kBlZero, 3); break;
  }
  d.SetZCompLoc(before);
  if (flags & Material_K::RF_NO_CULLING)
    DrawState(static_cast<unsigned short>(drawState_ & ~(DS_CULL_BACK | DS_CULL_FRONT)));
  else
    DrawState(static_cast<unsigned short>(drawState_ | DS_CULL_BACK));
  blendOp_ = key;
}

namespace {

// One stage: order, colour and alpha inputs, colour scale; added, clamped,
// into the previous-result register.
void Stage(gx::Device& d, uint8_t s, uint8_t coord, uint8_t map, uint8_t chan, const uint8_t (&c)[4],
           const uint8_t (&a)[4], uint8_t scale = gx::kTs1, uint8_t colorOp = gx::kTevAdd) {
  // For inputs a, b, c and d a stage gives d + a(1 - c) + b·c, times the scale. With a and d at
  // zero it is a plain product, the shape most stages below use; the subtracting operation takes
  // the mix from d.
  d.SetTevOrder(s, coord, map, chan);
  d.SetTevColorIn(s, c[0], c[1], c[2], c[3]);
  d.SetTevAlphaIn(s, a[0], a[1], a[2], a[3]);
  d.SetTevColorOp(s, colorOp, gx::kTbZero, scale, true, gx::kTevPrev);
  d.SetTevAlphaOp(s, gx::kTevAdd, gx::kTbZero, gx::kTs1, true, gx::kTevPrev);
}

}  // namespace

// Programs channels, coordinate generation and combiner stages for one way of shading. Lights,
// light map and material must be set before it, because they are read here and changing them later
// has no effect until the next call.
void GCRenderer_K::SetRenderContext(unsigned long context) {
  if (!device_) return;
  const bool lightMap = GetActiveTexture(1) != nullptr;
  // Bit 1 is the main light and is always on; omniMask_ adds bits 2, 4 and 8. A change of lights
  // or light map thus gives a new key and forces a new setup.
  const uint32_t key = static_cast<uint32_t>(context) | omniMask_ | 1u | (lightMap ? 0x200000u : 0u) |
                       ((materialNibble_ & 1) ? 0x400000u : 0u);
  if (key == renderContext_) return;
  renderContext_ = key;
  gx::Device& d = *device_;
  using namespace host::gfx;
  const uint8_t N = kTexNull, Z = kCcZero, ZA = kCaZero;
  const auto vertexColour = [&d] {
    d.SetNumChans(1);
    d.SetChanCtrl(kColor0A0, false, kSrcVtx, kSrcVtx, 0, kDfClamp, kAfNone);
  };
  // Channel 0 passes the vertex colour through, and channel 1 computes the light from ambient and
  // material registers with the lights of the mask.
  const auto lit = [&d, this] {
    d.SetNumChans(2);
    d.SetChanCtrl(kColor0A0, false, kSrcVtx, kSrcVtx, 0, kDfClamp, kAfNone);
    d.SetChanCtrl(kColor1A1, true, kSrcReg, kSrcReg, static_cast<uint8_t>(omniMask_ | 1u), kDfClamp, kAfSpot);
  };
  // genA runs the coordinates through the material's texture matrix, genB takes them as they are,
  // and genL feeds the second set to the light map.
  const auto genA = [&d] { d.SetTexCoordGen(0, kTgTexCoord0, kTexMtx0); };
  const auto genB = [&d] { d.SetTexCoordGen(0, kTgTexCoord0, kIdentityMtx); };
  const auto genL = [&d] { d.SetTexCoordGen(1, kTgTex1, kIdentityMtx); };
  const auto lightMapStage = [&](uint8_t s) { Stage(d, s, 1, 1, kColorNull, {Z, kCcCPrev, kCcTexC, Z}, {ZA, ZA, ZA, kCaAPrev}); };
  // Light times one plus register 0: the lit colour with the emissive colour on top. Its alpha is
  // the channel's alpha, which comes from the material colour.
  const auto litStage0 = [&] { Stage(d, 0, N, N, kColor1A1, {Z, kCcRasC, kCcOne, kCcC0}, {ZA, ZA, ZA, kCaRasA}); };
  uint8_t gens = 0, stages = 1;
  switch (context & 0x1FFFFF) {
    case RC_LIT:
    case RC_LIT2:
    case RC_LIT_KONST: {
      lit();
      genA();
      litStage0();
      Stage(d, 1, N, N, kColor0A0, {Z, kCcCPrev, kCcRasC, Z}, {ZA, ZA, ZA, kCaAPrev});
      const bool konst = (context & 0x1FFFFF) == RC_LIT_KONST;
      // The doubling makes 128 count as full strength: 128 with a white texel gives 256, clamped
      // to 255. The constant variant takes alpha without the texture's.
      Stage(d, 2, 0, 0, kColorNull, {Z, kCcCPrev, kCcTexC, Z}, {ZA, kCaAPrev, konst ? kCaKonst : kCaTexA, ZA}, kTs2);
      if (konst) SetTevColor(kTevReg2, Rgba8{255, 255, 255, 255});
      stages = 3;
      gens = 1;
      // The light map multiplies the finished colour in an extra last stage, so both the stage
      // count and the number of generated coordinates go up.
      if (lightMap) {
        genL();
        lightMapStage(3);
        stages = 4;
        gens = 2;
      }
      break;
    }
    case RC_LIT_TEX:
    case RC_LIT_TEX_KONST: {
      lit();
      genA();
      litStage0();
      const bool konst = (context & 0x1FFFFF) == RC_LIT_TEX_KONST;
      Stage(d, 1, 0, 0, kColorNull, {Z, kCcCPrev, kCcTexC, Z}, {ZA, kCaAPrev, konst ? kCaKonst : kCaTexA, ZA}, kTs2);
      if (konst) SetTevColor(kTevReg1, Rgba8{255, 255, 255, 255});
      stages = 2;
      gens = 1;
      // The same extra stage as above, one place earlier because this context has no vertex colour
      // stage.
      if (lightMap) {
        genL();
        lightMapStage(2);
        stages = 3;
        gens = 2;
      }
      break;
    }
    case RC_VTX_TEX:
    case RC_VTX_TEX_KONST:
      vertexColour();
      genB();
      Stage(d, 0, 0, 0, kColor0A0, {Z, kCcRasC, kCcTexC, Z},
            {ZA, kCaRasA, (context & 0x1FFFFF) == RC_VTX_TEX_KONST ? kCaKonst : kCaTexA, ZA}, kTs2);
      gens = 1;
      break;
    case RC_REG:
      d.SetNumChans(1);
      d.SetChanCtrl(kColor0A0, false, kSrcReg, kSrcReg, 0, kDfClamp, kAfNone);
      // The whole surface gets register 1, colour and alpha, without vertex colours or texture.
      Stage(d, 0, N, N, kColor0A0, {Z, Z, Z, kCcC1}, {ZA, ZA, ZA, kCaA1});
      break;
    case RC_VTX_TEX_A1:
      vertexColour();
      genA();
      Stage(d, 0, 0, 0, kColor0A0, {Z, kCcRasC, kCcTexC, Z}, {ZA, kCaRasA, kCaTexA, ZA});
      // Multiplies alpha by that of register 1 and doubles it. The visibility test leaves its
      // visible share in that register, so a linked draw can fade with it.
      Stage(d, 1, N, N, kColorNull, {Z, kCcCPrev, kCcOne, Z}, {ZA, kCaAPrev, kCaA1, ZA}, kTs2);
      stages = 2;
      gens = 1;
      break;
    case RC_BLOOM: {
      vertexColour();
      genB();
      Stage(d, 0, 0, 0, kColor0A0, {Z, kCcRasC, kCcTexC, Z}, {ZA, kCaRasA, kCaKonst, ZA}, kTs2);
      // Subtracts register 1 as a threshold and clamps at 0, so only the bright parts are left;
      // the next stage scales them by register 2. A channel at 200 with a threshold of 120 leaves
      // 80, and a grey of 64 brings that to about 20.
      Stage(d, 1, 0, 0, kColor0A0, {kCcC1, Z, Z, kCcCPrev}, {ZA, ZA, ZA, kCaKonst}, kTs1, kTevSub);
      Stage(d, 2, N, N, kColorNull, {Z, kCcCPrev, kCcC2, Z}, {ZA, ZA, ZA, kCaKonst});
      // Without a bloom material the grey is 0 and the quad adds nothing to the picture.
      const Material_K* bloom = gCore->SystemDatas ? gCore->SystemDatas->GetBloomMaterial().GetPtr() : nullptr;
      const Vec3f c = bloom ? bloom->GetDiffuse() : Vec3f(0, 0, 0);
      const float alpha = bloom ? bloom->GetOpacity() : 0.0f;
      SetTevColor(kTevReg1, Rgba8{ToByte(c.x), ToByte(c.y), ToByte(c.z), 255});
      const uint8_t grey = static_cast<uint8_t>(128.0f * (alpha < 0 ? 0 : alpha > 1 ? 1 : alpha));
      SetTevColor(kTevReg2, Rgba8{grey, grey, grey, 255});
      stages = 3;
      gens = 1;
      break;
    }
    case RC_KONST_C1:
      vertexColour();
      Stage(d, 0, N, N, kColorNull, {Z, kCcOne, kCcC1, Z}, {ZA, kCaKonst, kCaA1, ZA}, kTs2);
      SetTevColor(kTevReg1, Rgba8{4, 4, 4, 4});
      break;
    case RC_VTX_TEXA:
      vertexColour();
      genB();
      Stage(d, 0, 0, 0, kColor0A0, {Z, kCcOne, kCcRasC, Z}, {ZA, kCaKonst, kCaTexA, ZA});
      gens = 1;
      break;
    // The caller programs channels and stages itself; only the number of coordinates is set.
    case RC_CALLER:
      d.SetNumTexGens(4);
      return;
    // An unknown context is reported and draws with no generated coordinates, and the stages keep
    // their earlier setup.
    default:
      ExceptionFonc_K("(Bool) (0==1)", "GCRenderer_K", __LINE__, "unknown render context");
      d.SetNumTexGens(0);
      return;
  }
  d.SetNumTevStages(stages);
  d.SetNumTexGens(gens);
}

// ------------------------------------------------------------------ lights

bool GCRenderer_K::SetLights(const DrawInfo_K& di, const Color& c) {
  SetOmnis(di);
  return SetLight(di, c);
}

// Sets the main light, ambient colour, light map and fog for one node, and the colour factors that
// the next SetMaterial multiplies in. Returns whether the draw is translucent, that is whether its
// factor is under 1, even when there is no light to set.
bool GCRenderer_K::SetLight(const DrawInfo_K& di, const Color& c) {
  colorFactors_[0] = c.r, colorFactors_[1] = c.g, colorFactors_[2] = c.b, colorFactors_[3] = di.factor;
  const bool translucent = di.factor < 1.0f;
  LightData_K* L = di.light;
  Node_K* node = di.node;
  // The draw code sets the node and its light first; without them there is
  // no lighting to set up.
  if (!L || !node || !device_) return translucent;
  Vec3f a = L->GetAmbiant(), d = L->GetColor();
  if (IsEffectFlag(kSpecialVision | kSpecialVision2) && !(di.flags & DrawInfo_K::DI_NO_LIGHTING)) {
    GetSpecialVisionColor(a, d, node);
    ambient_ = gx::Rgba8{ToByte(a.x), ToByte(a.y), ToByte(a.z), 255};
  } else if (node->GetLightMap() && !(L->lightFlags & kLightKeepOnLightMap)) {
    // The light map carries the lighting; 128 is 1 for the doubling stages.
    ambient_ = gx::Rgba8{128, 128, 128, 255};
    // With a black main light only the ambient 128 is left, which the doubling stage brings back
    // to full strength before the light map darkens it.
    d = Vec3f(0, 0, 0);
  } else {
    ambient_ = gx::Rgba8{ToByte(a.x), ToByte(a.y), ToByte(a.z), 255};
  }
  device_->SetChanAmbColor(gx::kColor1A1, ambient_);
  const Vec3f dir = L->GetDir();
  // The device's lights have positions, so a direction is imitated by a point 1000 units away from
  // the node. The attenuation below is the constant 1, and the distance does not weaken it.
  Put3(light0_.pos, worldToCam_.TransformPoint(node->GetWorldTranslation() + dir * 1000.0f));
  light0_.color = gx::Rgba8{ToByte(d.x), ToByte(d.y), ToByte(d.z), 255};
  Put3(light0_.dir, Normalized(worldToCam_.RotateVector(dir)));
  light0_.a[0] = 1, light0_.a[1] = light0_.a[2] = 0;
  light0_.k[0] = 1, light0_.k[1] = light0_.k[2] = 0;
  LoadLight(light0_, 0);
  Bitmap_K* map = node->GetLightMap();
  // Set even when null, so that the next SetRenderContext drops the light map stage for this node.
  SetActiveTextureSlot(1, map);
  if (map) SetTexture(map, gx::kClamp, gx::kClamp, 1);
  SetFog(di);
  return translucent;
}

// Fills up to three omni lights in camera space and builds the mask that SetRenderContext reads.
// Without a device only the count is set.
void GCRenderer_K::SetOmnis(const DrawInfo_K& di) {
  omniMask_ = 0;
  omniCount_ = di.nbCurrentOmnis < 0 ? 0 : di.nbCurrentOmnis > 3 ? 3 : di.nbCurrentOmnis;
  if (!device_) return;
  for (long i = 0; i < omniCount_; ++i) {
    const DrawOmni_K* R = di.currentOmnis[i];
    // A missing light keeps its place in the numbering but gets no bit in the mask, so it is not
    // applied.
    if (!R || !R->omni) continue;
    const Omni_K* O = R->omni;
    const Node_K* on = R->node;
    const float s = on ? on->GetWorldScale() : 1.0f;
    const Vec3f world = on ? on->GetWorldTranslation() : R->center;
    gx::LightObj& l = omniLights_[i];
    const Vec3f pos = worldToCam_.TransformPoint(world);
    Put3(l.pos, pos);
    // The radii are in the light's own units and grow with its node's scale.
    const float r1 = s * O->start, r2 = s * O->end;
    Vec3f dir(0, 0, 0);
    const Vec3f& c = O->effective;
    if (O->GetFlags() & Omni_K::OMNI_SPOT) {
      // The angle is stored in radians and the device's helper wants degrees.
      gx::InitLightSpot(l, O->angle * 180.0f / kPi, gx::kSpSharp);
      dir = worldToCam_.RotateVector(R->spotDirection);
      // Spots fall off to a fifth of their strength at the outer radius.
      gx::InitLightDistAttn(l, r2, 0.2f, gx::kDaSteep);
      const auto spot = [](float v) {
        // Spots are brightened by 1.3 before clamping: 0.5 gives 165, and anything from about 0.77
        // up gives 255.
        const float x = 1.3f * 255.0f * v;
        return static_cast<uint8_t>(!(x > 0.0f) ? 0.0f : x > 255.0f ? 255.0f : x);
      };
      l.color = gx::Rgba8{spot(c.x), spot(c.y), spot(c.z), 255};
    } else {
      // Full strength at r1, falling off as r1·(1 + r1)/(d·(1 + d)).
      l.a[0] = r2 * r1 * r1 + r2 * r1 * r1 * r1, l.a[1] = l.a[2] = 0;
      // The numerator over k1·d + k2·d² reduces to that formula. With r1 = 2 the strength is 1 at
      // distance 2 and 6/20 = 0.3 at distance 4; nearer than r1 it rises above 1.
      l.k[0] = 0, l.k[1] = l.k[2] = r1 * r2;
      l.color = gx::Rgba8{ToByte(c.x), ToByte(c.y), ToByte(c.z), 255};
      // Points from the light to the lit node; without a node the direction stays zero.
      if (di.node) dir = worldToCam_.TransformPoint(di.node->GetWorldTranslation()) - pos;
    }
    Put3(l.dir, Normalized(dir));
    // Omni i uses bit 2 << i, giving 2, 4 and 8, the same bits LoadLight uses for indices 1 to 3.
    const uint32_t bit = 2u << i;
    omniMask_ |= bit;
    LoadLight(l, i + 1);
  }
}

// Index 0 is the main light and 1 to 3 are the omnis; others are ignored. The copy kept here is
// what PushADraw stores in its records, so lights should not be loaded on the device directly.
void GCRenderer_K::LoadLight(const GCLight_K& light, long index) {
  if (index < 0 || index > 3) return;
  if (index == 0)
    light0_ = light;
  else
    omniLights_[index - 1] = light;
  if (device_) device_->LoadLight(light, static_cast<uint8_t>(index == 0 ? 1u : 2u << (index - 1)));
}

void GCRenderer_K::SetTevColor(long reg, gx::Rgba8 color) {
  // The mask keeps the index within the four registers.
  tevColors_[reg & 3] = color;
  if (device_) device_->SetTevColor(static_cast<uint8_t>(reg & 3), color);
}

void GCRenderer_K::NoOmnis() {
  // Nothing reaches the device here: the lights go off at the next SetRenderContext, whose key
  // changes with the mask.
  omniMask_ = 0;
  omniCount_ = 0;
}

// ------------------------------------------------------------------ fog

void GCRenderer_K::FogOff(float start, float end, float nearZ, float farZ) {
  if (device_) device_->SetFog(gx::kFogNone, start, end, nearZ, farZ, gx::Rgba8{0, 0, 0, 0});
}

void GCRenderer_K::ProgramFog() {
  if (device_) device_->SetFog(gx::kFogPerspLin, fogStart_, fogEnd_, fogNear_, fogFar_, fogColor_);
}

// Turns fog on or off for one draw. The selected fog survives a draw without fog, so the next
// fogged draw only has to switch it on again.
void GCRenderer_K::SetFog(const DrawInfo_K& di) {
  const HFogData_K* fog = di.fog;
  if (!fog || (di.flags & DrawInfo_K::DI_NO_FOG) || !fog->active) {
    if (activeFog_) {
      activeFog_ = nullptr;
      FogOff(0.5f, 1.0f, 2.0f, 3.0f);
    }
    return;
  }
  if (!selectedFog_) {
    // The first fog of the viewport sets the parameters for all its draws.
    const float camNear = di.camera ? di.camera->GetNearClip() : Renderer_KCurrentNear;
    fogNear_ = camNear > Renderer_KDefaultNear ? camNear : Renderer_KDefaultNear;
    fogFar_ = di.camera ? di.camera->GetFarClip() : 100.0f;
    const Vec3f ref = fog->fogMatrix.GetRow3(3);
    // The distance is measured on the ground plane, then divided by the horizontal part of the
    // view direction to get a length along the view: 50 units away with a horizontal part of 0.5
    // ends the fog 100 beyond the near plane.
    const float dx = ref.x - di.cameraPos.x, dz = ref.z - di.cameraPos.z;
    const float h = std::sqrt(dx * dx + dz * dz);
    float q = std::sqrt(di.cameraDir.x * di.cameraDir.x + di.cameraDir.z * di.cameraDir.z);
    // Looking almost straight up or down would otherwise divide by nearly zero.
    if (q < 0.001f) q = 0.001f;
    fogStart_ = fogNear_;
    fogEnd_ = fogNear_ + h / q;
    fogColor_ = gx::Rgba8{ToByte(fog->color.x), ToByte(fog->color.y), ToByte(fog->color.z), 0};
    selectedFog_ = fog;
    // Cleared so that the block below programs the new parameters, and the new id tells records
    // with this fog from earlier ones.
    activeFog_ = nullptr;
    ++fogId_;
  }
  if (!activeFog_ && selectedFog_) {
    activeFog_ = selectedFog_;
    ProgramFog();
  }
}

// Switches the selected fog back on, for instance after a material without fog. It does nothing
// when no fog is selected or one is already on.
void GCRenderer_K::EnableFog() {
  if (activeFog_ || !selectedFog_) return;
  activeFog_ = selectedFog_;
  ProgramFog();
}

void GCRenderer_K::DisableFog() {
  // selectedFog_ is kept, so EnableFog can bring the same fog back without computing it again.
  if (!activeFog_) return;
  activeFog_ = nullptr;
  FogOff(0.5f, 1.0f, 2.0f, 3.0f);
}

void GCRenderer_K::NoFog() {
  // The id moves on only when a fog was selected, so records from before and after don't pass for
  // the same fog state. Unlike DisableFog, this also drops the omni lights.
  if (selectedFog_) ++fogId_;
  selectedFog_ = activeFog_ = nullptr;
  omniCount_ = 0;
  omniMask_ = 0;
  FogOff(0, 0, 0, 0);
}

// ------------------------------------------------------------------ lines

void GCRenderer_K::DrawLine(const Vec2f& from, const Vec2f& to, const Color& c, float) {
  if (!device_) return;
  const uint8_t r = ToByte(c.r), g = ToByte(c.g), b = ToByte(c.b), a = ToByte(c.a);
  SetActiveMaterial(nullptr);
  gx::Device& d = *device_;
  d.SetCurrentMtx(gx::kIdentityMtx);
  d.SetProjection(ortho_, true);
  d.ClearVtxDesc();
  d.SetVtxDesc(gx::kPos, gx::kDirect);
  d.SetVtxDesc(gx::kClr0, gx::kDirect);
  float hs, vs, third, hc, vc;
  GetRendererParams(hs, vs, third, hc, vc);
  d.Begin(gx::kLines, 5, 2);
  // Both ends get the same offset from GetRendererParams, so the line moves without changing its
  // length.
  d.Position3f(from.x + hc, from.y + vc, -1.0f), d.Color4u8(r, g, b, a);
  d.Position3f(to.x + hc, to.y + vc, -1.0f), d.Color4u8(r, g, b, a);
  d.End();
  // Later 3D draws expect the viewport's perspective.
  d.SetProjection(projection_, false);
}

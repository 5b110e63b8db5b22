#include "engine/render/GCRenderer_K.h"

#include <cstring>
#include <string>

#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/render/TextureManager_K.h"

namespace {

void ReportToConsole(const char* message) { ConsoleSink_K::PrintErrorString(0, "Graphics: %s", message); }

}  // namespace

GCRenderer_K::GCRenderer_K() {
  auxBlock_ = K_Alloc(kPoolSize, "ARamXAllocator_K", __FILE__, __LINE__, 32);
  pool_.SetStorage(static_cast<uint8_t*>(auxBlock_));
  poolKB_ = kPoolSize / 1024;
  for (DisplayList_K& l : vizLists_) l.Alloc(kVizQuerySize, "DisplayList_K");
}

GCRenderer_K::~GCRenderer_K() {
  // The textures live on the device that closes with the renderer: every slot
  // is given up first, so that no bitmap keeps one.
  if (gCore->TextureMgr && device_) {
    gCore->TextureMgr->BeginRender();
    gCore->TextureMgr->Minimize();
  }
  draw2D_.Shut();
  device_.reset();
  pool_.SetStorage(nullptr);
  K_Free(auxBlock_);
}

bool GCRenderer_K::Init(long w, long h) {
  if (!auxBlock_ || !Renderer_K::Init(w, h)) return false;
  host::gfx::SetReporter(ReportToConsole);
  host::gfx::OpenParams params;
  params.kind = host::gfx::ProgramKind();
  params.width = GetFrameWidth();
  params.height = GetFrameHeight();
  std::string error;
  device_ = host::gfx::Open(params, &error);
  if (!device_) {
    ConsoleSink_K::PrintErrorString(0, "GCRenderer_K: the graphics device cannot be opened: %s", error.c_str());
    return false;
  }
  device_->SetCopyClear(host::gfx::Rgba8{0, 0, 0, 255}, 0xFFFFFF);
  device_->ClearFrame();
  frameCounter_ = 1;
  black_ = true;
  draw2D_.Init();
  return true;
}

void GCRenderer_K::BeginRender() {
  Renderer_K::BeginRender();
  blendOpCache_ = ~0u;
  renderContextCache_ = ~0u;
  draw2D_.Begin();
}

// Least form of the viewport's set-up: an orthographic projection of the
// whole frame (the device's viewport stays the whole frame) and the deferred
// pass's starting values; the back end adds the viewport's rectangle, its
// perspective projection and the platform state.
void GCRenderer_K::Draw(long index, float dt) {
  {
    const float n = GetDefaultNear() - 0.001f, f = 100.0f;
    const float r = static_cast<float>(GetFrameWidth()), b = static_cast<float>(GetFrameHeight());
    const float m[4][4] = {{2 / r, 0, 0, -1}, {0, -2 / b, 0, 1}, {0, 0, -1 / (f - n), -f / (f - n)}, {0, 0, 0, 1}};
    std::memcpy(orthoMtx_, m, sizeof m);
  }
  PushDo(1);
  PushDs(kDefaultDrawState);
  currentLevel_ = 0;
  drawStateCache_ = static_cast<uint16_t>(~kDefaultDrawState);
  mtxLoadCount_ = ~0u;
  Renderer_K::Draw(index, dt);
}

void GCRenderer_K::FlushActiveViewport() { draw2D_.End(*this); }

long GCRenderer_K::Minimize() {
  if (gData.TextureMgr) gData.TextureMgr->Minimize();
  records_.Minimize();
  draw2D_.Minimize();
  return 1;
}

void GCRenderer_K::EndRender(float dt) {
  draw2D_.End(*this);
  if (device_) device_->Flush();
  draw3D_.EndRender();
  Renderer_K::EndRender(dt);
  if (!device_) return;
  device_->SetCopyClear(host::gfx::Rgba8{0, 0, 0, 255}, 0xFFFFFF);
  device_->CopyDisp(true);
  device_->DrawDone();
  if (frameCounter_ >= 2 || !black_) {
    black_ = false;
    device_->Present();
  }
  ++frameCounter_;
}

void GCRenderer_K::ReadFrameRow(long y, uint8_t* bgr) {
  if (!device_ || device_->FrameWidth() != GetFrameWidth()) return Renderer_K::ReadFrameRow(y, bgr);
  device_->ReadFrameRow(y, bgr);
}

void GCRenderer_K::FreeTexture(short id) {
  if (gCore->TextureMgr && id >= 0) gCore->TextureMgr->RemoveTexture(static_cast<unsigned long>(id));
}

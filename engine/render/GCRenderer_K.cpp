#include "engine/render/GCRenderer_K.h"

#include <string>

#include "engine/program/Console_K.h"
#include "engine/program/Globals.h"
#include "engine/render/TextureManager_K.h"

namespace {

void ReportToConsole(const char* message) { Console_K::PrintErrorString(0, "Graphics: %s", message); }

}  // namespace

GCRenderer_K::GCRenderer_K() { auxBlock_ = K_Alloc(262144, "ARamXAllocator_K", __FILE__, __LINE__, 32); }

GCRenderer_K::~GCRenderer_K() {
  // The textures live on the device that closes with the renderer: every slot
  // is given up first, so that no bitmap keeps one.
  if (gData.TextureMgr && device_) {
    gData.TextureMgr->BeginRender();
    gData.TextureMgr->Minimize();
  }
  device_.reset();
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
    Console_K::PrintErrorString(0, "GCRenderer_K: the graphics device cannot be opened: %s", error.c_str());
    return false;
  }
  device_->SetCopyClear(host::gfx::Rgba8{0, 0, 0, 255}, 0xFFFFFF);
  device_->ClearFrame();
  frameCounter_ = 1;
  black_ = true;
  return true;
}

void GCRenderer_K::EndRender(float dt) {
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
  if (gData.TextureMgr && id >= 0) gData.TextureMgr->RemoveTexture(static_cast<unsigned long>(id));
}

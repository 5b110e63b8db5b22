#include "engine/render/Renderer_K.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "engine/geometry/Object_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/RendererLink_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/scene/Camera_K.h"
#include "engine/scene/Mat4x4Buffer_K.h"
#include "engine/scene/World_K.h"
#include "host/os/Options.h"

float Renderer_K::ScreenRatio = 4.0f / 3.0f;

namespace {

// The core's link to the renderer of the record, whichever it is at the time.
class RecordRendererLink_K final : public RendererLink_K {
 public:
  bool RegisterManip(long index, const BaseObject_KHdl& manip) override {
    Viewport_K* vp = gCore->MainRdr ? gCore->MainRdr->GetViewport(index) : nullptr;
    if (!vp) return false;
    vp->RegisterManip(manip);
    return true;
  }
  bool UnregisterManip(long index, const BaseObject_KHdl& manip) override {
    Viewport_K* vp = gCore->MainRdr ? gCore->MainRdr->GetViewport(index) : nullptr;
    if (!vp) return false;
    vp->UnregisterManip(manip);
    return true;
  }
  const Viewport_K* GetViewport(const DrawInfo_K& info) const override { return info.viewport; }
  float GetFrameWidth() const override {
    const Renderer_K* r = gCore->MainRdr;
    return r && r->width > 0 ? static_cast<float>(r->width) : 640.0f;
  }
  bool SetVSync(bool on) override {
    Renderer_K* r = gCore->MainRdr;
    if (!r) return false;
    const bool was = (r->flags & Renderer_K::kVSync) != 0;
    if (on)
      r->flags |= Renderer_K::kVSync;
    else
      r->flags &= ~Renderer_K::kVSync;
    return was;
  }
};

RecordRendererLink_K rendererLink;

}  // namespace

Renderer_K::Renderer_K() {
  RendererLink_K::Install(&rendererLink);
  HandleManager_K::SetStage(HandleManager_K::kMarkRenderer, [] {
    if (gCore->MainRdr) gCore->MainRdr->MarkHandles();
  });
  HandleManager_K::SetStage(HandleManager_K::kShrinkRenderer, [] {
    if (gCore->MainRdr) gCore->MainRdr->Minimize();
  });
  HandleManager_K::SetStage(HandleManager_K::kCleanRenderer, [] {
    if (gCore->MainRdr) gCore->MainRdr->CleanAllDatas();
  });
}

bool Renderer_K::Init(long w, long h) {
  width = w;
  height = h;
  return true;
}

void Renderer_K::InitViewport(unsigned long count) {
  nbViewports = static_cast<int8_t>(count > kViewports ? kViewports : count);
}

void Renderer_K::Draw(float dt) {
  const long n = nbViewports < kViewports ? nbViewports : kViewports;
  for (long i = 0; i < n; ++i) DrawViewport(i);
  for (long i = 0; i < n; ++i) {
    World_K* w = World_KHdl(viewports[i].GetWorld()).GetPtr();
    bool first = w != nullptr;
    for (long j = 0; j < i && first; ++j) first = World_KHdl(viewports[j].GetWorld()).GetPtr() != w;
    if (first) w->EndDraw();
  }
  if (permanentDraw) permanentDraw(dt);
}

void Renderer_K::DrawViewport(long index) {
  Viewport_K* vp = GetViewport(index);
  if (!vp) return;
  World_K* world = World_KHdl(vp->GetWorld()).GetPtr();
  if (!world) return;
  Node_K* camNode = Node_KHdl(vp->GetCamera()).GetPtr();
  Camera_K* cam = camNode ? dynamic_cast<Camera_K*>(camNode->GetObject()) : nullptr;
  DrawInfo_K info;
  info.viewport = vp;
  info.viewportIndex = index;
  info.cameraNode = camNode;
  info.camera = cam;
  vp->GetPosAndSize(info.x, info.y, info.width, info.height);
  if (info.width <= 0 || info.height <= 0) {
    info.x = info.y = 0;
    info.width = GetFrameWidth();
    info.height = GetFrameHeight();
  }
  if (cam) {
    vp->UpdateFrustrum(static_cast<float>(info.width) / static_cast<float>(info.height));
    const float t = std::tan(cam->GetFov() * 0.5f);
    info.viewScale = t > 0.0f ? 1.0f / t : 1.0f;
    info.projScaleY = info.viewScale;
    info.projScaleX = info.viewScale * static_cast<float>(info.height) / static_cast<float>(info.width);
    const long entry = gCore->MatrixBuffer ? gCore->MatrixBuffer->GetCurrentEntry() : 0;
    info.viewMatrix = cam->GetInverseViewMatrix(entry);
  }
  world->Draw(info);
}

void Renderer_K::DrawObject(DrawInfo_K& info, Object_K* object, ObjectDatas_K* datas) {
  Object_K::DrawNode(info, object, datas);
}

Vec2f Renderer_K::GetScreen2DPt(const Vec2f& p, const Vec2f& camera, float scale) const {
  return Vec2f(static_cast<float>(GetFrameWidth()) * 0.5f + (p.x - camera.x) * scale,
               static_cast<float>(GetFrameHeight()) * 0.5f - (p.y - camera.y) * scale);
}

// Paces the frames at the video rate; headless fixed-frame runs go as fast as
// they can since their time does not depend on the wall clock.
//
// Without the retrace (a big file loading turns it off) a headless frame still
// lasts a short draw's time: it draws nothing, and would otherwise spin at tens
// of thousands of frames a second, so that a counted run (--frames) ended
// before the stream thread had read anything.
void Renderer_K::WaitForRetrace(float) {
  const host::Options& o = host::GetOptions();
  if (o.headless && o.fixedFrame) return;
  const bool vsync = (flags & kVSync) != 0;
  if (!vsync && !o.headless) return;
  using clock = std::chrono::steady_clock;
  const double period = !vsync ? kHeadlessDrawTime : (gCore->PlatformFlags & PLF_50HZ) ? 1.0 / 50.0 : 1.0 / 60.0;
  const double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
  if (nextRetrace_ <= now || nextRetrace_ > now + period) nextRetrace_ = now + period;
  std::this_thread::sleep_for(std::chrono::duration<double>(nextRetrace_ - now));
  nextRetrace_ += period;
}

void Renderer_K::ReadFrameRow(long, uint8_t* bgr) { std::memset(bgr, 0, static_cast<std::size_t>(GetFrameWidth()) * 3); }

namespace {

// The file name inside the screen-shot folder, or null when the name is empty
// or would lead out of it (a folder part, "." or "..").
const char* ShotFileName(const char* name) {
  if (!name) return nullptr;
  while (*name == '/' || *name == '\\') ++name;
  if (!*name || std::strchr(name, '/') || std::strchr(name, '\\')) return nullptr;
  if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) return nullptr;
  return name;
}

void PutU16(uint8_t* p, long v) {
  p[0] = static_cast<uint8_t>(v & 0xff);
  p[1] = static_cast<uint8_t>((v >> 8) & 0xff);
}

}  // namespace

bool Renderer_K::MakeScreenShot(const char* name) {
  const char* file = ShotFileName(name);
  if (!file) {
    ConsoleSink_K::PrintErrorString(0, "ScreenShot: '%s' is no file name of the screen-shot folder", name ? name : "");
    return false;
  }
  const std::string& folder = host::GetOptions().shots;
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + file;
  const long w = GetFrameWidth();
  const long h = GetFrameHeight();
  if (w > 0xffff || h > 0xffff) {
    ConsoleSink_K::PrintErrorString(0, "ScreenShot: a frame of %ldx%ld does not fit a TGA file", w, h);
    return false;
  }
  // A link left in the folder under that name is not followed out of it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  std::FILE* f = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (!f) {
    if (fd >= 0) ::close(fd);
    ConsoleSink_K::PrintErrorString(0, "ScreenShot: cannot create %s", path.c_str());
    return false;
  }
  // Uncompressed true-colour, 24 bits a pixel, rows from the top.
  uint8_t header[18] = {};
  header[2] = 2;
  PutU16(header + 12, w);
  PutU16(header + 14, h);
  header[16] = 24;
  header[17] = 0x20;
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  auto* row = static_cast<uint8_t*>(K_Alloc(static_cast<unsigned long>(rowBytes), "ScreenShot row", __FILE__, __LINE__, 4));
  ok = ok && row;
  for (long y = 0; ok && y < h; ++y) {
    ReadFrameRow(y, row);
    ok = std::fwrite(row, 1, rowBytes, f) == rowBytes;
  }
  K_Free(row);
  ok = std::fclose(f) == 0 && ok;
  if (!ok) {
    std::remove(path.c_str());
    ConsoleSink_K::PrintErrorString(0, "ScreenShot: writing %s failed", path.c_str());
  }
  return ok;
}

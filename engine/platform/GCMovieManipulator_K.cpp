#include "engine/platform/GCMovieManipulator_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/platform/MovieDecoder_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/gc/GCRenderer_K.h"
#include "host/gfx/Gfx.h"

namespace {

constexpr uint32_t kRendererMovieFlag = 0x20;

}  // namespace

GCMovieManipulator_K* GCMovieManipulator_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<GCMovieManipulator_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* GCMovieManipulator_K::NewObject() { return NewObjectOf<GCMovieManipulator_K>(); }

bool GCMovieManipulator_K::Open(const char* path, unsigned long flags) {
  if (!MovieManipulator_K::Open(path, flags | MF_FRAME_BUFFERS)) {
    if (error_ == 1) {
      // A missing or unreadable file will not come back by a retry: the
      // video goes and the screen is given back.
      ConsoleSink_K::PrintDataError(0, "Movie %s cannot be played", path);
      Stop(false);
      state_ = 0;
    } else {
      // A disc error keeps the video (and the console's flag) for a retry.
      state_ = 1;
    }
    return false;
  }
  if (Renderer_K* r = gCore->MainRdr) {
    if (r->IsEffectFlag(kRendererMovieFlag)) hadRendererFlag_ = true;
    r->DisableEffectFlag(kRendererMovieFlag);
  }
  frameSkip_ = 0;
  state_ = 1;
  return true;
}

GCMovieManipulator_K::~GCMovieManipulator_K() { FreePlanes(); }

void GCMovieManipulator_K::FreePlanes() {
  host::gfx::Device* d = host::gfx::Current();
  if (d && d->Serial() == planesDevice_)
    for (uint32_t id : planes_) d->DeleteTexture(id);
  planes_[0] = planes_[1] = planes_[2] = 0;
}

void GCMovieManipulator_K::Stop(bool keep) {
  if (state_ == 1) FreePlanes();
  MovieManipulator_K::Stop(keep);
  if (hadRendererFlag_ && gCore->MainRdr) gCore->MainRdr->EnableEffectFlag(kRendererMovieFlag);
  hadRendererFlag_ = false;
  if (!keep) state_ = 0;
}

void GCMovieManipulator_K::Draw(const DrawInfo_K& info) {
  if (!bink_ || frameSkip_) return;
  MovieManipulator_K::Draw(info);
  auto* r = dynamic_cast<GCRenderer_K*>(gCore->MainRdr);
  host::gfx::Device* d = r ? r->GetDevice() : nullptr;
  const long w = bink_->Width(), h = bink_->Height();
  const unsigned char* texels[3] = {bink_->Plane(0), bink_->Plane(1), bink_->Plane(2)};
  if (!d || w <= 0 || h <= 0 || !texels[0] || !texels[1] || !texels[2]) return;
  if (planesDevice_ != d->Serial()) {
    // Made on a device that has gone with its textures.
    planes_[0] = planes_[1] = planes_[2] = 0;
    planesDevice_ = d->Serial();
  }
  const long sizes[3][2] = {{w, h}, {(w + 1) / 2, (h + 1) / 2}, {(w + 1) / 2, (h + 1) / 2}};
  for (int i = 0; i < 3; ++i) {
    planes_[i] = d->CreatePlane(texels[i], sizes[i][0], sizes[i][1], planes_[i]);
    if (!planes_[i]) return;
  }
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const Vec2f origin(0, 0), size(fw, fh);
  const Color black(0, 0, 0, 1);
  // The picture at its own size in the frame's top-left corner, modulated by
  // the shown colour (the fade).
  r->SetActiveMaterial(nullptr);
  r->SetRenderContext(GCRenderer_K::RC_VTX_TEX);
  r->DrawState(0x24);
  for (int i = 0; i < 3; ++i) d->BindTexture(planes_[i], static_cast<uint8_t>(i));
  d->SetYuvCombine(true);
  r->ImmediatQuad(origin, size, origin, size, size, Color(shown_[0], shown_[1], shown_[2], shown_[3]), 1.0f);
  d->SetYuvCombine(false);
  for (int i = 0; i < 3; ++i) d->BindTexture(0, static_cast<uint8_t>(i));
  r->SetActiveMaterial(nullptr);
  r->SetRenderContext(GCRenderer_K::RC_VTX_TEX);
  r->DrawState(0x8F);
  // That corner into the frame-buffer texture, painted over in black, and
  // the copy stretched over the picture's rectangle.
  DrawInfo_K corner = info;
  corner.x = corner.y = 0.0f;
  corner.width = fw;
  corner.height = fh;
  r->RetreiveFrameBuffer(corner, false);
  const host::gfx::TexId copy = r->GetFrameTexture();
  d->BindTexture(0, 0);
  r->ImmediatQuad(origin, size, origin, size, size, black, 1.0f);
  d->BindTexture(copy, 0);
  const float grey = 127.0f / 255.0f;
  r->ImmediatQuad(origin, size, Vec2f(picture_[0], picture_[1]), Vec2f(picture_[2], picture_[3]), size,
                  Color(grey, grey, grey, 1.0f), 1.0f);
  // The two bars, black.
  r->SetActiveMaterial(nullptr);
  d->BindTexture(0, 0);
  r->ImmediatQuad(origin, size, Vec2f(borders_[0], borders_[1]), Vec2f(borders_[4], borders_[5]), size, black, 1.0f);
  r->ImmediatQuad(origin, size, Vec2f(borders_[2], borders_[3]), Vec2f(borders_[6], borders_[7]), size, black, 1.0f);
}

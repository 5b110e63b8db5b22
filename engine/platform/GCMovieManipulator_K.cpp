#include "engine/platform/GCMovieManipulator_K.h"

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/render/Renderer_K.h"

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

void GCMovieManipulator_K::Stop(bool keep) {
  MovieManipulator_K::Stop(keep);
  if (hadRendererFlag_ && gCore->MainRdr) gCore->MainRdr->EnableEffectFlag(kRendererMovieFlag);
  hadRendererFlag_ = false;
  if (!keep) state_ = 0;
}

void GCMovieManipulator_K::Draw(const DrawInfo_K& info) {
  if (!bink_ || frameSkip_) return;
  MovieManipulator_K::Draw(info);
}

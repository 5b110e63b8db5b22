#include "engine/platform/MovieManipulator_K.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/FileHdl_K.h"
#include "engine/core/Path_K.h"
#include "engine/platform/InputPlatForm_K.h"
#include "engine/platform/Language_K.h"
#include "engine/platform/MovieDecoder_K.h"
#include "engine/platform/Movie_K.h"
#include "engine/platform/SoundManager_K.h"
#include "engine/render/DrawInfo_K.h"
#include "engine/render/Renderer_K.h"
#include "engine/render/Viewport_K.h"

namespace {

// The program's switches the videos read.
constexpr uint32_t kSkipMovies = 0x400;
// The console's flag raised while a video holds the screen.
constexpr unsigned long kMovieConsoleFlag = 0x20;
// The platform's output power ratio.
constexpr float kPowerRatio = 0.8f;

}  // namespace

MovieManipulator_K* MovieManipulator_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<MovieManipulator_K*>(gCore->ClassMgr->GetPtr(*this));
}

MovieManipulator_K::~MovieManipulator_K() { delete bink_; }

void MovieManipulator_K::SetBaseColor(const float (&c)[4]) {
  std::copy(c, c + 4, base_);
  std::copy(c, c + 4, shown_);
}

bool MovieManipulator_K::IsAnyButton() { return gCore->InputMgr && gCore->InputMgr->IsAnyButton(~0UL); }

bool MovieManipulator_K::Open(const char* path, unsigned long flags) {
  buttonSeen_ = false;
  error_ = 0;
  name_ = path;
  String_K<256> db;
  db.Sprintf("DB:>%s.%s", path, gCore->MovieMgr ? gCore->MovieMgr->GetExtension() : "BIK");
  String_K<256> app;
  PathKDBToApp(db.Get(), app, false);
  char file[512] = {};
  FileHdl_K::GetRealFileName(app.Get(), file, sizeof file);
  // Without a data-base root the path is opened as given.
  String_K<256> plain;
  plain.Sprintf("%s.%s", path, gCore->MovieMgr ? gCore->MovieMgr->GetExtension() : "BIK");
  const char* opened = file[0] ? file : app.Get()[0] ? app.Get() : plain.Get();
  openFlags_ = flags;
  if (const long code = FileHdl_K::CheckDisk(false)) {
    SetError(static_cast<unsigned long>(code));
    ConsoleSink_K::Get().EnableFlag(kMovieConsoleFlag);
    return false;
  }
  delete bink_;
  bink_ = MovieDecoder_K::Open(opened);
  if (!bink_) {
    SetError(1);
    ConsoleSink_K::Get().EnableFlag(kMovieConsoleFlag);
    return false;
  }
  width_ = static_cast<uint32_t>(bink_->Width());
  height_ = static_cast<uint32_t>(bink_->Height());
  SelectTrack();
  elapsed_ = 0.0f;
  fadeLength_ = 1.0f;
  ConsoleSink_K::Get().EnableFlag(kMovieConsoleFlag);
  return true;
}

void MovieManipulator_K::SelectTrack() {
  const long language = GetLanguageForMPEG();
  audioTrack_ = bink_->SoundTracks() > language ? static_cast<int32_t>(language) : 0;
  const float dialogue = gCore->SoundMgr ? gCore->SoundMgr->GetDlgVol() : 1.0f;
  const long v = static_cast<long>(std::floor(kPowerRatio * 65536.0f * dialogue * volume_));
  for (long t = 0; t < kNbTracks; ++t) bink_->SetVolume(t, t == audioTrack_ ? v : 0);
}

void MovieManipulator_K::Update(float dt) {
  if (state_ != 1) return;
  elapsed_ += dt;
  if (IsAnyButton() && elapsed_ > 0.25f) buttonSeen_ = true;
  bool skip = buttonSeen_ && elapsed_ > 1.0f;
  if ((openFlags_ & MF_LATE_SKIP) && elapsed_ <= 1.5f) skip = false;
  const bool autoSkip = (gCore->ProgramFlags & kSkipMovies) && elapsed_ > 1.5f;
  if (!skipping_ && (skip || autoSkip)) {
    skipping_ = true;
    fadeTime_ = -dt;
  }
  if (skipping_) {
    fadeTime_ += dt;
    const float f = std::clamp(1.0f - fadeTime_ / fadeLength_, 0.0f, 1.0f);
    for (int i = 0; i < 3; ++i) shown_[i] = base_[i] * f;
  }
  if (!bink_) return;
  bink_->Advance(dt);
  if (!bink_->FrameDue()) return;
  const bool decoded = bink_->DoFrame();
  if (decoded) HandleBinkCopyToBuffer();
  // The end is the frame count, or the decoder running out when the
  // container gave no count.
  const bool ended = bink_->FrameNumber() >= bink_->FrameCount() || (!decoded && !bink_->ReadError());
  if (ended || fadeTime_ > fadeLength_) {
    Stop(false);
  } else if (skip && (openFlags_ & MF_SKIP_AT_ONCE)) {
    Stop(false);
  } else {
    retryFrame_ = static_cast<uint32_t>(bink_->FrameNumber());
    if (bink_->ReadError()) {
      SetError(1);
      Stop(true);
    }
  }
}

void MovieManipulator_K::Stop(bool keep) {
  delete bink_;
  bink_ = nullptr;
  frameSkip_ = 1;
  width_ = height_ = 0;
  if (keep) return;
  skipping_ = false;
  if (gCore->MovieMgr) gCore->MovieMgr->RemoveManip(GCMovieManipulator_KHdl(GetHandle()));
  ConsoleSink_K::Get().DisableFlag(kMovieConsoleFlag);
}

void MovieManipulator_K::Retry() {
  if (!error_) return;
  if (!Open(name_.Get(), openFlags_)) return;
  if (retryFrame_) bink_->Goto(retryFrame_);
  state_ = 1;
}

void MovieManipulator_K::Pause(bool paused) {
  if (!bink_ || state_ != 1) return;
  if (paused) {
    for (long t = 0; t < kNbTracks; ++t) bink_->SetVolume(t, 0);
    bink_->Pause(true);
  } else {
    bink_->Pause(false);
    SelectTrack();
  }
}

void MovieManipulator_K::Skip(float fadeLength) {
  fadeLength_ = fadeLength;
  skipping_ = true;
  fadeTime_ = 0.0f;
}

float MovieManipulator_K::GetCurTime() const {
  if (!bink_ || state_ != 1) return -1.0f;
  return static_cast<float>(bink_->FrameNumber()) * bink_->FrameRateDiv() / bink_->FrameRate();
}

float MovieManipulator_K::GetMaxTime() const {
  if (!bink_ || state_ != 1) return -1.0f;
  return static_cast<float>(bink_->FrameCount()) * bink_->FrameRateDiv() / bink_->FrameRate();
}

void MovieManipulator_K::ComputeRects(long x, long y, long vw, long vh) {
  const float a = height_ ? static_cast<float>(width_) / static_cast<float>(height_) : 4.0f / 3.0f;
  const float s = Renderer_K::GetScreenRatio() / (4.0f / 3.0f);
  const float pixel = Renderer_K::PixelRatio;
  const float fw = static_cast<float>(vw), fh = static_cast<float>(vh);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  float h = s * fw / (pixel * a);
  if (openFlags_ & MF_FIT_HEIGHT) h = std::clamp(h, 0.0f, fh);
  if (h > fh) {
    const float w = fh * pixel * a / s;
    const float centre = fx + fw / 2.0f;
    picture_[0] = centre - w / 2.0f;
    picture_[1] = fy;
    picture_[2] = centre + w / 2.0f;
    picture_[3] = fy + fh;
    // Left, top of the first and second bar, then their right, bottom.
    borders_[0] = fx;
    borders_[1] = fy;
    borders_[2] = picture_[2] - 1.0f;
    borders_[3] = fy;
    borders_[4] = picture_[0];
    borders_[5] = fy + fh;
    borders_[6] = fx + fw;
    borders_[7] = fy + fh;
  } else {
    picture_[0] = fx;
    picture_[2] = fx + fw;
    picture_[1] = fy + fh / 2.0f - h / 2.0f;
    picture_[3] = picture_[1] + h;
    borders_[0] = fx;
    borders_[1] = fy;
    borders_[2] = fx;
    borders_[3] = picture_[3] - 1.0f;
    borders_[4] = fx + fw;
    borders_[5] = picture_[1];
    borders_[6] = fx + fw;
    borders_[7] = fy + fh;
  }
}

void MovieManipulator_K::Draw(const DrawInfo_K& info) {
  if (!info.viewport) return;
  long x = 0, y = 0, w = 0, h = 0;
  info.viewport->GetPosAndSize(x, y, w, h);
  ComputeRects(x, y, w, h);
}

#pragma once
// One playing video: opened through the video library, decoded on its clock
// in the movie update group, skipped by a button after a short delay (with a
// fade to black unless told to stop at once), heard on the track of the movie
// language, and kept after a disc or read error to be reopened at the frame
// it reached. Draw computes where the picture and its two black bars go.
#include <cstdint>

#include "engine/core/Manipulator_K.h"
#include "engine/core/String_K.h"

class MovieDecoder_K;
class GCMovieManipulator_KHdl;

class MovieManipulator_K : public ManipulatorDraw_K {
 public:
  // Open flags.
  enum : unsigned long {
    MF_SKIP_AT_ONCE = 0x2,
    MF_FIT_HEIGHT = 0x4,
    MF_LATE_SKIP = 0x8,
    MF_FRAME_BUFFERS = 0x400,
    MF_SOUND_TRACKS = 0x4000,
  };
  static constexpr ActivableGroup_K kGroup = static_cast<ActivableGroup_K>(26);
  static constexpr long kNbTracks = 8;

  ~MovieManipulator_K() override;
  void Update(float dt) override;
  using ManipulatorDraw_K::Draw;
  void Draw(const DrawInfo_K& info) override;
  virtual bool Open(const char* path, unsigned long flags);
  virtual void Pause(bool paused);
  virtual void Stop(bool keep);
  virtual void Retry();
  virtual void Skip(float fadeLength);
  virtual bool IsAnyButton();
  virtual void SetError(unsigned long code) { error_ = code; }
  virtual void HandleBinkCopyToBuffer() {}

  // The rectangles of a picture in a viewport (pixel position and size).
  void ComputeRects(long x, long y, long vw, long vh);
  float GetCurTime() const;
  float GetMaxTime() const;

  unsigned long GetError() const { return error_; }
  unsigned long GetState() const { return state_; }
  long GetAudioTrack() const { return audioTrack_; }
  bool IsSkipping() const { return skipping_; }
  const float* GetPictureRect() const { return picture_; }
  const float* GetBorderRects() const { return borders_; }
  const float* GetShownColor() const { return shown_; }
  void SetBaseColor(const float (&c)[4]);
  void SetVolume(float v) { volume_ = v; }
  MovieDecoder_K* GetDecoder() const { return bink_; }

 protected:
  // Gives the chosen track its volume and silences the others.
  void SelectTrack();

  uint32_t width_ = 0, height_ = 0;
  float picture_[4] = {};
  bool buttonSeen_ = false;
  float borders_[8] = {};
  uint32_t state_ = 0;
  unsigned long openFlags_ = 0;
  float base_[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  float shown_[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  bool skipping_ = false;
  float fadeLength_ = 1.0f;
  float fadeTime_ = 0.0f;
  float elapsed_ = 0.0f;
  float volume_ = 1.0f;
  int32_t audioTrack_ = 0;
  unsigned long error_ = 0;
  MovieDecoder_K* bink_ = nullptr;
  uint32_t frameSkip_ = 0;
  uint32_t retryFrame_ = 0;
  String_K<256> name_;
};

class MovieManipulator_KHdl : public BaseObject_KHdl {
 public:
  MovieManipulator_KHdl() = default;
  MovieManipulator_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  MovieManipulator_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

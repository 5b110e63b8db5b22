#pragma once
// What a surface refers to: a material animation that plays materials. For
// now it holds its target, its offset track and its play state (playing,
// finished, play once, restart rules, its clock); the evaluation of its
// tracks into the target comes with the renderer.
#include "engine/animation/KeyframerVec2fLinear_K.h"
#include "engine/core/BaseObject_K.h"
#include "engine/render/Material_K.h"

class MaterialAnim_K;

class MaterialAnim_KHdl : public BaseObject_KHdl {
 public:
  MaterialAnim_KHdl() = default;
  MaterialAnim_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  MaterialAnim_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class MaterialAnim_K : public ResourceObject_K {
 public:
  static BaseObject_K* NewObject();

  // Bits of the play state.
  enum : uint8_t {
    MA_PLAYING = 0x1,
    MA_FINISHED = 0x2,
    MA_PLAY_ONCE = 0x4,  // stops at the end
    MA_NO_RESTART = 0x8,  // a finished play-once animation stays finished
    MA_AUTO_START = 0x10,  // plays again on Reset
    MA_OWNER_DRIVEN = 0x20,  // the manager does not advance it
  };

  bool MarkHandles() override;
  // Restarts from 0 unless it is playing, or unless it is a finished
  // play-once animation that may not restart.
  virtual void DoStart();
  void Stop() { flags_ &= static_cast<uint8_t>(~MA_PLAYING); }
  // Rewinds to 0 and keeps only the play rules; an animation that starts by
  // itself (and lasts) plays on.
  void Reset();
  bool IsPlaying() const { return (flags_ & MA_PLAYING) != 0; }
  uint8_t GetFlags() const { return flags_; }
  void SetFlags(uint8_t f) { flags_ = f; }
  float GetDuration() const { return duration_; }
  void SetDuration(float d) { duration_ = d; }

  void SetMaterial(const Material_KHdl& m) { material_ = m; }
  const Material_KHdl& GetMaterial() const { return material_; }
  // The texture-map offset track, the first of its two-component tracks.
  KeyframerVec2fLinear_K& GetOffsetTrack() { return offset_; }
  const KeyframerVec2fLinear_K& GetOffsetTrack() const { return offset_; }
  // The current time, in seconds from the start.
  float GetTime() const { return time_; }
  void SetTime(float t) { time_ = t; }

 private:
  Material_KHdl material_;
  KeyframerVec2fLinear_K offset_;
  float time_ = 0.0f;
  float duration_ = 0.0f;
  uint8_t flags_ = 0;
};

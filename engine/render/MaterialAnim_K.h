#pragma once
// Animates one material over time: keyframed tracks for the texture offset,
// scale and angle, the two colours, the opacity, the effect parameters, the
// three flag words and the texture are evaluated at the animation's time and
// written into the target material, which then re-derives its state. The
// material manager advances the registered animations every frame; an owner
// may drive one itself (flag 0x20).
#include "engine/animation/KeyframerFlag_K.h"
#include "engine/animation/KeyframerFloatLinearComp_K.h"
#include "engine/animation/KeyframerHdl_K.h"
#include "engine/animation/KeyframerVec2fLinear_K.h"
#include "engine/animation/KeyframerVec3fLinear_K.h"
#include "engine/animation/KeyframerVec4fLinear_K.h"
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

  MaterialAnim_K() = default;
  ~MaterialAnim_K() override;

  // Flags, duration, the twelve tracks in their stream forms, then the
  // target's link. A track that does not hold together is reported and
  // leaves the animation without tracks.
  void Load(void** cursor) override;
  // Resolves the link list, the texture keys and the target.
  void EndLoad() override;
  // Registers with the material manager.
  void AfterEndLoad() override;
  // The resource, the textures its keys name and the target.
  bool MarkHandles() override;
  // A copy of class "MaterialAnim_K" under this one's name, on a clone of
  // the target, with every track but the texture track; not registered.
  virtual void Clone(MaterialAnim_KHdl& out);

  // Writes the value of every track with keys at time t into the target.
  void SetAnimTime(float t);
  // Advances a playing animation by dt seconds and writes its tracks.
  void Update(float dt);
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
  // The current time, in seconds from the start.
  float GetTime() const { return time_; }
  void SetTime(float t) { time_ = t; }

  // The tracks.
  KeyframerHdl_K& GetTextureTrack() { return texture_; }
  // The texture-map offset track, the first of its two-component tracks.
  KeyframerVec2fLinear_K& GetOffsetTrack() { return offset_; }
  const KeyframerVec2fLinear_K& GetOffsetTrack() const { return offset_; }
  KeyframerVec2fLinear_K& GetScaleTrack() { return scale_; }
  KeyframerFloatLinearComp_K& GetAngleTrack() { return angle_; }
  KeyframerVec3fLinear_K& GetColorTrack() { return color_; }
  KeyframerVec3fLinear_K& GetSecondColorTrack() { return color2_; }
  KeyframerFloatLinearComp_K& GetAlphaTrack() { return alpha_; }
  KeyframerVec4fLinear_K& GetParamsATrack() { return paramsA_; }
  KeyframerVec4fLinear_K& GetParamsBTrack() { return paramsB_; }
  KeyframerFlag_K& GetWordATrack() { return wordA_; }
  KeyframerFlag_K& GetRenderFlagsTrack() { return renderFlags_; }
  KeyframerFlag_K& GetWordBTrack() { return wordB_; }

 private:
  void FlushTracks();

  uint8_t flags_ = 0;
  KeyframerHdl_K texture_;
  KeyframerVec2fLinear_K offset_;
  KeyframerVec2fLinear_K scale_;
  KeyframerFloatLinearComp_K angle_;
  KeyframerVec3fLinear_K color_;
  KeyframerVec3fLinear_K color2_;
  KeyframerFloatLinearComp_K alpha_;
  KeyframerVec4fLinear_K paramsA_;
  KeyframerVec4fLinear_K paramsB_;
  KeyframerFlag_K wordA_;
  KeyframerFlag_K renderFlags_;
  KeyframerFlag_K wordB_;
  float time_ = 0.0f;
  float duration_ = 0.0f;
  Material_KHdl material_;
};

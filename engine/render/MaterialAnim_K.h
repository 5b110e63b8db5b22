#pragma once
// What a surface refers to: a material animation that plays materials. For
// now it plays one material without change over time; the animation comes
// with the renderer.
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

  bool MarkHandles() override;
  // Starts playing; the player of material animations fills it in.
  virtual void DoStart() {}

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
};

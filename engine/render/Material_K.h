#pragma once
// A surface's look: its render code, render flags, colours, four parameters
// of its code and the bitmaps it samples. For now it holds the values the
// engine's default materials set; the drawing comes with the renderer.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/render/Bitmap_K.h"

class Material_K;

class Material_KHdl : public BaseObject_KHdl {
 public:
  Material_KHdl() = default;
  Material_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Material_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Material_K : public ResourceObject_K {
 public:
  static constexpr int kNbBitmaps = 4;

  static BaseObject_K* NewObject();

  bool MarkHandles() override;
  // A new material of the same class and name, equal to this one, into out
  // (the null handle when none could be made).
  void Clone(Material_KHdl& out) const;
  // The same from a handle to a handle, as skeletons ask for their copies.
  static BaseObject_KHdl CloneHandle(const BaseObject_KHdl& material);

  void SetCode(uint32_t code) { code_ = code; }
  uint32_t GetCode() const { return code_; }
  void EnableRenderFlags(uint32_t f) { renderFlags_ |= f; }
  void SetRenderFlags(uint32_t f) { renderFlags_ = f; }
  uint32_t GetRenderFlags() const { return renderFlags_; }
  void SetDiffuse(const Vec3f& c) { diffuse_ = c; }
  const Vec3f& GetDiffuse() const { return diffuse_; }
  void SetEmissive(const Vec3f& c) { emissive_ = c; }
  const Vec3f& GetEmissive() const { return emissive_; }
  // The collision flags of every mesh triangle and patch face that uses the
  // material (word A of its record).
  uint32_t* GetCollisionFlag() { return &collisionFlag_; }
  const uint32_t* GetCollisionFlag() const { return &collisionFlag_; }
  void SetOpacity(float a) { opacity_ = a; }
  float GetOpacity() const { return opacity_; }
  void SetParams(float a, float b, float c, float d);
  float GetParam(int i) const { return params_[i]; }
  // Bitmap i, 0 to 3; other indices are refused.
  void SetBitmap(int i, const Bitmap_KHdl& bmp);
  Bitmap_KHdl GetBitmap(int i) const;
  // Tells the renderer that the material's state must be rebuilt.
  void Changed() { changed_ = true; }
  bool IsChanged() const { return changed_; }

 private:
  uint32_t code_ = 0;
  uint32_t renderFlags_ = 0;
  Vec3f diffuse_{0.5f, 0.5f, 0.5f};
  Vec3f emissive_{0.0f, 0.0f, 0.0f};
  float opacity_ = 1.0f;
  float params_[4] = {0, 0, 0, 0};
  uint32_t collisionFlag_ = 7;
  Bitmap_KHdl bitmaps_[kNbBitmaps];
  bool changed_ = false;
};

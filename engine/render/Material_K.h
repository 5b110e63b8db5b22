#pragma once
// A surface's look, used by every drawn mesh, skin, rotating shape, font and
// interface bitmap: a colour with opacity, a second colour, a texture
// transform, render flags that choose blending, culling, clamping and fog,
// four bitmap links (the first is the texture) and, for the kinds that have
// one, a material user that animates with the material.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/Math3D_K.h"
#include "engine/render/Bitmap_K.h"

class Material_K;
class MaterialUser_K;

class Material_KHdl : public BaseObject_KHdl {
 public:
  Material_KHdl() = default;
  Material_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Material_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Material_K : public ResourceObject_K {
 public:
  static constexpr int kNbLinks = 4;
  // The fixed part of the load record; the four links follow it.
  static constexpr unsigned long kRecordSize = 145;
  static constexpr unsigned long kLoadSize = kRecordSize + 4 * kNbLinks;
  static constexpr uint32_t DefaultRdrFlag = 0x800000;

  // Bits of the render flags read by the material and its drawers.
  enum : uint32_t {
    RF_KIND = 0x1F,  // the material kind
    RF_BLENDED = 0x20,
    RF_ALPHA_TEST = 0x40,
    RF_NOT_DRAWN = 0x80,
    RF_CLAMP_S = 0x100,
    RF_CLAMP_T = 0x200,
    RF_ADDITIVE = 0x1000,
    RF_ADDITIVE_DST_ALPHA = 0x4000,  // additive, weighted by the destination alpha
    RF_SUBTRACTIVE = 0x2000,
    RF_NO_CULLING = 0x20000,
    RF_ORDER_11 = 0x100000,
  };
  // Bits of the texture flags.
  enum : uint8_t {
    TF_LINKS = 0x0F,     // which links resolve, bit i for link i
    TF_CENTERED = 0x10,  // the transform turns about the texture's centre
  };

  static BaseObject_K* NewObject();
  Material_K();
  ~Material_K() override;

  // The 145-byte record then the four links, big-endian. A short record is
  // reported and leaves the material as constructed.
  void Load(void** cursor) override;
  void EndLoad() override;
  bool MarkHandles() override;
  // Releases the material user.
  void Clean() override;

  // A copy as a new resource named after this one's resource name with
  // "_CL"; the output stays null when none can be made.
  virtual void Clone(Material_KHdl& out);
  // The same from a handle to a handle, as skeletons ask for their copies.
  static BaseObject_KHdl CloneHandle(const BaseObject_KHdl& material);
  // Rebuilds the texture matrix from angle, offset, scale and the centre bit.
  virtual void UpdateTMatrix();
  // Derives the link bits, the blending and alpha-test bits and the material
  // user after a change of links, alpha or render flags.
  virtual void Changed();

  // The material kind (the low five bits of the render flags).
  void SetCode(unsigned long code) { renderFlags_ = (renderFlags_ & ~uint32_t{RF_KIND}) | (code & RF_KIND); }
  unsigned long GetCode() const { return renderFlags_ & RF_KIND; }
  void EnableRenderFlag(unsigned long bits) {
    renderFlags_ |= static_cast<uint32_t>(bits);
    Changed();
  }
  // A plain store: the caller runs Changed.
  void SetRenderFlags(uint32_t flags) { renderFlags_ = flags; }
  uint32_t GetRenderFlags() const { return renderFlags_; }
  // Link slot 0 to 3; another slot is ignored.
  void SetBitmap(const Bitmap_KHdl& bitmap, long slot);
  Bitmap_KHdl GetBitmap(long slot) const;
  // Plain stores of a link and of the opacity: the caller runs Changed.
  void StoreBitmap(const Bitmap_KHdl& bitmap, long slot) {
    if (slot >= 0 && slot < kNbLinks) links_[slot] = bitmap;
  }
  void StoreOpacity(float alpha) { alpha_ = alpha; }
  void SetOpacity(float alpha) {
    alpha_ = alpha;
    Changed();
  }
  float GetOpacity() const { return alpha_; }
  void SetDiffuse(const Vec3f& c) { color_ = c; }
  const Vec3f& GetDiffuse() const { return color_; }
  // The second colour.
  void SetEmissive(const Vec3f& c) { color2_ = c; }
  const Vec3f& GetEmissive() const { return color2_; }
  // Effect parameters B, which the caller sets in place.
  Vec4f& GetParams() { return paramsB_; }
  const Vec4f& GetParams() const { return paramsB_; }
  Vec4f& GetParamsA() { return paramsA_; }
  const Vec4f& GetParamsA() const { return paramsA_; }

  // The texture transform's inputs and its matrix (three rows of four).
  void SetTexAngle(float a) { texAngle_ = a; }
  float GetTexAngle() const { return texAngle_; }
  void SetTexOffset(const Vec2f& o) { texOffset_ = o; }
  const Vec2f& GetTexOffset() const { return texOffset_; }
  void SetTexScale(const Vec2f& s) { texScale_ = s; }
  const Vec2f& GetTexScale() const { return texScale_; }
  float GetTMatrix(int row, int col) const { return tMatrix_[row][col]; }
  uint8_t GetTexFlags() const { return texFlags_; }
  void SetTexFlags(uint8_t f) { texFlags_ = f; }

  // The collision flags that a particle emitter's query tests, and that
  // every mesh triangle and patch face using the material carries.
  uint32_t GetWordA() const { return wordA_; }
  uint32_t* GetCollisionFlag() { return &wordA_; }
  const uint32_t* GetCollisionFlag() const { return &wordA_; }
  void SetWordA(uint32_t w) { wordA_ = w; }
  uint32_t GetWordB() const { return wordB_; }
  void SetWordB(uint32_t w) { wordB_ = w; }

  unsigned long GetUserKind() const { return userKind_; }
  MaterialUser_K* GetUser() const { return user_; }

 private:
  void ReleaseUser();

  Vec3f color_{0.5f, 0.5f, 0.5f};
  float alpha_ = 1.0f;
  Vec3f color2_{0.5f, 0.5f, 0.5f};
  float spare_ = 0.0f;
  float tMatrix_[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  Vec4f paramsA_{0, 0, 0, 0};
  Vec4f paramsB_{0, 0, 0, 0};
  float texAngle_ = -1.0f;
  Vec2f texOffset_{0, 0};
  Vec2f texScale_{1, 1};
  uint32_t wordA_ = 7;
  uint32_t renderFlags_ = DefaultRdrFlag;
  uint32_t wordB_ = 0;
  uint8_t texFlags_ = 0;
  unsigned long userKind_ = 0;
  MaterialUser_K* user_ = nullptr;
  Bitmap_KHdl links_[kNbLinks];
};

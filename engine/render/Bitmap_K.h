#pragma once
// A texture's picture: size, pixel format, flags and the pixel bytes the
// texture manager uploads. For now it keeps its pixels in the engine heap and
// knows only what the engine's default textures need; the uploading comes
// with the renderer.
#include <cstdint>

#include "engine/core/BaseObject_K.h"

class Bitmap_K;

class Bitmap_KHdl : public BaseObject_KHdl {
 public:
  Bitmap_KHdl() = default;
  Bitmap_KHdl(const BaseObject_KHdl& h) : BaseObject_KHdl(h) {}
  Bitmap_K* GetPtr() const;
  bool IsValid() const { return GetPtr() != nullptr; }
};

class Bitmap_K : public ResourceObject_K {
 public:
  // Pixel formats by their code; the size of a pixel in bytes.
  enum : uint8_t { FMT_16BIT = 7 };
  static long GetPixelSize(uint8_t format);

  static BaseObject_K* NewObject();
  ~Bitmap_K() override;

  // Sizes the picture; the palette and the pixels are copied when given, the
  // pixel bytes are zero otherwise. False (picture left empty) for an
  // unknown format or a size the heap cannot hold.
  bool InitBmap(long width, long height, uint8_t format, const void* palette, const void* data);

  long GetWidth() const { return width_; }
  long GetHeight() const { return height_; }
  uint8_t GetFormat() const { return format_; }
  uint8_t* GetData() { return data_; }
  const uint8_t* GetData() const { return data_; }
  long GetDataSize() const { return dataSize_; }
  uint32_t GetFlags() const { return flags_; }
  void EnableFlags(uint32_t f) { flags_ |= f; }
  float GetTransparency() const { return transparency_; }
  void SetTransparency(float t) { transparency_ = t; }

 private:
  void FreeData();

  long width_ = 0;
  long height_ = 0;
  long dataSize_ = 0;
  uint8_t* data_ = nullptr;
  uint32_t flags_ = 0;
  float transparency_ = 0.0f;
  uint8_t format_ = 0;
};

#pragma once
// The engine's image resource: a size, a pixel format, the pixels (in the
// graphics processor's tiled arrangement once loaded or converted, linear when
// made without pixels), an optional palette and the texture manager's slot in
// use for it. A few pixel operations serve the development captures and the
// spline-zone maps; Save writes an uncompressed TGA.
#include <cstdint>

#include "engine/core/BaseObject_K.h"
#include "engine/core/Math3D_K.h"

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
  // Pixel format codes.
  enum : uint8_t {
    FMT_C4 = 1,        // 4-bit palette index
    FMT_C8 = 2,        // 8-bit palette index
    FMT_16BIT = 7,     // A1R5G5B5
    FMT_R5G6B5 = 8,
    FMT_A4R4G4B4 = 10,
    FMT_R5G5B5A1 = 11,  // not uploadable
    FMT_BGRA = 12,
    FMT_BGR = 13,
    FMT_CMPR = 14,     // block-compressed; its size comes from the file
    FMT_I8 = 15,
  };
  // Flags.
  static constexpr uint16_t kFilterLinear = 0x4;
  // The load record's header.
  static constexpr unsigned long kHeaderSize = 20;
  // The largest side a texture can have.
  static constexpr long kMaxSide = 1024;

  static BaseObject_K* NewObject();
  Bitmap_K();
  Bitmap_K(long width, long height, unsigned char format, const unsigned char* pixels);
  ~Bitmap_K() override;

  void Init() override;
  void EnableFlag(unsigned short f) { flags_ |= f; }
  void DisableFlag(unsigned short f) { flags_ = static_cast<uint16_t>(flags_ & ~f); }
  // Sizes the bitmap: linear pixels are converted to the tiled form; without
  // them the data is linear and cleared. The palette (formats 1 and 2) is
  // copied when given. False, leaving no data, for a size or format refused.
  bool InitBmap(long width, long height, unsigned char format, const unsigned char* pixels,
                const unsigned char* palette);

  unsigned char GetFormat() const { return format_; }
  unsigned char* GetDatas() { return data_; }
  const unsigned char* GetDatas() const { return data_; }
  unsigned char* GetPalette() { return palette_; }
  const unsigned char* GetPalette() const { return palette_; }
  long GetWidth() const { return SizeX; }
  long GetHeight() const { return SizeY; }
  uint16_t GetFlags() const { return flags_; }
  uint8_t GetPalFormat() const { return palFormat_; }
  void SetPalFormat(uint8_t f) { palFormat_ = f; }
  uint8_t GetTransparency() const { return transparency_; }
  void SetTransparency(uint8_t kind) { transparency_ = kind; }
  uint8_t GetMipLevels() const { return mipLevels_; }
  // The data size the file gave (0 when computed from the format).
  long GetFileDataSize() const { return fileDataSize_; }
  // The bytes the pixel data actually holds.
  unsigned long GetDataBytes() const { return data_ ? dataBytes_ : 0; }
  // Whether the pixel data is in the linear arrangement.
  bool IsLinear() const { return linear_; }
  short GetTextureId() const { return textureId_; }
  void SetTextureId(short id) { textureId_ = id; }

  float GetBytePerPixel() const;
  long GetPalSize() const;
  long GetNbEntries() const;
  // Bytes of the data computed from the format, size and mip levels.
  long GetDataSize() const;
  // Takes the pointer (contiguous memory) as the data, freeing the old data.
  void SetDatas(unsigned char* data, unsigned long bytes = 0);

  unsigned long GetColor(const Color& c) const;
  unsigned char GetBestPalEntry(unsigned char r, unsigned char g, unsigned char b, unsigned char a) const;
  void Clear(Color c);
  void SetPoint(long x, long y, const Color& c);
  static void SetPoint(unsigned char* pixel, unsigned char format, long x, long y, const Color& c);
  bool GetPoint(long x, long y, Color& c) const;
  void DrawRec(const Vec2f& from, const Vec2f& to, const Color& c);
  // A one-pixel line into a 16-bit bitmap; the part outside the bitmap is
  // clipped away.
  virtual void DrawLine(const Vec2f& from, const Vec2f& to, const Color& c);
  // Linear pixels of the current format to tiled data.
  void SetUniversal(const unsigned char* pixels);

  void Invalidate();
  void Reset();
  void Load(void** cursor) override;
  void Clean() override;
  // Writes the linear pixels as a TGA; tiled data and formats without a TGA
  // form write nothing.
  void Save(const char* path);
  static void SaveTGA(const char* path, const unsigned char* pixels, long width, long height, long bits);

  int32_t SizeX = 0;
  int32_t SizeY = 0;

 private:
  void FreeData();
  void FreePalette();
  bool LinearFits() const;
  // Allocates the palette of the format (entries × 4 bytes), copied from
  // source when given, else cleared; frees it for formats without one.
  void MakePalette(const unsigned char* source);

  unsigned char* data_ = nullptr;
  unsigned char* palette_ = nullptr;
  unsigned long dataBytes_ = 0;
  short textureId_ = -1;
  int32_t fileDataSize_ = 0;
  uint8_t format_ = 0;
  uint8_t formatCopy_ = 0;
  uint8_t palFormat_ = 3;
  uint8_t transparency_ = 255;
  uint8_t mipLevels_ = 0;
  uint8_t reserved_ = 4;
  uint16_t flags_ = 0x14;
  bool linear_ = true;
};

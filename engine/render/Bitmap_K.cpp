#include "engine/render/Bitmap_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"

Bitmap_K* Bitmap_KHdl::GetPtr() const {
  if (IsNull() || !gCore->ClassMgr) return nullptr;
  return dynamic_cast<Bitmap_K*>(gCore->ClassMgr->GetPtr(*this));
}

BaseObject_K* Bitmap_K::NewObject() { return NewObjectOf<Bitmap_K>(); }

Bitmap_K::~Bitmap_K() { FreeData(); }

long Bitmap_K::GetPixelSize(uint8_t format) { return format == FMT_16BIT ? 2 : 0; }

void Bitmap_K::FreeData() {
  if (data_) K_Free(data_);
  data_ = nullptr;
  width_ = height_ = dataSize_ = 0;
}

bool Bitmap_K::InitBmap(long width, long height, uint8_t format, const void*, const void* data) {
  FreeData();
  const long pixel = GetPixelSize(format);
  if (pixel == 0 || width <= 0 || height <= 0 || width > 4096 || height > 4096) return false;
  const long size = width * height * pixel;
  data_ = static_cast<uint8_t*>(K_Alloc(static_cast<unsigned long>(size), "Bitmap_K data", __FILE__, __LINE__, 32));
  if (!data_) return false;
  if (data)
    std::memcpy(data_, data, static_cast<size_t>(size));
  else
    std::memset(data_, 0, static_cast<size_t>(size));
  width_ = width;
  height_ = height;
  dataSize_ = size;
  format_ = format;
  return true;
}

void Bitmap_K::DrawLine(const Vec2f&, const Vec2f&, const Color&) {}

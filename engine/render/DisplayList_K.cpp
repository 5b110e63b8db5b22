#include "engine/render/DisplayList_K.h"

#include <cstring>
#include <utility>

#include "engine/core/Exception_K.h"
#include "host/gfx/Gfx.h"

void BaseDisplayList_K::Call() const {
  host::gfx::Device* d = host::gfx::Current();
  if (d && GetData() && GetCurSize() > 0) d->CallDisplayList(GetData(), static_cast<std::size_t>(GetCurSize()));
}

DisplayList_K::DisplayList_K(DisplayList_K&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      curSize_(std::exchange(other.curSize_, 0)) {}

DisplayList_K& DisplayList_K::operator=(DisplayList_K&& other) noexcept {
  if (this != &other) {
    Free();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    curSize_ = std::exchange(other.curSize_, 0);
  }
  return *this;
}

bool DisplayList_K::Alloc(long size, const char* comment) {
  Free();
  if (size <= 0) return false;
  data_ = static_cast<uint8_t*>(K_Alloc(static_cast<unsigned long>(size), comment, "DisplayList_K", __LINE__, 32));
  if (!data_) return false;
  std::memset(data_, 0, static_cast<std::size_t>(size));
  size_ = size;
  return true;
}

bool DisplayList_K::Realloc(long newSize, long slack) {
  if (data_ && size_ >= newSize && size_ - newSize < slack) return true;
  return Alloc(newSize, "DisplayList_K");
}

void DisplayList_K::Free() {
  if (data_) K_Free(data_);
  data_ = nullptr;
  size_ = curSize_ = 0;
}

void DisplayList_K::Begin() {
  curSize_ = 0;
  if (host::gfx::Device* d = host::gfx::Current()) d->BeginDisplayList(data_, static_cast<std::size_t>(size_));
}

void DisplayList_K::End() {
  host::gfx::Device* d = host::gfx::Current();
  curSize_ = d ? static_cast<long>(d->EndDisplayList()) : 0;
  if (curSize_ > size_) ExceptionFonc_K("CurrSize<=Size", "DisplayList_K", __LINE__, "Display List Overflow.");
}

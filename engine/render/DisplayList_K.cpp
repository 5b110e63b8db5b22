/*
 * Records graphics commands into an owned buffer, or loads them ready-made from a record, and
 * replays them through the current device. Recording runs Alloc or Realloc, Begin, the drawing,
 * then End, which stores the byte count that Call later replays. A count of zero marks an empty
 * list, and failures leave the list in that state so that Call skips it.
 */
#include "engine/render/DisplayList_K.h"

#include <atomic>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/scene/RecordCursor_K.h"
#include "host/gfx/Gfx.h"

namespace {

void ReportOverflow(long line) { ExceptionFonc_K("CurrSize<=Size", "DisplayList_K", line, "Display List Overflow."); }

}  // namespace

void BaseDisplayList_K::Call() const {
  const long n = GetCurSize();
  host::gfx::Device* d = host::gfx::Current();
  if (!d || n <= 0 || !GetData()) return;
  d->CallDisplayList(GetData(), static_cast<std::size_t>(n));
}

bool DisplayList_K::Alloc(long size, const char* comment) {
  Free();
  if (size <= 0) return false;
  data_ = static_cast<uint8_t*>(K_Alloc(static_cast<unsigned long>(size), comment, "DisplayList_K", __LINE__, 32));
  if (!data_) return false;
  size_ = size;
  return true;
}

// Keeps the buffer when it is large enough and wastes less than slack: with 1000 bytes held and a
// slack of 256, a request for 800 keeps it, one for 700 reallocates. The recorded commands are
// dropped either way.
bool DisplayList_K::Realloc(long size, long slack) {
  if (!data_ || size_ < size || size_ - size >= slack) return Alloc(size);
  curSize_ = 0;
  return true;
}

void DisplayList_K::Free() {
  if (data_) K_Free(data_);
  data_ = nullptr;
  size_ = curSize_ = 0;
}

void DisplayList_K::Begin() {
  curSize_ = 0;
  if (host::gfx::Device* d = host::gfx::Current()) d->BeginDisplayList(data_, data_ ? static_cast<std::size_t>(size_) : 0);
}

void DisplayList_K::End() {
  host::gfx::Device* d = host::gfx::Current();
  bool overflow = false;
  const std::size_t n = d ? d->EndDisplayList(&overflow) : 0;
  curSize_ = static_cast<long>(n);
  if (overflow) {
    ReportOverflow(__LINE__);
    // A truncated list could end in mid-command, so none of it is kept.
    curSize_ = 0;
  }
  // What the processor wrote reaches memory before the device reads it.
  std::atomic_thread_fence(std::memory_order_release);
}

void DisplayList_K::SetCurSize(long n) {
  if (n < 0 || n > size_) {
    ReportOverflow(__LINE__);
    curSize_ = 0;
    return;
  }
  curSize_ = n;
}

// The old list is freed first, so it is lost even when loading fails.
bool DisplayList_K::Load(void** cursor, const char* owner) {
  Free();
  RecordCursor_K in(cursor);
  const uint32_t size = in.U32();
  const uint32_t used = in.U32();
  const char* name = owner ? owner : "?";
  if (!in.ok) {
    ConsoleSink_K::PrintErrorString(0, "DisplayList_K of %s: the record is cut short; the list is empty", name);
    return false;
  }
  if (used > size || size > in.Room()) {
    ConsoleSink_K::PrintErrorString(0,
                                "DisplayList_K of %s: %u bytes used of %u in a record of %lu bytes; the list is empty",
                                name, used, size, in.Room());
    in.ok = false;
    return false;
  }
  // An empty record is valid and needs no buffer.
  if (size == 0) return true;
  if (!Alloc(static_cast<long>(size))) {
    // Steps over the commands so that the cursor still ends past this record.
    in.Skip(size);
    return false;
  }
  in.Bytes(data_, size);
  curSize_ = static_cast<long>(used);
  std::atomic_thread_fence(std::memory_order_release);
  return true;
}

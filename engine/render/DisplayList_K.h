#pragma once
// Display lists: recorded blocks of graphics commands replayed with one call.
// BaseDisplayList_K is what deferred draw records and drawables call;
// DisplayList_K owns a 32-byte aligned byte buffer that is recorded into
// (Begin ... End) or loaded from resource data. Recording never writes past
// the buffer: a list that did not fit is reported and is not called.
#include <cstddef>
#include <cstdint>

#include "engine/core/Memory_K.h"

class BaseDisplayList_K : public MemObject_K {
 public:
  virtual ~BaseDisplayList_K() = default;
  // Capacity in bytes (0 in the base).
  virtual long GetSize() const { return 0; }
  // Bytes recorded, which Call sends.
  virtual long GetCurSize() const = 0;
  virtual const uint8_t* GetData() const = 0;
  // Sends GetCurSize() bytes from GetData() to the graphics device.
  virtual void Call() const;
};

class DisplayList_K : public BaseDisplayList_K {
 public:
  // The slack below which a list rebuilt every frame keeps its buffer.
  static constexpr long kFrameSlack = 5120;

  DisplayList_K() = default;
  ~DisplayList_K() override { Free(); }
  DisplayList_K(const DisplayList_K&) = delete;
  DisplayList_K& operator=(const DisplayList_K&) = delete;
  // Moves hand the buffer over, so that arrays of lists can grow.
  DisplayList_K(DisplayList_K&& o) noexcept : data_(o.data_), size_(o.size_), curSize_(o.curSize_) {
    o.data_ = nullptr;
    o.size_ = o.curSize_ = 0;
  }

  long GetSize() const override { return size_; }
  long GetCurSize() const override { return curSize_; }
  const uint8_t* GetData() const override { return data_; }
  uint8_t* GetData() { return data_; }

  // A buffer of size bytes (the old one is freed), 32-byte aligned.
  bool Alloc(long size, const char* comment = "DisplayList_K");
  // Reallocates to exactly size when the buffer is smaller, or larger by at
  // least slack; allocates when there is none.
  bool Realloc(long size, long slack);
  void Free();

  // Starts recording into the buffer through the graphics device.
  void Begin();
  // Ends recording; a list that ran past its buffer is reported ("Display
  // List Overflow.") and left empty.
  void End();
  // For lists written directly: the bytes recorded, checked against the size.
  void SetCurSize(long n);

  // size (u32), used size (u32), then size bytes of commands, big-endian.
  // A record whose used size exceeds its size, or whose size exceeds what
  // the record holds, is reported with the owner's name and leaves the list
  // empty. Returns whether the list loaded.
  bool Load(void** cursor, const char* owner = nullptr);

 private:
  uint8_t* data_ = nullptr;
  long size_ = 0;
  long curSize_ = 0;
};

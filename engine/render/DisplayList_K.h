#pragma once
// A recorded block of graphics-processor commands replayed with one call.
// Stand-in: the least that the rotating shapes and flares record into; the
// display-list work fills in the rest of it (loading, the data cache).
#include <cstdint>

#include "engine/core/Memory_K.h"

class BaseDisplayList_K : public MemObject_K {
 public:
  virtual ~BaseDisplayList_K() = default;
  virtual long GetSize() const { return 0; }
  virtual long GetCurSize() const = 0;
  virtual const void* GetData() const = 0;
  // Sends the recorded bytes to the graphics processor.
  virtual void Call() const;
};

class DisplayList_K : public BaseDisplayList_K {
 public:
  DisplayList_K() = default;
  ~DisplayList_K() override { Free(); }
  DisplayList_K(DisplayList_K&& other) noexcept;
  DisplayList_K& operator=(DisplayList_K&& other) noexcept;
  DisplayList_K(const DisplayList_K&) = delete;
  DisplayList_K& operator=(const DisplayList_K&) = delete;

  long GetSize() const override { return size_; }
  long GetCurSize() const override { return curSize_; }
  const void* GetData() const override { return data_; }

  // A buffer of that size, 32-byte aligned, in place of any held.
  bool Alloc(long size, const char* comment);
  // Reallocates to exactly newSize when the buffer is smaller, or larger by
  // at least slack; allocates when there is none.
  bool Realloc(long newSize, long slack);
  void Free();
  // Starts recording into the buffer.
  void Begin();
  // Stops recording; a list larger than its buffer is reported.
  void End();

 private:
  uint8_t* data_ = nullptr;
  long size_ = 0;
  long curSize_ = 0;
};

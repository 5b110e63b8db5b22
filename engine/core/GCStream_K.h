#pragma once
// A client of the stream manager that reads a file by 2,048-byte sectors and
// is polled: its state is 1 while an open or read is in flight, 0 when the
// last one completed, 3 when it failed.
#include <cstdint>

#include "engine/core/BaseStream_K.h"
#include "engine/core/Memory_K.h"

class Stream_K : public BaseStream_K, public MemObject_K {
 public:
  enum State : int32_t { IDLE = 0, BUSY = 1, FAILED = 3 };

  virtual void Update() {}

  int32_t GetState() const { return state_; }
  int32_t GetError() const { return error_; }
  long GetFileSize() const { return fileSize_; }
  void ClearState() { state_ = IDLE, error_ = 0; }

 protected:
  int32_t state_ = IDLE;
  int32_t error_ = 0;
  int32_t fileSize_ = 0;
};

class GCStream_K : public Stream_K {
 public:
  static constexpr long kSector = 2048;

  ~GCStream_K() override;
  virtual bool Open(const char* name);
  // Reads count sectors from sector first into buffer.
  virtual bool Process(void* buffer, long first, long count);
  virtual void Close();

  void Opened(long error, long size, long param) override;
  void Readed(long error, long size, long param) override;

  // The time at which the last open completed.
  static float lastOpenTime;

 private:
  bool open_ = false;
};

#pragma once
// The base of every client of the stream manager: it holds the index of the
// client's open file and its read id, and is called back on the main thread
// when its file is open and when a read is complete.
#include <cstdint>

#include "engine/core/Exception_K.h"

struct StreamRef_K {
  int16_t m_StreamId = -1;  // index of the client's open operation
  int16_t m_ReadId = -1;    // the client's read id
};

struct StreamID_K {
  StreamRef_K Ref;
};

class BaseStream_K {
 public:
  BaseStream_K() = default;
  virtual ~BaseStream_K() = default;
  BaseStream_K(const BaseStream_K& other) { *this = other; }
  // A copy shares the open file and gets its own read id at its first read.
  BaseStream_K& operator=(const BaseStream_K& other) {
    if (this == &other) return *this;
    if (id_.Ref.m_StreamId != -1 || id_.Ref.m_ReadId != -1)
      ExceptionFonc_K("GetID().Ref.m_StreamId==-1&&GetID().Ref.m_ReadId==-1", "BaseStream_K", __LINE__, "");
    id_.Ref.m_StreamId = other.id_.Ref.m_StreamId;
    id_.Ref.m_ReadId = -1;
    return *this;
  }

  virtual void StreamOpened(long size, long param) { Opened(0, size, param); }
  virtual void StreamReaded(long size, long param) { Readed(0, size, param); }
  // error is 0 on success; 1 when the file is missing or a read asked for
  // bytes the file does not have.
  virtual void Opened(long error, long size, long param) = 0;
  virtual void Readed(long error, long size, long param) = 0;

  StreamID_K& GetID() { return id_; }
  const StreamID_K& GetID() const { return id_; }
  void ClearID() { id_.Ref.m_StreamId = id_.Ref.m_ReadId = -1; }

 private:
  StreamID_K id_;
};

#pragma once
// Vertex and index buffers the renderer hands out and owns: a block of bytes
// locked for writing. The generic buffers keep their bytes in the engine heap.
#include "engine/core/Memory_K.h"

class VertexBuffer_K : public MemObject_K {
 public:
  virtual ~VertexBuffer_K() = default;
  virtual bool Create(long size) = 0;
  virtual bool Lock(long offset, long size, void** out, unsigned long flags) = 0;
  virtual void Unlock() = 0;
  virtual void Release() = 0;
};

class IndexBuffer_K : public MemObject_K {
 public:
  virtual ~IndexBuffer_K() = default;
  virtual bool Create(long count) = 0;
  virtual bool Lock(long offset, long size, void** out, unsigned long flags) = 0;
  virtual void Unlock() = 0;
  virtual void Release() = 0;
};

class BaseVertexBuffer_K : public VertexBuffer_K {
 public:
  ~BaseVertexBuffer_K() override { Release(); }
  // size bytes, 4-byte aligned.
  bool Create(long size) override;
  // The data from offset on; false when the buffer holds no data.
  bool Lock(long offset, long size, void** out, unsigned long flags) override;
  void Unlock() override {}
  void Release() override;
  long GetSize() const { return size_; }

 private:
  unsigned char* data_ = nullptr;
  long size_ = 0;
};

class BaseIndexBuffer_K : public IndexBuffer_K {
 public:
  ~BaseIndexBuffer_K() override { Release(); }
  // count 16-bit indices.
  bool Create(long count) override;
  bool Lock(long offset, long size, void** out, unsigned long flags) override;
  void Unlock() override {}
  void Release() override;
  long GetSize() const { return size_; }

 private:
  unsigned char* data_ = nullptr;
  long size_ = 0;
};

/*
 * Backs vertex and index buffers with one heap block each, taken by Create and given back by
 * Release. Create releases the former block first, so pointers from an earlier Lock end with it,
 * and a failed Create leaves the buffer empty with size 0.
 */
#include "engine/render/VertexBuffer_K.h"

namespace {

unsigned char* NewBlock(long bytes) {
  if (bytes <= 0) return nullptr;
  return static_cast<unsigned char*>(
      K_Alloc(static_cast<unsigned long>(bytes), "Anonymous Alloc", "RendererPrimitiveBuffers_K", __LINE__, 4));
}

}  // namespace

bool BaseVertexBuffer_K::Create(long size) {
  Release();
  data_ = NewBlock(size);
  size_ = data_ ? size : 0;
  return data_ != nullptr;
}

bool BaseVertexBuffer_K::Lock(long offset, long, void** out, unsigned long) {
  if (!out) return false;
  *out = nullptr;
  if (!data_) return false;
  *out = data_ + offset;
  return true;
}

void BaseVertexBuffer_K::Release() {
  if (data_) K_Free(data_);
  data_ = nullptr;
  size_ = 0;
}

bool BaseIndexBuffer_K::Create(long count) {
  Release();
  data_ = count > 0 && count <= (1L << 30) ? NewBlock(2 * count) : nullptr;
  // The size is kept in bytes: 3 indices give 6.
  size_ = data_ ? 2 * count : 0;
  return data_ != nullptr;
}

// offset counts bytes, not indices: index 3 starts at offset 6.
bool BaseIndexBuffer_K::Lock(long offset, long, void** out, unsigned long) {
  if (!out) return false;
  *out = nullptr;
  if (!data_) return false;
  *out = data_ + offset;
  return true;
}

void BaseIndexBuffer_K::Release() {
  if (data_) K_Free(data_);
  data_ = nullptr;
  size_ = 0;
}

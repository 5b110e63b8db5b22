#pragma once
// Interim growable array with the engine container's interface, enough for
// the scene graph until the full containers are merged. Elements are moved
// with byte copies, as the engine's arrays do.
#include <cstring>
#include <new>

#include "engine/core/Memory_K.h"

template <class T, int G = 32, int C = 1, int D = 1, int A = 4>
class DynArray_K {
 public:
  DynArray_K() = default;
  DynArray_K(const DynArray_K&) = delete;
  DynArray_K& operator=(const DynArray_K&) = delete;
  ~DynArray_K() { Flush(); }

  long GetSize() const { return size_; }
  T& operator[](long i) { return buf_[i]; }
  const T& operator[](long i) const { return buf_[i]; }
  T* GetArrayPtr() { return buf_; }

  void Realloc(long n) {
    if (n == 0) {
      K_Free(buf_);
      buf_ = nullptr;
    } else if (buf_) {
      buf_ = static_cast<T*>(K_Realloc(buf_, n * sizeof(T), "Anonymous Alloc", "DynArray_K", __LINE__));
    } else {
      buf_ = static_cast<T*>(K_Alloc(n * sizeof(T), "Anonymous Alloc", "DynArray_K", __LINE__, A));
    }
  }

  void SetSize(long n, bool keep) {
    if (n > size_) {
      const long need = n - size_;
      if (need > spare_ || !keep) {
        Realloc(n);
        spare_ = 0;
      } else {
        spare_ -= need;
      }
      if (C)
        for (long i = size_; i < n; ++i) new (&buf_[i]) T();
      size_ = n;
    } else if (n < size_) {
      if (D)
        for (long i = size_ - 1; i >= n; --i) buf_[i].~T();
      if (keep) {
        spare_ += size_ - n;
      } else {
        Realloc(n);
        spare_ = 0;
      }
      size_ = n;
    }
  }
  void Empty() { SetSize(0, true); }
  void Flush() { SetSize(0, false); }

  long Add(const T& x) {
    if (spare_ == 0) {
      const T copy = x;  // x may live in the buffer about to move
      spare_ = G;
      Realloc(size_ + G);
      new (&buf_[size_]) T(copy);
    } else {
      new (&buf_[size_]) T(x);
    }
    ++size_;
    --spare_;
    return size_ - 1;
  }

  void Remove(long i) {
    if (D) buf_[i].~T();
    if (i < size_ - 1)
      std::memmove(static_cast<void*>(&buf_[i]), static_cast<const void*>(&buf_[i + 1]), (size_ - 1 - i) * sizeof(T));
    --size_;
    ++spare_;
  }

  long Contains(const T& x) const {
    for (long i = 0; i < size_; ++i)
      if (buf_[i] == x) return i;
    return -1;
  }

 private:
  long size_ = 0;
  long spare_ = 0;
  T* buf_ = nullptr;
};

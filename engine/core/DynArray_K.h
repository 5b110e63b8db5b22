#pragma once
// Growable array packed into two words: the size and the spare room share one
// 32-bit word, the second points to the elements, so an empty array costs no
// allocation. Add grows the room G elements at a time.
//
// C and D choose the element handling: with C = D = 1 elements are built when
// the array grows and destroyed when they are cut; with C = D = 0 they are raw
// memory (the type must then be trivially copyable). With D = 1 alone, growth
// builds the elements too, so that every destroyed element was built.
//
// A buffer that cannot be grown is kept with its contents; sizes beyond the
// packed word's range are refused with a report.
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"

template <class T, int G = 32, int C = 1, int D = 1, int A = 4>
class DynArray_K : public MemObject_K {
  static_assert(C == 0 || C == 1);
  static_assert(D == 0 || D == 1);
  static_assert(C || D || std::is_trivially_copyable_v<T>, "raw elements must be trivially copyable");

 public:
  static constexpr long kMaxSize = (1L << 18) - 1;
  static constexpr long kMaxSpare = (1L << 14) - 1;
  static_assert(G >= 1 && G <= kMaxSpare);

  DynArray_K() = default;
  DynArray_K(const DynArray_K& other) { CopyFrom(other); }
  DynArray_K(DynArray_K&& other) noexcept : word_(other.word_), data_(other.data_) {
    other.word_ = 0;
    other.data_ = nullptr;
  }
  DynArray_K& operator=(const DynArray_K& other) {
    if (this != &other) {
      Flush();
      CopyFrom(other);
    }
    return *this;
  }
  DynArray_K& operator=(DynArray_K&& other) noexcept {
    if (this != &other) {
      Flush();
      std::swap(word_, other.word_);
      std::swap(data_, other.data_);
    }
    return *this;
  }
  ~DynArray_K() {
    if constexpr (D == 1) {
      for (long i = 0, n = GetSize(); i < n; ++i) data_[i].~T();
    }
    if (data_) K_Free(data_);
  }

  long GetSize() const { return static_cast<long>(word_ & kSizeMask); }
  long GetSpare() const { return static_cast<long>(word_ >> kSizeBits); }
  long GetCapacity() const { return GetSize() + GetSpare(); }

  T& operator[](long i) { return data_[i]; }
  const T& operator[](long i) const { return data_[i]; }
  T* GetArrayPtr() { return data_; }
  const T* GetArrayPtr() const { return data_; }

  // Fits the buffer to exactly n elements; the size word is left to the
  // caller. On failure the old buffer and its contents stay.
  bool Realloc(long n) {
    if (n <= 0) {
      if (data_) K_Free(data_);
      data_ = nullptr;
      return true;
    }
    const unsigned long bytes = static_cast<unsigned long>(n) * sizeof(T);
    if constexpr (kByteRelocatable) {
      void* p = data_ ? K_Realloc(data_, bytes, "Anonymous Alloc", "DynArray_K", __LINE__)
                      : K_Alloc(bytes, "Anonymous Alloc", "DynArray_K", __LINE__, kAlign);
      if (!p) return false;
      data_ = static_cast<T*>(p);
    } else {
      T* p = static_cast<T*>(K_Alloc(bytes, "Anonymous Alloc", "DynArray_K", __LINE__, kAlign));
      if (!p) return false;
      const long live = GetSize() < n ? GetSize() : n;
      for (long i = 0; i < live; ++i) {
        new (p + i) T(std::move(data_[i]));
        data_[i].~T();
      }
      if (data_) K_Free(data_);
      data_ = p;
    }
    return true;
  }

  // Grows or cuts the array to n elements. With keep, room already held is
  // kept as spare; without, the buffer is fitted to n. False when refused.
  bool SetSize(long n, bool keep = true) {
    if (n < 0 || n > kMaxSize) {
      ExceptionFonc_K("n>=0 && n<=MaxSize", "DynArray_K", __LINE__, "DynArray_K size out of range",
                      static_cast<unsigned long>(n));
      return false;
    }
    const long size = GetSize();
    long spare = GetSpare();
    if (n > size) {
      const long need = n - size;
      if (need > spare || !keep) {
        if (!Realloc(n)) return false;
        spare = 0;
      } else {
        spare -= need;
      }
      if constexpr (C == 1 || D == 1) {
        for (long i = size; i < n; ++i) new (data_ + i) T();
      }
      SetWord(n, spare);
    } else if (n < size) {
      if constexpr (D == 1) {
        for (long i = size - 1; i >= n; --i) data_[i].~T();
      }
      const long room = spare + (size - n);
      if (keep && room <= kMaxSpare) {
        SetWord(n, room);
      } else if (Realloc(n)) {
        SetWord(n, 0);
      } else {
        SetWord(n, room <= kMaxSpare ? room : kMaxSpare);
      }
    }
    return true;
  }

  // Size 0; the room stays as spare.
  void Empty() { SetSize(0, true); }
  // Size 0 and no buffer.
  void Flush() { SetSize(0, false); }
  void Minimize() {
    if (Realloc(GetSize())) SetWord(GetSize(), 0);
  }

  // Appends a copy of x; returns its index, or -1 when the array cannot grow.
  long Add(const T& x) {
    const long size = GetSize();
    if (GetSpare() == 0) {
      if (size >= kMaxSize) {
        ExceptionFonc_K("Size<MaxSize", "DynArray_K", __LINE__, "DynArray_K full");
        return -1;
      }
      if (Inside(&x)) {
        // x lives in the buffer that is about to move.
        T copy(x);
        return Add(std::move(copy));
      }
      const long capacity = size + G <= kMaxSize ? size + G : kMaxSize;
      if (!Realloc(capacity)) return -1;
      SetWord(size, capacity - size);
    }
    new (data_ + size) T(x);
    SetWord(size + 1, GetSpare() - 1);
    return size;
  }
  long Add(T&& x) {
    const long size = GetSize();
    if (GetSpare() == 0) {
      if (size >= kMaxSize) {
        ExceptionFonc_K("Size<MaxSize", "DynArray_K", __LINE__, "DynArray_K full");
        return -1;
      }
      if (Inside(&x)) {
        T moved(std::move(x));
        return Add(std::move(moved));
      }
      const long capacity = size + G <= kMaxSize ? size + G : kMaxSize;
      if (!Realloc(capacity)) return -1;
      SetWord(size, capacity - size);
    }
    new (data_ + size) T(std::move(x));
    SetWord(size + 1, GetSpare() - 1);
    return size;
  }

  // Removes element i, keeping the order of the others.
  void Remove(long i) {
    const long size = GetSize();
    if (i < 0 || i >= size) {
      ExceptionFonc_K("i>=0 && i<Size", "DynArray_K", __LINE__, "DynArray_K::Remove out of range",
                      static_cast<unsigned long>(i));
      return;
    }
    if constexpr (std::is_trivially_copyable_v<T>) {
      if (i < size - 1) std::memmove(static_cast<void*>(data_ + i), data_ + i + 1, (size - 1 - i) * sizeof(T));
    } else {
      for (long k = i; k < size - 1; ++k) data_[k] = std::move(data_[k + 1]);
      if constexpr (D == 1) data_[size - 1].~T();
    }
    const long spare = GetSpare() + 1;
    if (spare > kMaxSpare) {
      SetWord(size - 1, spare - 1);
      Minimize();
    } else {
      SetWord(size - 1, spare);
    }
  }

  // Index of the first element equal to x, or -1.
  long Contains(const T& x) const {
    for (long i = 0, n = GetSize(); i < n; ++i)
      if (data_[i] == x) return i;
    return -1;
  }

  // Below the size, cuts the array to n elements with no spare; otherwise
  // keeps room for n elements (at most 16,383 beyond the size).
  bool SetReserve(long n) {
    if (n < 0) {
      ExceptionFonc_K("n>=0", "DynArray_K", __LINE__, "DynArray_K::SetReserve negative");
      return false;
    }
    const long size = GetSize();
    if (n < size) return SetSize(n, false);
    const long reserve = n - size <= kMaxSpare ? n - size : kMaxSpare;
    if (!Realloc(size + reserve)) return false;
    SetWord(size, reserve);
    return true;
  }

 private:
  static constexpr unsigned kSizeBits = 18;
  static constexpr uint32_t kSizeMask = (1u << kSizeBits) - 1;
  static constexpr unsigned long kAlign =
      static_cast<unsigned long>(A) > alignof(T) ? static_cast<unsigned long>(A) : alignof(T);
  // The block heap's realloc moves bytes and keeps the ordinary alignment.
  static constexpr bool kByteRelocatable =
      std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t);

  void SetWord(long size, long spare) {
    word_ = static_cast<uint32_t>(size) | (static_cast<uint32_t>(spare) << kSizeBits);
  }
  bool Inside(const T* p) const {
    return data_ && !std::less<const T*>()(p, data_) && std::less<const T*>()(p, data_ + GetCapacity());
  }
  void CopyFrom(const DynArray_K& other) {
    const long n = other.GetSize();
    if (n == 0 || !Realloc(n)) return;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(static_cast<void*>(data_), other.data_, n * sizeof(T));
    } else {
      for (long i = 0; i < n; ++i) new (data_ + i) T(other.data_[i]);
    }
    SetWord(n, 0);
  }

  uint32_t word_ = 0;
  T* data_ = nullptr;
};

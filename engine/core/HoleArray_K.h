#pragma once
// Array whose freed slots are reused: removing an element leaves a hole that
// the next Add fills, so the indices of the other elements never change. A
// bit set marks the live slots.
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/core/BitArray_K.h"
#include "engine/core/DynArray_K.h"

template <class T, int G = 32>
class HoleArray_K : public MemObject_K {
 public:
  HoleArray_K() = default;
  HoleArray_K(const HoleArray_K&) = delete;
  HoleArray_K& operator=(const HoleArray_K&) = delete;
  ~HoleArray_K() {
    for (long i = 0; i < limit_; ++i) Remove(i);
  }

  // Builds a copy of x in the lowest free slot and returns its index; -1 when
  // the array cannot grow.
  long Add(const T& x) {
    long slot = used_.FindFirstBit(false, 0);
    if (slot < 0 || slot >= limit_) {
      slot = limit_;
      if (!Append()) return -1;
    }
    new (&Get(slot)) T(x);
    used_.SetBit(slot);
    ++count_;
    return slot;
  }

  // Destroys element i and leaves its slot as a hole; false when it held none.
  bool Remove(long i) {
    if (i < 0 || i >= limit_ || !used_.GetBit(i)) return false;
    Get(i).~T();
    used_.ClearBit(i);
    --count_;
    return true;
  }

  T& Get(long i) { return *std::launder(reinterpret_cast<T*>(&elements_[i])); }
  const T& Get(long i) const { return *std::launder(reinterpret_cast<const T*>(&elements_[i])); }
  T& operator[](long i) { return Get(i); }
  const T& operator[](long i) const { return Get(i); }

  bool IsUsed(long i) const { return i >= 0 && i < limit_ && used_.GetBit(i); }
  // One past the highest slot in use since the last Minimize.
  long GetLimit() const { return limit_; }
  // Number of live elements.
  long GetCount() const { return count_; }

  // Index of the first live slot, or -1.
  long FindFirst() const { return limit_ == 0 ? -1 : used_.FindFirstBit(true, 0); }
  // Index of the next live slot after i, or -1.
  long FindNext(long i) const { return i + 1 >= limit_ ? -1 : used_.FindFirstBit(true, i + 1); }

  // Cuts the holes past the last live slot and fits the storage.
  void Minimize() {
    const long last = limit_ == 0 ? -1 : used_.FindLastBit(true, limit_ - 1);
    if (last < 0) {
      elements_.Flush();
      used_.Flush();
      limit_ = 0;
      count_ = 0;
      return;
    }
    if (!Relocate(last + 1, last + 1)) return;
    limit_ = static_cast<int32_t>(last + 1);
    used_.SetSize(limit_);
    used_.Minimize();
  }

 private:
  // Raw storage: the array builds and destroys the elements itself.
  struct alignas(T) Slot {
    unsigned char bytes[sizeof(T)];
  };
  using Storage = DynArray_K<Slot, G, 0, 0, 4>;
  static constexpr bool kByteRelocatable = std::is_trivially_copyable_v<T>;

  // Makes room for one more slot at the limit.
  bool Append() {
    if (limit_ >= Storage::kMaxSize) {
      ExceptionFonc_K("Limit<MaxSize", "HoleArray_K", __LINE__, "HoleArray_K full");
      return false;
    }
    if (!used_.SetSize(limit_ + 1)) return false;
    if (elements_.GetSpare() == 0) {
      const long grown = limit_ + G <= Storage::kMaxSize ? limit_ + G : Storage::kMaxSize;
      if (!Relocate(limit_, grown)) {
        used_.SetSize(limit_);
        return false;
      }
    }
    elements_.SetSize(limit_ + 1, true);
    ++limit_;
    return true;
  }

  // Gives the storage room for capacity slots, keeping the first size ones;
  // live elements are moved, never copied as bytes unless T allows it.
  bool Relocate(long size, long capacity) {
    if constexpr (kByteRelocatable) {
      if (!elements_.SetSize(size, true)) return false;
      return capacity == size ? (elements_.Minimize(), true) : elements_.SetReserve(capacity);
    } else {
      Storage fresh;
      if (!fresh.SetReserve(capacity)) return false;
      fresh.SetSize(size, true);
      for (long i = 0; i < size && i < limit_; ++i) {
        if (!used_.GetBit(i)) continue;
        T& old = Get(i);
        new (&fresh[i]) T(std::move(old));
        old.~T();
      }
      elements_ = std::move(fresh);
      return true;
    }
  }

  Storage elements_;
  BitArray_K used_;
  int32_t limit_ = 0;
  int32_t count_ = 0;
};

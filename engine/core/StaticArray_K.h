#pragma once
// Fixed-capacity array held inside its owner, with the count of used
// elements; it never allocates. The N elements are always built, so the
// element handling flags change nothing here.
#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"

template <class T, int N, int C = 1, int D = 1>
class StaticArray_K : public MemObject_K {
  static_assert(N > 0);

 public:
  long GetSize() const { return count_; }
  T& operator[](long i) { return elements_[i]; }
  const T& operator[](long i) const { return elements_[i]; }
  T* GetArrayPtr() { return elements_; }
  const T* GetArrayPtr() const { return elements_; }
  static constexpr long GetCapacity() { return N; }

  // Stores a copy of x after the used elements; -1 when the array is full.
  long Add(const T& x) {
    if (count_ >= N) {
      ExceptionFonc_K("Count<N", "StaticArray_K", __LINE__, "StaticArray_K full");
      return -1;
    }
    elements_[count_] = x;
    return count_++;
  }
  // Builds a fresh element after the used ones and returns it. A full array
  // builds its last element again and hands that out, the count staying N:
  // the newest entry wins over the one it replaces.
  T& AddNew() {
    const long i = count_ < N ? count_++ : N - 1;
    elements_[i] = T();
    return elements_[i];
  }
  void Empty() { count_ = 0; }

 private:
  T elements_[N] = {};
  int count_ = 0;
};

#pragma once
// Growable array of pointers, the same two-word array as DynArray_K. The
// pointed-to objects belong to the caller: the array never deletes them.
#include <type_traits>

#include "engine/core/DynArray_K.h"

template <class P, int G = 32, int A = 4>
class DynPtrArray_K : public DynArray_K<P, G, 0, 0, A> {
  static_assert(std::is_pointer_v<P>, "DynPtrArray_K holds pointers");

 public:
  // Sets every element of the size to null.
  void Null() {
    for (long i = 0, n = this->GetSize(); i < n; ++i) (*this)[i] = nullptr;
  }
};

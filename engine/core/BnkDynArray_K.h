#pragma once
// A chain of arrays, the banks. Each bank is its own allocation, so adding a
// bank never moves the elements of the others.
#include "engine/core/DynArray_K.h"

template <class T, int G = 32, int C = 1, int D = 1, int A = 4>
class BnkDynArray_K : public MemObject_K {
 public:
  struct Bank {
    Bank* next = nullptr;
    DynArray_K<T, G, C, D, A> array;
  };

  BnkDynArray_K() = default;
  BnkDynArray_K(const BnkDynArray_K&) = delete;
  BnkDynArray_K& operator=(const BnkDynArray_K&) = delete;
  ~BnkDynArray_K() {
    while (first_) {
      Bank* next = first_->next;
      first_->~Bank();
      K_Free(first_);
      first_ = next;
    }
  }

  Bank* GetFirstBank() { return first_; }
  const Bank* GetFirstBank() const { return first_; }

  // Appends an empty bank at the end of the chain; null when out of memory.
  Bank* AddBank() {
    void* p = K_Alloc(sizeof(Bank), "Anonymous Alloc", "DynArray_K", __LINE__, alignof(Bank));
    if (!p) return nullptr;
    Bank* bank = new (p) Bank();
    Bank** link = &first_;
    while (*link) link = &(*link)->next;
    *link = bank;
    return bank;
  }

 private:
  Bank* first_ = nullptr;
};

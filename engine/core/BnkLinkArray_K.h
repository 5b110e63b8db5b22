#pragma once
// A pool of records in banks of N. Banks are never moved, so a record's
// address stays valid until it is released. Taking a record uses the first
// bank with a free one; a new bank is added after the last when all are full.
// A record released twice or one that lies in no bank is reported and left
// alone, so a wrong release never corrupts a free list.
#include <cstdint>
#include <new>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"

template <class T, int N = 256, int A = 4>
class BnkLinkArray_K : public MemObject_K {
  static_assert(N >= 1 && N <= 32767);

 public:
  BnkLinkArray_K() = default;
  BnkLinkArray_K(const BnkLinkArray_K&) = delete;
  BnkLinkArray_K& operator=(const BnkLinkArray_K&) = delete;
  ~BnkLinkArray_K() { Flush(); }

  // A record built fresh; null when no bank could be added.
  T* New() {
    Bank* bank = first_;
    while (bank && bank->freeCount == 0) bank = bank->next;
    if (!bank) bank = AddBank();
    if (!bank) return nullptr;
    const int16_t i = bank->freeHead;
    bank->freeHead = bank->nextFree[i];
    bank->used[i] = 1;
    --bank->freeCount;
    if (++nbUsed_ > maxUsed_) maxUsed_ = nbUsed_;
    T* rec = bank->Record(i);
    *rec = T();
    return rec;
  }

  void Delete(T* rec) {
    for (Bank* bank = first_; bank; bank = bank->next) {
      const uintptr_t at = reinterpret_cast<uintptr_t>(rec), lo = reinterpret_cast<uintptr_t>(bank->first);
      if (at < lo || at > reinterpret_cast<uintptr_t>(bank->last)) continue;
      if ((at - lo) % sizeof(T)) break;
      const long i = static_cast<long>((at - lo) / sizeof(T));
      if (!bank->used[i]) break;
      bank->used[i] = 0;
      bank->nextFree[i] = bank->freeHead;
      bank->freeHead = static_cast<int16_t>(i);
      ++bank->freeCount;
      --nbUsed_;
      return;
    }
    ExceptionFonc_K("FALSE", "BnkLinkArray_K", 153, "BnkLinkArrayEle_K Ele not Found");
  }

  // Frees every bank; records still taken become invalid.
  void Flush() {
    while (first_) {
      Bank* next = first_->next;
      for (int i = 0; i < N; ++i) first_->Record(i)->~T();
      first_->~Bank();
      K_Free(first_);
      first_ = next;
    }
    nbUsed_ = 0;
    capacity_ = 0;
  }

  long GetNbUsed() const { return nbUsed_; }
  long GetMaxUsed() const { return maxUsed_; }
  long GetCapacity() const { return capacity_; }

 private:
  struct Bank {
    Bank* next = nullptr;
    alignas(T) alignas(A) unsigned char storage[sizeof(T) * N];
    int16_t nextFree[N];
    uint8_t used[N];
    int16_t freeHead = 0;
    int16_t freeCount = N;
    T* first = nullptr;
    T* last = nullptr;
    T* Record(long i) { return reinterpret_cast<T*>(storage) + i; }
  };

  Bank* AddBank() {
    void* p = K_Alloc(sizeof(Bank), "Anonymous New", "BnkLinkArray_K", __LINE__, alignof(Bank));
    if (!p) return nullptr;
    Bank* bank = new (p) Bank();
    for (int i = 0; i < N; ++i) {
      new (bank->Record(i)) T();
      bank->nextFree[i] = static_cast<int16_t>(i + 1 < N ? i + 1 : -1);
      bank->used[i] = 0;
    }
    bank->first = bank->Record(0);
    bank->last = bank->Record(N - 1);
    Bank** link = &first_;
    while (*link) link = &(*link)->next;
    *link = bank;
    capacity_ += N;
    return bank;
  }

  Bank* first_ = nullptr;
  long nbUsed_ = 0;
  long maxUsed_ = 0;
  long capacity_ = 0;
};

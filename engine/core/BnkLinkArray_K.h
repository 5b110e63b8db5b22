#pragma once
// A pool of records in banks of N (256 by default), each bank with its own free list, so that
// taking and giving back a record costs no heap call except when a new bank is
// needed. Records never move; a record is handed out freshly built and is
// rebuilt when it comes back. Wholly free banks are given back by Minimize.
#include <cstdint>
#include <new>

#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"

template <class T, int N = 256, int A = 4>
class BnkLinkArray_K {
  static_assert(N >= 1 && N <= 32767);

 public:
  static constexpr long kBankSize = N;

  BnkLinkArray_K() = default;
  BnkLinkArray_K(const BnkLinkArray_K&) = delete;
  BnkLinkArray_K& operator=(const BnkLinkArray_K&) = delete;
  ~BnkLinkArray_K() { FreeAll(); }

  // A fresh record; null when no bank can be had.
  T* Get() {
    // No bank before the hint has a free record.
    Bank* bank = hint_ ? hint_ : first_;
    for (; bank && bank->nbFree == 0; bank = bank->next) {
    }
    if (!bank && !(bank = NewBank())) return nullptr;
    hint_ = bank;
    Ele* e = bank->free;
    bank->free = e->nextFree;
    --bank->nbFree;
    e->nextFree = nullptr;
    e->inUse = true;
    if (++nbUsed_ > maxUsed_) maxUsed_ = nbUsed_;
    return &e->rec;
  }

  // Gives a record back. A record of no bank, a pointer inside a record and
  // a record given back twice are reported and left alone.
  void Release(T* rec) {
    if (!rec) return;
    // The element is taken from its bank by the record's place in it, never
    // by casting a pointer that may name no element.
    const auto address = reinterpret_cast<std::uintptr_t>(rec);
    Bank* bank = first_;
    for (; bank && !bank->Holds(address); bank = bank->next) {
    }
    const std::uintptr_t offset = bank ? address - reinterpret_cast<std::uintptr_t>(bank->ele) : 0;
    Ele* e = bank && offset % sizeof(Ele) == 0 ? &bank->ele[offset / sizeof(Ele)] : nullptr;
    if (!e || !e->inUse) {
      ExceptionFonc_K("FALSE", "BnkLinkArray_K", 153, "BnkLinkArrayEle_K Ele not Found");
      return;
    }
    e->rec.~T();
    new (&e->rec) T();
    e->inUse = false;
    if (hint_ && bank->order < hint_->order) hint_ = bank;
    e->nextFree = bank->free;
    bank->free = e;
    ++bank->nbFree;
    --nbUsed_;
  }

  // Frees every bank whose records are all free.
  void Minimize() {
    hint_ = nullptr;
    Bank** link = &first_;
    while (*link) {
      Bank* bank = *link;
      if (bank->nbFree == kBankSize) {
        *link = bank->next;
        DeleteBank(bank);
        capacity_ -= kBankSize;
      } else {
        link = &bank->next;
      }
    }
  }

  void FreeAll() {
    hint_ = nullptr;
    while (first_) {
      Bank* bank = first_;
      first_ = bank->next;
      DeleteBank(bank);
    }
    capacity_ = 0;
    nbUsed_ = 0;
  }

  long GetNbUsed() const { return nbUsed_; }
  long GetMaxUsed() const { return maxUsed_; }
  long GetCapacity() const { return capacity_; }

 private:
  // The record comes first, so a record's address is its element's.
  struct Ele {
    T rec;
    Ele* nextFree = nullptr;
    bool inUse = false;
  };
  struct Bank {
    Bank* next;
    unsigned long order;  // rises along the chain
    Ele* free;
    long nbFree;
    Ele ele[kBankSize];
    bool Holds(std::uintptr_t address) const {
      const auto first = reinterpret_cast<std::uintptr_t>(ele);
      return address >= first && address < first + sizeof ele;
    }
  };

  Bank* NewBank() {
    void* p = K_Alloc(sizeof(Bank), "Anonymous New", "BnkLinkArray_K", 0, alignof(Bank) > A ? alignof(Bank) : A);
    if (!p) return nullptr;
    Bank* bank = static_cast<Bank*>(p);
    bank->next = nullptr;
    bank->order = nextOrder_++;
    for (long i = 0; i < kBankSize; ++i) {
      new (&bank->ele[i]) Ele();
      bank->ele[i].nextFree = i + 1 < kBankSize ? &bank->ele[i + 1] : nullptr;
    }
    bank->free = &bank->ele[0];
    bank->nbFree = kBankSize;
    Bank** link = &first_;
    while (*link) link = &(*link)->next;
    *link = bank;
    capacity_ += kBankSize;
    return bank;
  }

  static void DeleteBank(Bank* bank) {
    for (long i = 0; i < kBankSize; ++i) bank->ele[i].~Ele();
    K_Free(bank);
  }

  Bank* first_ = nullptr;
  Bank* hint_ = nullptr;
  unsigned long nextOrder_ = 0;
  long nbUsed_ = 0;
  long maxUsed_ = 0;
  long capacity_ = 0;
};

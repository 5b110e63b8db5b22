#pragma once
// Open-addressing hash table with linear probing, over a power-of-two number
// of slots and a bit set of the live ones. The handle table, the class
// registry and the resource managers find things by id through it.
//
// An entry has a `key` and a 32-bit `value` (which its owner makes an index).
// A slot with a clear bit is never used when its value is 0 and removed
// otherwise: removal writes -1 there, so that probes go on past it. The table
// is rebuilt when fewer than a quarter of its slots were never used, so every
// probe ends at a never-used slot.
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/core/BitArray_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"

// Entry of the tables keyed by name id.
struct Name_KHash_K {
  Name_K key;
  int32_t value = 0;
};

// Entry of the tables keyed by a signed integer.
struct S32Hash_K {
  int32_t key = 0;
  int32_t value = 0;
};

// The bits of a key from which its home slot is taken.
inline uint32_t HashKeyBits(const Name_K& key) { return key.id; }
template <class K, std::enable_if_t<std::is_integral_v<K>, int> = 0>
inline uint32_t HashKeyBits(K key) {
  return static_cast<uint32_t>(key);
}

template <class Entry>
class HashTableBase_K : public MemObject_K {
  static_assert(std::is_trivially_copyable_v<Entry>, "entries are moved as bytes");

 public:
  using Key = decltype(Entry::key);

  HashTableBase_K() = default;
  HashTableBase_K(const HashTableBase_K&) = delete;
  HashTableBase_K& operator=(const HashTableBase_K&) = delete;
  ~HashTableBase_K() { Release(used_, entries_); }

  // Adds the entry; false when its key is present (the first value stays) or
  // the table cannot take it.
  bool Insert(const Entry& entry) {
    if (!used_ && !Resize(16)) return false;
    const uint32_t mask = Mask();
    uint32_t slot = HashKeyBits(entry.key) & mask;
    long removed = -1;
    long fresh = -1;
    for (uint32_t probes = 0; probes <= mask; ++probes, slot = (slot + 1) & mask) {
      if (Live(slot)) {
        if (entries_[slot].key == entry.key) return false;
      } else if (entries_[slot].value == 0) {
        fresh = slot;
        break;
      } else if (removed < 0) {
        removed = slot;
      }
    }
    long target = removed;
    if (target < 0) {
      if (fresh < 0) {
        ExceptionFonc_K("FreeSlot", "HashTable_K", __LINE__, "Hash table full");
        return false;
      }
      target = fresh;
      --nbFree_;
    }
    entries_[target] = entry;
    used_->SetBit(target);
    ++nbEntries_;
    if (nbFree_ == 0 || nbFree_ < GetCapacity() / 4) Resize(nbEntries_);
    return true;
  }

  // The table's arrays read once, for a run of lookups that nothing between
  // them changes the table in (a change leaves the reader stale): a loop
  // whose calls could write anything would read them again for each.
  class Reader {
   public:
    explicit Reader(const HashTableBase_K* table) {
      if (!table || table->nbEntries_ == 0) return;
      words_ = table->used_->GetWords();
      entries_ = table->entries_;
      mask_ = table->Mask();
    }
    // Slot of the live entry with this key, or -1.
    long FindSlot(const Key& key) const {
      if (!entries_) return -1;
      uint32_t slot = HashKeyBits(key) & mask_;
      for (uint32_t probes = 0; probes <= mask_; ++probes, slot = (slot + 1) & mask_) {
        if ((words_[slot >> 5] >> (slot & 31)) & 1u) {
          if (entries_[slot].key == key) return slot;
        } else if (entries_[slot].value == 0) {
          return -1;
        }
      }
      return -1;
    }
    const Entry* Find(const Key& key) const {
      const long slot = FindSlot(key);
      return slot < 0 ? nullptr : entries_ + slot;
    }

   private:
    const uint32_t* words_ = nullptr;
    const Entry* entries_ = nullptr;
    uint32_t mask_ = 0;
  };

  // Slot of the live entry with this key, or -1.
  long FindSlot(const Key& key) const { return Reader(this).FindSlot(key); }
  Entry* Find(const Key& key) {
    const long slot = FindSlot(key);
    return slot < 0 ? nullptr : entries_ + slot;
  }
  const Entry* Find(const Key& key) const {
    const long slot = FindSlot(key);
    return slot < 0 ? nullptr : entries_ + slot;
  }

  // Removes the live entry with this key; its slot stays used until the next
  // rebuild. False when the key is absent.
  bool Remove(const Key& key) {
    const long slot = FindSlot(key);
    if (slot < 0) return false;
    RemoveSlot(slot);
    return true;
  }
  void RemoveSlot(long slot) {
    if (!IsLive(slot)) return;
    used_->ClearBit(slot);
    entries_[slot].value = -1;
    --nbEntries_;
  }

  // Rebuilds the table for n entries: twice the smallest power of two not
  // below n (never fewer slots than the live entries need). False when out
  // of memory, the old table then staying as it was.
  bool Resize(long n) {
    if (n < nbEntries_) n = nbEntries_;
    long p = 1;
    while (p < n) p <<= 1;
    const long capacity = 2 * p;
    void* bits = K_Alloc(sizeof(BitArray_K), "Anonymous New", "HashTable_K", __LINE__, alignof(BitArray_K));
    BitArray_K* used = bits ? new (bits) BitArray_K(capacity) : nullptr;
    Entry* entries = static_cast<Entry*>(
        K_Alloc(static_cast<unsigned long>(capacity) * sizeof(Entry), "HashTable_K::Resize", "HashTable_K",
                __LINE__, 4));
    if (!used || !entries || used->GetSize() != capacity) {
      Release(used, entries);
      return false;
    }
    std::memset(static_cast<void*>(entries), 0, capacity * sizeof(Entry));
    BitArray_K* oldUsed = used_;
    Entry* oldEntries = entries_;
    const long oldCapacity = GetCapacity();
    used_ = used;
    entries_ = entries;
    nbEntries_ = 0;
    nbFree_ = static_cast<int32_t>(capacity);
    if (oldUsed) {
      for (long slot = oldUsed->FindFirstBit(true, 0); slot >= 0 && slot < oldCapacity;
           slot = oldUsed->FindFirstBit(true, slot + 1))
        Place(oldEntries[slot]);
    }
    Release(oldUsed, oldEntries);
    return true;
  }
  // Rebuilds for the live entries: removed slots go and the table shrinks.
  bool Minimize() { return Resize(nbEntries_); }

  long GetNbEntries() const { return nbEntries_; }
  // Slots never used since the last rebuild.
  long GetNbFree() const { return nbFree_; }
  long GetCapacity() const { return used_ ? used_->GetSize() : 0; }
  bool IsLive(long slot) const { return slot >= 0 && slot < GetCapacity() && used_->GetBit(slot); }
  Entry& GetEntry(long slot) { return entries_[slot]; }
  const Entry& GetEntry(long slot) const { return entries_[slot]; }
  const BitArray_K* GetUsedBits() const { return used_; }

 private:
  uint32_t Mask() const { return static_cast<uint32_t>(GetCapacity() - 1); }
  // Slots below the capacity need no range test.
  bool Live(uint32_t slot) const { return (used_->GetWords()[slot >> 5] >> (slot & 31)) & 1u; }

  // Inserts into a table known to have room and not to hold the key.
  void Place(const Entry& entry) {
    const uint32_t mask = Mask();
    uint32_t slot = HashKeyBits(entry.key) & mask;
    for (uint32_t probes = 0; Live(slot) && probes <= mask; ++probes) slot = (slot + 1) & mask;
    entries_[slot] = entry;
    used_->SetBit(slot);
    ++nbEntries_;
    --nbFree_;
  }

  static void Release(BitArray_K* used, Entry* entries) {
    delete used;
    if (entries) K_Free(entries);
  }

  BitArray_K* used_ = nullptr;
  Entry* entries_ = nullptr;
  int32_t nbEntries_ = 0;
  int32_t nbFree_ = 0;
};

#pragma once
// A pool of items of type T handed out to clients in blocks called entries.
// All items live in one array and are chained by 16-bit indices (so the array
// may move when it grows: clients re-read the item pointer at each access);
// free items form one global list. Entries not used for a while give their
// items back when another client needs room (least recently used first), and
// Minimize trims what nobody holds. The clock folds back every 10 seconds so
// that time stamps stay small floats.
//
// A client holds an entry handle (its index): NewEntry asks for n items, each
// UpdateObjectEntry returns the entry (reserving its items on the first
// access, or again after they were reclaimed) and stamps it as used.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"

template <class T>
class DataManager_K : public MemObject_K {
 public:
  using Hdl = long;
  static constexpr long kMaxItems = 32000;
  static constexpr long kMinimizeBudget = 30000;
  static constexpr float kFoldTime = 10.0f;

  enum State : int32_t { kAllocated = 0, kFreeSlot = 1, kWaiting = 2 };

  // An item: the client's T and its links in whichever list holds it.
  struct Item {
    T data{};
    int16_t prev = -1;
    int16_t next = -1;
  };

  struct Entry {
    Item* items = nullptr;  // refreshed at each access
    int32_t state = kFreeSlot;
    int16_t usedFirst = -1, usedLast = -1, usedCount = 0;
    // While waiting, freeCount holds the number of items asked for.
    int16_t freeFirst = -1, freeLast = -1, freeCount = 0;
    float lastUse = 0.0f;

    short GetNbUsed() const { return usedCount; }
    Item* GetArrayPtr() const { return items; }
    short GetFirst() const { return usedFirst; }

    // Moves the first free item to the end of the used list; its index, or -1
    // when the entry has no free item.
    short AddEle() {
      if (!items || freeFirst < 0) return -1;
      const short i = freeFirst;
      freeFirst = items[i].next;
      if (freeFirst >= 0)
        items[freeFirst].prev = -1;
      else
        freeLast = -1;
      --freeCount;
      items[i].prev = usedLast;
      items[i].next = -1;
      if (usedLast >= 0)
        items[usedLast].next = i;
      else
        usedFirst = i;
      usedLast = i;
      ++usedCount;
      return i;
    }

    // Gives a used item back to the entry's free list (at its head).
    void ReleaseEle(short i) {
      if (usedCount == 0 || i < 0 || !items) return;
      Item& it = items[i];
      if (it.prev >= 0)
        items[it.prev].next = it.next;
      else
        usedFirst = it.next;
      if (it.next >= 0)
        items[it.next].prev = it.prev;
      else
        usedLast = it.prev;
      it.prev = -1;
      it.next = freeFirst;
      if (freeFirst >= 0)
        items[freeFirst].prev = i;
      else
        freeLast = i;
      freeFirst = i;
      --usedCount;
      ++freeCount;
    }
  };

  // An empty pool (initialItems > 0 chains that many items into the free list).
  explicit DataManager_K(const char* name, float minAge = 2.0f, long initialItems = 0) : name_(name), minAge_(minAge) {
    if (initialItems > 0) GrowItems(initialItems);
  }
  virtual ~DataManager_K() = default;

  // Advances the clock; past 10 s it folds back, with every entry's stamp.
  virtual void Update(float dt) {
    clock_ += dt;
    if (clock_ <= kFoldTime) return;
    clock_ -= kFoldTime;
    for (long i = 0; i < entries_.GetSize(); ++i)
      if (entries_[i].state == kAllocated) entries_[i].lastUse -= kFoldTime;
  }

  // The entry of a handle, its items reserved; null for a bad handle, a free
  // slot, or a waiting entry that still finds no room (it stays waiting).
  Entry* UpdateObjectEntry(Hdl h, bool* reallocated = nullptr) {
    if (reallocated) *reallocated = false;
    if (h < 0 || h >= entries_.GetSize()) return nullptr;
    Entry* e = &entries_[h];
    if (e->state == kFreeSlot) return nullptr;
    if (e->state == kWaiting) {
      if (!AllocMem(e, static_cast<short>(e->usedCount + e->freeCount))) return nullptr;
      if (reallocated) *reallocated = true;
    }
    e->lastUse = clock_;
    e->items = items_.GetArrayPtr();
    return e;
  }

  // Reserves n items for a waiting entry: reclaims old entries when the free
  // list is short, then grows the array (never past 32,000 items).
  bool AllocMem(Entry* e, short n) {
    if (!e || e->state != kWaiting || n <= 0) return false;
    if (freeCount_ < n) {
      long budget = n;
      while (budget > 0) {
        const Hdl j = GetLRUObjectEntry(minAge_);
        if (j < 0) break;
        budget -= Reclaim(entries_[j]);
      }
    }
    if (freeCount_ < n) {
      const long count = items_.GetSize();
      const long extra = count / 8 > 16 ? count / 8 : 16;
      if (count + n + extra > kMaxItems || !GrowItems(n + extra)) return false;
    }
    Item* items = items_.GetArrayPtr();
    e->items = items;
    e->freeFirst = freeFirst_;
    short last = freeFirst_;
    for (short k = 1; k < n; ++k) last = items[last].next;
    e->freeLast = last;
    e->freeCount = n;
    freeFirst_ = items[last].next;
    items[last].next = -1;
    items[e->freeFirst].prev = -1;
    freeCount_ = static_cast<int16_t>(freeCount_ - n);
    if (freeFirst_ >= 0)
      items[freeFirst_].prev = -1;
    else
      freeLast_ = -1;
    if (freeCount_ == 0) freeFirst_ = freeLast_ = -1;
    e->usedFirst = e->usedLast = -1;
    e->usedCount = 0;
    e->state = kAllocated;
    return true;
  }

  // The allocated entry unused for longest, strictly longer than minAge; the
  // first of equal ages wins; -1 when none is that old.
  Hdl GetLRUObjectEntry(float minAge) const {
    Hdl best = -1;
    float bestAge = minAge;
    for (long i = 0; i < entries_.GetSize(); ++i) {
      const Entry& e = entries_[i];
      if (e.state != kAllocated) continue;
      const float age = clock_ - e.lastUse;
      if (age > bestAge) {
        bestAge = age;
        best = i;
      }
    }
    return best;
  }

  // Reclaims old entries, drops the free items at the end of the array and
  // the free slots at the end of the entries, and trims both arrays.
  virtual void Minimize() {
    MinimizeItems();
    long budget = kMinimizeBudget;
    while (budget > 0) {
      const Hdl j = GetLRUObjectEntry(minAge_);
      if (j < 0) break;
      budget -= Reclaim(entries_[j]);
    }
    if (items_.GetSize() > 0) {
      // Which items are free, to drop the trailing ones.
      DynArray_K<uint8_t, 16, 0, 0> isFree;
      isFree.SetSize(items_.GetSize());
      for (long i = 0; i < isFree.GetSize(); ++i) isFree[i] = 0;
      for (short i = freeFirst_; i >= 0; i = items_[i].next) isFree[i] = 1;
      long n = items_.GetSize();
      while (n > 0 && isFree[n - 1]) {
        const short i = static_cast<short>(n - 1);
        Unlink(i);
        DropItem(items_[i].data);
        --n;
      }
      items_.SetSize(n);
    }
    long m = entries_.GetSize();
    while (m > 0 && entries_[m - 1].state == kFreeSlot) --m;
    entries_.SetSize(m);
    items_.Minimize();
    entries_.Minimize();
  }

  // A new waiting entry for n items: the first free slot, else a new one.
  Hdl NewEntry(short n) {
    long i = 0;
    while (i < entries_.GetSize() && entries_[i].state != kFreeSlot) ++i;
    if (i == entries_.GetSize() && entries_.Add(Entry()) < 0) return -1;
    Entry& e = entries_[i];
    e = Entry();
    e.state = kWaiting;
    e.freeCount = n;
    return i;
  }

  // Gives an entry's items back to the pool; the entry becomes a free slot.
  void FreeEntry(Hdl h) {
    if (h < 0 || h >= entries_.GetSize()) return;
    Entry& e = entries_[h];
    if (e.state == kAllocated) Reclaim(e);
    e = Entry();
  }

  const char* GetName() const { return name_; }
  float GetClock() const { return clock_; }
  float GetMinAge() const { return minAge_; }
  long GetNbItems() const { return items_.GetSize(); }
  long GetNbEntries() const { return entries_.GetSize(); }
  short GetFreeCount() const { return freeCount_; }
  short GetFreeFirst() const { return freeFirst_; }
  short GetFreeLast() const { return freeLast_; }
  Entry* GetEntry(Hdl h) { return h >= 0 && h < entries_.GetSize() ? &entries_[h] : nullptr; }
  Item* GetItems() { return items_.GetArrayPtr(); }

 protected:
  // Instances whose items own resources free them here: before the reclaim
  // of Minimize, and for each item dropped from the array.
  virtual void MinimizeItems() {}
  virtual void DropItem(T&) {}

 private:
  // Appends n new items, chained in index order, to the global free list.
  bool GrowItems(long n) {
    const long first = items_.GetSize();
    if (first + n > kMaxItems || !items_.SetSize(first + n)) return false;
    Item* items = items_.GetArrayPtr();
    for (long i = first; i < first + n; ++i) {
      items[i].prev = static_cast<int16_t>(i == first ? freeLast_ : i - 1);
      items[i].next = static_cast<int16_t>(i + 1 < first + n ? i + 1 : -1);
    }
    if (freeLast_ >= 0)
      items[freeLast_].next = static_cast<int16_t>(first);
    else
      freeFirst_ = static_cast<int16_t>(first);
    freeLast_ = static_cast<int16_t>(first + n - 1);
    freeCount_ = static_cast<int16_t>(freeCount_ + n);
    return true;
  }

  // Appends the chain first..last of count items to the global free list.
  void Append(short first, short last, short count) {
    if (first < 0 || count <= 0) return;
    Item* items = items_.GetArrayPtr();
    items[first].prev = freeLast_;
    if (freeLast_ >= 0)
      items[freeLast_].next = first;
    else
      freeFirst_ = first;
    freeLast_ = last;
    items[last].next = -1;
    freeCount_ = static_cast<int16_t>(freeCount_ + count);
  }

  // Gives an allocated entry's used and free items back; it waits for as many.
  long Reclaim(Entry& e) {
    const long n = e.usedCount + e.freeCount;
    Append(e.usedFirst, e.usedLast, e.usedCount);
    Append(e.freeFirst, e.freeLast, e.freeCount);
    e.usedFirst = e.usedLast = e.freeFirst = e.freeLast = -1;
    e.usedCount = 0;
    e.freeCount = static_cast<int16_t>(n);
    e.state = kWaiting;
    e.items = nullptr;
    return n;
  }

  // Takes item i out of the global free list.
  void Unlink(short i) {
    Item* items = items_.GetArrayPtr();
    Item& it = items[i];
    if (it.prev >= 0)
      items[it.prev].next = it.next;
    else
      freeFirst_ = it.next;
    if (it.next >= 0)
      items[it.next].prev = it.prev;
    else
      freeLast_ = it.prev;
    it.prev = it.next = -1;
    --freeCount_;
  }

  const char* name_;
  int16_t freeFirst_ = -1, freeLast_ = -1, freeCount_ = 0;
  float clock_ = 0.0f;
  float minAge_;
  DynArray_K<Entry, 16> entries_;
  DynArray_K<Item, 16> items_;
};

/*
 * Caches the vertex grids of surface patches in banks of equal size and builds the two triangle
 * strips that index them. GetEntry gives an owner an entry and writes its cache-wide index into
 * the owner's slot; calling it again with that slot keeps the entry young. Age retires entries
 * left unused and drops empty banks from the end. An index maps to a bank by division, so the
 * order of the banks and their place in the table must not change while entries are in use.
 */
#include "engine/render/SurfaceCache_K.h"

#include <atomic>
#include <cstddef>

#include "engine/core/ConsoleSink_K.h"
#include "host/gfx/Gfx.h"

using namespace host::gfx;

DisplayList_K SurfaceCacheGCEntry_K::DisplayList[2];

namespace {

constexpr uint32_t kStride = sizeof(SurfaceGCVertex_K);

void FreeSharedLists() {
  SurfaceCacheGCEntry_K::DisplayList[0].Free();
  SurfaceCacheGCEntry_K::DisplayList[1].Free();
}

}  // namespace

// ---------------------------------------------------------------- entries

void SurfaceCacheGCEntry_K::SetStream() {
  // The grid written by the processor is complete before the device reads it.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  Device* d = Current();
  if (!d) return;
  d->InvalidateVtxCache();
  const uint8_t* base = reinterpret_cast<const uint8_t*>(grid_.GetArrayPtr());
  const std::size_t bytes = static_cast<std::size_t>(grid_.GetSize()) * kStride;
  // Each attribute's array starts at its field; what it holds runs to the
  // grid's end.
  const auto at = [&](std::size_t offset) { return base ? base + offset : nullptr; };
  // With a stride of 40, 4 vertices and a field at offset 12, 160 - 12 = 148 bytes remain.
  const auto left = [&](std::size_t offset) { return bytes > offset ? bytes - offset : 0; };
  d->SetArray(kPos, at(offsetof(SurfaceGCVertex_K, pos)), kStride, left(offsetof(SurfaceGCVertex_K, pos)));
  d->SetArray(kNrm, at(offsetof(SurfaceGCVertex_K, normal)), kStride, left(offsetof(SurfaceGCVertex_K, normal)));
  d->SetArray(kClr0, at(offsetof(SurfaceGCVertex_K, color)), kStride, left(offsetof(SurfaceGCVertex_K, color)));
  d->SetArray(kTex0, at(offsetof(SurfaceGCVertex_K, uv0)), kStride, left(offsetof(SurfaceGCVertex_K, uv0)));
  d->SetArray(kTex1, at(offsetof(SurfaceGCVertex_K, uv1)), kStride, left(offsetof(SurfaceGCVertex_K, uv1)));
}

void SurfaceCacheGCEntry_K::SetVtxDesc() {
  Device* d = Current();
  if (!d) return;
  d->ClearVtxDesc();
  for (uint8_t a : {kPos, kNrm, kClr0, kTex0, kTex1}) d->SetVtxDesc(a, kIndex8);
}

// Only tells the owner that its slot is gone. The caller must still reset the state, after this
// call since it is read here, and push the entry on the free stack.
void SurfaceCacheGCEntry_K::FreeEntry(const CacheStateFrame_K& state) {
  if (state.owner) state.owner->ClearCacheSlot(state.slot);
}

// A patch of level 4 has 5 vertices a side, so 25 in all.
bool SurfaceCacheGCEntry_K::SetLevel(long level) {
  level_ = level;
  return grid_.SetSize((level + 1) * (level + 1), true);
}

// ---------------------------------------------------------------- the cache

SurfaceCache_K::~SurfaceCache_K() {
  FreeSharedLists();
  while (first_) {
    Bank_K* next = first_->next;
    for (long i = 0; i < first_->entries.GetSize(); ++i) first_->entries[i].FlushGrid();
    delete first_;
    first_ = next;
  }
  total_ = 0;
  nbBanks_ = firstFree_ = 0;
}

void SurfaceCache_K::Reset() {
  FreeSharedLists();
  BuildDisplayList(SurfaceCacheGCEntry_K::DisplayList[0], SurfaceCacheGCEntry_K::kLowLevel);
  BuildDisplayList(SurfaceCacheGCEntry_K::DisplayList[1], SurfaceCacheGCEntry_K::kHighLevel);
}

// Builds one strip over a grid of n by n cells. Indices are 8 bits wide, so the (n + 1) * (n + 1)
// vertices must not exceed 256, which rules out any level above 15.
void SurfaceCache_K::BuildDisplayList(DisplayList_K& list, long n) {
  if (n < 1 || n > kMaxListLevel) {
    ConsoleSink_K::PrintErrorString(0, "SurfaceCache_K: a level of %ld has no index list (1 to %ld)", n, kMaxListLevel);
    list.Free();
    return;
  }
  // m is half the strip's vertex count: n rows of 2 * (n + 1) plus 2 joins between rows. For n = 2
  // that is 12 + 2 = 14, so m = 7. At 5 index bytes a vertex the strip takes 10 * m bytes; the
  // size is a multiple of 32 with at least 35 bytes to spare.
  const long m = n * (n + 2) - 1;
  if (!list.Alloc((10 * m + 66) & ~31L, "DisplayList_K")) return;
  Device* d = Current();
  list.Begin();
  if (d) {
    d->Begin(kTriangleStrip, 0, static_cast<uint16_t>(2 * m));
    // One index for each of the five attributes SetVtxDesc declares, all equal because a grid
    // vertex holds all five. The two must change together.
    const auto emit = [d](long i) {
      for (int k = 0; k < 5; ++k) d->Index8(static_cast<uint8_t>(i));
    };
    long i = 0;
    // For n = 2 the strip runs 0 3 1 4 2 5, then 5 3 as the join, then 3 6 4 7 5 8. The join adds
    // an even number of vertices, so the next row keeps the same winding.
    for (long r = 0; r < n; ++r) {
      i = r * (n + 1);
      for (long c = 0; c < n; ++c) {
        emit(i);
        emit(i + n + 1);
        ++i;
      }
      emit(i);
      emit(i + n + 1);
      if (r != n - 1) {
        // Two repeated vertices join the next row's strip.
        emit(i + n + 1);
        ++i;
        emit(i);
      }
    }
    d->End();
  }
  list.End();
}

// With banks of 64, index 130 is entry 2 of bank 2. local is left untouched when the bank does not
// exist.
SurfaceCache_K::Bank_K* SurfaceCache_K::Find(unsigned short index, long& local) const {
  const long k = index / kBankSize;
  if (k >= nbBanks_) return nullptr;
  local = index % kBankSize;
  return banks_[k];
}

// Refills the table from the linked list after a bank is removed. firstFree_ may equal nbBanks_,
// which means that no bank has room.
void SurfaceCache_K::IndexBanks() {
  nbBanks_ = 0;
  for (Bank_K* b = first_; b && nbBanks_ < kMaxBanks; b = b->next) banks_[nbBanks_++] = b;
  if (firstFree_ > nbBanks_) firstFree_ = nbBanks_;
}

SurfaceCacheGCEntry_K* SurfaceCache_K::GetEntryPtr(unsigned short index) const {
  long local = 0;
  Bank_K* b = index == kNoEntry ? nullptr : Find(index, local);
  return b ? &b->entries[local] : nullptr;
}

const CacheStateFrame_K* SurfaceCache_K::GetState(unsigned short index) const {
  long local = 0;
  Bank_K* b = index == kNoEntry ? nullptr : Find(index, local);
  return b ? &b->states[local] : nullptr;
}

long SurfaceCache_K::GetNbBanks() const { return nbBanks_; }

SurfaceCache_K::Bank_K* SurfaceCache_K::AddBank() {
  if (total_ >= kMaxBanks * kBankSize) {
    if (!reportedFull_) {
      reportedFull_ = true;
      ConsoleSink_K::PrintErrorString(0, "SurfaceCache_K: all %ld entries are in use; patches beyond them are not drawn",
                                  kMaxBanks * kBankSize);
    }
    return nullptr;
  }
  Bank_K* bank = new ("Anonymous New", "ObjectCache_K", __LINE__) Bank_K;
  if (!bank) return nullptr;
  if (!bank->states.SetSize(kBankSize) || !bank->freeStack.SetSize(kBankSize) ||
      !bank->entries.SetSize(kBankSize)) {
    delete bank;
    return nullptr;
  }
  // The stack is filled backwards so that entry 0 is popped first. Low entries are used first,
  // which keeps highestIndex, the limit of Age's scan, small.
  for (long k = 0; k < kBankSize; ++k) {
    bank->states[k] = CacheStateFrame_K{};
    bank->freeStack[k] = static_cast<unsigned short>(kBankSize - 1 - k);
  }
  bank->freeCount = kBankSize;
  bank->base = total_;
  if (nbBanks_ > 0)
    banks_[nbBanks_ - 1]->next = bank;
  else
    first_ = bank;
  banks_[nbBanks_++] = bank;
  total_ = static_cast<unsigned short>(total_ + kBankSize);
  return bank;
}

// Returns 1 for a new entry, 0 for one the owner already held, whose level is left as it was, and
// -1 with a null out on failure. index must not be kNoEntry, since a state with that slot counts
// as free.
long SurfaceCache_K::GetEntry(SurfaceCacheOwner_K* owner, unsigned short& slot, unsigned short index, long level,
                              SurfaceCacheGCEntry_K** out) {
  *out = nullptr;
  if (slot != kNoEntry) {
    long local = 0;
    if (Bank_K* b = Find(slot, local)) {
      b->states[local].age = 0;
      *out = &b->entries[local];
      return 0;
    }
    // A slot beyond the banks holds nothing of ours.
    slot = kNoEntry;
  }
  while (firstFree_ < nbBanks_ && banks_[firstFree_]->freeCount == 0) ++firstFree_;
  // Banks before firstFree_ are full. If none has room, the bank AddBank appends lands at
  // firstFree_ itself.
  Bank_K* bank = firstFree_ < nbBanks_ ? banks_[firstFree_] : AddBank();
  if (!bank) return -1;

  const long local = bank->freeStack[--bank->freeCount];
  const long inUse = kBankSize - bank->freeCount;
  if (inUse > bank->mostInUse) bank->mostInUse = inUse;
  if (local > bank->highestIndex) bank->highestIndex = local;

  CacheStateFrame_K& s = bank->states[local];
  s.slot = index;
  s.age = 0;
  s.fresh = 1;
  s.owner = owner;

  slot = static_cast<unsigned short>(bank->base + local);
  SurfaceCacheGCEntry_K& e = bank->entries[local];
  // The state is filled in before this call because FreeEntry, on failure, ignores states without
  // a slot and reaches the owner through them.
  if (!e.SetLevel(level)) {
    // No room for the grid: the entry goes back at once.
    FreeEntry(slot);
    return -1;
  }
  *out = &e;
  return 1;
}

void SurfaceCache_K::FreeEntry(unsigned short index) {
  long local = 0;
  Bank_K* b = index == kNoEntry ? nullptr : Find(index, local);
  if (!b) return;
  CacheStateFrame_K& s = b->states[local];
  // A second release of the same entry stops here, or its number would be on the free stack twice.
  if (s.slot == kNoEntry) return;
  b->entries[local].EmptyGrid();
  SurfaceCacheGCEntry_K::FreeEntry(s);
  s = CacheStateFrame_K{};
  b->freeStack[b->freeCount++] = static_cast<unsigned short>(local);
  if (index / kBankSize < firstFree_) firstFree_ = index / kBankSize;
}

// Deletes the bank before IndexBanks runs, so the table must not be read in between. Meant for the
// last bank: removing an earlier one would shift the indices owners hold.
void SurfaceCache_K::ReleaseBank(Bank_K* bank) {
  Bank_K** link = &first_;
  while (*link && *link != bank) link = &(*link)->next;
  if (!*link) return;
  *link = bank->next;
  total_ = static_cast<unsigned short>(total_ - kBankSize);
  for (long i = 0; i < bank->entries.GetSize(); ++i) bank->entries[i].FlushGrid();
  delete bank;
  IndexBanks();
}

// An entry used once and then left goes to age 1, then 2, and is freed on the third call; GetEntry
// sets the age back to 0.
void SurfaceCache_K::Age() {
  for (long k = 0; k < nbBanks_; ++k) {
    Bank_K* b = banks_[k];
    if (b->freeCount == kBankSize) continue;
    for (long i = 0; i <= b->highestIndex; ++i) {
      CacheStateFrame_K& s = b->states[i];
      if (s.slot == kNoEntry) continue;
      if (s.age == 2) {
        SurfaceCacheGCEntry_K::FreeEntry(s);
        s = CacheStateFrame_K{};
        b->freeStack[b->freeCount++] = static_cast<unsigned short>(i);
        // Freeing may open room in an earlier bank, and GetEntry only searches forward from
        // firstFree_.
        if (k < firstFree_) firstFree_ = k;
      } else {
        s.fresh = 1;
        ++s.age;
      }
    }
  }
  // Empty banks go from the end; the first only when it is alone.
  while (nbBanks_ > 1 && banks_[nbBanks_ - 1]->freeCount == kBankSize) ReleaseBank(banks_[nbBanks_ - 1]);
  if (first_ && !first_->next && first_->freeCount == kBankSize) {
    ReleaseBank(first_);
    total_ = 0;
    reserved_ = 0;
  }
}

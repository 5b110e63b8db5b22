#pragma once
// The program's cache of tessellated patches. Each curved-surface patch that
// is drawn gets an entry holding its vertex grid in the console's vertex
// layout, kept while the patch goes on being drawn and given back once it has
// not been drawn for three frame updates. Entries live in banks of 128 that
// are added when every entry is taken and released from the end when empty.
// The triangles are never stored per patch: two shared index lists, one per
// tessellation level, serve every entry.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Memory_K.h"
#include "engine/render/DisplayList_K.h"
#include "engine/render/StreamList_K.h"

// One vertex of a tessellated patch, in the layout of vertex format 0.
struct SurfaceGCVertex_K {
  float pos[3];
  // The tessellated height, from which water displaces the position.
  float rest;
  uint8_t color[4];
  int8_t normal[3];
  uint8_t unused;
  int16_t uv0[2];
  int16_t uv1[2];
};
static_assert(sizeof(SurfaceGCVertex_K) == 32);

// What owns cache entries: the cache gives an entry back by resetting the
// owner's slot of that patch.
class SurfaceCacheOwner_K {
 public:
  virtual ~SurfaceCacheOwner_K() = default;
  virtual void ClearCacheSlot(unsigned short patch) = 0;
};

// The state of one entry: the owner's patch number (0xFFFF while free), the
// frame updates since it was last drawn, and the owner.
struct CacheStateFrame_K {
  unsigned short slot = 0xFFFF;
  uint8_t age = 0;
  uint8_t fresh = 1;
  SurfaceCacheOwner_K* owner = nullptr;
};

class SurfaceCacheGCEntry_K : public StreamList_K {
 public:
  using Grid_K = DynArray_K<SurfaceGCVertex_K, 8, 0, 0, 32>;
  static constexpr long kLowLevel = 3;
  static constexpr long kHighLevel = 8;
  // The shared index lists: 0 for level 3, 1 for level 8.
  static DisplayList_K DisplayList[2];
  // The list that draws a grid of that level.
  static const DisplayList_K& ListOf(long level) { return DisplayList[level == kLowLevel ? 0 : 1]; }

  // Points the indexed arrays at the grid (stride 32).
  void SetStream() override;
  // Position, normal, colour 0 and both texture sets by 8-bit index.
  void SetVtxDesc() override;
  // Writes 0xFFFF into the owner's slot that the state names.
  static void FreeEntry(const CacheStateFrame_K& state);

  SurfaceGCVertex_K* GetVerticesPtr() { return grid_.GetArrayPtr(); }
  long GetNbVertices() const { return grid_.GetSize(); }
  long GetLod() const { return level_; }
  // (level + 1)² vertices; false when they cannot be had.
  bool SetLevel(long level);
  // No vertices, the storage kept.
  void EmptyGrid() { grid_.Empty(); }
  void FlushGrid() { grid_.Flush(); }

 private:
  long level_ = 0;
  Grid_K grid_;
};

class SurfaceCache_K : public MemObject_K {
 public:
  static constexpr long kBankSize = 128;
  // 0xFFFF marks a free slot, so the 16-bit entry total stops below it.
  static constexpr long kMaxBanks = 511;
  static constexpr unsigned short kNoEntry = 0xFFFF;
  // The largest level whose grid 8-bit indices reach.
  static constexpr long kMaxListLevel = 14;

  struct Bank_K : MemObject_K {
    Bank_K* next = nullptr;
    unsigned short base = 0;
    DynArray_K<CacheStateFrame_K, 8> states;
    DynArray_K<unsigned short, 32, 0, 0> freeStack;
    long freeCount = 0;
    long entriesPerSlot = 1;
    long mostInUse = 0;
    long highestIndex = 0;
    DynArray_K<SurfaceCacheGCEntry_K, kBankSize, 1, 1, 32> entries;
    long entryCount = kBankSize;
  };

  SurfaceCache_K() = default;
  SurfaceCache_K(const SurfaceCache_K&) = delete;
  SurfaceCache_K& operator=(const SurfaceCache_K&) = delete;
  virtual ~SurfaceCache_K();

  // Rebuilds both shared index lists; the banks are left alone.
  void Reset();
  // Records the strip of an (n + 1) × (n + 1) grid into the list, each row's
  // vertex before the next row's: its triangles turn clockwise (the front
  // faces the renderer keeps) seen from the side the patch's collision faces
  // look to. A level whose indices do not fit 8 bits is reported and leaves
  // the list empty.
  static void BuildDisplayList(DisplayList_K& list, long n);

  // 1 with a new entry in out, which the caller fills; 0 when the slot already
  // held one (its age restarts); -1, out null, when the cache is full (the
  // patch goes undrawn; reported once).
  long GetEntry(SurfaceCacheOwner_K* owner, unsigned short& slot, unsigned short index, long level,
                SurfaceCacheGCEntry_K** out);
  // Gives an entry back: its owner's slot becomes 0xFFFF.
  void FreeEntry(unsigned short index);
  // Once a frame: entries not drawn for three updates are given back, then
  // empty banks are released from the end.
  void Age();

  // The entry of a global index, or null.
  SurfaceCacheGCEntry_K* GetEntryPtr(unsigned short index) const;
  const CacheStateFrame_K* GetState(unsigned short index) const;
  unsigned short GetTotal() const { return total_; }
  long GetNbBanks() const;
  const Bank_K* GetFirstBank() const { return first_; }

 private:
  Bank_K* AddBank();
  void ReleaseBank(Bank_K* bank);
  // The bank holding a global index, with the index within it.
  Bank_K* Find(unsigned short index, long& local) const;

  // Puts the bank table back in step with the chain.
  void IndexBanks();

  Bank_K* first_ = nullptr;
  unsigned short total_ = 0;
  uint32_t reserved_ = 0;
  bool reportedFull_ = false;
  // The chain's banks in order, bank k holding the global indices from
  // 128 k: a lookup goes straight to its bank instead of walking the chain,
  // which with tens of banks cost more than the rest of a frame's lookups.
  Bank_K* banks_[kMaxBanks] = {};
  long nbBanks_ = 0;
  // Every bank before this one is full: the search for a free entry starts
  // here and finds the same first bank with room as a walk from the first.
  long firstFree_ = 0;
};

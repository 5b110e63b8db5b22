#pragma once
// The console's second memory bank as one pool of variable-size blocks
// addressed by small handles: resource data kept out of main memory (loaded
// on access, dropped from main memory after ten frames unused), sound
// samples, and plain allocations of the platform libraries. Allocation and
// release take one lock, since those libraries call from their own threads.
#include <cstdint>
#include <mutex>

#include "engine/core/XRamManager_K.h"
#include "engine/render/ARamXAllocator_K.h"

class AramManager_K : public XRamManager_K {
 public:
  using Allocator = ARamXAllocator_K<2048, 128, 0>;
  static constexpr long NbAllocMax = Allocator::kNbBlocks;
  // Frames a dated block may go unread before its owner's copy is dropped.
  static constexpr long kAgeFrames = 10;

  // Takes the second arena's bounds from the operating system.
  bool Init() override;
  // The same over a region of the caller's (tests).
  bool Init(uint8_t* start, uint8_t* end);
  // A block of at least size bytes (rounded up to 128) for an owner's handle
  // word (-1 for none), keeping value for the caller; -1 when none is left.
  short AllocBlock(long size, long owner, long value) override;
  // A bad or freed handle is reported; the reads then answer as for a
  // negative one (null, -1) and the writes do nothing.
  unsigned char* GetBlockPtr(short block) override;
  long GetBlockSize(short block) override;
  void FreeBlock(short block) override;
  void LockBlockAt(short block, long frame) override;
  unsigned char* Get(short block, long frame) override;
  void EndGet(unsigned char*) override {}
  // Copies size bytes to an address inside the arena (the second argument).
  void Write(unsigned char* data, long address, unsigned long size, bool) override;
  // Tells the owners of blocks unread for more than ten frames that their
  // copy in main memory may go.
  void Update(float) override;

  // A plain block for code that wants a pointer (never aged); null, reported,
  // when none can be had.
  void* Alloc(long size);
  // Frees the block that starts at p; any other pointer is reported and
  // frees nothing.
  void Free(void* p);

  // Blocks for an owner (resource data the loader keeps here) are refused
  // until this is switched on: the loader's path that reads them back on
  // access does not resolve the links of what it loads yet, so resources stay
  // in main memory meanwhile. Sound samples and plain blocks have no owner.
  void AcceptOwnedBlocks(bool on) { acceptOwned_ = on; }

  long GetAllocated() const { return alloc_.GetBytesInUse(); }
  const Allocator& GetAllocator() const { return alloc_; }

 private:
  Allocator alloc_;
  uint8_t* start_ = nullptr;
  uint8_t* end_ = nullptr;
  std::recursive_mutex lock_;
  bool acceptOwned_ = false;
};

// The allocator handed to the platform libraries: blocks of the arena in gData.
void* AramManager_Alloc(long size);
void AramManager_Free(void* p);

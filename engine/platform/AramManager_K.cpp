/*
 * Hands out blocks of one memory region, either by handle or, through Alloc and Free, by plain
 * pointer. Init must supply the region before blocks are requested. Get and LockBlockAt stamp a
 * block with a frame number, and Update compares that stamp with the current frame to tell the
 * class manager which owned blocks have gone unread. The free functions at the end forward to the
 * manager held in gCore.
 */
#include "engine/platform/AramManager_K.h"

#include <cstring>

#include "engine/core/ClassManager_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "host/os/Os.h"

bool AramManager_K::Init() {
  return Init(static_cast<uint8_t*>(host::os::GetAuxArenaLo()), static_cast<uint8_t*>(host::os::GetAuxArenaHi()));
}

bool AramManager_K::Init(uint8_t* start, uint8_t* end) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (start_ || end_) {
    // A second start would forget every block still handed out.
    ExceptionFonc_K("!_bStart&&!_bEnd", "ARamXAllocator_K", __LINE__, "ARamXAllocator_K already initialised");
    return true;
  }
  if (!start || end <= start) {
    ExceptionFonc_K("BStart&&BSize", "ARamXAllocator_K", __LINE__, "Invalid Init Parameters ARamXAllocator_K");
    // Refused bounds become an empty region of size 0. As both pointers stay null, a later Init
    // can still supply real ones, and Write refuses every address until then.
    start = end = nullptr;
  }
  start_ = start;
  end_ = end;
  alloc_.SetStorage(start, end - start);
  return true;
}

short AramManager_K::AllocBlock(long size, long owner, long value) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (owner != -1 && !acceptOwned_) return -1;
  return alloc_.AllocBlock(size, owner, value);
}

unsigned char* AramManager_K::GetBlockPtr(short block) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return static_cast<unsigned char*>(alloc_.GetBlockPtr(block));
}

long AramManager_K::GetBlockSize(short block) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const Allocator::Block* b = alloc_.GetUsedBlock(block);
  return b ? b->size : -1;
}

void AramManager_K::FreeBlock(short block) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  alloc_.FreeBlock(block);
}

void AramManager_K::LockBlockAt(short block, long frame) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (Allocator::Block* b = alloc_.GetUsedBlock(block)) b->date = static_cast<int32_t>(frame);
}

unsigned char* AramManager_K::Get(short block, long frame) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Allocator::Block* b = alloc_.GetUsedBlock(block);
  if (!b) return nullptr;
  b->date = static_cast<int32_t>(frame);
  return start_ + b->start;
}

void AramManager_K::Write(unsigned char* data, long address, unsigned long size, bool) {
  auto* to = reinterpret_cast<uint8_t*>(address);
  // The size is compared with the space left rather than added to the address, so a huge size
  // cannot wrap past the test. With 100 bytes left before end_, a size of 100 passes and 101 is
  // refused.
  if (!data || !start_ || to < start_ || to > end_ || size > static_cast<unsigned long>(end_ - to)) {
    ExceptionFonc_K("Dst in arena", "ARamXAllocator_K", __LINE__, "Write outside the arena refused");
    return;
  }
  std::memcpy(to, data, size);
}

void AramManager_K::Update(float) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const long frame = static_cast<long>(gCore->FrameCount);
  for (int16_t h = alloc_.GetUsedHead(); h >= 0;) {
    Allocator::Block& b = *alloc_.GetUsedBlock(h);
    // Taken before the class manager is called, so the walk does not depend on this block's link
    // afterwards.
    const int16_t next = b.next;
    // A block dated 100 is kept at frame 110 (difference 10) and offered at 111. Once the class
    // manager accepts, the date of -1 stops further calls until the block is dated again; if it
    // declines, the block is offered again on the next update.
    if (b.owner != -1 && b.date != -1 && frame - b.date > kAgeFrames && gCore->ClassMgr &&
        gCore->ClassMgr->RemovedXRamResource(static_cast<uint32_t>(b.owner), HandleRec_K::XRAM_LOADED))
      b.date = -1;
    h = next;
  }
}

void* AramManager_K::Alloc(long size) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // An owner of -1 keeps the block out of Update's ageing and clear of the acceptOwned_ test.
  const short h = alloc_.AllocBlock(size, -1, -1);
  if (h < 0) {
    ExceptionFonc_K("FALSE", "ARAM_RV_K", __LINE__, "Plus de ARAM !!!");
    return nullptr;
  }
  // The caller holds a raw address instead of a handle, so the block is marked as locked in place.
  alloc_.GetUsedBlock(h)->flags |= Allocator::BLOCK_LOCKED;
  return alloc_.GetBlockPtr(h);
}

void AramManager_K::Free(void* p) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Unlike the C library's free, a null pointer here takes the not-found path and is reported.
  const int16_t h = p ? alloc_.FindBlockAt(p) : -1;
  if (h < 0) {
    ExceptionFonc_K("FALSE", "ARAM_RV_K", __LINE__, "ARAM Block Not Found : Moved or Released.");
    return;
  }
  alloc_.FreeBlock(h);
}

namespace {
// The cast gives null both when there is no manager and when it is of another class, and the
// callers below treat the two alike.
AramManager_K* Arena() { return dynamic_cast<AramManager_K*>(gCore->XRamMgr); }
}  // namespace

void* AramManager_Alloc(long size) {
  AramManager_K* a = Arena();
  if (!a) {
    ExceptionFonc_K("FALSE", "ARAM_RV_K", __LINE__, "Plus de ARAM !!!");
    return nullptr;
  }
  return a->Alloc(size);
}

void AramManager_Free(void* p) {
  if (AramManager_K* a = Arena())
    a->Free(p);
  else
    ExceptionFonc_K("FALSE", "ARAM_RV_K", __LINE__, "ARAM Block Not Found : Moved or Released.");
}

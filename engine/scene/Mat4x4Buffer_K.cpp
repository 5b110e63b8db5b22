/*
 * Hands out matrices from an array sized once at construction, using two stacks of free indices,
 * one for matrices and one for slots. GetNewMatrix pops from both and ties them together,
 * GetMatrix fills an empty entry on demand, and RemoveMatrix pushes everything back. The matrix
 * array never grows, while the slot table grows in blocks. Bone code reaches the same operations
 * through a function table that looks up the pool in gCore on each call.
 */
#include "engine/scene/Mat4x4Buffer_K.h"

#include <cstdio>

#include "engine/core/Exception_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/geometry/BonePool_K.h"
#include "engine/geometry/Skel_K.h"
#include "engine/scene/Node_K.h"

namespace {
constexpr long kSlotGrowth = 1024;
constexpr long kMaxSlots = 65536;  // slot numbers are 16 bits

// Bones live below this folder and reach the program's current pool, the
// one nodes use, through these operations.
Mat4x4Buffer_K* Current() { return gCore->MatrixBuffer; }
// With no current pool these answer 0 or null, and the last entry lets a caller ask whether a pool
// exists.
const BonePool_K kBonePool = {
    [] { return Current() ? Current()->GetNewMatrix() : static_cast<unsigned short>(0); },
    [](unsigned short slot) { return Current() ? Current()->GetMatrix(slot) : nullptr; },
    [](unsigned short slot) { return Current() ? Current()->GetMatrixEntryNb(slot) : 0L; },
    [](unsigned short slot) {
      if (Current()) Current()->RemoveMatrix(slot);
    },
    [] { return Current() != nullptr; },
};
}  // namespace

Mat4x4Buffer_K::Mat4x4Buffer_K(unsigned short nbMatrix) {
  // Three matrices give 3 / 3 = 1 slot, just enough for slot 0. With fewer there would be no slot
  // for the pool to reserve below.
  if (nbMatrix < 3) nbMatrix = 3;
  nbMatrix_ = nbMatrix;
  matrices_.SetSize(nbMatrix, false);
  for (long i = 0; i < nbMatrix; ++i) matrices_[i].SetIdentity();
  // Matrix 0 stays out of the pool: an entry holding 0 is an empty entry.
  freeMatrices_.SetSize(nbMatrix, false);
  for (long k = 0; k < nbMatrix - 1; ++k) freeMatrices_[k] = static_cast<unsigned short>(k + 1);
  freeMatNb_ = static_cast<unsigned short>(nbMatrix - 1);

  const long nbSlots = nbMatrix / 3;
  slots_.SetSize(nbSlots, false);
  freeSlots_.SetSize(nbSlots, false);
  for (long k = 0; k < nbSlots; ++k) {
    slots_[k].entry[0] = slots_[k].entry[1] = 0;
    // Filled in descending order so that slot 0 is on top of the stack and is the first one
    // popped. With 14000 matrices there are 4666 slots, and freeSlots_[4665] is 0.
    freeSlots_[k] = static_cast<unsigned short>(nbSlots - 1 - k);
  }
  freeSlotNb_ = static_cast<unsigned short>(nbSlots);
  // Must stay the first request on a new pool, since only that one pops slot 0. It also keeps one
  // matrix for good, so usage starts at 1.
  GetNewMatrix();  // slot 0 for the pool itself
  SetBonePool(&kBonePool);
  ConsoleSink_K::Get().AddCommand("GetMatrixUsage", GetMatrixUsage, "No Comment");
}

Mat4x4Buffer_K::~Mat4x4Buffer_K() = default;

bool Mat4x4Buffer_K::HasFreeMatrix() {
  if (freeMatNb_ > 0) return true;
  GetMatrixUsage();
  if (freeMatNb_ > 0) return true;
  ExceptionFonc_K("FreeMatNb", "MatrixCache_K", 52, "Increase User_NbMatrix in your Config_K.cpp");
  return false;
}

unsigned short Mat4x4Buffer_K::GetAMatrix() {
  if (!HasFreeMatrix()) return 0;
  const unsigned short m = freeMatrices_[--freeMatNb_];
  matrices_[m].SetIdentity();
  const unsigned short used = static_cast<unsigned short>(nbMatrix_ - 1 - freeMatNb_);
  if (used > peak_) peak_ = used;
  return m;
}

// Call only when the free slot stack is empty, because the new numbers overwrite it from the
// bottom. From 4666 slots it adds 4666 to 5689, and 5689 is handed out first. At the size limit it
// changes nothing, which the caller sees from freeSlotNb_ still being 0.
void Mat4x4Buffer_K::GrowSlots() {
  const long old = slots_.GetSize();
  if (old + kSlotGrowth > kMaxSlots) return;
  slots_.SetSize(old + kSlotGrowth, false);
  if (freeSlots_.GetSize() < kSlotGrowth) freeSlots_.SetSize(kSlotGrowth, false);
  for (long k = 0; k < kSlotGrowth; ++k) {
    slots_[old + k].entry[0] = slots_[old + k].entry[1] = 0;
    freeSlots_[k] = static_cast<unsigned short>(old + k);
  }
  freeSlotNb_ = static_cast<unsigned short>(kSlotGrowth);
}

unsigned short Mat4x4Buffer_K::GetNewMatrix() {
  const unsigned short m = GetAMatrix();
  if (m == 0) return 0;
  if (freeSlotNb_ == 0) GrowSlots();
  if (freeSlotNb_ == 0) {
    ExceptionFonc_K("FreeSlotNb", "MatrixCache_K", __LINE__, "No matrix slot left");
    // The matrix was taken before the slot, so it goes back here or it would be lost to the pool.
    freeMatrices_[freeMatNb_++] = m;
    return 0;
  }
  const unsigned short slot = freeSlots_[--freeSlotNb_];
  slots_[slot].entry[curEntry_] = m;
  slots_[slot].entry[1 - curEntry_] = 0;
  return slot;
}

Mat4x4* Mat4x4Buffer_K::PeekMatrix(unsigned short slot, short entry) {
  if (slot == 0 || slot >= slots_.GetSize() || entry < 0 || entry > 1) return nullptr;
  const unsigned short m = slots_[slot].entry[entry];
  return m ? &matrices_[m] : nullptr;
}

Mat4x4* Mat4x4Buffer_K::GetMatrix(unsigned short slot, short entry) {
  if (slot == 0 || slot >= slots_.GetSize() || entry < 0 || entry > 1) return nullptr;
  unsigned short& e = slots_[slot].entry[entry];
  if (e == 0) {
    e = GetAMatrix();
    if (e == 0) return nullptr;
  }
  return &matrices_[e];
}

void Mat4x4Buffer_K::RemoveMatrix(unsigned short slot) {
  if (slot == 0 || slot >= slots_.GetSize()) return;
  Slot& s = slots_[slot];
  if (s.entry[0] == 0 && s.entry[1] == 0) {
    // Already free: pushing it again would hand it to two owners.
    ExceptionFonc_K("slot in use", "MatrixCache_K", __LINE__, "RemoveMatrix of a free slot");
    return;
  }
  for (unsigned short& e : s.entry) {
    if (e) freeMatrices_[freeMatNb_++] = e;
    e = 0;
  }
  // The stack can be shorter than the slot table, as GrowSlots lengthens the table but not always
  // the stack. Entries already stacked are still needed here, unlike in GrowSlots.
  if (freeSlotNb_ >= freeSlots_.GetSize()) freeSlots_.SetSize(freeSlots_.GetSize() + kSlotGrowth, true);
  freeSlots_[freeSlotNb_++] = slot;
}

long Mat4x4Buffer_K::GetMatrixEntryNb(unsigned short slot) const {
  if (slot >= slots_.GetSize()) return 1;
  // An empty or unknown slot also counts as 1.
  return slots_[slot].entry[0] && slots_[slot].entry[1] ? 2 : 1;
}

void Mat4x4Buffer_K::GetState(CacheState_K& state) const {
  // Matrix 0 is left out, so 14000 matrices give a total of 13999.
  state.total = static_cast<unsigned long>(nbMatrix_ - 1);
  state.used = state.total - freeMatNb_;
  state.peak = peak_;
}

bool Mat4x4Buffer_K::GetMatrixUsage() {
  Mat4x4Buffer_K* pool = gCore->MatrixBuffer;
  long nodes = 0, entries = 0;
  Node_K::GetMatrixUsage(nodes, entries);
  CacheState_K state{0, 0, 0};
  if (pool) pool->GetState(state);
  std::printf("Matrix Usage\n");
  std::printf("%ld Nodes - %ld/%lu Matrix\n", nodes, entries, state.used);
  long skels = 0, bones = 0, boneEntries = 0;
  if (gCore->ClassMgr) {
    DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> hdls;
    gCore->ClassMgr->GetClassHdls(Name_K("Skel_K"), hdls);
    for (long i = 0; i < hdls.GetSize(); ++i) {
      const auto* skel = dynamic_cast<const Skel_K*>(gCore->ClassMgr->GetPtr(hdls[i]));
      if (!skel) continue;
      ++skels;
      if (const BoneNode_K* root = skel->GetRoot()) {
        bones = root->GetNodeCount(bones);
        boneEntries = root->GetMatrixEntryNb(boneEntries);
      }
    }
  }
  // state.used covers the whole pool, so both printed lines end with the same number, not a share
  // for nodes or bones.
  std::printf("%ld Skel - %ld Bones - %ld/%lu Matrix\n", skels, bones, boneEntries, state.used);
  std::fflush(stdout);
  return true;
}

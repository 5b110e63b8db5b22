/*
 * Owns engine objects through indexed records, hands out handles made of an index and a key,
 * indexes named resources by name id, and frees objects that a mark phase does not reach. Creation
 * pops an index from a free stack; deletion pushes it back and advances the key, so older handles
 * stop resolving. A check runs either whole, in CheckHandles, or sliced over frames by Update
 * after AsynchCheckHandles. Both reach the managers through the shared stage table, so a manager
 * must have set its entry before a check, or its mark stage is passed over.
 */
#include "engine/core/HandleManager_K.h"

#include "engine/core/BaseObject_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "engine/core/HandleStream_K.h"
#include "engine/core/Timer_K.h"
#include "engine/core/XRamManager_K.h"

namespace {

// Shared by the whole program, not held per table. The initialiser leaves each slot null, which
// RunStage takes as nothing to call.
HandleManager_K::StageCall_K gStages[HandleManager_K::kStageCount] = {};

// Indexed by Stage_K, so the order must follow that enum: entry 12 is the first shrink step
// because kShrinkAnimation is 12. A stage added to the enum needs its text at the same place here.
constexpr const char* kStageNames[HandleManager_K::kStageCount] = {
    "mark: animation manager",     "mark: sound manager",      "mark: worlds",
    "mark: script manager",        "mark: game manager",       "mark: system data",
    "mark: object banks",          "mark: material manager",   "mark: renderer",
    "mark: console",               "mark: manipulator manager", "mark: movie player",
    "shrink: animation manager",   "shrink: sound manager",    "shrink: script input manager",
    "shrink: system data",         "shrink: object banks",     "shrink: renderer",
    "shrink: manipulator manager", "shrink: script manager",   "shrink: volatile memory",
    "shrink: particle manager",    "shrink: input manager",    "shrink: global record",
    "worlds assume",               "renderer cleans its data",
};

// A stage whose manager was never created is passed over, as an empty slot
// of the record is.
void RunStage(HandleManager_K::Stage_K s) {
  if (HandleManager_K::StageCall_K call = gStages[s]) call();
}

// Called after each mark stage that runs, with the stage number; null when no test has set one.
HandleManager_K::RootMarker_K gTestRoot = nullptr;

// Keys run from 1 to 255 and then start again at 1, passing over 0: 254 gives 255, 255 gives 1.
constexpr uint8_t NextKey(uint8_t key) { return key == 255 ? 1 : static_cast<uint8_t>(key + 1); }

}  // namespace

// Returns -1 for an absent name, which cannot be mistaken for a result because the stored values
// are record indexes from 0 up.
long HandleManager_K::TableFind(const NameTable& table, uint32_t key) {
  const S32Hash_K* e = table.Find(static_cast<int32_t>(key));
  return e ? e->value : -1;
}

bool HandleManager_K::TableRemove(NameTable& table, uint32_t key) { return table.Remove(static_cast<int32_t>(key)); }

// The free stack is filled downwards so that low indexes leave first: slot 0 holds 16383 and slot
// 16383 holds 0, hence the first handle created gets index 0, the next 1.
HandleManager_K::HandleManager_K() {
  rscNames_.Resize(16);
  HandleRecDA.SetSize(kGrowth, false);
  freeStack_.SetSize(kGrowth, false);
  for (long k = 0; k < kGrowth; ++k) freeStack_[k] = static_cast<uint32_t>(kGrowth - 1 - k);
  recCount_ = kGrowth;
  freeTop_ = kGrowth;
}

// The stream's created objects and queued records belong to this table.
HandleManager_K::~HandleManager_K() { HandleStream.Reset(); }

// Call only with an empty free stack, since the new indexes are written from slot 0 up. Growing
// from 16384 to 32768 records puts 32767 in slot 0 and 16384 in slot 16383, so 16384 is handed out
// next. Returns false, with the counts unchanged, when either array cannot grow.
bool HandleManager_K::Grow() {
  const long oldCount = static_cast<long>(recCount_);
  const long newCount = oldCount + kGrowth;
  // The record array's size field bounds the table.
  if (!HandleRecDA.SetSize(newCount, false)) return false;
  // The free stack is as long as the record array because all indexes may be free at once. If it
  // cannot grow, the records go back to their old length so that the two stay equal.
  if (!freeStack_.SetSize(newCount, false)) {
    HandleRecDA.SetSize(oldCount, false);
    return false;
  }
  for (long k = 0; k < kGrowth; ++k) freeStack_[k] = static_cast<uint32_t>(newCount - 1 - k);
  recCount_ = static_cast<uint32_t>(newCount);
  freeTop_ = kGrowth;
  return true;
}

// Takes ownership of obj. When the table cannot grow, the object is deleted and the null handle
// returned, so the caller must not touch its pointer after a failure.
BaseObject_KHdl HandleManager_K::CreateNewHandle(BaseObject_K* obj, const Name_K& name, int16_t classIndex,
                                                 uint8_t flags) {
  if (!obj) return nullHandle_;
  if (freeTop_ == 0 && !Grow()) {
    ExceptionFonc_K("FreeTop>0", "HandleManager_K", __LINE__, "The handle table is full");
    delete obj;
    return nullHandle_;
  }
  // The record's key is left as the last deletion set it; resetting it here would bring old
  // handles to this index back to life.
  const long index = freeStack_[static_cast<long>(--freeTop_)];
  HandleRec_K& rec = HandleRecDA[index];
  rec.ObjPtr = obj;
  rec.Name = name;
  rec.xramBlock = -1;
  rec.classIndex = classIndex;
  // SHADOWED is decided by EnterResourceName alone, which also counts it, so a caller's bit is
  // dropped.
  rec.Flag = static_cast<uint8_t>(flags & ~HandleRec_K::SHADOWED);
  // NEW differs from UNMARKED, so an object born during a sliced check survives that check's sweep
  // even though its mark stages may be over.
  rec.mark = HandleRec_K::NEW;
  obj->SetHandle(static_cast<uint32_t>(index), rec.key);
  obj->SetName(name, false);
  // Copied before Init runs. From here on the index and this copy are used instead of rec, because
  // a handle created inside Init could grow the table and move its records.
  const BaseObject_KHdl handle = obj->GetHandle();
  obj->Init();
  // A name already taken does not undo the creation: the resource stays, shadowed, and its handle
  // is returned. The clash is reported unless resources are being updated.
  if (flags & HandleRec_K::RSC) {
    if (!EnterResourceName(index) && !gCore->UpdatingResource)
      ExceptionFonc_K("gData.UpdatingResource || bResult", "HandleManager_K", __LINE__, "");
  }
  return handle;
}

// Returns true when the record now holds the name, false when it was chained behind the holder.
// With resources 5, 9 and 12 entered under one id, the table stores 5, record 5 points to 9 and 9
// to 12; 9 and 12 carry SHADOWED.
bool HandleManager_K::EnterResourceName(long index) {
  HandleRec_K& rec = HandleRecDA[index];
  rec.sameName = -1;
  S32Hash_K entry;
  entry.key = static_cast<int32_t>(rec.Name.id);
  entry.value = static_cast<int32_t>(index);
  if (rscNames_.Insert(entry)) {
    rec.Flag &= static_cast<uint8_t>(~HandleRec_K::SHADOWED);
    return true;
  }
  // Behind the last of the name's resources, so that they keep their order.
  long last = TableFind(rscNames_, rec.Name.id);
  // The test against index keeps a record from being linked to itself, and the step limit of
  // recCount_ ends the walk even if a chain were closed into a ring.
  if (last >= 0 && last != index) {
    for (long steps = 0; HandleRecDA[last].sameName >= 0 && steps < static_cast<long>(recCount_); ++steps)
      last = HandleRecDA[last].sameName;
    HandleRecDA[last].sameName = static_cast<int32_t>(index);
  }
  rec.Flag |= HandleRec_K::SHADOWED;
  ++shadowedCount_;
  return false;
}

// Must run while rec.Name still holds the old id, as the lookup goes by it. For the chain 5, 9,
// 12: taking out 9 links 5 to 12, while taking out 5 gives the table entry to 9, which keeps its
// link to 12.
void HandleManager_K::LeaveResourceName(long index) {
  HandleRec_K& rec = HandleRecDA[index];
  const uint32_t id = rec.Name.id;
  if (rec.Flag & HandleRec_K::SHADOWED) {
    // The table holds another resource under this name: leave it alone,
    // and let the chain of the name skip this one.
    rec.Flag &= static_cast<uint8_t>(~HandleRec_K::SHADOWED);
    --shadowedCount_;
    long prev = TableFind(rscNames_, id);
    for (long steps = 0; prev >= 0 && HandleRecDA[prev].sameName != index && steps < static_cast<long>(recCount_);
         ++steps)
      prev = HandleRecDA[prev].sameName;
    if (prev >= 0 && HandleRecDA[prev].sameName == index) HandleRecDA[prev].sameName = rec.sameName;
    rec.sameName = -1;
    return;
  }
  // A record that is neither shadowed nor the holder is reported, and table and chain stay as they
  // are.
  if (TableFind(rscNames_, id) != index) {
    ExceptionFonc_K("bResult", "HandleManager_K", __LINE__, "");
    return;
  }
  TableRemove(rscNames_, id);
  const long next = rec.sameName;
  rec.sameName = -1;
  if (next < 0) return;
  // The resource of the same name that came next takes the name over, the
  // rest of the chain behind it.
  HandleRec_K& other = HandleRecDA[next];
  other.Flag &= static_cast<uint8_t>(~HandleRec_K::SHADOWED);
  --shadowedCount_;
  S32Hash_K entry;
  entry.key = static_cast<int32_t>(id);
  entry.value = static_cast<int32_t>(next);
  rscNames_.Insert(entry);
}

// A stale handle does nothing, so deleting twice is harmless. The block and the name are given up
// first because both steps need the record's fields, which are cleared right after.
void HandleManager_K::DeleteHandle(const BaseObject_KHdl& h) {
  if (!IsValid(h)) return;
  const long index = static_cast<long>(h.ID());
  HandleRec_K& rec = HandleRecDA[index];
  if (rec.xramBlock >= 0) {
    if (gCore->XRamMgr) gCore->XRamMgr->FreeBlock(rec.xramBlock);
    rec.xramBlock = -1;
  }
  if (rec.Flag & HandleRec_K::RSC) LeaveResourceName(index);
  BaseObject_K* obj = rec.ObjPtr;
  // The record is freed before the object is destroyed, so that a destructor
  // that reaches the table again finds its own handle already stale.
  rec.mark = HandleRec_K::UNMARKED;
  rec.classIndex = -1;
  rec.Name = nullName_;
  // From here the old handle fails IsValid. That also keeps an index from being pushed twice, so
  // the free stack cannot outgrow the record count.
  rec.key = NextKey(rec.key);
  rec.spare = 0;
  rec.Flag = 0;
  rec.ObjPtr = nullptr;
  freeStack_[static_cast<long>(freeTop_++)] = static_cast<uint32_t>(index);
  delete obj;
}

// Reached from GetPtr for records that have a block. The first access loads the object from its
// block and completes its links; later ones only renew the block's lock with the current frame.
// Returns null when there is no block manager or the data cannot be had.
BaseObject_K* HandleManager_K::GetPtrXRam(HandleRec_K& rec) {
  if (!(rec.Flag & HandleRec_K::XRAM)) return rec.ObjPtr;
  XRamManager_K* xram = gCore->XRamMgr;
  if (!xram) return nullptr;
  if (rec.Flag & HandleRec_K::XRAM_LOADED) {
    xram->LockBlockAt(rec.xramBlock, static_cast<long>(gCore->FrameCount));
    return rec.ObjPtr;
  }
  unsigned char* data = xram->Get(rec.xramBlock, static_cast<long>(gCore->FrameCount));
  if (!data) return nullptr;
  // Set before Load, so that resolving the same handle during the load returns the object instead
  // of starting a second load.
  rec.Flag |= HandleRec_K::XRAM_LOADED;
  BaseObject_K* obj = rec.ObjPtr;
  void* cursor = data;
  // Loads can nest when Load resolves another handle of this kind, so the outer limit is kept and
  // put back afterwards.
  const unsigned char* outerLimit = loadLimit_;
  const long size = xram->GetBlockSize(rec.xramBlock);
  loadLimit_ = data + (size > 0 ? size : 0);
  obj->Load(&cursor);
  loadLimit_ = outerLimit;
  obj->EndLoadLinks();
  obj->AfterEndLoad();
  xram->EndGet(data);
  return obj;
}

// A cursor at or past the limit gives 0 rather than a wrapped difference.
unsigned long HandleManager_K::LoadRoom(const void* cursor) const {
  if (!loadLimit_) return ~0ul;
  const auto* c = static_cast<const unsigned char*>(cursor);
  return c < loadLimit_ ? static_cast<unsigned long>(loadLimit_ - c) : 0;
}

// Cleans the object and clears the mask's bits if at least one of them was set. With XRAM_LOADED
// in the mask, the next GetPtrXRam loads the data again.
bool HandleManager_K::RemovedXRamResource(uint32_t word, uint8_t mask) {
  const BaseObject_KHdl h = U32ToHandle(word);
  if (!IsValid(h)) {
    ExceptionFonc_K("CheckKey(aGblID.Ref.ID,aGblID.Ref.Key)", "HandleManager_K", __LINE__, "");
    return false;
  }
  HandleRec_K& rec = HandleRecDA[static_cast<long>(h.ID())];
  if (!(rec.Flag & mask)) return false;
  if (rec.ObjPtr) rec.ObjPtr->Clean();
  rec.Flag &= static_cast<uint8_t>(~mask);
  return true;
}

bool HandleManager_K::ChangeHandleName(const BaseObject_KHdl& h, const Name_K& name) {
  if (!IsValid(h)) return false;
  const long index = static_cast<long>(h.ID());
  HandleRec_K& rec = HandleRecDA[index];
  if (rec.Flag & HandleRec_K::RSC) {
    ExceptionFonc_K("!(HdlRec.Flag&HandleRec_K::RSC)", "HandleManager_K", __LINE__, "");
    // Keep the resource-name table current: the old name leaves, the new one is entered.
    LeaveResourceName(index);
    HandleRecDA[index].Name = name;
    EnterResourceName(index);
    return true;
  }
  rec.Name = name;
  return true;
}

void HandleManager_K::WithdrawName(const BaseObject_KHdl& h) {
  if (!IsValid(h)) return;
  const long index = static_cast<long>(h.ID());
  HandleRec_K& rec = HandleRecDA[index];
  if (rec.Flag & HandleRec_K::RSC) {
    LeaveResourceName(index);
    // Without this, DeleteHandle would later try to take out a name the table no longer holds for
    // this record, and report it.
    rec.Flag &= static_cast<uint8_t>(~HandleRec_K::RSC);
  }
  rec.Name = Name_K();
  if (rec.ObjPtr) rec.ObjPtr->SetName(Name_K(), false);
}

// Gives a record index, not a handle, or -1; NextResourceOfName continues from it along the
// shadowed ones.
long HandleManager_K::IsResourceRef(const Name_K& name) const { return TableFind(rscNames_, name.id); }

// Returns true only on the first visit, so a caller that descends on true also ends on objects
// that refer to each other. NEW counts as not yet visited.
bool HandleManager_K::MarkHandle(const BaseObject_KHdl& h) {
  HandleRec_K* rec = GetRec(h);
  if (!rec || rec->mark == HandleRec_K::MARKED) return false;
  rec->mark = HandleRec_K::MARKED;
  return true;
}

void HandleManager_K::MarkHandles(const BaseObject_KHdl& h) {
  HandleRec_K* rec = GetRec(h);
  if (rec && rec->ObjPtr && rec->mark != HandleRec_K::MARKED) rec->ObjPtr->MarkHandles();
}

// Asks the object even when it is already marked, unlike the handle version above.
void HandleManager_K::MarkU32Handle(uint32_t word) {
  HandleRec_K* rec = GetRec(U32ToHandle(word));
  if (rec && rec->ObjPtr) rec->ObjPtr->MarkHandles();
}

uint8_t HandleManager_K::IsMarked(const BaseObject_KHdl& h) const {
  const HandleRec_K* rec = GetRec(h);
  return rec ? rec->mark : 0;
}

// A negative stage runs all twelve and returns 0. A single stage returns the next one: 11 gives
// 12, and 12, being past the last, gives -1 as the end sign Update waits for.
long HandleManager_K::MarkHandles(long stage) {
  const bool all = stage < 0;
  for (long s = all ? 0 : stage; s <= (all ? 11 : stage); ++s) {
    if (s >= kMarkStages) return -1;
    RunStage(static_cast<Stage_K>(kMarkAnimation + s));
    if (gTestRoot) gTestRoot(s);
  }
  return stage + 1;
}

void HandleManager_K::ClearMark() {
  for (long i = 0; i < static_cast<long>(recCount_); ++i) {
    HandleRec_K& rec = HandleRecDA[i];
    if (rec.ObjPtr) rec.mark = HandleRec_K::UNMARKED;
  }
}

bool HandleManager_K::DeleteIfUnmarked(long index) {
  HandleRec_K& rec = HandleRecDA[index];
  if (!rec.ObjPtr || rec.mark != HandleRec_K::UNMARKED) return false;
  DeleteHandle(BaseObject_KHdl(static_cast<uint32_t>(index), rec.key));
  return true;
}

// Returns the number of objects freed, or 0 when a sliced check is running or checks are
// forbidden. Passes repeat until one frees nothing: with five dead objects, the first pass may
// free five and the second finds none. The repeat also judges objects created during a pass, which
// carry NEW until the next ClearMark.
long HandleManager_K::CheckHandles() {
  if (asynchRunning_) return 0;
  if (checkForbidden_) {
    checkRequested_ = true;
    return 0;
  }
  long total = 0;
  bool cleaned = false;
  long deleted;
  do {
    deleted = 0;
    ClearMark();
    MarkHandles(-1);
    for (long i = 0; i < static_cast<long>(recCount_); ++i) {
      const HandleRec_K& rec = HandleRecDA[i];
      if (!rec.ObjPtr || rec.mark != HandleRec_K::UNMARKED) continue;
      // Run once per check, ahead of the first deletion, and skipped altogether when there is
      // nothing to free.
      if (!cleaned) {
        RunStage(kCleanRenderer);
        cleaned = true;
      }
      if (DeleteIfUnmarked(i)) ++deleted;
    }
    total += deleted;
  } while (deleted > 0);
  // Records the last check that freed something, not the last one run.
  if (total > 0) lastCheckFrame_ = static_cast<int32_t>(gCore->FrameCount);
  Minimize();
  collectedThisFrame = true;
  return total;
}

// Not counted: one call with false lifts any number with true. Requests made meanwhile collapse
// into a single check at the release, and a repeated true keeps a pending request.
void HandleManager_K::ForbidCheckHandles(bool forbid) {
  if (forbid) {
    if (checkForbidden_) return;
    checkRequested_ = false;
    checkForbidden_ = true;
    return;
  }
  checkForbidden_ = false;
  if (checkRequested_) {
    checkRequested_ = false;
    CheckHandles();
  }
}

// The console's wait bit also serves as a busy sign. The handle stream sets it while loading, so a
// sliced check is refused then, as its objects are not yet complete.
bool HandleManager_K::AsynchCheckHandles() {
  if (asynchRunning_) return false;
  if (ConsoleSink_K::Get().GetFlag() & kConsoleWait) return false;
  asynchRunning_ = true;
  sweepCursor_ = -1;
  asynchStage_ = 0;
  ClearMark();
  ConsoleSink_K::Get().SetFlag(ConsoleSink_K::Get().GetFlag() | kConsoleWait);
  return true;
}

void HandleManager_K::Update(float dt) {
  if (!asynchRunning_) {
    HandleStream.Update(dt);
    return;
  }
  if (sweepCursor_ < 0 && asynchStage_ >= 0) {
    // One mark stage a frame.
    if (asynchStage_ > 0) asynchStage_ = static_cast<int32_t>(MarkHandles(asynchStage_ - 1));
    if (asynchStage_ >= 0) {
      ++asynchStage_;
      return;
    }
  }
  // Also reached after a sweep has run down to -1, since asynchStage_ stays negative. The check
  // ends once this scan from the top finds no unmarked object.
  if (sweepCursor_ < 0) {
    RunStage(kAssumeWorlds);
    sweepCursor_ = -1;
    for (long i = static_cast<long>(recCount_) - 1; i >= 0; --i) {
      const HandleRec_K& rec = HandleRecDA[i];
      if (rec.ObjPtr && rec.mark == HandleRec_K::UNMARKED) {
        sweepCursor_ = static_cast<int32_t>(i);
        break;
      }
    }
    if (sweepCursor_ < 0) {
      asynchRunning_ = false;
      Minimize();
      ConsoleSink_K::Get().SetFlag(ConsoleSink_K::Get().GetFlag() & ~kConsoleWait);
      return;
    }
  }
  // A slice of the sweep within the frame's time; the clock is read every sixth deletion.
  float budget = dt;
  float last = GetAbsoluteTime();
  long deletions = 0;
  // Fewer than six deletions are never timed, so such a slice runs to the bottom. With dt at 0
  // nothing is deleted, and the sweep waits for a later frame.
  while (budget > 0.0f && sweepCursor_ >= 0) {
    if (sweepCursor_ < static_cast<int32_t>(recCount_) && DeleteIfUnmarked(sweepCursor_) && ++deletions % 6 == 0) {
      const float now = GetAbsoluteTime();
      budget -= now - last;
      last = now;
    }
    --sweepCursor_;
  }
}

void HandleManager_K::Draw(DrawInfo_K& info) { HandleStream.Draw(info); }

void HandleManager_K::Minimize() {
  rscNames_.Minimize();
  for (int step = kShrinkAnimation; step <= kShrinkRecord; ++step) RunStage(static_cast<Stage_K>(step));
}

// A later call replaces the earlier one, null empties the slot, and a stage out of range is
// ignored.
void HandleManager_K::SetStage(Stage_K stage, StageCall_K call) {
  if (stage >= 0 && stage < kStageCount) gStages[stage] = call;
}

HandleManager_K::StageCall_K HandleManager_K::GetStage(Stage_K stage) {
  return stage >= 0 && stage < kStageCount ? gStages[stage] : nullptr;
}

const char* HandleManager_K::GetStageName(Stage_K stage) {
  return stage >= 0 && stage < kStageCount ? kStageNames[stage] : "";
}

long HandleManager_K::ReportEmptyStages() {
  long empty = 0;
  for (int s = 0; s < kStageCount; ++s) {
    if (gStages[s]) continue;
    ConsoleSink_K::PrintErrorString(0, "HandleManager_K: no manager fills the collection step \"%s\"", kStageNames[s]);
    ++empty;
  }
  return empty;
}

void HandleManager_K::SetRootMarkerForTests(RootMarker_K marker) { gTestRoot = marker; }

void HandleManager_K::InvalidClassSize(long) {}

void HandleManager_K::RemoveResource(const BaseObject_KHdl&) {}

const char* HandleManager_K::GetNameStrFromId(const Name_K&) { return emptyText_; }

bool HandleManager_K::IsAsynchDelHandle(const BaseObject_KHdl& h) const {
  if (!asynchRunning_ || h.ID() >= recCount_) return false;
  const HandleRec_K& rec = HandleRecDA[static_cast<long>(h.ID())];
  return rec.key == 0 && rec.spare != 0 && rec.spare == h.Key();
}

bool HandleManager_K::CheckHandlesCommand() {
  if (gCore->ClassMgr) gCore->ClassMgr->CheckHandles();
  return true;
}

bool HandleManager_K::AsynchCheckHandlesCommand() { return gCore->ClassMgr && gCore->ClassMgr->AsynchCheckHandles(); }

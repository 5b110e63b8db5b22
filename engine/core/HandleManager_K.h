#pragma once
// The handle table: owns every engine and game object through one record per
// index, hands out handles, resolves them, indexes the named resources by name
// id and frees unreferenced objects by mark and sweep, at once or in slices
// spread over frames.
#include <cstdint>

#include "engine/core/DynArray_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/HashTableBase_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/Name_K.h"

class BaseObject_K;
class DrawInfo_K;
class HandleStream_K;

// One record of the table, per index: the object, its name and class, and
// the key that its handles must carry.
struct HandleRec_K {
  // Bits of Flag.
  enum : uint8_t {
    SHADOWED = 0x01,       // a resource whose name another resource holds in the name table
    XRAM = 0x02,           // data kept in an auxiliary-memory block
    XRAM_LOADED = 0x04,    // that data is loaded into the object
    RSC = 0x08,            // a named resource
    LOADED = 0x10,         // the resource's data has been loaded
    STREAM_QUEUED = 0x20,  // queued on the handle stream
    STREAM_DEFER = 0x40,   // data load deferred to the handle stream
  };
  // Values of mark.
  enum : uint8_t { UNMARKED = 0, MARKED = 1, NEW = 2 };

  uint8_t key = 1;
  uint8_t Flag = 0;
  uint8_t mark = 0;
  uint8_t spare = 0;
  BaseObject_K* ObjPtr = nullptr;
  Name_K Name;
  int16_t classIndex = -1;
  int16_t xramBlock = -1;
  // The next resource under the same name id: the table holds the first,
  // and the others it shadows follow from it in the order they came.
  int32_t sameName = -1;
};

class HandleManager_K : public MemObject_K {
 public:
  static constexpr long kGrowth = 16384;
  // Bit of the console's flag word that holds queued lines back.
  static constexpr uint32_t kConsoleWait = 0x20;

  using NameTable = HashTableBase_K<S32Hash_K>;

  HandleManager_K();
  virtual ~HandleManager_K();

  virtual long CheckHandles();
  virtual long MarkHandles(long stage);
  virtual void Update(float dt);
  virtual void Draw(DrawInfo_K& info);
  virtual void Minimize();
  virtual void ClearMark();
  virtual void InvalidClassSize(long classIndex);
  virtual void RemoveResource(const BaseObject_KHdl& h);
  virtual bool ChangeHandleName(const BaseObject_KHdl& h, const Name_K& name);
  // Takes a refused object's name away (its record's and its own), so that
  // no search by name finds it; the object lives on until collected.
  void WithdrawName(const BaseObject_KHdl& h);
  virtual void DeleteHandle(const BaseObject_KHdl& h);
  virtual const char* GetNameStrFromId(const Name_K& name);

  BaseObject_KHdl CreateNewHandle(BaseObject_K* obj, const Name_K& name, int16_t classIndex, uint8_t flags);

  BaseObject_K* GetPtr(const BaseObject_KHdl& h) {
    const uint32_t i = h.ID();
    if (i >= recCount_) return nullptr;
    HandleRec_K& rec = HandleRecDA[static_cast<long>(i)];
    if (rec.key != h.Key()) return nullptr;
    if (rec.xramBlock < 0) return rec.ObjPtr;
    return GetPtrXRam(rec);
  }
  BaseObject_K* GetPtrXRam(HandleRec_K& rec);

  bool IsValid(const BaseObject_KHdl& h) const {
    return h.ID() < recCount_ && HandleRecDA[static_cast<long>(h.ID())].key == h.Key();
  }
  // The record of a valid handle, or null.
  HandleRec_K* GetRec(const BaseObject_KHdl& h) {
    return IsValid(h) ? &HandleRecDA[static_cast<long>(h.ID())] : nullptr;
  }
  const HandleRec_K* GetRec(const BaseObject_KHdl& h) const {
    return IsValid(h) ? &HandleRecDA[static_cast<long>(h.ID())] : nullptr;
  }
  // The name id of a valid handle's record, else the null name.
  const Name_K& GetRecName(const BaseObject_KHdl& h) const {
    const HandleRec_K* rec = GetRec(h);
    return rec ? rec->Name : nullName_;
  }
  const Name_K& GetHandleName(const BaseObject_KHdl& h) const { return GetRecName(h); }
  // The record at a table index (as IsResourceRef gives it), or null.
  HandleRec_K* GetRecAt(long index) {
    return index >= 0 && index < static_cast<long>(recCount_) ? &HandleRecDA[index] : nullptr;
  }
  uint32_t GetRecCount() const { return recCount_; }
  uint32_t GetFreeCount() const { return freeTop_; }
  const BaseObject_KHdl& GetNullHandle() const { return nullHandle_; }

  long IsResourceRef(const Name_K& name) const;
  // After a record found by IsResourceRef, the next resource under the same
  // name id (one of another class that the first shadows), or -1.
  long NextResourceOfName(long index) const {
    const HandleRec_K* rec = index >= 0 && index < static_cast<long>(recCount_) ? &HandleRecDA[index] : nullptr;
    return rec ? rec->sameName : -1;
  }

  bool MarkHandle(const BaseObject_KHdl& h);
  void MarkHandles(const BaseObject_KHdl& h);
  void MarkU32Handle(uint32_t word);
  uint8_t IsMarked(const BaseObject_KHdl& h) const;

  void ForbidCheckHandles(bool forbid);
  bool AsynchCheckHandles();
  bool IsAsynchCheckRunning() const { return asynchRunning_; }
  bool IsAsynchDelHandle(const BaseObject_KHdl& h) const;
  bool RemovedXRamResource(uint32_t word, uint8_t mask);

  // The end of the record being read from the load cursor: the loader sets
  // it, and reads past it are refused and reported.
  void SetLoadLimit(const void* end) { loadLimit_ = static_cast<const unsigned char*>(end); }
  const void* GetLoadLimit() const { return loadLimit_; }
  // Bytes left before the limit (unbounded without one).
  unsigned long LoadRoom(const void* cursor) const;

  int32_t GetLastCheckFrame() const { return lastCheckFrame_; }

  // The collection's calls into the managers, in one fixed table: the twelve
  // mark stages and the shrink steps, each in its order, and the two single
  // steps of a check. Each manager fills its entries when it is created with
  // a call of its own operation on its slot of the record, so an operation a
  // manager lacks is a build error; the start-up reports an entry left empty.
  enum Stage_K : int {
    kMarkAnimation,
    kMarkSound,
    kMarkWorlds,
    kMarkScript,
    kMarkGames,
    kMarkSystemDatas,
    kMarkObjectBanks,
    kMarkMaterials,
    kMarkRenderer,
    kMarkConsole,
    kMarkManipulators,
    kMarkMovie,
    kShrinkAnimation,
    kShrinkSound,
    kShrinkScriptInput,
    kShrinkSystemDatas,
    kShrinkObjectBanks,
    kShrinkRenderer,
    kShrinkManipulators,
    kShrinkScript,
    kShrinkVolatile,
    kShrinkParticles,
    kShrinkInput,
    kShrinkRecord,
    // Before the sliced sweep: every active world assumes.
    kAssumeWorlds,
    // Before the first deletion of a full check: the renderer drops its cached data.
    kCleanRenderer,
    kStageCount,
  };
  static constexpr int kMarkStages = kMarkMovie + 1;
  using StageCall_K = void (*)();
  static void SetStage(Stage_K stage, StageCall_K call);
  static StageCall_K GetStage(Stage_K stage);
  static const char* GetStageName(Stage_K stage);
  // Reports every entry still empty on the console; returns their number.
  static long ReportEmptyStages();

  // Seam for tests: a root of their own, asked to mark at every stage.
  using RootMarker_K = void (*)(long stage);
  static void SetRootMarkerForTests(RootMarker_K marker);

  // Console command handlers.
  static bool CheckHandlesCommand();
  static bool AsynchCheckHandlesCommand();

  // The one handle stream, updated by Update while no asynchronous check runs.
  static HandleStream_K HandleStream;

  // Set at the end of every full collection; the frame loop reads and clears it.
  bool collectedThisFrame = false;

 protected:
  // Lookup and removal in a name-id table: the stored value, or -1.
  static long TableFind(const NameTable& table, uint32_t key);
  static bool TableRemove(NameTable& table, uint32_t key);

  // Enters a resource's name, or marks it shadowed when the name is taken.
  bool EnterResourceName(long index);
  // Takes a resource's name out of the name table when it is this record's,
  // handing the name to a shadowed resource of the same name if one lives.
  void LeaveResourceName(long index);

  bool Grow();
  // Deletes the record at index when it holds an unmarked object.
  bool DeleteIfUnmarked(long index);

  // Both arrays grow by kGrowth through SetSize; the template's granularity
  // (used only by Add) is capped by the array's packed spare count.
  static constexpr int kArrayGranularity = 16383;
  DynArray_K<HandleRec_K, kArrayGranularity, 1, 1, 4> HandleRecDA;
  DynArray_K<uint32_t, kArrayGranularity, 0, 0, 4> freeStack_;
  NameTable rscNames_;
  uint32_t recCount_ = 0;
  uint32_t freeTop_ = 0;
  long shadowedCount_ = 0;
  Name_K nullName_;
  BaseObject_KHdl nullHandle_;
  bool asynchRunning_ = false;
  bool checkForbidden_ = false;
  bool checkRequested_ = false;
  int32_t sweepCursor_ = -1;
  int32_t asynchStage_ = 0;
  int32_t lastCheckFrame_ = -1;
  char emptyText_[1] = {0};
  const unsigned char* loadLimit_ = nullptr;
};

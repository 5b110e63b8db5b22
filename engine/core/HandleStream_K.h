#pragma once
// Reads a stream file (".STR"): a big file whose resources are addressed one
// by one through a table of contents, so that each can be read from the disc
// on its own. Opening it reads every resource in table order, one resource
// per read into two alternating buffers, loads each with the class manager,
// completes the created objects in three passes and then waits for queued
// reloads of resources whose data load was deferred.
//
// The table, the index list and every sector range are checked against the
// file and the buffers; a stream file that cannot be read ends the stream
// with a console error, and the console's wait flag is always released.
#include <cstdint>

#include "engine/core/BnkLinkArray_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/core/DynArray_K.h"
#include "engine/core/GCStream_K.h"
#include "engine/core/Handle_K.h"
#include "engine/core/Name_K.h"
#include "engine/core/String_K.h"

class DrawInfo_K;

// One entry of a stream file's table of contents.
struct StrFileToc_K {
  static constexpr unsigned long kSize = 20;
  uint32_t unused = 0;
  Name_K name;
  int32_t indexPos = -1;  // position of its linked resources in the index list, -1 for none
  uint32_t first = 0;     // sectors counted from the data area; end is exclusive
  uint32_t end = 0;
};

// The fields of a stream file's header sector.
struct StrFileHeader_K {
  uint32_t nbToc = 0;
  uint32_t nbIndex = 0;
  uint32_t tocSectors = 0;
  uint32_t dataFirst = 0;
  uint32_t dataEnd = 0;
  uint32_t bufferSize[2] = {0, 0};
};

// A resource waiting to be read.
struct RscQueue_K {
  int32_t toc = -1;
  uint32_t first = 0;
  uint32_t end = 0;
  RscQueue_K* next = nullptr;
  RscQueue_K* prev = nullptr;
};

// A group of queued resources read under one priority.
struct RscOrder_K {
  float z = 0.0f;
  RscOrder_K* next = nullptr;
  RscOrder_K* prev = nullptr;
  RscQueue_K* queue = nullptr;
};

class HandleStream_K : public MemObject_K {
 public:
  static constexpr long kSector = 2048;
  static constexpr long kHistory = 10;
  // Sizes past this are refused as corrupt rather than asked of the heap.
  static constexpr uint32_t kMaxBufferSize = 256u << 20;

  enum State : int32_t {
    IDLE = 0, OPEN = 1, READ_HEADER = 2, CHECK_HEADER = 3, READ_TOC = 4, FIRST_READ = 5, LOADING = 6,
    END_LOAD = 7, AFTER_END_LOAD = 8, LOAD_DONE = 9, RELEASE = 10, WAITING = 39, RELOADING = 40,
  };

  struct Buffer {
    unsigned char* buffer = nullptr;
    uint32_t first = 0;
    uint32_t end = 0;
    RscOrder_K* order = nullptr;
    uint32_t size = 0;
  };

  // One rectangle of the debug bar, in screen pixels, with its colour.
  struct BarRect_K {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float r = 0, g = 0, b = 0, a = 0;
  };

  // The header sector as read from the disc.
  alignas(32) static unsigned char gStrFileHeader[kSector];

  HandleStream_K() = default;
  ~HandleStream_K();
  HandleStream_K(const HandleStream_K&) = delete;
  HandleStream_K& operator=(const HandleStream_K&) = delete;

  void Open(const char* path);
  void Update(float dt);
  // False when the entry cannot be queued (bad index or entry, no memory).
  bool Queue(long toc, float z, bool withLinked);
  RscOrder_K* QueueZ(float z);
  RscQueue_K* QueueRsc(RscOrder_K* order, long toc);
  bool Read();
  bool GetHeader();
  void Draw(DrawInfo_K& info);
  // The debug bar for a viewport of the given width (what Draw shows).
  void BuildBar(float width);
  // Ends whatever the stream is doing and frees everything it holds.
  void Reset();

  int32_t GetState() const { return state_; }
  int32_t GetCurrentBuffer() const { return cur_; }
  const StrFileHeader_K& GetHeaderFields() const { return header_; }
  long GetTocCount() const { return toc_.GetSize(); }
  const StrFileToc_K& GetToc(long i) const { return toc_[i]; }
  long GetIndexCount() const { return index_.GetSize(); }
  long GetCreatedCount() const { return created_.GetSize(); }
  const BaseObject_KHdl& GetCreated(long i) const { return created_[i]; }
  long GetHistoryCount() const { return nbHistory_; }
  // Read i of the history, 0 the newest.
  const Buffer& GetHistory(long i) const { return history_[i]; }
  // Number of reads started since the stream was opened.
  long GetReadCount() const { return nbReads_; }
  const Buffer& GetBuffer(int i) const { return buffers_[i]; }
  const RscOrder_K* GetFirstOrder() const { return orders_; }
  long GetQueuedCount() const { return queuePool_.GetNbUsed(); }
  long GetOrderCount() const { return orderPool_.GetNbUsed(); }
  const DynArray_K<BarRect_K, 32, 1, 1, 4>& GetBar() const { return bar_; }
  const char* GetPath() const { return path_.Get(); }

 private:
  bool CheckEntry(long toc, bool report);
  void ProcessBuffer(bool failed);
  void Handle(const RscQueue_K& q, const Buffer& b);
  bool CheckRecord(const RscQueue_K& q, const unsigned char* at, unsigned long room);
  void DropQueue(RscOrder_K* order, RscQueue_K* q, bool dequeued);
  void DropOrder(RscOrder_K* order);
  void ClearQueued(long toc);
  void FlushQueues();
  void FreeBuffers();
  bool StartRead(const Buffer& b);
  bool Pass(float dt);
  void Stop(const char* what);
  void Report(const char* format, long a = 0, long b = 0);
  void ReleaseConsole();

  DynArray_K<StrFileToc_K, 1, 1, 1, 4> toc_;
  DynArray_K<uint32_t, 32, 0, 0, 4> index_;
  int32_t state_ = IDLE;
  int32_t cur_ = 0;
  GCStream_K stream_;
  Buffer buffers_[2];
  BnkLinkArray_K<RscQueue_K> queuePool_;
  RscOrder_K* orders_ = nullptr;
  BnkLinkArray_K<RscOrder_K> orderPool_;
  String_K<256> path_;
  // Handles rather than pointers: a collection between frames may delete a
  // created object, and its handle then resolves to nothing.
  DynArray_K<BaseObject_KHdl, 32, 1, 1, 4> created_;
  int32_t passIndex_ = 0;
  Buffer history_[kHistory];
  long nbHistory_ = 0;

  StrFileHeader_K header_;
  long nbReads_ = 0;
  bool pendingRead_ = false;
  int32_t refusedReads_ = 0;
  DynArray_K<BarRect_K, 32, 1, 1, 4> bar_;
};

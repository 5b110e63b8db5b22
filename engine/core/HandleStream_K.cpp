/*
 * Loads the resources of one big file through the stream manager, as a state machine that Update
 * moves on whenever no request is in flight. Open only notes the path; later updates read the
 * header, the table of contents and then one resource per read into two alternating buffers, and
 * finish with three completion passes over the created objects. Work waits in two-level lists:
 * orders sorted by z, each holding entries sorted by first sector. The console's lines are held
 * back from Open until the passes end or the stream stops. Entries queued after that are loaded
 * again into their existing resources.
 */
#include "engine/core/HandleStream_K.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/HandleManager_K.h"
#include "engine/core/Timer_K.h"
#include "engine/core/ConsoleSink_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "engine/core/RendererLink_K.h"

// One sector, shared by all streams. It is static because the read completes in a later frame and
// its target must still exist.
alignas(32) unsigned char HandleStream_K::gStrFileHeader[HandleStream_K::kSector];
HandleStream_K HandleManager_K::HandleStream;

namespace {

// File numbers are stored high byte first, whatever the machine's own order: bytes 00 00 08 00
// give 2048.
uint32_t GetBE32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The version text fills the first 256 bytes of the header; the number fields start right behind
// it.
constexpr unsigned long kVersionSize = 256;
// A request the stream manager keeps refusing (its table full) is given up
// after this many frames.
constexpr int32_t kMaxRefusedReads = 600;
constexpr long kMaxEntries = DynArray_K<uint32_t>::kMaxSize;

}  // namespace

HandleStream_K::~HandleStream_K() { Reset(); }

void HandleStream_K::Report(const char* format, long a, long b) {
  char what[200];
  std::snprintf(what, sizeof what, format, a, b);
  ConsoleSink_K::PrintErrorString(0, "HandleStream %s: %s", path_.Get(), what);
}

void HandleStream_K::ReleaseConsole() {
  ConsoleSink_K::Get().DisableFlag(HandleManager_K::kConsoleWait);
}

// The history goes too, because its entries are copies of the buffers freed here.
void HandleStream_K::FreeBuffers() {
  for (Buffer& b : buffers_) {
    if (b.buffer) K_Free(b.buffer);
    b = Buffer();
  }
  nbHistory_ = 0;
}

// Clears the queued bit on the resource's record, which lets Queue accept it again as a linked
// resource. Does nothing if no resource of that name exists.
void HandleStream_K::ClearQueued(long toc) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm || toc < 0 || toc >= toc_.GetSize()) return;
  const long rec = cm->IsResourceRef(toc_[toc].name);
  if (rec < 0) return;
  HandleRec_K* r = cm->GetRecAt(rec);
  if (r) r->Flag &= static_cast<uint8_t>(~HandleRec_K::STREAM_QUEUED);
}

// Needs toc_ still filled, since dropping an entry looks up its resource by the table's name to
// clear the queued bit.
void HandleStream_K::FlushQueues() {
  while (orders_) {
    RscOrder_K* o = orders_;
    while (o->queue) DropQueue(o, o->queue, true);
    DropOrder(o);
  }
  for (Buffer& b : buffers_) b.order = nullptr;
  queuePool_.FreeAll();
  orderPool_.FreeAll();
}

void HandleStream_K::Reset() {
  // Closed before FreeBuffers, because a read in flight has one of the buffers as its target.
  stream_.Close();
  stream_.ClearState();
  // The states between IDLE and WAITING are those that hold the console back, so the order of the
  // state enum matters here. It is noted now because state_ is overwritten below.
  const bool held = state_ != IDLE && state_ < WAITING;
  FlushQueues();
  FreeBuffers();
  toc_.Flush();
  index_.Flush();
  created_.Flush();
  bar_.Flush();
  state_ = IDLE;
  cur_ = 0;
  passIndex_ = 0;
  pendingRead_ = false;
  refusedReads_ = 0;
  header_ = StrFileHeader_K();
  if (held) ReleaseConsole();
}

// Leaves the state at IDLE. Callers must return at once, since the buffers and the table are gone.
void HandleStream_K::Stop(const char* what) {
  ConsoleSink_K::PrintErrorString(0, "HandleStream %s: %s; the stream ends", path_.Get(), what);
  Reset();
  ReleaseConsole();
}

// Cannot report a failure: a missing file shows up in a later Update. A null path is kept as an
// empty one.
void HandleStream_K::Open(const char* path) {
  // A stream opened again starts over: the table and the queues of the
  // previous file mean nothing for the new one.
  if (state_ != IDLE || toc_.GetSize()) Reset();
  path_.StrCpy(path ? path : "");
  created_.Empty();
  nbReads_ = 0;
  state_ = OPEN;
  stream_.ClearState();
  ConsoleSink_K::Get().EnableFlag(HandleManager_K::kConsoleWait);
}

// Checks the header, allocates both buffers and starts the read of the table area. On false the
// state tells the cause: IDLE after Stop, unchanged when the version text did not match.
bool HandleStream_K::GetHeader() {
  const char* text = reinterpret_cast<const char*>(gStrFileHeader);
  const char* expected = gCore->ClassMgr ? gCore->ClassMgr->GetVersionText() : "";
  const unsigned long len = strnlen(text, kVersionSize);
  // A length of 256 means no terminator within the field; testing it first keeps strcmp from
  // running past the text.
  if (len == kVersionSize || std::strcmp(text, expected) != 0) {
    // An empty text means that nothing was read, as Update clears the first byte beforehand, so
    // only the second message applies.
    if (text[0]) {
      ExceptionFonc_K("FALSE", "HandleStream_K", __LINE__, "Wrong version of BigFile.. Rebuild them");
      ConsoleSink_K::PrintErrorString(0, "HandleStream %s: Wrong version of BigFile.. Rebuild them", path_.Get());
    }
    ExceptionFonc_K("FALSE", "HandleStream_K", __LINE__, "BigFile not found..");
    ConsoleSink_K::PrintErrorString(0, "HandleStream %s: BigFile not found..", path_.Get());
    return false;
  }
  StrFileHeader_K& h = header_;
  h.nbToc = GetBE32(gStrFileHeader + 256);
  h.nbIndex = GetBE32(gStrFileHeader + 260);
  h.tocSectors = GetBE32(gStrFileHeader + 264);
  h.dataFirst = GetBE32(gStrFileHeader + 268);
  h.dataEnd = GetBE32(gStrFileHeader + 272);
  h.bufferSize[0] = GetBE32(gStrFileHeader + 288);
  h.bufferSize[1] = GetBE32(gStrFileHeader + 292);

  // A partial last sector does not count: 5000 bytes make 2 sectors. The sums below are done in 64
  // bits so that large counts from the file cannot wrap round and pass the tests.
  const unsigned long long fileSectors = static_cast<unsigned long long>(stream_.GetFileSize()) / kSector;
  const unsigned long long tocBytes = StrFileToc_K::kSize * 1ull * h.nbToc + 4ull * h.nbIndex;
  const unsigned long long tocRoom = 1ull * h.tocSectors * kSector;
  const char* bad = nullptr;
  for (uint32_t size : h.bufferSize)
    if (size < kSector || size > kMaxBufferSize) bad = "a buffer size is out of range";
  if (!bad && (h.nbToc > static_cast<uint32_t>(kMaxEntries) || h.nbIndex > static_cast<uint32_t>(kMaxEntries)))
    bad = "the table of contents or the index list is too long";
  if (!bad && tocBytes > tocRoom) bad = "the table of contents and index list are larger than their sectors";
  if (!bad && tocRoom > h.bufferSize[0]) bad = "the table area is larger than buffer 0";
  // The 1 stands for the header's own sector. With 3 table sectors, the table takes sectors 1 to 3
  // and the data may start at 4 at the earliest.
  if (!bad && 1ull + h.tocSectors > fileSectors) bad = "the table area runs past the end of the file (truncated)";
  if (!bad && (h.dataFirst < 1ull + h.tocSectors || h.dataEnd < h.dataFirst))
    bad = "the data area overlaps the table area or ends before it starts";
  if (!bad && h.dataEnd > fileSectors) bad = "the data area runs past the end of the file (truncated)";
  if (bad) {
    Stop(bad);
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    buffers_[i].buffer =
        static_cast<unsigned char*>(K_AllocEnd(h.bufferSize[i], "Anonymous Alloc", __FILE__, __LINE__, 128));
    if (!buffers_[i].buffer) {
      // Stop also frees the first buffer when it is the second that could not be had.
      Stop("no memory for the stream's buffers");
      return false;
    }
    buffers_[i].size = h.bufferSize[i];
  }
  // Buffer 0 was checked above to hold the whole table area. With no table sectors nothing is
  // read, and the counts are then 0 as well.
  if (h.tocSectors && !stream_.Process(buffers_[0].buffer, 1, static_cast<long>(h.tocSectors))) {
    Stop("the table of contents could not be read");
    return false;
  }
  return true;
}

// An entry's sectors count from the start of the data area, with end exclusive: if the data runs
// from 4 to 10, end may be at most 6. An empty range is refused, and an indexPos of -1 means no
// linked resources.
bool HandleStream_K::CheckEntry(long toc, bool report) {
  if (toc < 0 || toc >= toc_.GetSize()) {
    if (report) Report("table entry %ld does not exist (%ld entries)", toc, toc_.GetSize());
    return false;
  }
  const StrFileToc_K& e = toc_[toc];
  const unsigned long long dataSectors = header_.dataEnd - header_.dataFirst;
  if (e.first >= e.end || e.end > dataSectors) {
    if (report) Report("table entry %ld: its sectors lie outside the data area", toc);
    return false;
  }
  if (e.indexPos != -1 && (e.indexPos < 0 || e.indexPos >= index_.GetSize())) {
    if (report) Report("table entry %ld: its index-list position is outside the list", toc);
    return false;
  }
  return true;
}

// Inserts a new order behind those of smaller or equal z, so equal ones keep their order of
// arrival: z 2 goes between 1 and 3, and a second 1 goes behind the first. Null when the pool has
// no node.
RscOrder_K* HandleStream_K::QueueZ(float z) {
  RscOrder_K* o = orderPool_.Get();
  if (!o) return nullptr;
  o->z = z;
  o->queue = nullptr;
  RscOrder_K* after = nullptr;
  for (RscOrder_K* p = orders_; p && !(p->z > z); p = p->next) after = p;
  o->prev = after;
  o->next = after ? after->next : orders_;
  if (o->next) o->next->prev = o;
  if (after)
    after->next = o;
  else
    orders_ = o;
  return o;
}

// Sorted by first sector, so that the entries of one order are read forwards through the file.
// Null when the table entry is invalid or the pool has no node.
RscQueue_K* HandleStream_K::QueueRsc(RscOrder_K* order, long toc) {
  if (!order || !CheckEntry(toc, true)) return nullptr;
  RscQueue_K* q = queuePool_.Get();
  if (!q) return nullptr;
  q->toc = static_cast<int32_t>(toc);
  q->first = toc_[toc].first;
  q->end = toc_[toc].end;
  RscQueue_K* after = nullptr;
  for (RscQueue_K* p = order->queue; p && !(p->first > q->first); p = p->next) after = p;
  q->prev = after;
  q->next = after ? after->next : order->queue;
  if (q->next) q->next->prev = q;
  if (after)
    after->next = q;
  else
    order->queue = q;
  return q;
}

// Each call makes an order of its own. True means that the entry itself was queued; a linked
// resource that is bad or unsuitable is passed over without changing the result.
bool HandleStream_K::Queue(long toc, float z, bool withLinked) {
  if (!CheckEntry(toc, true)) return false;
  RscOrder_K* order = QueueZ(z);
  if (!order) return false;
  if (!QueueRsc(order, toc)) {
    // The order is still empty here and would otherwise stay in the list.
    DropOrder(order);
    return false;
  }
  const int32_t pos = toc_[toc].indexPos;
  ClassManager_K* cm = gCore->ClassMgr;
  if (!withLinked || pos < 0 || !cm) return true;
  // The index list stores a count followed by that many table numbers: at position 10 a count of 3
  // is followed by numbers at 11 to 13, so the list needs at least 14 words.
  const uint32_t count = index_[pos];
  if (count > static_cast<uint32_t>(index_.GetSize() - pos - 1)) {
    Report("table entry %ld: its linked resources run past the index list", toc);
    return true;
  }
  for (uint32_t k = 1; k <= count; ++k) {
    const uint32_t linked = index_[pos + static_cast<long>(k)];
    if (linked >= static_cast<uint32_t>(toc_.GetSize())) {
      Report("table entry %ld: a linked resource %ld does not exist", toc, static_cast<long>(linked));
      continue;
    }
    const long rec = cm->IsResourceRef(toc_[linked].name);
    if (rec < 0) continue;
    HandleRec_K* r = cm->GetRecAt(rec);
    // Takes only resources whose data was deferred and is neither loaded nor already waiting, so
    // that a resource linked from several entries is queued once.
    if (!r || !(r->Flag & HandleRec_K::STREAM_DEFER) ||
        (r->Flag & (HandleRec_K::LOADED | HandleRec_K::STREAM_QUEUED)))
      continue;
    if (QueueRsc(order, static_cast<long>(linked))) r->Flag |= HandleRec_K::STREAM_QUEUED;
  }
  return true;
}

// Pass dequeued as true when the entry leaves without being loaded, so that its resource can be
// queued again. The node returns to the pool, so read q->next beforehand.
void HandleStream_K::DropQueue(RscOrder_K* order, RscQueue_K* q, bool dequeued) {
  if (dequeued) ClearQueued(q->toc);
  if (q->prev)
    q->prev->next = q->next;
  else
    order->queue = q->next;
  if (q->next) q->next->prev = q->prev;
  queuePool_.Release(q);
}

// The order's entries must be gone already, as they are not released here. Buffers that point to
// it are cleared because the pool may hand the node out again.
void HandleStream_K::DropOrder(RscOrder_K* order) {
  if (order->prev)
    order->prev->next = order->next;
  else
    orders_ = order->next;
  if (order->next) order->next->prev = order->prev;
  for (Buffer& b : buffers_)
    if (b.order == order) b.order = nullptr;
  orderPool_.Release(order);
}

// Turns data-relative sectors into file sectors: with the data at 4, first 0 and end 2 read
// sectors 4 and 5.
bool HandleStream_K::StartRead(const Buffer& b) {
  if (stream_.Process(b.buffer, static_cast<long>(header_.dataFirst + b.first), static_cast<long>(b.end - b.first))) {
    pendingRead_ = false;
    refusedReads_ = 0;
    return true;
  }
  // The stream manager's table is full for now: asked again next frame.
  stream_.ClearState();
  pendingRead_ = true;
  return false;
}

// Picks the first entry of the first order, dropping empty orders and entries too large on the
// way. Returns true once a buffer is assigned, even if the read was refused, since pendingRead_
// makes Update ask again. False means that nothing is queued.
bool HandleStream_K::Read() {
  for (;;) {
    RscOrder_K* o = orders_;
    if (!o) return false;
    if (!o->queue) {
      DropOrder(o);
      continue;
    }
    cur_ &= 1;
    Buffer& b = buffers_[cur_];
    RscQueue_K* q = o->queue;
    const unsigned long long bytes = (q->end - q->first) * 1ull * kSector;
    if (!b.buffer || bytes > b.size) {
      Report("table entry %ld is larger than buffer %ld; it is skipped", q->toc, cur_);
      DropQueue(o, q, true);
      continue;
    }
    b.order = o;
    b.first = q->first;
    // One resource per read; the check above makes it fit the buffer.
    b.end = q->end;
    StartRead(b);
    // Shifts the history by one so that the newest read is at 0; when it is full, the oldest falls
    // out.
    for (long i = (nbHistory_ < kHistory ? nbHistory_ : kHistory - 1); i > 0; --i) history_[i] = history_[i - 1];
    history_[0] = b;
    if (nbHistory_ < kHistory) ++nbHistory_;
    ++nbReads_;
    return true;
  }
}

// Each subtraction follows a test that keeps it from going below zero. For a size of 100 and a
// link part of 30, the data part may be at most 70. The room must cover the header itself, which
// the caller's whole sectors are there to give.
bool HandleStream_K::CheckRecord(const RscQueue_K& q, const unsigned char* at, unsigned long room) {
  const RscHeader_K h = RscHeader_K::Read(at);
  const char* bad = nullptr;
  if (h.size > room - RscHeader_K::kSize)
    bad = "its record runs past its sectors";
  else if (h.RscLinkSize > h.size || h.RscDataSize > h.size - h.RscLinkSize)
    bad = "its record's sizes do not hold together";
  else if (h.packed)
    bad = "its record is packed, which a stream file cannot hold";
  else if (h.nameId != toc_[q.toc].name.id)
    bad = "its record is of another resource";
  if (bad) ConsoleSink_K::PrintErrorString(0, "HandleStream %s: table entry %d: %s", path_.Get(), q.toc, bad);
  return !bad;
}

// During the first load it creates the object and notes it for the completion passes; afterwards
// it refills an existing one. The resource data is read in place, so it must be used before this
// buffer takes its next read.
void HandleStream_K::Handle(const RscQueue_K& q, const Buffer& b) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) return;
  BigFileRsc_K rsc;
  rsc.header = b.buffer + (q.first - b.first) * static_cast<unsigned long>(kSector);
  rsc.end = b.buffer + (q.end - b.first) * static_cast<unsigned long>(kSector);
  rsc.fileName = path_.Get();
  if (state_ == LOADING) {
    rsc.allowDefer = true;
    if (cm->LoadResource(rsc) && rsc.object) created_.Add(rsc.object->GetHandle());
    return;
  }
  // A reload: the resource exists and its data is loaded again.
  if (!CheckRecord(q, rsc.header, static_cast<unsigned long>(rsc.end - rsc.header))) {
    // ProcessBuffer drops a handled entry without clearing its queued bit, so a reload that fails
    // must clear it here.
    ClearQueued(q.toc);
    return;
  }
  rsc.allowDefer = false;
  if (!cm->LoadResourceData(rsc)) {
    ClearQueued(q.toc);
    return;
  }
  const long rec = cm->IsResourceRef(toc_[q.toc].name);
  HandleRec_K* r = rec >= 0 ? cm->GetRecAt(rec) : nullptr;
  BaseObject_K* obj = r ? r->ObjPtr : nullptr;
  if (!obj) return;
  // Reloaded objects are not in created_, so the passes would miss them; their links are completed
  // at once.
  obj->EndLoadLinks();
  obj->AfterEndLoad();
}

// Takes the entries that lie wholly within the buffer's sectors, then switches to the other buffer
// and starts the next read. A failed read costs only its entries, not the stream. With nothing
// left to read, a first load goes on to the passes and a reload back to waiting.
void HandleStream_K::ProcessBuffer(bool failed) {
  Buffer& b = buffers_[cur_];
  RscOrder_K* o = b.order;
  if (o) {
    for (RscQueue_K* q = o->queue; q;) {
      RscQueue_K* next = q->next;
      // The list is sorted by first sector, so the walk stops at an entry that ends past the
      // buffer; one that starts before it was queued later and is kept for another read.
      if (q->end > b.end) break;
      if (q->first < b.first) {
        q = next;
        continue;
      }
      if (failed)
        Report("table entry %ld could not be read; it is skipped", q->toc);
      else
        Handle(*q, b);
      // Handle may have run a load that queued more into this node; the
      // entry itself is still linked where it was.
      next = q->next;
      DropQueue(o, q, failed);
      q = next;
    }
    if (!o->queue) DropOrder(o);
  }
  b.order = nullptr;
  cur_ ^= 1;
  if (!Read()) {
    if (state_ == LOADING) {
      state_ = END_LOAD;
      passIndex_ = static_cast<int32_t>(created_.GetSize());
    } else {
      state_ = WAITING;
    }
  }
}

// Returns true when the pass is over. Until then Update calls it again each frame, with passIndex_
// carrying the progress. Without a class manager it counts as done.
bool HandleStream_K::Pass(float dt) {
  ClassManager_K* cm = gCore->ClassMgr;
  if (!cm) {
    passIndex_ = 0;
    return true;
  }
  const auto pass = state_ == END_LOAD         ? ClassManager_K::PASS_END_LOAD
                    : state_ == AFTER_END_LOAD ? ClassManager_K::PASS_AFTER_END_LOAD
                                             : ClassManager_K::PASS_LOAD_DONE;
  return cm->RunCompletionPass(created_, passIndex_, pass, dt);
}

void HandleStream_K::Update(float dt) {
  if (state_ == IDLE) return;
  stream_.Update();
  if (stream_.GetState() == Stream_K::BUSY) return;
  if (stream_.GetState() == Stream_K::FAILED) {
    stream_.ClearState();
    // Up to the table of contents a failure ends the stream, as nothing can be loaded without it;
    // later it concerns a single read.
    if (state_ <= CHECK_HEADER) {
      ExceptionFonc_K("FALSE", "HandleStream_K", __LINE__, "BigFile not found..");
      Stop("BigFile not found..");
    } else if (state_ == READ_TOC) {
      Stop("the table of contents could not be read (truncated file?)");
    } else if (state_ == LOADING || state_ == RELOADING) {
      ProcessBuffer(true);
    }
    return;
  }
  // After a refused read the stream looks idle, as if the read were done. Without this branch the
  // buffer's old contents would be processed. The 601st refusal in a row ends the stream.
  if (pendingRead_) {
    if (++refusedReads_ > kMaxRefusedReads) {
      Stop("the stream manager refuses its reads");
      return;
    }
    StartRead(buffers_[cur_]);
    return;
  }
  // Each request moves the state on at once, so a case runs when the request before it has
  // completed: READ_HEADER once the file is open, CHECK_HEADER once the sector is in.
  switch (state_) {
    case OPEN:
      if (!stream_.Open(path_.Get())) {
        stream_.ClearState();
        Stop("the file could not be opened");
        return;
      }
      state_ = READ_HEADER;
      break;
    case READ_HEADER:
      // Keeps a version text left by an earlier file from passing for this one's.
      gStrFileHeader[0] = 0;
      if (!stream_.Process(gStrFileHeader, 0, 1)) {
        // The stream manager's table is full for now: asked again next frame.
        stream_.ClearState();
        if (++refusedReads_ > kMaxRefusedReads) Stop("the stream manager refuses its reads");
        return;
      }
      refusedReads_ = 0;
      state_ = CHECK_HEADER;
      break;
    case CHECK_HEADER:
      if (GetHeader()) {
        state_ = READ_TOC;
      } else if (state_ != IDLE) {
        // A header that does not match would be read again for ever.
        Reset();
        ReleaseConsole();
      }
      break;
    case READ_TOC: {
      const unsigned char* p = buffers_[0].buffer;
      // The table is decoded out of buffer 0 here, before the first data read reuses that buffer.
      // SetSize is checked through the sizes it leaves.
      toc_.SetSize(static_cast<long>(header_.nbToc), false);
      index_.SetSize(static_cast<long>(header_.nbIndex), false);
      if (toc_.GetSize() != static_cast<long>(header_.nbToc) || index_.GetSize() != static_cast<long>(header_.nbIndex)) {
        Stop("no memory for the table of contents");
        return;
      }
      for (long i = 0; i < toc_.GetSize(); ++i, p += StrFileToc_K::kSize) {
        StrFileToc_K& e = toc_[i];
        e.unused = GetBE32(p);
        e.name = Name_K::FromID(GetBE32(p + 4));
        e.indexPos = static_cast<int32_t>(GetBE32(p + 8));
        e.first = GetBE32(p + 12);
        e.end = GetBE32(p + 16);
      }
      for (long i = 0; i < index_.GetSize(); ++i, p += 4) index_[i] = GetBE32(p);
      // Equal z keeps the orders in table sequence. Linked resources are left out because they are
      // table entries themselves and get queued by this same loop.
      for (long i = 0; i < toc_.GetSize(); ++i) Queue(i, 0.0f, false);
      cur_ = 0;
      state_ = FIRST_READ;
      break;
    }
    case FIRST_READ:
      if (Read()) {
        state_ = LOADING;
      } else {
        // Nothing to read: the passes run over nothing and the console is released.
        state_ = END_LOAD;
        passIndex_ = 0;
      }
      break;
    case LOADING:
    case RELOADING:
      ProcessBuffer(false);
      break;
    case END_LOAD:
    case AFTER_END_LOAD:
    case LOAD_DONE:
      if (Pass(dt)) {
        // Every link is resolved now, and nothing has walked them yet.
        if (state_ == END_LOAD && gCore->ClassMgr) gCore->ClassMgr->RefuseLinkLoops(created_, "handle stream");
        // Relies on END_LOAD, AFTER_END_LOAD, LOAD_DONE and RELEASE following one another in the
        // enum. The index is set back to the object count for the next pass.
        state_ = state_ + 1;
        passIndex_ = static_cast<int32_t>(created_.GetSize());
      }
      break;
    case RELEASE:
      ReleaseConsole();
      state_ = WAITING;
      break;
    case WAITING:
      // Picks up whatever Queue has added since; the table stays loaded for this.
      if (Read()) state_ = RELOADING;
      break;
    default:
      break;
  }
}

void HandleStream_K::BuildBar(float width) {
  bar_.Empty();
  if (state_ == IDLE) return;
  const float x0 = 10.0f, x1 = width - 10.0f, y0 = 100.0f, y1 = 130.0f;
  BarRect_K r;
  r = {x0, y0, x1, y1, 0.1f, 0.1f, 0.1f, 0.5f};
  bar_.Add(r);
  const float span = static_cast<float>(header_.dataEnd - header_.dataFirst);
  if (span <= 0.0f) return;
  const float scale = (x1 - x0) / span;
  for (long i = 0; i < toc_.GetSize(); ++i) {
    const StrFileToc_K& e = toc_[i];
    const bool odd = e.first & 1;
    r = {x0 + e.first * scale, y0, x0 + e.end * scale, y1, odd ? 0.5f : 0.0f, odd ? 0.0f : 0.5f, 0.0f, 0.5f};
    bar_.Add(r);
  }
  for (long i = 0; i < nbHistory_; ++i) {
    const Buffer& h = history_[i];
    // Fades with age: 0.5 for the newest read, 0.4 for the one before, and 0 from the sixth on.
    const float c = 0.5f - 0.1f * static_cast<float>(i) > 0.0f ? 0.5f - 0.1f * static_cast<float>(i) : 0.0f;
    const float a = x0 + h.first * scale, b = x0 + h.end * scale;
    r = {a, y0 - 5.0f, b, y0, c, c, c, 1.0f};
    bar_.Add(r);
    r = {a, y1, b, y1 + 2.0f, c, c, c, 1.0f};
    bar_.Add(r);
  }
}

void HandleStream_K::Draw(DrawInfo_K&) {
  // The renderer has no debug rectangles yet; the bar is kept for it.
  BuildBar(RendererLink_K::Get().GetFrameWidth());
}

/*
 * Serves file opens, reads and closes on a background thread through two tables of operations,
 * each entry moved on by its status. A request marks an entry under tableLock_ and wakes the
 * thread; the thread does the file work and marks the outcome; Heartbeat then reports it to the
 * owner and frees finished entries. Where both locks are held, tableLock_ is taken before
 * fileLock_, and new code must keep that order or the two threads can deadlock. A drive error
 * stops the service until a retry has been requested and acknowledged.
 */
#include "engine/core/StreamManager_K.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <cstring>

#include "engine/core/Exception_K.h"
#include "engine/core/Path_K.h"

// Source of the ids that tie reads to their owner. The value -1 means no id, so Read steps over
// it: after 32767 the count goes on from -32768, and on reaching -1 it moves to 0.
int16_t StreamManager_K::readId = 0;


StreamManager_K::StreamManager_K() {
  for (Event_K& e : events_)
    if (!e.Create()) ExceptionFonc_K("Event", "StreamManager_K", __LINE__, "Event::Event - unable to create event");
}

// The files are closed after Join, because until then the thread may still be using them.
StreamManager_K::~StreamManager_K() {
  quit_ = true;
  // A read that the drive never answers is cancelled, so that the thread
  // ends now rather than when (if ever) the drive comes back.
  for (int i = 0; i < kOps; ++i) openOps_[i].file.Abandon();
  if (threadStarted_) {
    thread_.Cancel();
    thread_.Join();
  }
  for (int i = 0; i < nbOpenOps_; ++i) openOps_[i].file.Close();
}

bool StreamManager_K::Init() {
  if (threadStarted_) return true;
  if (!thread_.Create([this](host::os::Thread& self) { ThreadProc(self); }, 16)) return false;
  threadStarted_ = true;
  thread_.Resume();
  return true;
}

void StreamManager_K::Wake() {
  if (threadStarted_) thread_.Wake();
}

// Queues the open and returns; true means accepted, not opened. The outcome reaches the owner from
// a later Heartbeat, through StreamOpened or Opened. The slot index becomes the owner's
// m_StreamId, by which Read and Close find the entry again.
bool StreamManager_K::Open(const char* name, BaseStream_K* owner, void*, long, long param) {
  SharedResourceGuard_K guard(tableLock_);
  String_K<256> upper;
  upper.StrCpy(name);
  strupr(upper.Get());
  int slot = -1;
  for (int i = 0; i < nbOpenOps_; ++i) {
    if (openOps_[i].status == OpenOp::Free) {
      slot = i;
      break;
    }
    if (openOps_[i].name.Get()[0] && !std::strcmp(openOps_[i].name.Get(), upper.Get())) return false;
  }
  if (slot < 0) {
    if (nbOpenOps_ == kOps) return false;
    slot = nbOpenOps_++;
  }
  // The name is converted on the main thread: the conversion reports on the
  // console, which the stream thread must not touch.
  char sys[256];
  if (!PathKDBToSys(upper.Get(), sys)) return false;
  OpenOp& op = openOps_[slot];
  if (!owner) ExceptionFonc_K("Op.openStreamInterface", "StreamManager_K", __LINE__, "");
  op.status = OpenOp::OpenRequested;
  op.name.StrCpy(upper.Get());
  op.sysName.StrCpy(sys);
  op.openParam = param;
  op.fileSize = 0;
  op.openStreamInterface = owner;
  op.closeStreamInterface = owner;
  if (owner) {
    owner->GetID().Ref.m_StreamId = static_cast<int16_t>(slot);
    owner->GetID().Ref.m_ReadId = -1;
  }
  Wake();
  return true;
}

// Accepts a read once the file is in the Opened state, which Heartbeat sets just before it calls
// StreamOpened, so an owner may read from that callback on. The buffer must stay valid until the
// owner is told. Requests are served in slot order, not in order of arrival: a new one that reuses
// slot 0 goes ahead of one waiting in slot 1.
bool StreamManager_K::Read(void* buffer, long offset, long size, BaseStream_K* owner, long param) {
  SharedResourceGuard_K guard(tableLock_);
  if (!owner) return false;
  StreamRef_K& ref = owner->GetID().Ref;
  const int openId = ref.m_StreamId;
  // A request against an operation that does not exist is never queued.
  if (openId < 0) {
    ExceptionFonc_K("openId>=0L", "StreamManager_K", __LINE__, "");
    return false;
  }
  if (openId >= nbOpenOps_) {
    ExceptionFonc_K("openId<OpenOps.GetSize()", "StreamManager_K", __LINE__, "");
    return false;
  }
  if (openOps_[openId].status != OpenOp::Opened) {
    ExceptionFonc_K("RefOp.status==OpenOp::Opened", "StreamManager_K", __LINE__, "");
    return false;
  }
  if (offset < 0 || size < 0) return false;
  int slot = -1;
  for (int i = 0; i < nbReadOps_; ++i)
    if (readOps_[i].status == ReadOp::Free) {
      slot = i;
      break;
    }
  if (slot < 0) {
    if (nbReadOps_ == kOps) return false;
    slot = nbReadOps_++;
  }
  if (ref.m_ReadId == -1) {
    ++readId;
    if (readId == -1) ++readId;
    ref.m_ReadId = readId;
  }
  ReadOp& r = readOps_[slot];
  r.status = ReadOp::Queued;
  r.openId = static_cast<int16_t>(openId);
  r.readId = ref.m_ReadId;
  r.readParam = param;
  r.buffer = static_cast<unsigned char*>(buffer);
  r.offset = static_cast<unsigned long>(offset);
  r.size = static_cast<unsigned long>(size);
  r.done = 0;
  r.owner = owner;
  Wake();
  return true;
}

// With closeFile the entry is given up and every read on the file is dropped; without it, just the
// reads carrying this owner's read id. Taking fileLock_ makes the call wait for a file operation
// in progress. The ids are copied first because ClearID is called on the owner along the way.
bool StreamManager_K::Close(BaseStream_K* owner, bool closeFile) {
  if (!owner) return true;
  StreamRef_K& ref = owner->GetID().Ref;
  if (ref.m_StreamId == -1 && ref.m_ReadId == -1) return true;
  events_[0].Wait(-1);
  SharedResourceGuard_K table(tableLock_);
  SharedResourceGuard_K files(fileLock_);
  const int openId = ref.m_StreamId;
  const int16_t ownerRead = ref.m_ReadId;
  if (closeFile && openId >= 0 && openId < nbOpenOps_) {
    OpenOp& op = openOps_[openId];
    if (!op.closeStreamInterface) {
      ExceptionBool_K(false, "Op.closeStreamInterface (%d) %s", openId, op.name.Get());
    } else if (op.closeStreamInterface->GetID().Ref.m_StreamId != openId) {
      ExceptionBool_K(false, "openId==Op.closeStreamInterface->GetID().Ref.m_StreamId (%d==%d) %s", openId,
                      op.closeStreamInterface->GetID().Ref.m_StreamId, op.name.Get());
    }
    op.name.Empty();
    op.status = OpenOp::CloseRequested;
    op.openStreamInterface = nullptr;
    if (op.closeStreamInterface) op.closeStreamInterface->ClearID();
  }
  for (int i = 0; i < nbReadOps_; ++i) {
    ReadOp& r = readOps_[i];
    if (r.status == ReadOp::Free || r.openId != openId) continue;
    if (!closeFile && r.readId != ownerRead) continue;
    // A queued read may be the one the thread is working on, so its slot stays taken as Cancelled
    // until Heartbeat frees it. The thread finds the status changed after its piece and drops the
    // result.
    r.status = r.status == ReadOp::Queued ? ReadOp::Cancelled : ReadOp::Free;
    r.openId = -1;
    r.readId = -1;
    if (r.owner) r.owner->ClearID();
    r.owner = nullptr;
  }
  owner->ClearID();
  Wake();
  return true;
}

// An owner's callback must not call this in synchronous mode: Heartbeat holds tableLock_ during
// callbacks, so the thread could not serve the queue and the wait would run to its deadline.
bool StreamManager_K::Update(float dt) {
  if (synchronous_ && threadStarted_) {
    // Reproducible runs: what was asked for is served before the frame goes
    // on, so a load takes the same frames every run. The frame sleeps until
    // the thread's passes have served it, for a bounded time, so that a drive
    // that never answers cannot hold the program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSynchronousWaitMs);
    std::unique_lock<std::mutex> lock(passMutex_);
    passDone_.wait_until(lock, deadline, [this] { return !HasWork(); });
  }
  return Heartbeat(dt);
}

// Returns false, delivering nothing, while a drive error stands and no new retry is asked for.
// With a retry, failed reads are queued again and their files marked for reopening before
// retryAck_ lets the thread go on. A read keeps its done count, so it continues at the piece that
// failed.
bool StreamManager_K::Heartbeat(float) {
  SharedResourceGuard_K guard(tableLock_);
  if (error_ != 0 && (!retryRequested_ || retryAck_)) return false;
  for (int i = 0; i < nbReadOps_; ++i) {
    ReadOp& r = readOps_[i];
    switch (r.status) {
      case ReadOp::Complete: {
        // Freed before the callback, so that the owner can queue its next read from inside
        // StreamReaded, even in this same slot.
        r.status = ReadOp::Free;
        BaseStream_K* owner = r.owner;
        if (owner) owner->StreamReaded(static_cast<long>(r.size), r.readParam);
        break;
      }
      case ReadOp::Failed:
        r.status = ReadOp::Queued;
        if (r.openId >= 0 && r.openId < nbOpenOps_) openOps_[r.openId].status = OpenOp::ReopenRequested;
        break;
      case ReadOp::Cancelled: r.status = ReadOp::Free; break;
      case ReadOp::Refused: {
        r.status = ReadOp::Free;
        BaseStream_K* owner = r.owner;
        r.owner = nullptr;
        if (owner) owner->Readed(FILE_ERR_GENERIC, 0, r.readParam);
        break;
      }
      default: break;
    }
  }
  for (int i = 0; i < nbOpenOps_; ++i) {
    OpenOp& op = openOps_[i];
    switch (op.status) {
      case OpenOp::OpenFailed: op.status = OpenOp::OpenRequested; break;
      case OpenOp::OpenedNotTold: {
        op.status = OpenOp::Opened;
        BaseStream_K* owner = op.openStreamInterface;
        // Cleared once the owner is told: a file reopened after a drive error passes through this
        // state again and must not be announced twice.
        op.openStreamInterface = nullptr;
        if (owner) owner->StreamOpened(op.fileSize, op.openParam);
        break;
      }
      case OpenOp::Closed: op.status = OpenOp::Free; break;
      case OpenOp::Missing: {
        if (op.openFailure == ENOENT)
          std::fprintf(stderr, "StreamManager_K: file not found: %s\n", op.name.Get());
        else
          std::fprintf(stderr, "StreamManager_K: cannot open %s: %s\n", op.name.Get(),
                       FileHdl_K::OpenFailureText(op.openFailure));
        op.status = OpenOp::Free;
        op.name.Empty();
        BaseStream_K* owner = op.openStreamInterface;
        op.openStreamInterface = nullptr;
        op.closeStreamInterface = nullptr;
        if (owner) {
          owner->ClearID();
          owner->Opened(FILE_ERR_GENERIC, 0, op.openParam);
        }
        break;
      }
      default: break;
    }
  }
  if (retryRequested_) {
    retryAck_ = true;
    retryRequested_ = false;
    Wake();
  }
  return true;
}

void StreamManager_K::RequestRetry() {
  if (!retryAck_) retryRequested_ = true;
}

// The flag makes repeated calls harmless but does not count them: one Resume undoes two Suspends.
void StreamManager_K::Suspend() {
  if (suspended_) return;
  suspended_ = true;
  thread_.Suspend();
}

void StreamManager_K::Resume() {
  if (!suspended_) return;
  suspended_ = false;
  thread_.Resume();
}

// During an unacknowledged error this reports no work, so a synchronous Update does not wait for a
// stopped thread. An acknowledged retry counts as work by itself, since a pass has to run to clear
// the error.
bool StreamManager_K::HasWork() {
  SharedResourceGuard_K guard(tableLock_);
  if (error_ != 0 && !retryAck_) return false;
  for (int i = 0; i < nbOpenOps_; ++i) {
    int s = openOps_[i].status;
    if (s == OpenOp::OpenRequested || s == OpenOp::ReopenRequested || s == OpenOp::CloseRequested) return true;
  }
  for (int i = 0; i < nbReadOps_; ++i)
    if (readOps_[i].status == ReadOp::Queued) return true;
  return retryAck_;
}

void StreamManager_K::ThreadProc(host::os::Thread& self) {
  while (!quit_ && !self.IsCancelled()) {
    Thread();
    {
      // Taken so that a frame waiting for the pass cannot miss its end.
      std::lock_guard<std::mutex> lock(passMutex_);
    }
    passDone_.notify_all();
    // With more pieces queued the thread keeps the processor: on a busy host a
    // yield can cost a whole time slice for every piece read.
    if (HasWork()) {
      self.ParkIfSuspended();
      continue;
    }
    self.Yield();
    // Nothing to do: sleep until a request wakes us (a short time-out keeps
    // the thread honest should a wake be missed).
    if (!HasWork()) self.SleepTicks(host::os::kTickRate / 100);
  }
}

// One pass serves the waiting opens and closes, then at most one piece of one read, so that new
// requests get their turn between the pieces of a long read. File work is done without tableLock_
// where it may take time, and the status is tested again afterwards because Close may have changed
// it meanwhile.
void StreamManager_K::Thread() {
  if (error_ != 0 && !retryAck_) return;
  lastError_ = 0;
  for (int i = 0; lastError_ == 0; ++i) {
    int status;
    {
      SharedResourceGuard_K guard(tableLock_);
      if (i >= nbOpenOps_) break;
      status = openOps_[i].status;
    }
    OpenOp& op = openOps_[i];
    if (status == OpenOp::ReopenRequested) {
      bool ok = op.file.Close();
      SharedResourceGuard_K guard(tableLock_);
      if (ok)
        op.status = OpenOp::OpenRequested;
      else
        lastError_ = FILE_ERR_GENERIC;
      // The loop's ++i cancels this step back, so a reopened file goes from ReopenRequested
      // through OpenRequested to OpenedNotTold within one pass, ahead of the reads that wait for
      // it.
      --i;  // look at the same entry again
    } else if (status == OpenOp::CloseRequested) {
      {
        SharedResourceGuard_K files(fileLock_);
        op.file.Close();
      }
      SharedResourceGuard_K guard(tableLock_);
      if (op.status == OpenOp::CloseRequested) op.status = OpenOp::Closed;
    } else if (status == OpenOp::OpenRequested) {
      char sys[256];
      {
        SharedResourceGuard_K guard(tableLock_);
        std::snprintf(sys, sizeof sys, "%s", op.sysName.Get());
      }
      // A file that cannot be opened is the caller's mistake or the host's
      // refusal, not a disc fault (opening never touches the drive): its
      // owner is told why and the service goes on.
      bool ok = false;
      long size = 0;
      long error = 0;
      int failure = 0;
      {
        SharedResourceGuard_K files(fileLock_);
        ok = op.file.Open(sys, FileHdl_K::MODE_READ);
        error = static_cast<long>(op.file.GetError());
        failure = op.file.GetOpenFailure();
        if (ok) size = op.file.GetSize();
      }
      SharedResourceGuard_K guard(tableLock_);
      if (op.status == OpenOp::OpenRequested) {
        if (!ok && failure) {
          op.openFailure = failure;
          op.status = OpenOp::Missing;
        } else if (ok) {
          op.fileSize = size;
          op.status = OpenOp::OpenedNotTold;
        } else {
          lastError_ = error ? error : long{FILE_ERR_GENERIC};
          op.status = OpenOp::OpenFailed;
        }
      } else if (ok) {
        SharedResourceGuard_K files(fileLock_);
        op.file.Close();
      }
      --i;
    }
  }
  if (lastError_ == 0) {
    ReadOp* r = nullptr;
    unsigned long piece = 0, at = 0;
    unsigned char* dst = nullptr;
    OpenOp* op = nullptr;
    {
      SharedResourceGuard_K guard(tableLock_);
      for (int i = 0; i < nbReadOps_; ++i)
        if (readOps_[i].status == ReadOp::Queued && readOps_[i].openId >= 0 && readOps_[i].openId < nbOpenOps_) {
          r = &readOps_[i];
          break;
        }
      if (r) {
        // For a read at offset 4096 with 2048 bytes done, the next piece starts at 6144 in the
        // file and at buffer + 2048. A read of size 0 gives an empty piece, which completes
        // without touching the file.
        piece = r->size - r->done;
        if (piece > kPiece) piece = kPiece;
        at = r->offset + r->done;
        dst = r->buffer + r->done;
        op = &openOps_[r->openId];
      }
    }
    if (r) {
      bool ok = false;
      bool refused = false;
      {
        SharedResourceGuard_K files(fileLock_);
        if (piece == 0) {
          ok = true;
        } else if (op->file.Seek(static_cast<long>(at), 0) == static_cast<long>(at)) {
          ok = op->file.Read(dst, static_cast<long>(piece)) == static_cast<long>(piece);
        }
        if (!ok) {
          // One piece of 2048 bytes at 4096 in a file of 5000 would end at 6144, so the read is
          // refused and its owner told. Other failures count as drive errors and wait for a retry.
          const unsigned long e = op->file.GetError();
          // Bytes the file does not have: a failure of the request, not of the disc.
          refused = e == FILE_ERR_GENERIC && at + piece > static_cast<unsigned long>(op->file.GetSize());
          if (!refused) lastError_ = static_cast<long>(e ? e : (unsigned long){FILE_ERR_GENERIC});
        }
      }
      SharedResourceGuard_K guard(tableLock_);
      if (r->status == ReadOp::Queued) {
        if (ok) {
          r->done += piece;
          if (r->done == r->size) r->status = ReadOp::Complete;
        } else if (refused) {
          std::fprintf(stderr, "StreamManager_K: read past the end of %s (%lu bytes at %lu)\n", op->name.Get(),
                       r->size, r->offset);
          r->status = ReadOp::Refused;
        } else {
          r->status = ReadOp::Failed;
        }
      }
    }
  }
  // The acknowledgement is used up even when the pass failed, so each further attempt needs a new
  // RequestRetry. A pass without failure sets error_ back to 0.
  retryAck_ = false;
  error_ = lastError_;
}

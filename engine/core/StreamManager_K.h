#pragma once
// The one asynchronous file service: clients ask for files to be opened and
// byte ranges to be read; the stream thread does the disc work, and the main
// thread calls the owners back once a frame in Update. A disc error stops the
// service until a retry is asked for, so a removed disc pauses loading
// instead of losing it.
//
// The thread sleeps while it has nothing to do and is woken by every request.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>

#include "engine/core/BaseStream_K.h"
#include "engine/core/FileHdl_K.h"
#include "engine/core/Memory_K.h"
#include "engine/core/SharedResource_K.h"
#include "engine/core/String_K.h"
#include "host/os/Os.h"

struct OpenOp {
  enum Status : int32_t {
    OpenRequested = 0, ReopenRequested = 1, OpenFailed = 2, OpenedNotTold = 3,
    Opened = 4, CloseRequested = 5, Closed = 6, Free = 7,
    // A file that cannot be opened (none of that name, a folder in its
    // place, refused by the host): no disc error, its owner is told, then
    // the entry is freed.
    Missing = 8,
  };
  int32_t status = Free;
  String_K<256> name;
  String_K<256> sysName;  // the name in the system form, made when queued
  FileHdl_K file;
  long openParam = 0;
  long fileSize = 0;
  int openFailure = 0;  // the host's reason when Missing
  BaseStream_K* openStreamInterface = nullptr;
  BaseStream_K* closeStreamInterface = nullptr;
};

struct ReadOp {
  enum Status : int32_t {
    Queued = 0, Failed = 1, Complete = 2, Cancelled = 3, Free = 4,
    // A read that asked for bytes the file does not have: the owner is told.
    Refused = 5,
  };
  int32_t status = Free;
  int16_t openId = -1;
  int16_t readId = -1;
  long readParam = 0;
  unsigned char* buffer = nullptr;
  unsigned long offset = 0;
  unsigned long size = 0;
  unsigned long done = 0;
  BaseStream_K* owner = nullptr;
};

class StreamManager_K : public MemObject_K {
 public:
  static constexpr int kOps = 32;
  static constexpr unsigned long kPiece = 1u << 20;
  // The longest a synchronous frame waits for the thread.
  static constexpr int kSynchronousWaitMs = 250;

  StreamManager_K();
  virtual ~StreamManager_K();

  virtual bool Init();
  bool Open(const char* name, BaseStream_K* owner, void* unused1 = nullptr, long unused2 = 0, long param = -1);
  bool Read(void* buffer, long offset, long size, BaseStream_K* owner, long param);
  bool Close(BaseStream_K* owner, bool closeFile);
  virtual bool Update(float dt);
  virtual void Suspend();
  virtual void Resume();

  // The disc error of the thread's last pass; 0 when it went well.
  long GetError() const { return error_; }
  // Asked for by the error overlay while the acknowledgement is clear.
  void RequestRetry();
  bool IsRetryAcknowledged() const { return retryAck_; }
  bool IsRetryRequested() const { return retryRequested_; }

  // In a fixed-frame run each Update first waits for the thread to serve what
  // is queued, so that loads take the same number of frames every run.
  void SetSynchronous(bool on) { synchronous_ = on; }

  // One pass of the stream thread (public for tests that step it by hand).
  void Thread();
  // Whether the thread has work (tests and the thread's sleep use it).
  bool HasWork();

  static int16_t readId;

 private:
  bool Heartbeat(float dt);
  void ThreadProc(host::os::Thread& self);
  void Wake();

  bool suspended_ = false;
  bool synchronous_ = false;
  std::atomic<bool> quit_{false};
  std::atomic<bool> retryRequested_{false};
  std::atomic<bool> retryAck_{false};
  std::atomic<long> error_{0};
  long lastError_ = 0;
  SharedResource_K tableLock_;
  SharedResource_K fileLock_;
  Event_K events_[2];
  ReadOp readOps_[kOps];
  int nbReadOps_ = 0;
  OpenOp openOps_[kOps];
  int nbOpenOps_ = 0;
  host::os::Thread thread_;
  bool threadStarted_ = false;
  // Told at the end of every pass of the thread.
  std::mutex passMutex_;
  std::condition_variable passDone_;
};

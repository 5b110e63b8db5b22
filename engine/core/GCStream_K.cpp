#include "engine/core/GCStream_K.h"

#include "engine/core/StreamManager_K.h"
#include "engine/core/Timer_K.h"
#include "engine/core/CoreGlobals_K.h"

float GCStream_K::lastOpenTime = 0.0f;

GCStream_K::~GCStream_K() { Close(); }

bool GCStream_K::Open(const char* name) {
  state_ = BUSY;
  StreamManager_K* sm = gCore->StreamMgr;
  if (!sm || !sm->Open(name, this, nullptr, 0, -1)) {
    // A full table (or no manager) leaves the stream busy, as the manager's
    // other clients expect; the owner decides how long to wait.
    return false;
  }
  open_ = true;
  return true;
}

bool GCStream_K::Process(void* buffer, long first, long count) {
  state_ = BUSY;
  StreamManager_K* sm = gCore->StreamMgr;
  return sm && sm->Read(buffer, first * kSector, count * kSector, this, -1);
}

void GCStream_K::Close() {
  if (!open_) return;
  open_ = false;
  if (gCore->StreamMgr) gCore->StreamMgr->Close(this, true);
}

void GCStream_K::Opened(long error, long size, long) {
  if (error) {
    state_ = FAILED;
    error_ = 1;
    return;
  }
  fileSize_ = static_cast<int32_t>(size);
  state_ = IDLE;
  lastOpenTime = GetAbsoluteTime();
}

void GCStream_K::Readed(long error, long, long) {
  if (error) {
    state_ = FAILED;
    error_ = 1;
    return;
  }
  state_ = IDLE;
  error_ = 0;
}

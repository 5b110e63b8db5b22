#include "engine/core/FileHdl_K.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/Exception_K.h"
#include "engine/core/StreamManager_K.h"
#include "engine/core/String_K.h"
#include "engine/core/CoreGlobals_K.h"

namespace {

using host::disc::State;

constexpr unsigned long kAlign = host::disc::kAlign;
inline unsigned long RoundToDiscAlign(unsigned long n) { return (n + kAlign - 1) & ~(kAlign - 1); }

bool EndsWith(const char* s, const char* tail) {
  std::size_t n = std::strlen(s), m = std::strlen(tail);
  return n >= m && !std::memcmp(s + n - m, tail, m);
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits on the drive are cut in slices of this length to look at what may end
// them; they never poll in between.
constexpr uint32_t kWaitSliceMs = 100;

bool SystemRequestPending() { return ResetPressed || WiiShutDownPressed || WiiReturnMenuPressed; }

// The disc check's statics: one test read can stay in flight across calls,
// and so can a disc check that the drive has not answered yet.
std::atomic<int> DiskIsOK{-1};
std::mutex DiskIsOKMutex;
std::condition_variable DiskIsOKAnswered;
host::disc::CommandBlock DiskCheckBlock;
// How long a disc check may stay unanswered before the disc counts as not
// good: a drive that never answers must not hold the power button.
constexpr int kCheckAnswerMs = 250;
host::disc::File CurrentDvdInfo;
alignas(32) unsigned char CheckDiskBuffer[32];
bool CheckDiskStatus = false;
long CheckDiskError = 0;

}  // namespace

unsigned long FileErrorOfState(State state) {
  switch (state) {
    case State::Fatal: return FILE_ERR_FATAL;
    case State::NoDisc: return FILE_ERR_NO_DISC;
    case State::CoverOpen: return FILE_ERR_COVER_OPEN;
    case State::WrongDisc: return FILE_ERR_WRONG_DISC;
    case State::Retry: return FILE_ERR_RETRY;
    default: return FILE_ERR_GENERIC;
  }
}

FileHdl_K::~FileHdl_K() { Close(); }

bool FileHdl_K::GetRealFileName(const char* name, char* out, std::size_t outSize) {
  String_K<512> real;
  real.StrCpy(name ? name : "");
  for (char* p = real.Get(); *p; ++p)
    if (*p == '\\') *p = '/';
  strupr(real.Get());
  std::snprintf(out, outSize, "%s", real.Get());
  const char* n = real.Get();
  const std::size_t len = std::strlen(n);
  const uint32_t flags = gCore->PlatformFlags;
  if (flags & PLF_DISC_ONLY) return !((flags & 0x400) && EndsWith(n, ".TSC"));
  const char* last4 = len >= 4 ? n + len - 4 : n;
  const bool host = EndsWith(n, ".TSC") || EndsWith(n, ".REV") || std::strstr(last4, ".GC") || EndsWith(n, ".H");
  return !host;
}

bool FileHdl_K::Open(const char* name, unsigned long mode) {
  if (IsOpened()) ExceptionFonc_K("!IsOpened()", "FileHdl_K", __LINE__, "");
  error_ = FILE_OK;
  if (IsOpened()) return true;
  char real[512];
  const bool onDisc = GetRealFileName(name, real, sizeof real);
  openFailure_ = 0;
  if ((mode & MODE_READ) && onDisc) {
    const int32_t entry = host::disc::PathToEntry(real, &openFailure_);
    if (entry >= 0 && host::disc::Open(entry, disc_, &openFailure_)) {
      entry_ = entry;
      position_ = 0;
    } else {
      Close();
      SetError(FILE_ERR_GENERIC);
    }
  } else {
    // Host files live under the disc root too: nothing outside it is reached.
    std::string path;
    openFailure_ = ENOENT;
    if (host::disc::ResolveHostPath(real, path, (mode & MODE_WRITE) && !(mode & MODE_READ))) {
      host_ = std::fopen(path.c_str(), (mode & MODE_READ) ? "rb" : "wb");
      openFailure_ = host_ ? 0 : errno;
    }
  }
  error_ = IsOpened() ? FILE_OK : FILE_ERR_GENERIC;
  return IsOpened();
}

const char* FileHdl_K::OpenFailureText(int failure) {
  switch (failure) {
    case 0: return "no failure";
    case ENOENT: return "no file of that name on the disc";
    case EISDIR: return "a folder is in its place";
    case EINVAL: return "not a regular file, or a refused name";
    case EFBIG: return "too large for the disc";
    default: return std::strerror(failure);
  }
}

void FileHdl_K::SetError(unsigned long code) {
  if (code == FILE_OK) return;
  error_ = code;
  if (code != FILE_ERR_GENERIC || entry_ == -1) return;
  State s;
  while ((s = host::disc::WaitBlock(disc_.Block(), kWaitSliceMs)) == State::Busy || s == State::Waiting)
    if (abandoned_) host::disc::Cancel(disc_);
  switch (s) {
    case State::Fatal:
    case State::NoDisc:
    case State::CoverOpen:
    case State::WrongDisc:
    case State::Retry: error_ = FileErrorOfState(s); break;
    default: break;
  }
}

// The thread sleeps until the drive ends the command; the slices only let it
// see that the handle was abandoned meanwhile.
bool FileHdl_K::WaitCommand() {
  for (;;) {
    State s = host::disc::WaitBlock(disc_.Block(), kWaitSliceMs);
    if (s == State::Done) return true;
    if (s == State::Busy || s == State::Waiting) {
      if (abandoned_) host::disc::Cancel(disc_);
      continue;
    }
    error_ = FileErrorOfState(s);
    return false;
  }
}

void FileHdl_K::Abandon() {
  abandoned_ = true;
  host::disc::Cancel(disc_);
}

long FileHdl_K::Read(void* buffer, long size) {
  if (size < 0) return -1;
  if (size == 0) return 0;
  if (host_) {
    std::size_t got = std::fread(buffer, 1, static_cast<std::size_t>(size), host_);
    if (got != static_cast<std::size_t>(size)) {
      error_ = FILE_ERR_GENERIC;
      return -1;
    }
    return size;
  }
  if (entry_ == -1 || abandoned_) {
    error_ = FILE_ERR_GENERIC;
    return -1;
  }
  const unsigned long pos = static_cast<unsigned long>(position_);
  // A read that asks for bytes past the end of the file is a failure, never
  // a success with missing data.
  if (pos + static_cast<unsigned long>(size) > disc_.Length()) {
    error_ = FILE_ERR_GENERIC;
    return -1;
  }
  // The drive transfers whole units, but the caller gets only the bytes it
  // asked for: a buffer sized to the request (a line's lip-sync bytes) may end
  // inside a unit, and the drive's rounding must not write past it. The whole
  // units of an aligned request go straight into the buffer; the rest comes
  // through a unit-sized buffer of our own.
  const bool aligned = (pos % kAlign) == 0 && (reinterpret_cast<uintptr_t>(buffer) % kAlign) == 0;
  const unsigned long direct = aligned ? static_cast<unsigned long>(size) & ~(kAlign - 1) : 0;
  if (direct) {
    if (!host::disc::ReadAsync(disc_, buffer, direct, pos, 2)) {
      error_ = FILE_ERR_GENERIC;
      return -1;
    }
    if (!WaitCommand()) return -1;
  }
  if (direct < static_cast<unsigned long>(size)) {
    // The units around the rest of the range are read into a buffer of our
    // own and the bytes asked for copied. This runs on the stream thread, so
    // the engine heap is not used.
    const unsigned long from = pos + direct;
    const unsigned long first = from & ~(kAlign - 1);
    const unsigned long span = RoundToDiscAlign(pos + static_cast<unsigned long>(size)) - first;
    void* bounce = std::aligned_alloc(kAlign, span);
    if (!bounce) {
      error_ = FILE_ERR_GENERIC;
      return -1;
    }
    bool ok = host::disc::ReadAsync(disc_, bounce, span, first, 2);
    if (!ok) error_ = FILE_ERR_GENERIC;
    if (ok) ok = WaitCommand();
    if (ok)
      std::memcpy(static_cast<unsigned char*>(buffer) + direct, static_cast<unsigned char*>(bounce) + (from - first),
                  static_cast<std::size_t>(static_cast<unsigned long>(size) - direct));
    std::free(bounce);
    if (!ok) return -1;
  }
  position_ += size;
  return size;
}

long FileHdl_K::Write(const void* data, long size) {
  if (host_ && size > 0) std::fwrite(data, 1, static_cast<std::size_t>(size), host_);
  return size;
}

long FileHdl_K::Seek(long offset, long whence) {
  if (host_) {
    std::fseek(host_, offset, static_cast<int>(whence));
    return std::ftell(host_);
  }
  if (entry_ == -1 || abandoned_ || offset < 0 || static_cast<unsigned long>(offset) > disc_.Length()) {
    error_ = FILE_ERR_GENERIC;
    return -1;
  }
  // Already there (the usual case of pieces read in order): no drive command.
  if (offset == position_) return offset;
  // The drive seeks whole units; an offset inside a unit is kept for the read.
  const unsigned long unit = static_cast<unsigned long>(offset) & ~(kAlign - 1);
  if (!host::disc::SeekAsync(disc_, unit, 2)) {
    error_ = FILE_ERR_GENERIC;
    return -1;
  }
  if (!WaitCommand()) return -1;
  position_ = offset;
  return offset;
}

long FileHdl_K::GetSize() {
  if (host_) {
    long here = std::ftell(host_);
    std::fseek(host_, 0, SEEK_END);
    long size = std::ftell(host_);
    std::fseek(host_, here, SEEK_SET);
    return size;
  }
  if (entry_ == -1) return 0;
  if (disc_.Length() == 0) SetError(FILE_ERR_GENERIC);
  return static_cast<long>(disc_.Length());
}

bool FileHdl_K::Close() {
  bool ok = true;
  if (host_) {
    ok = std::fclose(host_) == 0;
    host_ = nullptr;
  }
  if (entry_ != -1) {
    ok = host::disc::Close(disc_);
    entry_ = -1;
  }
  position_ = 0;
  return ok;
}

bool FileHdl_K::DoFileExists(const char* name) {
  char real[512];
  if (GetRealFileName(name, real, sizeof real)) return host::disc::PathToEntry(real) >= 0;
  std::string path;
  if (!host::disc::ResolveHostPath(real, path, false)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

long FileHdl_K::CheckDisk(bool quick) {
  int retries = 0, fatals = 0;
  for (;;) {
    // A check still queued from an earlier call is waited for, not doubled.
    const State pending = host::disc::GetBlockState(DiskCheckBlock);
    if (pending != State::Busy && pending != State::Waiting) {
      DiskIsOK = -1;
      if (!host::disc::CheckDiscAsync(DiskCheckBlock, [](int32_t result, host::disc::CommandBlock&) {
            {
              std::lock_guard<std::mutex> lock(DiskIsOKMutex);
              DiskIsOK = result > 0;
            }
            DiskIsOKAnswered.notify_all();
          }))
        DiskIsOK = 0;
    }
    {
      std::unique_lock<std::mutex> lock(DiskIsOKMutex);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCheckAnswerMs);
      while (DiskIsOK == -1) {
        if (CheckDiskStatus && SystemRequestPending()) return CheckDiskError;
        if (DiskIsOKAnswered.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                                     std::chrono::milliseconds(kWaitSliceMs))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline)
          break;
      }
    }
    if (DiskIsOK == -1) {
      // Unanswered: the disc is not known good. The quick form says so; the
      // full one gives up when the program is asked to stop.
      if (quick || SystemRequestPending()) return CheckDiskError = FILE_ERR_WRONG_DISC;
      continue;
    }
    if (DiskIsOK == 1) {
      if (CheckDiskStatus) host::disc::Close(CurrentDvdInfo);
      CheckDiskStatus = false;
      CheckDiskError = 0;
      return 0;
    }
    if (quick) {
      CheckDiskError = FILE_ERR_WRONG_DISC;
      return CheckDiskError;
    }
    if (!CheckDiskStatus) {
      const int32_t entry = host::disc::PathToEntry("USER.TSC");
      if (entry < 0 || (!CurrentDvdInfo.IsOpen() && !host::disc::Open(entry, CurrentDvdInfo)) ||
          !host::disc::ReadAsync(CurrentDvdInfo, CheckDiskBuffer, 32, 0, 0)) {
        Sleep(300);
        continue;
      }
    }
    if (CheckDiskError == 0) {
      long streamError = 0;
      if (gCore->StreamMgr) streamError = gCore->StreamMgr->GetError();
      if (streamError) {
        CheckDiskError = streamError;
      } else {
        switch (host::disc::GetDriveState()) {
          case State::Fatal: CheckDiskError = 6; break;
          case State::NoDisc:
          case State::MotorStopped: CheckDiskError = 2; break;
          case State::CoverOpen: CheckDiskError = 5; break;
          case State::WrongDisc: CheckDiskError = 3; break;
          case State::Retry: CheckDiskError = 4; break;
          default: break;
        }
      }
    }
    State s;
    while ((s = host::disc::WaitBlock(CurrentDvdInfo.Block(), kWaitSliceMs)) == State::Busy || s == State::Waiting) {
      // A test read that never ends must not hold a shut-down either.
      if (SystemRequestPending()) return CheckDiskError;
      if (CheckDiskError != 0) return CheckDiskError;
    }
    CheckDiskStatus = true;
    switch (s) {
      case State::Done:
        host::disc::Close(CurrentDvdInfo);
        CheckDiskStatus = false;
        CheckDiskError = 0;
        return 0;
      case State::NoDisc:
      case State::MotorStopped: return CheckDiskError = 2;
      case State::CoverOpen: return CheckDiskError = 5;
      case State::WrongDisc: return CheckDiskError = 3;
      case State::Retry:
        CheckDiskError = 4;
        if (++retries >= 5) return 4;
        Sleep(200);
        break;
      case State::Fatal:
        CheckDiskError = 6;
        if (++fatals >= 5) return 6;
        Sleep(200);
        break;
      default: Sleep(300); break;
    }
    CheckDiskStatus = false;  // the ended test read is not in flight any more
  }
}

#pragma once
// The platform file handle: opens a file of the game disc (through the host's
// disc drive) or of the host itself, reads, seeks and sizes it. Disc commands
// are started asynchronously and polled with yields; every disc failure
// becomes one of the engine's error codes, which the stream manager and the
// error overlay share.
#include <atomic>
#include <cstdint>
#include <cstdio>

#include "host/disc/Disc.h"

// Error codes of file operations, the stream manager's error word and the disc check.
enum FileError_K : uint32_t {
  FILE_OK = 0,
  FILE_ERR_GENERIC = 1,
  FILE_ERR_NO_DISC = 2,
  FILE_ERR_WRONG_DISC = 3,
  FILE_ERR_RETRY = 4,
  FILE_ERR_COVER_OPEN = 5,
  FILE_ERR_FATAL = 6,
};

class FileHdl_K {
 public:
  enum : unsigned long { MODE_READ = 1, MODE_WRITE = 2, MODE_KEEP_OPEN = 0x80 };

  FileHdl_K() = default;
  virtual ~FileHdl_K();
  FileHdl_K(const FileHdl_K&) = delete;
  FileHdl_K& operator=(const FileHdl_K&) = delete;

  bool Open(const char* name, unsigned long mode);
  // The bytes asked for on success, -1 on a failure (the error says which).
  long Read(void* buffer, long size);
  long Write(const void* data, long size);
  long Seek(long offset, long whence);
  long GetSize();
  long GetCurPos() { return -1; }
  bool Close();
  void SetError(unsigned long code);
  unsigned long GetError() const { return error_; }
  // Why the last Open failed, as the host tells it (an errno value; ENOENT
  // when no file has that name), 0 after a successful one. Opening never
  // touches the drive, so a failed open is no disc error.
  int GetOpenFailure() const { return openFailure_; }
  // The reason as a text, for reports.
  static const char* OpenFailureText(int failure);
  bool IsOpened() const { return entry_ != -1 || host_ != nullptr; }
  void Flush() {}

  // Gives up the handle's waits, from any thread: the command in flight is
  // cancelled and every later read or seek fails at once. Shut-down calls it
  // so that a drive that never answers cannot hold the program.
  void Abandon();

  // The file-system name; true when the file is on the disc, false on the host.
  static bool GetRealFileName(const char* name, char* out, std::size_t outSize = 512);
  static bool DoFileExists(const char* name);
  static bool DoFolderExists(const char*) { return true; }
  static long GetFileDate(const char*) { return -1; }
  static void SetFileDate(const char*, long) {}
  // 0 when the disc is good, else an error code. The quick form answers 3 as
  // soon as the disc test fails, without a test read.
  static long CheckDisk(bool quick);

 private:
  // Waits for the file's command, turning a failed state into an error code.
  bool WaitCommand();

  host::disc::File disc_;
  long position_ = 0;
  int32_t entry_ = -1;
  std::FILE* host_ = nullptr;
  unsigned long error_ = FILE_OK;
  int openFailure_ = 0;
  std::atomic<bool> abandoned_{false};
};

// The error code of a disc state (the table shared by handles and the disc check).
unsigned long FileErrorOfState(host::disc::State state);

#pragma once
// The console's internal flash memory: a folder of the host (the --flash
// folder), created when missing.
//
// Names are '/'-separated paths inside the folder: a leading '/' names the
// folder itself, empty and "." parts are skipped, and a name with a ".." part
// or a part longer than kMaxName characters is refused, so nothing outside the
// folder can be reached.
//
// A write never touches the file it replaces: opening a file for writing
// starts a temporary file beside it, and closing flushes the temporary file to
// the disk, renames it over the old one and flushes the folder. A write that
// fails (or a file that is dropped or never closed) leaves the old file whole.
// Creating a file only reserves its name under a temporary file that the
// first write fills: the name itself appears when that write's close renames
// the whole, flushed file onto it, so a program stopped between the create
// and the close leaves no empty or partial file of that name.
//
// Space is counted as the console counts it, in blocks of kBlockBytes and in
// inodes (one per file or folder), against quotas that tests may set; faults
// can be injected per path or on the n-th call, for tests.
#include <cstdint>
#include <string>
#include <vector>

namespace host::flash {

constexpr uint32_t kBlockBytes = 16384;
constexpr uint32_t kMaxName = 12;

enum class Result : int32_t {
  Ok = 0,
  NotMounted,  // no folder is mounted
  BadName,     // the name is refused
  NotFound,
  Exists,
  IsFolder,    // a folder where a file is needed
  NoSpace,
  IoError,     // the host refused the operation, or an injected fault
};
const char* ToString(Result result);

enum class Type : int32_t { None = 0, File = 1, Folder = 2 };
enum class Mode { Read, Write };

// An open file. Only one transfer at a time; the record must be closed (or
// dropped) before it is opened again.
class File {
 public:
  File() = default;
  ~File();  // an open record is dropped: a write in progress is abandoned
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  bool IsOpen() const { return fd_ >= 0; }

 private:
  friend struct Access;
  int fd_ = -1;
  Mode mode_ = Mode::Read;
  bool failed_ = false;  // a write came short: the close keeps the old file
  std::string path_;     // the key of the file, for path faults
  std::string real_;     // the host path of the file
  std::string temp_;     // the temporary file of a write
};

// Mounts the folder, creating it (and its parents) when missing, and removes
// temporary files that an interrupted write left behind. False when the folder
// cannot be made or used; why then holds the host's reason (an errno value).
bool Init(const char* folder, int* why = nullptr);
void Shut();
bool IsMounted();
const char* Root();

// The game's own data folder and the current folder: the folder's root, "/".
Result GetHomeDir(std::string& out);

// Creates an empty file, reserved until a write's close puts it in place: it
// is not listed, opened for reading or typed before then, and the next start
// removes a reservation never written. Exists when a file or folder has that
// name, or the name is already reserved. perm is
// the console's permission byte (0x10 owner read, 0x20 owner write, 0x04
// group read, 0x08 group write, 0x01 and 0x02 the others'), mapped onto the
// host's mode bits.
Result Create(const char* path, uint8_t perm);
Result CreateDir(const char* path);
// Opens an existing file (for writing, a reserved one too). For writing, the
// file's new contents start empty in a temporary file; Close puts them in
// place.
Result Open(const char* path, Mode mode, File& file);
// Reads up to length bytes at the file's position; done takes the count.
Result Read(File& file, void* buffer, uint32_t length, uint32_t& done);
// Appends length bytes to a file open for writing; done takes the count. A
// short write fails the file, and so does a file that would grow past the
// game's block quota or the system's free blocks when a test sets them
// (NoSpace).
Result Write(File& file, const void* buffer, uint32_t length, uint32_t& done);
// Length in bytes of an open file (for a write, of what was written so far).
Result GetLength(File& file, uint32_t& length);
// Closes the file. A write is committed: flushed, renamed over the old file
// and the folder flushed; when a write came short or a step fails, the
// temporary file is removed, the old file stays as it was and the result is
// IoError (NoSpace when the host's disc fills up at the flush).
Result Close(File& file);
// Closes without committing a write.
void Drop(File& file);
Result Delete(const char* path);  // a file (or its reservation), or an empty folder
Result GetType(const char* path, Type& type);
// The names in a folder, in a stable order (sorted). With buffer null, count
// takes the number of names; else at most count NUL-terminated names (each at
// most kMaxName + 1 bytes) are written one after the other and count takes
// how many were. Host files whose names the flash cannot hold are not listed.
Result ReadDir(const char* path, char* buffer, uint32_t& count);

// Space of the game's area and of the system.
struct Quotas {
  uint32_t gameBlocks = 2048;      // blocks the game's files may take
  uint32_t gameInodes = 64;        // files and folders the game may have
  int64_t systemFreeBlocks = -1;   // free blocks of the system; -1 = the host disc's
  int64_t systemFreeInodes = -1;   // free inodes of the system; -1 = the host disc's
};
void SetQuotas(const Quotas& quotas);
Quotas GetQuotas();
// Free bytes and inodes left to the game (within its quota and the system's).
Result FreeSpace(uint64_t& bytes, uint32_t& inodes);
// Whether blocks more blocks and inodes more inodes fit. answer takes the
// flags of what is short: kGameBlocks, kGameInodes, kSystemBlocks,
// kSystemInodes; 0 when all fits.
constexpr uint32_t kGameBlocks = 1, kGameInodes = 2, kSystemBlocks = 4, kSystemInodes = 8;
Result Check(uint32_t blocks, uint32_t inodes, uint32_t& answer);

// The save banner's 160-byte header: the banner magic, the flags, the icon
// animation word (at offset 8, zero here), the title and the comment as
// big-endian UTF-16 (at most 31 characters each, NUL-terminated).
constexpr uint32_t kBannerHeaderBytes = 160;
constexpr uint32_t kBannerIconSpeedOffset = 8;
constexpr uint32_t kBannerTitleOffset = 32;
constexpr uint32_t kBannerCommentOffset = 96;
void InitBanner(uint8_t* header, uint32_t flags, const char16_t* title, const char16_t* comment);

// Fault injection, for tests.
enum class Fault {
  Open,        // the open fails
  ShortWrite,  // a write stores half its bytes and fails the file
  ShortRead,   // a read gives half its bytes
  Full,        // a create or a write fails for want of space
};
// Every call of the fault's kind on that path fails until the faults are
// cleared (Full hits creates and writes).
void FailPath(const char* path, Fault fault);
// The n-th call of the fault's kind from now (1: the next) fails, once.
void FailCall(uint32_t n, Fault fault);
void ClearFaults();

// The steps of the file operations that a test may fail or cut, each asked
// of the hook before it is taken: the create's reservation, an open for
// writing, a write's transfer, and the close's flush of the file, its rename
// and the flush of the folder. The hook runs under the flash's lock: it must
// not call the flash.
enum class Step { Create, Open, Write, Sync, Rename, SyncFolder };
enum class Outcome {
  Go,
  Fail,  // the step fails (a write stores half its bytes first)
  Stop,  // the power goes: a write stores half its bytes, then this step and
         // every later call do nothing, as in a program killed there, until
         // the next Init (the next start)
};
// key is the file's name in the folder ("/Save Game 1"). Null: no hook.
using StepHook = Outcome (*)(void* user, Step step, const std::string& key);
void SetStepHook(StepHook hook, void* user);
// Whether a Stop has cut the flash since the last Init.
bool IsStopped();

}  // namespace host::flash

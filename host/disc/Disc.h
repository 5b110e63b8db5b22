#pragma once
// The game disc: a folder of the host, read the way the console's drive is.
//
// Names are matched without regard to case, with "\" or "/" as separators; a
// leading separator names the disc root, "." parts are skipped, and a name
// with a ".." part or a drive prefix is refused, so nothing outside the folder
// can be reached by name.
//
// Reads, seeks and disc checks are commands: they are queued with a priority
// (0 most urgent, 3 least) and served one at a time, in priority order and
// first come first served within a priority, by the drive's own worker thread.
// A command's progress is polled through its command block or the drive state,
// or reported through a callback, which runs on the worker thread.
//
// Opening never touches the drive: a file missing from the folder fails its
// path look-up or its open, and only read errors of the host and injected
// faults put the drive into an error state.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace host::disc {

// Drive and command states, with the console's numbers.
enum class State : int32_t {
  Fatal = -1,
  Done = 0,  // a command ended well; the drive is idle
  Busy = 1,
  Waiting = 2,  // queued behind other commands
  NoDisc = 4,
  CoverOpen = 5,
  WrongDisc = 6,
  MotorStopped = 7,
  Canceled = 10,  // the file was closed before the command was served
  Retry = 11,     // a read error: the command may be tried again
};

// The engine's disc error codes (file handles, stream manager, disc check).
enum class Error : uint32_t { None = 0, Generic = 1, NoDisc = 2, WrongDisc = 3, Retry = 4, CoverOpen = 5, Fatal = 6 };

// The error code of a state: None while a command is queued, running or done
// well; Generic for a canceled command.
Error ErrorOf(State state);

// Transfers are whole multiples of this many bytes, at positions and into
// buffers aligned to it.
constexpr uint32_t kAlign = 32;
constexpr int kPriorities = 4;

// Results passed to callbacks besides a byte count.
constexpr int32_t kResultFailed = -1;
constexpr int32_t kResultCanceled = -3;

class CommandBlock;
// result: a read gives the bytes taken from the file, a seek 0, a disc check
// 1 when the disc is good and 0 otherwise; kResultFailed or kResultCanceled
// when the command did not end well (the block's state says why). It runs on
// the drive's thread just after the block's state shows the end, and may start
// the block's next command.
using Callback = std::function<void(int32_t result, CommandBlock& block)>;

// One command in flight. A block is reused by its owner once its command has
// ended; it must outlive the command.
class CommandBlock {
 public:
  CommandBlock() = default;
  CommandBlock(const CommandBlock&) = delete;
  CommandBlock& operator=(const CommandBlock&) = delete;

  State GetState() const { return static_cast<State>(state_.load(std::memory_order_acquire)); }
  // Bytes of the last read that came from the file. Less than the length asked
  // for when the read ran past the end of the file: the rest of the buffer was
  // zero-filled.
  uint32_t Transferred() const { return transferred_; }

 private:
  friend class Drive;
  std::atomic<int32_t> state_{static_cast<int32_t>(State::Done)};
  uint32_t transferred_ = 0;
  class File* file_ = nullptr;
  void* buffer_ = nullptr;
  uint32_t length_ = 0;
  uint32_t offset_ = 0;
  int kind_ = 0;
  int priority_ = 0;
  uint64_t order_ = 0;
  Callback callback_;
};

// An open disc file: the record a file handle keeps. It begins with the command
// block of its reads and seeks.
class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  CommandBlock& Block() { return block_; }
  const CommandBlock& Block() const { return block_; }
  bool IsOpen() const { return fd_ >= 0; }
  int32_t Entry() const { return entry_; }
  // Length in bytes, as found when the file was opened.
  uint32_t Length() const { return length_; }

 private:
  friend class Drive;
  CommandBlock block_;
  int32_t entry_ = -1;
  uint32_t length_ = 0;
  int fd_ = -1;
};

// Mounts the folder as the disc and starts the drive. False when the folder
// cannot be read (the drive then runs without a disc). Calling it again
// unmounts the previous folder first.
bool Init(const char* root);
// Cancels every command, closes every open file and stops the drive.
void Shut();
const char* Root();

// The entry number of a regular file of the disc, -1 when there is none by
// that name or the name is refused. The same file always gives the same number.
// why, when given, says why there is no entry (an errno value: ENOENT no file
// by that name, EISDIR a folder in its place, EINVAL a refused name or a file
// that is not a regular one), 0 when there is one.
int32_t PathToEntry(const char* path, int* why = nullptr);
// The host path of a name under the disc root, for files the engine opens
// with the C library. For a file to be written, the folders must exist and
// the last part is used as given when no file by that name exists yet.
// False when the name is refused or cannot be found.
bool ResolveHostPath(const char* path, std::string& out, bool forWriting);
// Opens the file of an entry into the record. False when the entry is unknown,
// the record is already open, or the host refuses the file; why, when given,
// takes the host's reason (an errno value), 0 on success.
bool Open(int32_t entry, File& file, int* why = nullptr);
// Cancels the file's queued command (its callback gets kResultCanceled), waits
// for one being served, and closes the file. True when the record was open.
bool Close(File& file);

// Queues a read of length bytes at offset of the file into buffer. The buffer,
// the length and the offset must be multiples of kAlign, the length not 0, the
// offset inside the file and the priority in [0, kPriorities), and the file's
// block must be free; otherwise nothing is queued and the result is false.
// The part of the range past the end of the file is zero-filled and the
// command still ends Done: Transferred() (and the callback's result) tell a
// short read from a full one.
bool ReadAsync(File& file, void* buffer, uint32_t length, uint32_t offset, int priority, Callback callback = {});
// Queues a seek to offset (a multiple of kAlign, at most the file's length).
bool SeekAsync(File& file, uint32_t offset, int priority, Callback callback = {});
// Queues a check that the disc is present and readable; the result is 1 when it
// is. The check runs ahead of every other command.
bool CheckDiscAsync(CommandBlock& block, Callback callback = {});

// Waits, without using the processor, until the block's command has ended or
// was cancelled, or until timeoutMs milliseconds have passed; returns the
// block's state then (Busy or Waiting when the time ran out).
State WaitBlock(const CommandBlock& block, uint32_t timeoutMs);
// Cancels the file's queued command, from any thread: its callback gets
// kResultCanceled and its block the state Canceled. A command being served
// ends as it would. True when a command was cancelled.
bool Cancel(File& file);

// The drive as a whole: the fault of a whole-disc injected fault; else the
// error of the last command when it failed and no command has started since;
// else Busy while commands are queued or served; else Done.
State GetDriveState();
State GetBlockState(const CommandBlock& block);

// Holds the drive: queued commands wait (the one being served ends) until
// Resume.
void Pause();
void Resume();

// Fault injection, for tests. A fault makes the affected reads and seeks fail
// with its state, leaving their buffers untouched.
enum class Fault { NoDisc, CoverOpen, WrongDisc, Retry, Fatal };
// Every read and seek of the file by that name fails until the faults are
// cleared; an empty name stands for the whole disc, which the disc check then
// also finds bad.
void FailPath(const char* path, Fault fault);
// The n-th read served from now (1: the next one) fails, once.
void FailRead(uint32_t n, Fault fault);
// Removes every fault and the drive's error state.
void ClearFaults();

// Slows every read to bytesPerSecond, as a console's drive reads (0: as fast
// as the host). Reads then always go through the drive's thread, so that the
// caller waits for none of them. For benchmarks and tests.
void SetReadRate(uint32_t bytesPerSecond);

}  // namespace host::disc

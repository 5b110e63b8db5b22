/*
 * Plays the part of a disc drive over a host folder, serving one command at a time. A name becomes
 * an entry number, the entry is opened into a File, and Queue checks each command, then serves it
 * on the caller's thread or leaves it to the worker, which picks by priority. Either way the block
 * is marked busy and its injected fault settled under the lock, the transfer runs without it, and
 * the end state is stored before the callback runs. The free functions at the end forward to one
 * shared Drive.
 */
#include "host/disc/Disc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::disc {

namespace fs = std::filesystem;

namespace {

enum Kind { kRead = 1, kSeek = 2, kCheck = 3 };

// Folds ASCII letters only, whatever the locale; other bytes have to match exactly.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameBlind(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// Splits a disc name into its parts. False when the name could leave the disc:
// a ".." part or a drive prefix. Separators at the start name the root.
bool SplitName(const char* path, std::vector<std::string>& parts) {
  parts.clear();
  if (!path) return false;
  std::string part;
  // Ends one part of the name. Empty parts and "." are dropped, so "a//./b" gives a and b.
  auto flush = [&]() -> bool {
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts.push_back(part);
    part.clear();
    return true;
  };
  for (const char* p = path; *p; ++p) {
    if (*p == ':') return false;
    if (*p == '/' || *p == '\\') {
      if (!flush()) return false;
    } else {
      part += *p;
    }
  }
  // The last part has no separator after it, so it is still to be added.
  return flush();
}

// Builds the case-blind key that ties path faults to entries: "data/a.bin" and "DATA\A.BIN" both
// give "DATA/A.BIN".
std::string KeyOf(const std::vector<std::string>& parts) {
  std::string key;
  for (const std::string& part : parts) {
    if (!key.empty()) key += '/';
    for (char c : part) key += Upper(c);
  }
  return key;
}

State StateOf(Fault fault) {
  switch (fault) {
    case Fault::NoDisc: return State::NoDisc;
    case Fault::CoverOpen: return State::CoverOpen;
    case Fault::WrongDisc: return State::WrongDisc;
    case Fault::Retry: return State::Retry;
    case Fault::Fatal: return State::Fatal;
  }
  return State::Fatal;
}

// While this holds, the block belongs to the drive and Queue refuses to take it again.
bool IsPending(State s) { return s == State::Waiting || s == State::Busy; }

}  // namespace

// Commands still under way count as free of error, and a canceled one reports the generic error.
Error ErrorOf(State state) {
  switch (state) {
    case State::Done:
    case State::Busy:
    case State::Waiting: return Error::None;
    case State::Fatal: return Error::Fatal;
    case State::NoDisc:
    case State::MotorStopped: return Error::NoDisc;
    case State::CoverOpen: return Error::CoverOpen;
    case State::WrongDisc: return Error::WrongDisc;
    case State::Retry: return Error::Retry;
    case State::Canceled: return Error::Generic;
  }
  return Error::Generic;
}

// The drive: the mounted folder, its entry table, the command queue served by
// the worker thread, and the injected faults.
class Drive {
 public:
  static Drive& Get() {
    static Drive drive;
    return drive;
  }
  ~Drive() { Shut(); }

  bool Init(const char* root);
  void Shut();
  const char* Root() const { return rootText_.c_str(); }

  int32_t PathToEntry(const char* path, int* why);
  bool ResolveHostPath(const char* path, std::string& out, bool forWriting);
  bool Open(int32_t entry, File& file, int* why);
  bool Close(File& file);
  bool Queue(CommandBlock& block, File* file, int kind, void* buffer, uint32_t length, uint32_t offset, int priority,
             Callback callback);
  State DriveState();
  void SetPaused(bool paused);
  State Wait(const CommandBlock& block, uint32_t timeoutMs);
  bool Cancel(File& file);

  void FailPath(const char* path, Fault fault);
  void FailRead(uint32_t n, Fault fault);
  void ClearFaults();
  void SetReadRate(uint32_t bytesPerSecond) { readRate_.store(bytesPerSecond, std::memory_order_relaxed); }

 private:
  // An entry's number is its index in entries_. The table only grows until Shut clears it, so
  // numbers stay valid for as long as the folder is mounted.
  struct Entry {
    fs::path real;
    std::string key;
  };
  // A canceled command's callback, set aside under the lock to be run after it is released.
  struct Finished {
    Callback callback;
    int32_t result;
    CommandBlock* block;
  };

  void Run();
  CommandBlock* TakeNext();
  std::optional<State> FaultFor(const CommandBlock& block);
  void Serve(CommandBlock& block, std::optional<State> fault, int fd, uint32_t fileLength);
  bool Resolve(const std::vector<std::string>& parts, fs::path& out) const;
  static void CloseRecord(File& file);

  // Guards the queue, the open files, the faults and the drive state.
  std::mutex mutex_;
  // work_ wakes the worker, while served_ tells Close that current_ has been cleared, which comes
  // later than the end of the command's state.
  std::condition_variable work_;
  std::condition_variable served_;
  // Notified whenever a command's state shows its end.
  std::condition_variable ended_;
  std::thread worker_;
  std::thread::id workerId_;
  bool running_ = false;
  bool stop_ = false;
  bool paused_ = false;
  // Holds pointers to the callers' blocks in order of arrival; TakeNext does the choosing. A block
  // has to stay in place while it is queued.
  std::vector<CommandBlock*> queue_;
  CommandBlock* current_ = nullptr;
  uint64_t nextOrder_ = 0;
  std::vector<File*> open_;
  State lastError_ = State::Done;
  std::optional<State> wholeDisc_;
  std::unordered_map<std::string, State> pathFaults_;
  std::multimap<uint64_t, State> readFaults_;  // by the number of the read they hit
  uint64_t readsServed_ = 0;
  std::atomic<uint32_t> readRate_{0};

  // Guards the mount and the entry table; taken after mutex_ when both are held.
  mutable std::mutex entriesMutex_;
  fs::path root_;
  std::string rootText_;
  bool mounted_ = false;
  std::vector<Entry> entries_;
  // From host path to entry number, so that different spellings of one file share a number.
  std::unordered_map<std::string, int32_t> byReal_;
};

// Starts the worker even when the folder cannot be mounted, so commands are still answered; the
// result tells only whether the mount worked.
bool Drive::Init(const char* root) {
  Shut();
  bool mounted = false;
  {
    std::lock_guard<std::mutex> lock(entriesMutex_);
    rootText_ = root ? root : "";
    root_ = rootText_;
    std::error_code ec;
    mounted = mounted_ = !rootText_.empty() && fs::is_directory(root_, ec);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  stop_ = false;
  paused_ = false;
  lastError_ = State::Done;
  running_ = true;
  // The thread is started with the lock held, so Run cannot go beyond its first line before
  // workerId_ is set.
  worker_ = std::thread([this] { Run(); });
  workerId_ = worker_.get_id();
  return mounted;
}

// The order matters: waiting commands are taken off, the worker is joined, the callbacks run, and
// only then are the files closed, as the worker may be reading from one until it ends.
void Drive::Shut() {
  std::vector<Finished> canceled;
  std::thread worker;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    running_ = false;
    for (CommandBlock* block : queue_) {
      // The callback is moved out before the state is stored, because from then on the owner may
      // see the block as free.
      canceled.push_back({std::move(block->callback_), kResultCanceled, block});
      block->state_.store(static_cast<int32_t>(State::Canceled), std::memory_order_release);
    }
    queue_.clear();
    // Moved out so that the join can happen without the lock, which the worker needs in order to
    // finish. A second Shut finds no thread to join.
    worker = std::move(worker_);
  }
  ended_.notify_all();
  work_.notify_all();
  if (worker.joinable()) worker.join();
  for (Finished& f : canceled)
    if (f.callback) f.callback(f.result, *f.block);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (File* file : open_) CloseRecord(*file);
    open_.clear();
    wholeDisc_.reset();
    pathFaults_.clear();
    readFaults_.clear();
    readsServed_ = 0;
    lastError_ = State::Done;
    paused_ = false;
  }
  std::lock_guard<std::mutex> lock(entriesMutex_);
  entries_.clear();
  byReal_.clear();
  root_.clear();
  rootText_.clear();
  mounted_ = false;
}

// Finds the real file of each part: the exact spelling first, else the
// first name of the folder, in sorted order, that equals it without regard
// to case.
bool Drive::Resolve(const std::vector<std::string>& parts, fs::path& out) const {
  fs::path current = root_;
  std::error_code ec;
  for (const std::string& part : parts) {
    fs::path exact = current / part;
    if (fs::exists(exact, ec)) {
      current = exact;
      continue;
    }
    std::optional<std::string> found;
    // When current is not a readable folder, ec is set, the loop does not run and the name counts
    // as not found.
    for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      // Folder order is not fixed, so the smallest match is kept: with "README" and "Readme"
      // present, "readme" finds "README" every time.
      if (SameBlind(name, part) && (!found || name < *found)) found = name;
    }
    if (!found) return false;
    current /= *found;
  }
  out = current;
  return true;
}

bool Drive::ResolveHostPath(const char* path, std::string& out, bool forWriting) {
  std::vector<std::string> parts;
  if (!SplitName(path, parts)) {
    std::fprintf(stderr, "disc: the name '%s' is refused (it leaves the disc)\n", path ? path : "(null)");
    return false;
  }
  std::lock_guard<std::mutex> lock(entriesMutex_);
  if (!mounted_ || parts.empty()) return false;
  fs::path real;
  if (Resolve(parts, real)) {
    out = real.string();
    return true;
  }
  if (!forWriting) return false;
  // For writing, only the last part may be missing. With a folder "SAVE", "save/new.dat" becomes
  // "SAVE/new.dat": the folder takes its real spelling and the new file keeps the given one.
  std::vector<std::string> folders(parts.begin(), parts.end() - 1);
  if (!Resolve(folders, real)) return false;
  out = (real / parts.back()).string();
  return true;
}

int32_t Drive::PathToEntry(const char* path, int* why) {
  int ignored = 0;
  int& reason = why ? *why : ignored;
  // The reason is set ahead of each group of tests, so that an early return already carries the
  // right one.
  reason = EINVAL;
  std::vector<std::string> parts;
  if (!SplitName(path, parts)) {
    std::fprintf(stderr, "disc: the name '%s' is refused (it leaves the disc)\n", path ? path : "(null)");
    return -1;
  }
  std::lock_guard<std::mutex> lock(entriesMutex_);
  reason = ENOENT;
  if (!mounted_ || parts.empty()) return -1;
  fs::path real;
  if (!Resolve(parts, real)) return -1;
  std::error_code ec;
  if (!fs::is_regular_file(real, ec)) {
    // Tells a folder, something else that is not a plain file, and a name that has vanished since
    // it was resolved.
    reason = fs::is_directory(real, ec) ? EISDIR : fs::exists(real, ec) ? EINVAL : ENOENT;
    return -1;
  }
  reason = 0;
  auto it = byReal_.find(real.string());
  if (it != byReal_.end()) return it->second;
  const auto entry = static_cast<int32_t>(entries_.size());
  entries_.push_back({real, KeyOf(parts)});
  byReal_.emplace(real.string(), entry);
  return entry;
}

bool Drive::Open(int32_t entry, File& file, int* why) {
  int ignored = 0;
  int& reason = why ? *why : ignored;
  reason = EBUSY;
  if (file.IsOpen()) return false;
  fs::path real;
  {
    std::lock_guard<std::mutex> lock(entriesMutex_);
    reason = ENOENT;
    if (entry < 0 || static_cast<std::size_t>(entry) >= entries_.size()) return false;
    // The path is copied so that the file can be opened without holding the entry table.
    real = entries_[entry].real;
  }
  int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = errno;
    return false;
  }
  struct stat st {};
  // Checks the opened descriptor and not the path, which could have come to name something else in
  // between.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    return false;
  }
  // Lengths and offsets are 32 bits wide, so a file of 4 GiB or more could not be described.
  if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
    std::fprintf(stderr, "disc: '%s' is too large for the disc (%lld bytes)\n", real.c_str(),
                 static_cast<long long>(st.st_size));
    reason = EFBIG;
    ::close(fd);
    return false;
  }
  reason = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  file.fd_ = fd;
  file.entry_ = entry;
  file.length_ = static_cast<uint32_t>(st.st_size);
  // The drive keeps the File's address, so the object has to stay in place until it is closed.
  open_.push_back(&file);
  return true;
}

void Drive::CloseRecord(File& file) {
  if (file.fd_ >= 0) ::close(file.fd_);
  file.fd_ = -1;
  file.entry_ = -1;
  file.length_ = 0;
}

bool Drive::Close(File& file) {
  std::optional<Finished> canceled;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = std::find(open_.begin(), open_.end(), &file);
    if (it == open_.end()) return false;
    open_.erase(it);
    // A command still waiting is canceled here, so the worker can no longer pick it up once the
    // file is gone.
    auto queued = std::find(queue_.begin(), queue_.end(), &file.block_);
    if (queued != queue_.end()) {
      queue_.erase(queued);
      canceled = Finished{std::move(file.block_.callback_), kResultCanceled, &file.block_};
      file.block_.state_.store(static_cast<int32_t>(State::Canceled), std::memory_order_release);
    }
    // A command being served ends first; from its own callback there is
    // nothing left to wait for.
    if (std::this_thread::get_id() != workerId_)
      served_.wait(lock, [&] { return current_ != &file.block_; });
    // Comes after the wait because Serve reads from this descriptor without holding the lock.
    CloseRecord(file);
  }
  ended_.notify_all();
  if (canceled && canceled->callback) canceled->callback(canceled->result, *canceled->block);
  return true;
}

// Cancels only a command that is still waiting; one being served or already ended gives false and
// runs its course.
bool Drive::Cancel(File& file) {
  std::optional<Finished> canceled;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto queued = std::find(queue_.begin(), queue_.end(), &file.block_);
    if (queued == queue_.end()) return false;
    queue_.erase(queued);
    canceled = Finished{std::move(file.block_.callback_), kResultCanceled, &file.block_};
    file.block_.state_.store(static_cast<int32_t>(State::Canceled), std::memory_order_release);
  }
  ended_.notify_all();
  if (canceled->callback) canceled->callback(canceled->result, *canceled->block);
  return true;
}

// When the time runs out, the state returned may still be Waiting or Busy, so the caller has to
// look at it.
State Drive::Wait(const CommandBlock& block, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !IsPending(block.GetState()); });
  return block.GetState();
}

bool Drive::Queue(CommandBlock& block, File* file, int kind, void* buffer, uint32_t length, uint32_t offset,
                  int priority, Callback callback) {
  const char* why = nullptr;
  std::unique_lock<std::mutex> lock(mutex_);
  if (!running_) {
    why = "the drive is not running";
  } else if (IsPending(block.GetState())) {
    why = "its command block is in use";
  } else if (file) {
    if (!file->IsOpen()) {
      why = "the file is not open";
    } else if (priority < 0 || priority >= kPriorities) {
      why = "bad priority";
    } else if (offset % kAlign != 0 || length % kAlign != 0) {
      why = "position or length not a multiple of 32";
    } else if (kind == kRead && (reinterpret_cast<uintptr_t>(buffer) % kAlign != 0 || !buffer)) {
      why = "buffer not aligned to 32 bytes";
    } else if (kind == kRead && length == 0) {
      why = "empty read";
    } else if (kind == kRead && offset >= file->length_) {
      // A read has to start before the end but may run past it, where Serve fills with zeros. A
      // seek may also go to the end itself.
      why = "read starts past the end of the file";
    } else if (kind == kSeek && offset > file->length_) {
      why = "seek past the end of the file";
    }
  }
  if (why) {
    lock.unlock();
    std::fprintf(stderr, "disc: %s refused: %s\n", kind == kRead ? "read" : kind == kSeek ? "seek" : "disc check", why);
    return false;
  }
  block.file_ = file;
  block.kind_ = kind;
  block.buffer_ = buffer;
  block.length_ = length;
  block.offset_ = offset;
  block.priority_ = priority;
  // Numbers the commands so that those of equal priority are served in order of arrival.
  block.order_ = nextOrder_++;
  block.transferred_ = 0;
  block.callback_ = std::move(callback);
  // An idle drive serves a read or seek with nobody to call back at once, on
  // the caller's thread: the caller polls anyway, and the hand-over to the
  // worker would only add its wake-up to every piece.
  if (kind != kCheck && !block.callback_ && !paused_ && !current_ && queue_.empty() &&
      readRate_.load(std::memory_order_relaxed) == 0) {
    // Keeps the worker from starting another command while this one is served outside the lock.
    current_ = &block;
    block.state_.store(static_cast<int32_t>(State::Busy), std::memory_order_release);
    lastError_ = State::Done;
    std::optional<State> fault = FaultFor(block);
    const int fd = file ? file->fd_ : -1;
    const uint32_t fileLength = file ? file->length_ : 0;
    // Serve takes this lock itself, and it is not recursive.
    lock.unlock();
    Serve(block, fault, fd, fileLength);
    lock.lock();
    current_ = nullptr;
    served_.notify_all();
    // Commands queued while this one was served wait for the worker; with
    // none, waking it would only cost every piece a thread switch.
    const bool queued = !queue_.empty();
    lock.unlock();
    if (queued) work_.notify_one();
    return true;
  }
  block.state_.store(static_cast<int32_t>(State::Waiting), std::memory_order_release);
  queue_.push_back(&block);
  lock.unlock();
  work_.notify_one();
  return true;
}

// Needs a queue that is not empty. The lowest number goes first, then the earliest: of priorities
// 2, 1 and 1, the first 1 is taken.
CommandBlock* Drive::TakeNext() {
  auto best = queue_.end();
  for (auto it = queue_.begin(); it != queue_.end(); ++it) {
    if (best == queue_.end() || (*it)->priority_ < (*best)->priority_ ||
        ((*it)->priority_ == (*best)->priority_ && (*it)->order_ < (*best)->order_))
      best = it;
  }
  CommandBlock* block = *best;
  queue_.erase(best);
  return block;
}

// Called once per command with the lock held, as it counts reads and uses up their faults. A
// whole-disc fault outranks a path fault, which outranks one set by read number.
std::optional<State> Drive::FaultFor(const CommandBlock& block) {
  if (block.kind_ == kCheck) return std::nullopt;  // the check reports faults in its result
  std::optional<State> fault = wholeDisc_;
  if (block.kind_ == kRead) {
    ++readsServed_;
    auto it = readFaults_.find(readsServed_);
    if (it != readFaults_.end()) {
      if (!fault) fault = it->second;
      // Used up even when a whole-disc fault hides it, as its read number will not come again.
      readFaults_.erase(it);
    }
  }
  if (!pathFaults_.empty() && block.file_) {
    std::lock_guard<std::mutex> lock(entriesMutex_);
    const int32_t entry = block.file_->entry_;
    if (entry >= 0 && static_cast<std::size_t>(entry) < entries_.size()) {
      auto it = pathFaults_.find(entries_[entry].key);
      if (it != pathFaults_.end() && !wholeDisc_) fault = it->second;
    }
  }
  return fault;
}

// Runs on the worker thread, without the lock: the block and the file belong
// to this command until its state says it has ended.
void Drive::Serve(CommandBlock& block, std::optional<State> fault, int fd, uint32_t fileLength) {
  // The result passed to the callback: bytes read, 1 or 0 for a disc check, 0 for a completed
  // seek, or kResultFailed.
  int32_t result = 0;
  State state = State::Done;
  uint32_t transferred = 0;
  if (fault) {
    state = *fault;
    result = kResultFailed;
  } else if (block.kind_ == kRead) {
    const auto begun = std::chrono::steady_clock::now();
    auto* out = static_cast<unsigned char*>(block.buffer_);
    // In a file of 100 bytes, a read of 64 at 96 wants 4. The inner minimum keeps the unsigned
    // subtraction from going below zero.
    const uint32_t wanted = std::min(block.length_, fileLength - std::min(fileLength, block.offset_));
    while (transferred < wanted) {
      // Reads at a given position, so no file position is shared, and loops because one call may
      // return less than was asked.
      ssize_t n = ::pread(fd, out + transferred, wanted - transferred, static_cast<off_t>(block.offset_) + transferred);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        std::fprintf(stderr, "disc: read error: %s\n", std::strerror(errno));
        state = State::Retry;
        break;
      }
      if (n == 0) break;  // the host file shrank since it was opened
      transferred += static_cast<uint32_t>(n);
    }
    // Stretches the read to the time it would take at the set rate: 32768 bytes at 65536 a second
    // last half a second, the real reading included.
    if (const uint32_t rate = readRate_.load(std::memory_order_relaxed); rate > 0)
      std::this_thread::sleep_until(begun + std::chrono::duration<double>(double(transferred) / rate));
    if (state == State::Done) {
      // The rest of the buffer is cleared, so in the example of 64 bytes wanted and 4 found, 60
      // become zero and the result is 4.
      std::memset(out + transferred, 0, block.length_ - transferred);
      result = static_cast<int32_t>(transferred);
    } else {
      transferred = 0;
      result = kResultFailed;
    }
  } else if (block.kind_ == kCheck) {
    // Released at the end of this branch, before mutex_ is taken below, which keeps to the order
    // of the two locks.
    std::lock_guard<std::mutex> lock(entriesMutex_);
    std::error_code ec;
    result = (mounted_ && fs::is_directory(root_, ec)) ? 1 : 0;
  }
  // Taken out before the end state is stored, since the block may then be queued again, even by
  // this very callback.
  Callback callback = std::move(block.callback_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A check succeeds only with the folder present, no whole-disc fault and no failure left by
    // the last read or seek.
    if (block.kind_ == kCheck && (wholeDisc_ || lastError_ != State::Done)) result = 0;
    if (state != State::Done) lastError_ = state;
    // Written before the state, whose release store makes the count visible to a thread that sees
    // the end with an acquiring load.
    block.transferred_ = transferred;
    block.state_.store(static_cast<int32_t>(state), std::memory_order_release);
  }
  ended_.notify_all();
  // Runs without the lock but with current_ still set, so a command queued from here waits its
  // turn instead of being served inside the callback.
  if (callback) callback(result, block);
}

void Drive::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // The stop flag is tested first, so a paused drive can still be shut. A command being served
    // on a caller's thread holds the worker back too.
    work_.wait(lock, [this] { return stop_ || (!paused_ && !queue_.empty() && !current_); });
    if (stop_) break;
    CommandBlock* block = TakeNext();
    current_ = block;
    block->state_.store(static_cast<int32_t>(State::Busy), std::memory_order_release);
    // A new read or seek wipes the last failure, while a check leaves it because its answer
    // depends on it.
    if (block->kind_ != kCheck) lastError_ = State::Done;
    std::optional<State> fault = FaultFor(*block);
    const int fd = block->file_ ? block->file_->fd_ : -1;
    const uint32_t fileLength = block->file_ ? block->file_->length_ : 0;
    lock.unlock();
    Serve(*block, fault, fd, fileLength);
    lock.lock();
    current_ = nullptr;
    served_.notify_all();
  }
}

// A fault on the whole disc comes first, then the last failure, then activity; a failure therefore
// shows even while commands are waiting.
State Drive::DriveState() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (wholeDisc_) return *wholeDisc_;
  if (lastError_ != State::Done) return lastError_;
  if (current_ || !queue_.empty()) return State::Busy;
  return State::Done;
}

// A command already being served goes on to its end. While paused, Queue also stops serving on the
// caller's thread, so new commands wait.
void Drive::SetPaused(bool paused) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
  }
  work_.notify_all();
}

void Drive::FailPath(const char* path, Fault fault) {
  std::vector<std::string> parts;
  if (!SplitName(path, parts)) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // A name that comes down to the root, such as "/", fails the whole disc. Other names need not
  // exist yet, since only the key is kept.
  if (parts.empty())
    wholeDisc_ = StateOf(fault);
  else
    pathFaults_[KeyOf(parts)] = StateOf(fault);
}

void Drive::FailRead(uint32_t n, Fault fault) {
  if (n == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted from now: after 5 reads, n = 2 hits the 7th.
  readFaults_.emplace(readsServed_ + n, StateOf(fault));
}

void Drive::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  wholeDisc_.reset();
  pathFaults_.clear();
  readFaults_.clear();
  // Without this the drive would go on reporting a failure whose cause is gone.
  lastError_ = State::Done;
}

// The drive may still hold pointers to this object and its block, so it has to be closed before it
// goes.
File::~File() {
  if (IsOpen()) Drive::Get().Close(*this);
}

bool Init(const char* root) { return Drive::Get().Init(root); }
void Shut() { Drive::Get().Shut(); }
const char* Root() { return Drive::Get().Root(); }

int32_t PathToEntry(const char* path, int* why) { return Drive::Get().PathToEntry(path, why); }
bool ResolveHostPath(const char* path, std::string& out, bool forWriting) {
  return Drive::Get().ResolveHostPath(path, out, forWriting);
}
bool Open(int32_t entry, File& file, int* why) { return Drive::Get().Open(entry, file, why); }
bool Close(File& file) { return Drive::Get().Close(file); }

bool ReadAsync(File& file, void* buffer, uint32_t length, uint32_t offset, int priority, Callback callback) {
  // Reads and seeks use the file's own block, so a file has one command under way at a time.
  return Drive::Get().Queue(file.Block(), &file, kRead, buffer, length, offset, priority, std::move(callback));
}

bool SeekAsync(File& file, uint32_t offset, int priority, Callback callback) {
  // A seek moves no data; it passes through the queue for its order, its checks and its faults.
  return Drive::Get().Queue(file.Block(), &file, kSeek, nullptr, 0, offset, priority, std::move(callback));
}

bool CheckDiscAsync(CommandBlock& block, Callback callback) {
  // Priority -1 lies below the range allowed for files, so a check is taken ahead of waiting reads
  // and seeks. The range test applies only to commands with a file.
  return Drive::Get().Queue(block, nullptr, kCheck, nullptr, 0, 0, -1, std::move(callback));
}

State WaitBlock(const CommandBlock& block, uint32_t timeoutMs) { return Drive::Get().Wait(block, timeoutMs); }
bool Cancel(File& file) { return Drive::Get().Cancel(file); }

State GetDriveState() { return Drive::Get().DriveState(); }
State GetBlockState(const CommandBlock& block) { return block.GetState(); }

void Pause() { Drive::Get().SetPaused(true); }
void Resume() { Drive::Get().SetPaused(false); }

void FailPath(const char* path, Fault fault) { Drive::Get().FailPath(path, fault); }
void FailRead(uint32_t n, Fault fault) { Drive::Get().FailRead(n, fault); }
void ClearFaults() { Drive::Get().ClearFaults(); }
void SetReadRate(uint32_t bytesPerSecond) { Drive::Get().SetReadRate(bytesPerSecond); }

}  // namespace host::disc

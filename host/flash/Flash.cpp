/*
 * Keeps a console's flash storage in a folder of the host and replaces saved files whole, so that
 * an interrupted write leaves the old contents under the name. A write goes to a temporary file
 * next to its target, and Close brings it to the disk, renames it over the target and then flushes
 * the folder. One shared state holds the mounted root, the quotas, the injected faults and a
 * test's step hook, and its mutex is held for the length of a call. Init must succeed before names
 * resolve; it also removes temporaries left by an earlier run.
 */
#include "host/flash/Flash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace host::flash {

// What the module's functions may reach inside a File.
struct Access {
  static int& Fd(File& f) { return f.fd_; }
  static Mode& ModeOf(File& f) { return f.mode_; }
  static bool& Failed(File& f) { return f.failed_; }
  static std::string& Path(File& f) { return f.path_; }
  static std::string& Real(File& f) { return f.real_; }
  static std::string& Temp(File& f) { return f.temp_; }
};

namespace {

// A name containing this mark anywhere is hidden from listings, left out of the quota sums and
// deleted by Init, so nothing worth keeping may carry it. It sits between the target's name and a
// suffix, which keeps the temporary in the target's own folder, where a rename can replace the
// target in one step.
constexpr const char* kTempMark = ".kalvu-tmp-";
// Size of the call counters, which are indexed by the number of a Fault: a kind numbered 4 or
// higher would index past the array unless this grows too.
constexpr int kFaultKinds = 4;

// A fault that strikes once. The field at is an absolute count of calls of that kind, not a
// distance from now; FailCall does the conversion.
struct CallFault {
  uint64_t at;
  Fault fault;
};

// Init and Shut reset just the mount, the root and the stopped flag, so quotas, faults, call
// counts and the hook carry over from one mount to the next.
struct State {
  std::mutex mutex;
  bool mounted = false;
  std::string root;
  Quotas quotas;
  // Keyed by the normalised name that Resolve builds, such as "/a/b". These faults strike again on
  // later calls until ClearFaults.
  std::map<std::string, std::set<Fault>> pathFaults;
  uint64_t calls[kFaultKinds] = {};
  std::vector<CallFault> callFaults;
  StepHook hook = nullptr;
  void* hookUser = nullptr;
  bool stopped = false;  // a test cut the power: nothing reaches the disk
};

// Built on the first call, which the language makes thread-safe. The mutex is not recursive: the
// helpers here rely on the caller's lock, and a public function that locks must not be called
// while it is held.
State& S() {
  static State state;
  return state;
}

// Splits at "/", treating the final zero as one more separator so that the last part is handled
// too. Empty and "." parts vanish: "/a//./b/" gives "a" and "b", while "" and "/" give no parts,
// meaning the root. A ".." part is refused rather than resolved, even where it would stay inside
// the folder.
bool SplitName(const char* path, std::vector<std::string>& parts) {
  parts.clear();
  if (!path) return false;
  std::string part;
  for (const char* p = path;; ++p) {
    if (*p == '/' || *p == 0) {
      if (part == "..") return false;
      if (!part.empty() && part != ".") {
        if (part.size() > kMaxName) return false;
        parts.push_back(part);
      }
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  return true;
}

// The key ("/a/b") and host path of a name; the caller holds the lock.
Result Resolve(const char* path, std::string& key, std::string& real) {
  State& s = S();
  if (!s.mounted) return Result::NotMounted;
  if (s.stopped) return Result::IoError;
  std::vector<std::string> parts;
  if (!SplitName(path, parts)) return Result::BadName;
  key.clear();
  for (const std::string& p : parts) key += "/" + p;
  real = s.root + key;
  // Done after the host path is formed, so that the root's host path gets no trailing slash. With
  // the root "/srv/f", the name "a//b/" gives the key "/a/b" and the path "/srv/f/a/b"; the name
  // "/" gives the key "/" and the path "/srv/f".
  if (key.empty()) key.assign(1, '/');
  return Result::Ok;
}

// Counts a call of the fault's kind and tells whether it is to fail.
bool Hit(Fault fault, const std::string& key) {
  State& s = S();
  // Counted before the comparison, and also when no fault is set, so the next call of a kind has
  // the number that FailCall(1) stored. Moving or skipping a Hit in a caller therefore shifts
  // which call a test makes fail.
  const uint64_t n = ++s.calls[static_cast<int>(fault)];
  bool hit = false;
  for (auto it = s.callFaults.begin(); it != s.callFaults.end();) {
    if (it->fault == fault && it->at == n) {
      hit = true;
      // The scan goes on after a match, so two faults set for the same call are both used up by
      // it.
      it = s.callFaults.erase(it);
    } else {
      ++it;
    }
  }
  auto p = s.pathFaults.find(key);
  return hit || (p != s.pathFaults.end() && p->second.count(fault));
}

// In each pair of bits the lower one is read and the higher one write, the reverse of the host's
// order, so the value cannot be passed on as it is. For example 0x34 is 0x10, 0x20 and 0x04: owner
// read and write, group read, or 0640. The two top bits are ignored and no execute bit is ever
// set.
mode_t ModeOf(uint8_t perm) {
  mode_t m = 0;
  if (perm & 0x10) m |= S_IRUSR;
  if (perm & 0x20) m |= S_IWUSR;
  if (perm & 0x04) m |= S_IRGRP;
  if (perm & 0x08) m |= S_IWGRP;
  if (perm & 0x01) m |= S_IROTH;
  if (perm & 0x02) m |= S_IWOTH;
  return m;
}

bool IsTemp(const std::string& name) { return name.find(kTempMark) != std::string::npos; }

// The temporary file that holds a created name until its first write is
// closed: a temporary like any other, so never listed and removed at start.
std::string ReservationOf(const std::string& real) { return real + kTempMark + "new"; }

// What the test's hook makes of a step (Go when there is none).
Outcome Ask(Step step, const std::string& key) {
  State& s = S();
  // The hook runs with the lock held, so it must not call back into functions here that take the
  // lock.
  return s.hook ? s.hook(s.hookUser, step, key) : Outcome::Go;
}

// Flushes a folder's entries (a rename or a new name) to the disk.
bool SyncFolder(const std::string& folder) {
  // A file's own fsync does not cover its name: on a POSIX host the folder has to be flushed as
  // well before a new or renamed entry can be relied on after a power loss.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

std::string ParentOf(const std::string& real) {
  auto slash = real.rfind('/');
  return slash == std::string::npos ? std::string(".") : real.substr(0, slash);
}

// Callers copy errno before any clean-up, since a close or unlink in between may overwrite it.
// Errors without a case of their own, such as EACCES, become IoError.
Result FromErrno(int e) {
  switch (e) {
    case ENOENT: return Result::NotFound;
    case EEXIST: return Result::Exists;
    case EISDIR: return Result::IsFolder;
    case ENOSPC:
    case EDQUOT: return Result::NoSpace;
    default: return Result::IoError;
  }
}

// Abandons an open record; the caller holds the lock. A closed record is left alone, so the
// destructor may run after a Close. For a write, the temporary goes and the target keeps its old
// contents; if the temporary was a reservation, the created name goes with it. A read has an empty
// temporary name, so nothing is unlinked.
void DropLocked(File& file) {
  int& fd = Access::Fd(file);
  if (fd < 0) return;
  ::close(fd);
  fd = -1;
  // A stopped program tidies nothing: its temporary file stays for the next
  // start to remove.
  if (!Access::Temp(file).empty() && !S().stopped) ::unlink(Access::Temp(file).c_str());
  Access::Temp(file).clear();
  Access::Failed(file) = false;
}

// Blocks and inodes the game's files take (temporary files not counted).
void Usage(uint64_t& blocks, uint64_t& inodes) {
  // Walks the whole tree on each call, and Write calls it through RoomFor, so many small writes
  // cost more than a few large ones. The root folder itself is not counted, and an error of the
  // walk ends it with the sums reached so far.
  blocks = inodes = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(S().root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (IsTemp(it->path().filename().string())) continue;
    std::error_code e2;
    if (it->is_regular_file(e2)) {
      auto size = it->file_size(e2);
      // Rounds up to whole blocks: an empty file takes 0, one of kBlockBytes takes 1, and one byte
      // more takes 2. An empty file still costs an inode.
      if (!e2) blocks += (size + kBlockBytes - 1) / kBlockBytes;
      ++inodes;
    } else if (it->is_directory(e2)) {
      ++inodes;
    }
  }
}

// What is left of the game's quota and of the system's space; the caller
// holds the lock.
struct Room {
  // Signed, because the game's share turns negative when its files already exceed the quota, for
  // instance after SetQuotas lowered it.
  int64_t gameBlocks = 0, gameInodes = 0, systemBlocks = 0, systemInodes = 0;
};

Result RoomLeft(Room& room) {
  State& s = S();
  if (!s.mounted) return Result::NotMounted;
  if (s.stopped) return Result::IoError;
  uint64_t usedBlocks = 0, usedInodes = 0;
  Usage(usedBlocks, usedInodes);
  room.gameBlocks = static_cast<int64_t>(s.quotas.gameBlocks) - static_cast<int64_t>(usedBlocks);
  room.gameInodes = static_cast<int64_t>(s.quotas.gameInodes) - static_cast<int64_t>(usedInodes);
  room.systemBlocks = s.quotas.systemFreeBlocks;
  room.systemInodes = s.quotas.systemFreeInodes;
  // A negative system figure in the quotas means that the host is to be asked. When a test has set
  // both, statvfs is not needed.
  if (room.systemBlocks >= 0 && room.systemInodes >= 0) return Result::Ok;
  struct statvfs v {};
  if (::statvfs(s.root.c_str(), &v) != 0) return Result::IoError;
  if (room.systemBlocks < 0)
    room.systemBlocks = static_cast<int64_t>(static_cast<uint64_t>(v.f_bavail) * v.f_frsize / kBlockBytes);
  if (room.systemInodes < 0) room.systemInodes = static_cast<int64_t>(v.f_favail);
  return Result::Ok;
}

// NoSpace when a file open for writing, grown by length bytes, would take
// more blocks than are left: the game's quota less what its files take, and
// the system's free blocks when a test sets them. The file it replaces stays
// until the close, so its blocks are not counted free.
Result RoomFor(File& file, uint32_t length) {
  // The record has no seek and its file starts empty, so the size on disk is what has been written
  // so far. Usage skips temporaries, hence the grown file is charged whole and not just its new
  // part. With kBlockBytes written, one more byte needs 2 blocks; with a quota of 10 and 9 in use
  // that is NoSpace.
  State& s = S();
  struct stat st {};
  if (::fstat(Access::Fd(file), &st) != 0) return FromErrno(errno);
  const int64_t blocks = static_cast<int64_t>((static_cast<uint64_t>(st.st_size) + length + kBlockBytes - 1) / kBlockBytes);
  uint64_t usedBlocks = 0, usedInodes = 0;
  Usage(usedBlocks, usedInodes);
  if (blocks > static_cast<int64_t>(s.quotas.gameBlocks) - static_cast<int64_t>(usedBlocks)) return Result::NoSpace;
  if (s.quotas.systemFreeBlocks >= 0 && blocks > s.quotas.systemFreeBlocks) return Result::NoSpace;
  return Result::Ok;
}

}  // namespace

const char* ToString(Result result) {
  switch (result) {
    case Result::Ok: return "ok";
    case Result::NotMounted: return "no flash folder";
    case Result::BadName: return "refused name";
    case Result::NotFound: return "not found";
    case Result::Exists: return "already exists";
    case Result::IsFolder: return "is a folder";
    case Result::NoSpace: return "no space";
    case Result::IoError: return "input/output error";
  }
  return "?";
}

// A write that was not closed is thrown away here, not saved: the new contents take the name only
// through Close.
File::~File() {
  std::lock_guard<std::mutex> lock(S().mutex);
  DropLocked(*this);
}

bool Init(const char* folder, int* why) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Unmounted first, so that a failure below leaves no folder mounted. Clearing the stopped flag
  // is what lets a test start again after a simulated power cut.
  s.mounted = false;
  s.stopped = false;
  s.root.clear();
  if (why) *why = 0;
  if (!folder || !*folder) {
    if (why) *why = EINVAL;
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec) || ::access(folder, R_OK | W_OK | X_OK) != 0) {
    if (why) *why = ec ? ec.value() : (errno ? errno : ENOTDIR);
    return false;
  }
  // Made absolute so that a later change of the working directory does not move the flash folder.
  // Trailing slashes are then cut because keys begin with one.
  std::string root = fs::absolute(folder, ec).lexically_normal().string();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  s.root = root;
  s.mounted = true;
  // The names are gathered before anything is removed, since deleting entries during the walk
  // could disturb the iterator. A file that cannot be removed does not fail the mount.
  std::vector<fs::path> stale;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (IsTemp(it->path().filename().string())) stale.push_back(it->path());
  for (const fs::path& p : stale) fs::remove(p, ec);
  return true;
}

// Open records are not tracked, so they keep their descriptors until they are closed, dropped or
// destroyed.
void Shut() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.mounted = false;
  s.stopped = false;
  s.root.clear();
}

bool IsMounted() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().mounted;
}

const char* Root() { return S().root.c_str(); }

Result GetHomeDir(std::string& out) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (!S().mounted) return Result::NotMounted;
  if (S().stopped) return Result::IoError;
  out.assign(1, '/');
  return Result::Ok;
}

// Reserves a name without making the file itself: until a first write is closed, GetType and a
// read Open answer NotFound for it and ReadDir leaves it out.
Result Create(const char* path, uint8_t perm) {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::string key, real;
  if (Result r = Resolve(path, key, real); r != Result::Ok) return r;
  if (key == "/") return Result::Exists;
  if (Hit(Fault::Full, key)) return Result::NoSpace;
  struct stat st {};
  // lstat does not follow links, so a dangling link also counts as an existing name.
  if (::lstat(real.c_str(), &st) == 0) return Result::Exists;
  const std::string reserved = ReservationOf(real);
  // A second Create before the first write has ended finds the reservation and fails like one for
  // a finished file.
  if (::lstat(reserved.c_str(), &st) == 0) return Result::Exists;
  if (Outcome o = Ask(Step::Create, key); o != Outcome::Go) {
    // Resolve has already refused a stopped state, so this assignment can set the flag but not
    // clear one set earlier.
    S().stopped = o == Outcome::Stop;
    return Result::IoError;
  }
  // Only the reservation is made: an empty file under the real name would
  // pass for a save if the program stopped before the write's close.
  int fd = ::open(reserved.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ModeOf(perm));
  if (fd < 0) return FromErrno(errno);
  ::fchmod(fd, ModeOf(perm));  // past the umask
  ::close(fd);
  return Result::Ok;
}

// Unlike Create, this makes the real entry at once and flushes the parent. Just one level is made,
// so a missing parent gives NotFound. If the flush fails, the folder exists although the result is
// IoError.
Result CreateDir(const char* path) {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::string key, real;
  if (Result r = Resolve(path, key, real); r != Result::Ok) return r;
  if (key == "/") return Result::Exists;
  if (Hit(Fault::Full, key)) return Result::NoSpace;
  if (::mkdir(real.c_str(), 0700) != 0) return FromErrno(errno);
  return SyncFolder(ParentOf(real)) ? Result::Ok : Result::IoError;
}

// Opening for writing does not create a name: it needs either the file or the reservation left by
// Create. The record is filled in at the end, so a failed open leaves it closed and ready for
// another try.
Result Open(const char* path, Mode mode, File& file) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (file.IsOpen()) return Result::IoError;
  std::string key, real;
  if (Result r = Resolve(path, key, real); r != Result::Ok) return r;
  struct stat st {};
  std::string reserved;  // a created name not yet written: the write fills its reservation
  if (::stat(real.c_str(), &st) != 0) {
    const int e = errno;
    if (e != ENOENT || mode != Mode::Write) return FromErrno(e);
    reserved = ReservationOf(real);
    // Reports the error of the real name, not that of the reservation, which is an inner detail.
    if (::stat(reserved.c_str(), &st) != 0) return FromErrno(e);
  }
  if (S_ISDIR(st.st_mode)) return Result::IsFolder;
  if (!S_ISREG(st.st_mode)) return Result::IoError;
  if (Hit(Fault::Open, key)) return Result::IoError;
  if (Outcome o = mode == Mode::Write ? Ask(Step::Open, key) : Outcome::Go; o != Outcome::Go) {
    S().stopped = o == Outcome::Stop;
    return Result::IoError;
  }
  int fd = -1;
  std::string temp;
  if (mode == Mode::Read) {
    fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
  } else if (!reserved.empty()) {
    temp = reserved;
    fd = ::open(reserved.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } else {
    // mkostemp replaces the six X in place, so temp then holds the actual name for the later
    // rename. It makes the file private to its owner, which is why the mode of the file being
    // replaced is copied on to it.
    temp = real + kTempMark + "XXXXXX";
    fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0) ::fchmod(fd, st.st_mode & 07777);
  }
  if (fd < 0) return FromErrno(errno);
  Access::Fd(file) = fd;
  Access::ModeOf(file) = mode;
  Access::Failed(file) = false;
  Access::Path(file) = key;
  Access::Real(file) = real;
  Access::Temp(file) = temp;
  return Result::Ok;
}

Result Read(File& file, void* buffer, uint32_t length, uint32_t& done) {
  std::lock_guard<std::mutex> lock(S().mutex);
  done = 0;
  if (S().stopped) return Result::IoError;
  if (!file.IsOpen() || Access::ModeOf(file) != Mode::Read) return Result::IoError;
  // The injected short read still ends Ok, and done is the sign of it: asked for 100 bytes, it
  // gives at most 50.
  if (Hit(Fault::ShortRead, Access::Path(file))) length /= 2;
  auto* p = static_cast<uint8_t*>(buffer);
  while (done < length) {
    ssize_t n = ::read(Access::Fd(file), p + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return FromErrno(errno);
    // The end of the file is no error: the result is Ok with done below length, or 0 when already
    // at the end. After a host error, done keeps the bytes read before it.
    if (n == 0) break;
    done += static_cast<uint32_t>(n);
  }
  return Result::Ok;
}

Result Write(File& file, const void* buffer, uint32_t length, uint32_t& done) {
  std::lock_guard<std::mutex> lock(S().mutex);
  done = 0;
  if (S().stopped || !file.IsOpen() || Access::ModeOf(file) != Mode::Write) return Result::IoError;
  const std::string& key = Access::Path(file);
  if (Hit(Fault::Full, key)) {
    // The failed mark stays until the record is closed or dropped: later writes may succeed, but
    // Close then discards the temporary, so a save with a hole in it cannot replace the old one.
    Access::Failed(file) = true;
    return Result::NoSpace;
  }
  if (Result r = RoomFor(file, length); r != Result::Ok) {
    Access::Failed(file) = true;
    return r;
  }
  const Outcome outcome = Ask(Step::Write, key);
  uint32_t want = length;
  // Hit stands first so that its call is counted whatever the hook answered. A Fail or Stop of the
  // hook also becomes a short write: 101 bytes asked for, 50 written, then IoError.
  const bool shortWrite = Hit(Fault::ShortWrite, key) || outcome != Outcome::Go;
  if (shortWrite) want = length / 2;
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (done < want) {
    ssize_t n = ::write(Access::Fd(file), p + done, want - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Access::Failed(file) = true;
      // A write of 0 bytes sets no errno, so it is turned into IoError directly; retrying it could
      // loop forever.
      return n < 0 ? FromErrno(errno) : Result::IoError;
    }
    done += static_cast<uint32_t>(n);
  }
  if (shortWrite) {
    Access::Failed(file) = true;
    S().stopped = outcome == Outcome::Stop;
    return Result::IoError;
  }
  return Result::Ok;
}

Result GetLength(File& file, uint32_t& length) {
  std::lock_guard<std::mutex> lock(S().mutex);
  length = 0;
  if (S().stopped || !file.IsOpen()) return Result::IoError;
  struct stat st {};
  if (::fstat(Access::Fd(file), &st) != 0) return FromErrno(errno);
  // Capped rather than wrapped, so a file of 4 GiB reads as UINT32_MAX and not as 0. For a write,
  // this is the size of the temporary so far.
  length = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), UINT32_MAX));
  return Result::Ok;
}

// Commits a write in a fixed order: data flushed, file renamed, folder flushed. Renaming before
// the flush could leave the name pointing at incomplete data after a power loss. Whatever the
// result, an open record ends up closed, so a failed save has to be opened and written again.
Result Close(File& file) {
  std::lock_guard<std::mutex> lock(S().mutex);
  if (!file.IsOpen()) return Result::IoError;
  if (S().stopped) {
    DropLocked(file);
    return Result::IoError;
  }
  if (Access::ModeOf(file) == Mode::Read) {
    ::close(Access::Fd(file));
    Access::Fd(file) = -1;
    return Result::Ok;
  }
  const std::string& key = Access::Path(file);
  // A step that stops keeps what is on the disk as it is there: the
  // temporary file until the next start, the name as the rename left it.
  auto cut = [&file](Outcome o) {
    S().stopped = o == Outcome::Stop;
    DropLocked(file);
    return Result::IoError;
  };
  if (Access::Failed(file)) return cut(Outcome::Fail);
  if (Outcome o = Ask(Step::Sync, key); o != Outcome::Go) return cut(o);
  if (::fsync(Access::Fd(file)) != 0) {
    // Saved before DropLocked, whose close and unlink may change errno. NoSpace is kept apart
    // because some hosts report a full disk as late as the flush.
    const int e = errno;
    DropLocked(file);
    return FromErrno(e) == Result::NoSpace ? Result::NoSpace : Result::IoError;
  }
  if (Outcome o = Ask(Step::Rename, key); o != Outcome::Go) return cut(o);
  ::close(Access::Fd(file));
  // From here the record counts as closed. The temporary's name is moved to a local copy for the
  // rename and its clean-up.
  Access::Fd(file) = -1;
  const std::string temp = Access::Temp(file);
  Access::Temp(file).clear();
  if (::rename(temp.c_str(), Access::Real(file).c_str()) != 0) {
    ::unlink(temp.c_str());
    return Result::IoError;
  }
  // The new contents already stand under the name at this point, so an IoError from here on does
  // not mean that the old file is still there.
  if (Outcome o = Ask(Step::SyncFolder, key); o != Outcome::Go) {
    S().stopped = o == Outcome::Stop;
    return Result::IoError;
  }
  return SyncFolder(ParentOf(Access::Real(file))) ? Result::Ok : Result::IoError;
}

// Gives up a write and keeps the old file; for a record open for reading it simply closes it.
void Drop(File& file) {
  std::lock_guard<std::mutex> lock(S().mutex);
  DropLocked(file);
}

Result Delete(const char* path) {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::string key, real;
  if (Result r = Resolve(path, key, real); r != Result::Ok) return r;
  if (key == "/") return Result::BadName;
  // Takes a file or an empty folder. When there is no such name, a reservation that was not yet
  // written is removed instead, so Delete undoes a Create.
  if (::remove(real.c_str()) != 0) {
    const int e = errno;
    if (e != ENOENT || ::unlink(ReservationOf(real).c_str()) != 0) return FromErrno(e);
  }
  return SyncFolder(ParentOf(real)) ? Result::Ok : Result::IoError;
}

Result GetType(const char* path, Type& type) {
  std::lock_guard<std::mutex> lock(S().mutex);
  type = Type::None;
  std::string key, real;
  if (Result r = Resolve(path, key, real); r != Result::Ok) return r;
  struct stat st {};
  // Links are not followed: a link, like other special files, gives Ok with the type None.
  if (::lstat(real.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISREG(st.st_mode)) type = Type::File;
  else if (S_ISDIR(st.st_mode)) type = Type::Folder;
  return Result::Ok;
}

// On entry count is the room in names, not bytes, and on return the number given. The buffer's
// size is not known here, so it must hold count names of up to kMaxName characters, each with its
// zero. The names "a" and "bcd" fill 6 bytes. With a null buffer, the entry value is ignored and
// count becomes the total.
Result ReadDir(const char* path, char* buffer, uint32_t& count) {
  std::lock_guard<std::mutex> lock(S().mutex);
  const uint32_t room = count;
  count = 0;
  std::string key, real;
  if (Result r = Resolve(path, key, real); r != Result::Ok) return r;
  std::error_code ec;
  if (!fs::is_directory(real, ec)) return fs::exists(real, ec) ? Result::IoError : Result::NotFound;
  std::vector<std::string> names;
  for (auto it = fs::directory_iterator(real, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Longer names are left out because SplitName would refuse them, so the caller could not open
    // what it was shown.
    if (name.size() <= kMaxName && !IsTemp(name)) names.push_back(std::move(name));
  }
  if (ec) return Result::IoError;
  // The host lists a folder in no set order; sorting gives the same list for the same contents.
  std::sort(names.begin(), names.end());
  if (!buffer) {
    count = static_cast<uint32_t>(names.size());
    return Result::Ok;
  }
  char* out = buffer;
  for (const std::string& name : names) {
    if (count == room) break;
    std::memcpy(out, name.c_str(), name.size() + 1);
    out += name.size() + 1;
    ++count;
  }
  return Result::Ok;
}

void SetQuotas(const Quotas& quotas) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().quotas = quotas;
}

Quotas GetQuotas() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().quotas;
}

Result FreeSpace(uint64_t& bytes, uint32_t& inodes) {
  std::lock_guard<std::mutex> lock(S().mutex);
  bytes = 0;
  inodes = 0;
  Room room;
  if (Result r = RoomLeft(room); r != Result::Ok) return r;
  // The tighter limit counts. It is held at 0 because a negative one would turn into a huge
  // unsigned number: with a quota of 10 blocks and 12 in use, -2 becomes 0.
  bytes = static_cast<uint64_t>(std::max<int64_t>(0, std::min(room.gameBlocks, room.systemBlocks))) * kBlockBytes;
  inodes = static_cast<uint32_t>(std::max<int64_t>(0, std::min(room.gameInodes, room.systemInodes)));
  return Result::Ok;
}

Result Check(uint32_t blocks, uint32_t inodes, uint32_t& answer) {
  std::lock_guard<std::mutex> lock(S().mutex);
  answer = 0;
  Room room;
  if (Result r = RoomLeft(room); r != Result::Ok) return r;
  // A lack of room is told through the bits of answer, several at once if need be, while the
  // result stays Ok. The comparison is signed, so a game over its quota gets its bit even when
  // asking for 0 blocks.
  if (blocks > room.gameBlocks) answer |= kGameBlocks;
  if (inodes > room.gameInodes) answer |= kGameInodes;
  if (blocks > room.systemBlocks) answer |= kSystemBlocks;
  if (inodes > room.systemInodes) answer |= kSystemInodes;
  return Result::Ok;
}

// Writes numbers and text with the high byte first whatever the host's order: flags 0x01020304
// become the bytes 1, 2, 3, 4. The header must have room for kBannerHeaderBytes.
void InitBanner(uint8_t* header, uint32_t flags, const char16_t* title, const char16_t* comment) {
  std::memset(header, 0, kBannerHeaderBytes);
  std::memcpy(header, "WIBN", 4);
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(flags >> (24 - 8 * i));
  auto put = [header](uint32_t at, const char16_t* text) {
    // Stops after 31 units, so the zeros from the memset still end a longer text. A null text
    // leaves its field zero.
    for (uint32_t i = 0; text && text[i] && i < 31; ++i) {
      header[at + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
      header[at + 2 * i + 1] = static_cast<uint8_t>(text[i] & 0xFF);
    }
  };
  put(kBannerTitleOffset, title);
  put(kBannerCommentOffset, comment);
}

void FailPath(const char* path, Fault fault) {
  std::lock_guard<std::mutex> lock(S().mutex);
  std::vector<std::string> parts;
  if (!SplitName(path, parts)) return;
  std::string key;
  for (const std::string& p : parts) key += "/" + p;
  // The root is stored as "/", the key Resolve gives it. The name need not exist, nor a folder be
  // mounted; a refused name is ignored.
  S().pathFaults[key.empty() ? "/" : key].insert(fault);
}

void FailCall(uint32_t n, Fault fault) {
  if (n == 0) return;
  std::lock_guard<std::mutex> lock(S().mutex);
  State& s = S();
  // Turns the distance into an absolute count: after 5 calls of a kind, n = 2 stores 7, and the
  // second call from now fails.
  s.callFaults.push_back({s.calls[static_cast<int>(fault)] + n, fault});
}

// The call counts run on, which does no harm as FailCall starts from them. The hook and the
// stopped flag stay as they are.
void ClearFaults() {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().pathFaults.clear();
  S().callFaults.clear();
}

void SetStepHook(StepHook hook, void* user) {
  std::lock_guard<std::mutex> lock(S().mutex);
  S().hook = hook;
  S().hookUser = hook ? user : nullptr;
}

// Once a hook has answered Stop, this stays true until Init or Shut.
bool IsStopped() {
  std::lock_guard<std::mutex> lock(S().mutex);
  return S().stopped;
}

}  // namespace host::flash

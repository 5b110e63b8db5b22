/*
 * Runs the disc drive against a small folder of known bytes and checks its look-ups, reads, queue
 * order, faults and shutdown. A name is looked up to an entry number, the entry is opened into a
 * file record, and reads or seeks are queued on that record's command block, which carries one
 * command at a time. The drive's thread serves the queue, so a test polls the block, the drive or
 * a callback's flag before it looks at results. Pause, read rate and faults belong to the drive as
 * a whole, not to a file.
 */
#include "host/disc/Disc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace disctest {

namespace disc = host::disc;
namespace fs = std::filesystem;

namespace {

// A disc folder in a temporary directory, with a file outside it that no
// disc name may reach.
class DiscTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place with the name it made.
    char pattern[] = "/tmp/kalvu-disc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base_ = pattern;
    root_ = base_ / "disc";
    fs::create_directories(root_ / "Data" / "World");
    fs::create_directories(root_ / "sounds");
    // Each file gets its own seed, so bytes delivered from the wrong file do not match.
    Write(root_ / "User.tsc", Pattern(4096, 1));
    Write(root_ / "Data" / "World" / "Level1.bf", Pattern(100, 7));
    Write(root_ / "sounds" / "a.sgc", Pattern(256, 3));
    Write(root_ / "sounds" / "b.sgc", Pattern(256, 4));
    Write(root_ / "sounds" / "c.sgc", Pattern(256, 5));
    Write(base_ / "outside.txt", Pattern(64, 9));
    ASSERT_TRUE(disc::Init(root_.c_str()));
  }

  // The drive is shut before its folder goes, so no command can still be reading there. The error
  // code keeps a failed removal from throwing out of the teardown.
  void TearDown() override {
    disc::Shut();
    std::error_code ec;
    fs::remove_all(base_, ec);
  }

  // Byte i is i * 31 + seed, cut to 8 bits. With seed 7 the bytes begin 7, 38, 69, and byte 9 is
  // 286 - 256 = 30. As 31 is odd, a value comes back only after 256 bytes, so a read from a
  // slightly wrong position shows.
  static std::vector<unsigned char> Pattern(std::size_t n, unsigned seed) {
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<unsigned char>(i * 31 + seed);
    return bytes;
  }

  // The stream closes as the function returns, so the file is complete before a test reads it.
  static void Write(const fs::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Failed and cancelled commands count as ended too, so callers check the state afterwards. The
  // five-second limit turns a command that never ends into a failed test instead of a hang.
  static bool WaitEnded(const disc::CommandBlock& block) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (block.GetState() == disc::State::Waiting || block.GetState() == disc::State::Busy) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // Callbacks run on the drive's thread, after the block's state says the
  // command has ended.
  static bool WaitCalled(const std::atomic<bool>& called) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!called.load()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // Ends on a drive error as well as on Done. Tests call it after WaitEnded when they need the
  // callback's result or the drive's own state, since the block's state can change before the
  // callback has run.
  static bool WaitIdle() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (disc::GetDriveState() == disc::State::Busy) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // The ASSERT macros need a function returning void, so the file comes back through the
  // reference.
  void OpenFile(const char* name, disc::File& file) {
    const int32_t entry = disc::PathToEntry(name);
    ASSERT_GE(entry, 0) << name;
    ASSERT_TRUE(disc::Open(entry, file)) << name;
  }

  // Reads synchronously by polling the block; returns the block's final state.
  disc::State ReadPolled(disc::File& file, void* buffer, uint32_t length, uint32_t offset) {
    // Takes no callback. The caller has to pass a 32-byte aligned buffer and multiples of 32 for
    // length and offset, or the read is refused.
    EXPECT_TRUE(disc::ReadAsync(file, buffer, length, offset, 2));
    EXPECT_TRUE(WaitEnded(file.Block()));
    return file.Block().GetState();
  }

  // The temporary directory itself; the disc folder lies one level down, which leaves room for a
  // file beside it.
  fs::path base_;
  fs::path root_;
};

// Reads demand a buffer aligned to 32 bytes. The size holds the whole of the largest file, 4,096
// bytes.
struct alignas(32) Buffer {
  unsigned char bytes[4096];
};

TEST_F(DiscTest, NamesMatchWithoutRegardToCaseAndSeparators) {
  // This entry is the reference for the spellings below: leading and doubled separators, single
  // dots, mixed slashes and either case must all lead to the same number.
  const int32_t entry = disc::PathToEntry("DATA\\WORLD\\LEVEL1.BF");
  ASSERT_GE(entry, 0);
  for (const char* name : {"data/world/level1.bf", "Data/World/Level1.bf", "\\DATA\\WORLD\\LEVEL1.BF",
                           "/DATA/WORLD/LEVEL1.BF", "./DATA/./WORLD//LEVEL1.BF", "DATA/WORLD\\level1.BF"})
    EXPECT_EQ(disc::PathToEntry(name), entry) << name;
  EXPECT_NE(disc::PathToEntry("USER.TSC"), entry);
  EXPECT_GE(disc::PathToEntry("USER.TSC"), 0);
}

// Only files have entries. A name that goes on past a file, as if it were a folder, finds nothing
// either.
TEST_F(DiscTest, FoldersAndMissingNamesHaveNoEntry) {
  for (const char* name : {"DATA", "DATA\\WORLD", "", "\\", "DATA\\WORLD\\LEVEL2.BF", "NOWHERE\\USER.TSC",
                           "USER.TSC\\X"})
    EXPECT_EQ(disc::PathToEntry(name), -1) << name;
  EXPECT_EQ(disc::PathToEntry(nullptr), -1);
}

TEST_F(DiscTest, NamesLeavingTheDiscAreRefused) {
  // The file exists on the host, so its refusal cannot come from a missing file. A double dot is
  // refused even in DATA/../USER.TSC, which would end inside the disc.
  const std::string hostPath = (base_ / "outside.txt").string();
  for (const std::string& name :
       {std::string("..\\OUTSIDE.TXT"), std::string("../outside.txt"), std::string("DATA\\..\\..\\OUTSIDE.TXT"),
        std::string("DATA/../USER.TSC"), std::string("C:\\OUTSIDE.TXT"), hostPath})
    EXPECT_EQ(disc::PathToEntry(name.c_str()), -1) << name;
}

TEST_F(DiscTest, AlignedReadDeliversTheFileBytesToItsCallback) {
  disc::File file;
  OpenFile("USER.TSC", file);
  EXPECT_EQ(file.Length(), 4096u);
  Buffer buffer{};
  // Starts at a value that none of the expected results has, so a callback that never ran cannot
  // pass for a success.
  std::atomic<int32_t> result{-100};
  ASSERT_TRUE(disc::ReadAsync(file, buffer.bytes, 64, 32, 1, [&](int32_t r, disc::CommandBlock& block) {
    EXPECT_EQ(&block, &file.Block());
    result = r;
  }));
  ASSERT_TRUE(WaitEnded(file.Block()));
  // The callback writes to locals of this test, so the test waits for the drive to finish before
  // reading them.
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(result.load(), 64);
  EXPECT_EQ(file.Block().GetState(), disc::State::Done);
  const auto expected = Pattern(4096, 1);
  // Offset 32 begins with 32 * 31 + 1 = 993, which is 225 in 8 bits; a read from the start of the
  // file would begin with 1.
  EXPECT_EQ(std::memcmp(buffer.bytes, expected.data() + 32, 64), 0);
}

// A throttled read lasts as long as its bytes take at the rate, and is served
// on the drive's thread: the caller is back before it has ended.
TEST_F(DiscTest, AThrottledReadTakesItsTimeWithoutHoldingTheCaller) {
  disc::File file;
  OpenFile("USER.TSC", file);
  Buffer buffer{};
  disc::SetReadRate(4096 * 10);  // 4 KB in 0.1 s
  const auto begun = std::chrono::steady_clock::now();
  ASSERT_TRUE(disc::ReadAsync(file, buffer.bytes, 4096, 0, 2));
  const auto queued = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitEnded(file.Block()));
  const auto ended = std::chrono::steady_clock::now();
  // Set back before the checks, because the rate holds for the whole drive.
  disc::SetReadRate(0);
  EXPECT_EQ(file.Block().GetState(), disc::State::Done);
  // Half the read's 100 ms: a call that served the read itself would take longer than this. The
  // lower bound for the end, 95 ms, leaves 5 ms of slack.
  EXPECT_LT(queued - begun, std::chrono::milliseconds(50));
  EXPECT_GE(ended - begun, std::chrono::milliseconds(95));
  EXPECT_EQ(std::memcmp(buffer.bytes, Pattern(4096, 1).data(), 4096), 0);
}

TEST_F(DiscTest, ShortReadAtTheEndIsZeroFilledAndReportedShort) {
  disc::File file;
  OpenFile("DATA\\WORLD\\LEVEL1.BF", file);
  Buffer buffer;
  // The filler tells bytes the drive zeroed from bytes it never touched.
  std::memset(buffer.bytes, 0xAA, sizeof buffer.bytes);
  // The file has 100 bytes, so a request for 128 delivers 100 and zeroes the other 28. Running out
  // of file is no error: the state is Done, and only the transferred count tells.
  ASSERT_EQ(ReadPolled(file, buffer.bytes, 128, 0), disc::State::Done);
  EXPECT_EQ(file.Block().Transferred(), 100u);
  const auto expected = Pattern(100, 7);
  EXPECT_EQ(std::memcmp(buffer.bytes, expected.data(), 100), 0);
  for (int i = 100; i < 128; ++i) ASSERT_EQ(buffer.bytes[i], 0) << i;
  EXPECT_EQ(buffer.bytes[128], 0xAA);  // nothing past the request

  // Bytes 32 to 95 lie wholly inside the 100, so this read is not short.
  ASSERT_EQ(ReadPolled(file, buffer.bytes, 64, 32), disc::State::Done);
  EXPECT_EQ(file.Block().Transferred(), 64u);
}

TEST_F(DiscTest, BadRequestsAreRefusedWithoutQueueing) {
  disc::File file;
  OpenFile("USER.TSC", file);
  Buffer buffer;
  struct Case {
    const char* what;
    void* buffer;
    uint32_t length;
    uint32_t offset;
    int priority;
  } cases[] = {
      {"buffer off 32", buffer.bytes + 4, 32, 0, 2},  {"length off 32", buffer.bytes, 40, 0, 2},
      {"position off 32", buffer.bytes, 32, 16, 2},   {"empty read", buffer.bytes, 0, 0, 2},
      {"start past the end", buffer.bytes, 32, 4096, 2}, {"priority too low", buffer.bytes, 32, 0, 4},
      {"negative priority", buffer.bytes, 32, 0, -1},  {"no buffer", nullptr, 32, 0, 2},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(disc::ReadAsync(file, c.buffer, c.length, c.offset, c.priority)) << c.what;
    // A refused request leaves the block as it was, ready for the next command.
    EXPECT_EQ(file.Block().GetState(), disc::State::Done) << c.what;
  }
  // 4,128 is a multiple of 32 but lies past the 4,096 bytes of the file; 48 lies inside it but is
  // no multiple of 32.
  EXPECT_FALSE(disc::SeekAsync(file, 4128, 2));
  EXPECT_FALSE(disc::SeekAsync(file, 48, 2));

  disc::File closed;
  EXPECT_FALSE(disc::ReadAsync(closed, buffer.bytes, 32, 0, 2));

  // One command per block at a time.
  disc::Pause();
  EXPECT_TRUE(disc::ReadAsync(file, buffer.bytes, 32, 0, 2));
  EXPECT_FALSE(disc::ReadAsync(file, buffer.bytes, 32, 32, 2));
  EXPECT_FALSE(disc::SeekAsync(file, 0, 2));
  disc::Resume();
  EXPECT_TRUE(WaitEnded(file.Block()));
}

TEST_F(DiscTest, CommandsAreServedByPriorityThenInArrivalOrder) {
  const char* names[] = {"SOUNDS\\A.SGC", "SOUNDS\\B.SGC", "SOUNDS\\C.SGC", "USER.TSC", "DATA\\WORLD\\LEVEL1.BF"};
  const int priorities[] = {3, 1, 2, 0, 1};
  disc::File files[5];
  static Buffer buffers[5];
  for (int i = 0; i < 5; ++i) OpenFile(names[i], files[i]);

  std::mutex mutex;
  std::vector<int> order;
  // Everything is queued while the drive stands still; otherwise the first read could be served
  // before a more urgent one arrived.
  disc::Pause();
  for (int i = 0; i < 5; ++i) {
    // The index is captured by value, as the loop goes on changing it before the callbacks run.
    ASSERT_TRUE(disc::ReadAsync(files[i], buffers[i].bytes, 32, 0, priorities[i], [&, i](int32_t, disc::CommandBlock&) {
      // The callbacks append on the drive's thread while the list belongs to the test's thread,
      // hence the lock here and at the final check.
      std::lock_guard<std::mutex> lock(mutex);
      order.push_back(i);
    }));
    EXPECT_EQ(files[i].Block().GetState(), disc::State::Waiting);
  }
  disc::CommandBlock check;
  ASSERT_TRUE(disc::CheckDiscAsync(check, [&](int32_t, disc::CommandBlock&) {
    std::lock_guard<std::mutex> lock(mutex);
    order.push_back(-1);
  }));
  // Queued commands make the drive busy even while it is paused.
  EXPECT_EQ(disc::GetDriveState(), disc::State::Busy);
  disc::Resume();
  for (auto& f : files) ASSERT_TRUE(WaitEnded(f.Block()));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(disc::GetDriveState(), disc::State::Done);
  std::lock_guard<std::mutex> lock(mutex);
  // The disc check goes first although it was queued last. Then come priority 0 (file 3), the two
  // of priority 1 in arrival order (1, then 4), priority 2 (file 2) and priority 3 (file 0).
  EXPECT_EQ(order, (std::vector<int>{-1, 3, 1, 4, 2, 0}));
}

TEST_F(DiscTest, SeekEndsWellWithinTheFile) {
  disc::File file;
  OpenFile("USER.TSC", file);
  std::atomic<int32_t> result{-100};
  // A seek may go to the very end, 4,096, where a read may not start. It moves no bytes, so its
  // result is 0.
  ASSERT_TRUE(disc::SeekAsync(file, 4096, 2, [&](int32_t r, disc::CommandBlock&) { result = r; }));
  ASSERT_TRUE(WaitEnded(file.Block()));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(file.Block().GetState(), disc::State::Done);
  EXPECT_EQ(result.load(), 0);
}

TEST_F(DiscTest, PathFaultFailsThatFileUntilCleared) {
  struct Case {
    disc::Fault fault;
    disc::State state;
    disc::Error error;
  } cases[] = {
      {disc::Fault::NoDisc, disc::State::NoDisc, disc::Error::NoDisc},
      {disc::Fault::CoverOpen, disc::State::CoverOpen, disc::Error::CoverOpen},
      {disc::Fault::WrongDisc, disc::State::WrongDisc, disc::Error::WrongDisc},
      {disc::Fault::Retry, disc::State::Retry, disc::Error::Retry},
      {disc::Fault::Fatal, disc::State::Fatal, disc::Error::Fatal},
  };
  disc::File level, user;
  OpenFile("DATA\\WORLD\\LEVEL1.BF", level);
  OpenFile("USER.TSC", user);
  Buffer buffer;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    // Set after the file was opened and spelled differently from its opening: the fault still
    // finds the file.
    disc::FailPath("data/world/level1.bf", c.fault);
    std::memset(buffer.bytes, 0xAA, 64);
    EXPECT_EQ(ReadPolled(level, buffer.bytes, 64, 0), c.state);
    EXPECT_EQ(level.Block().Transferred(), 0u);
    EXPECT_EQ(buffer.bytes[0], 0xAA);  // left untouched
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(disc::GetDriveState(), c.state);
    EXPECT_EQ(disc::ErrorOf(disc::GetDriveState()), c.error);
    // The fault stays: the next read of the file fails again, with a callback too.
    std::atomic<int32_t> result{0};
    std::atomic<bool> called{false};
    ASSERT_TRUE(disc::SeekAsync(level, 0, 2, [&](int32_t r, disc::CommandBlock&) {
      // The result is stored before the flag, so whoever sees the flag set also sees the result.
      result = r;
      called = true;
    }));
    ASSERT_TRUE(WaitCalled(called));
    EXPECT_EQ(level.Block().GetState(), c.state);
    EXPECT_EQ(result.load(), disc::kResultFailed);
    // Other files still read, and their command clears the drive's error.
    EXPECT_EQ(ReadPolled(user, buffer.bytes, 32, 0), disc::State::Done);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(disc::GetDriveState(), disc::State::Done);

    // Puts the drive back into its error, so that the next step shows ClearFaults alone bringing
    // it to Done, with no command run.
    EXPECT_EQ(ReadPolled(level, buffer.bytes, 64, 0), c.state);
    ASSERT_TRUE(WaitIdle());
    disc::ClearFaults();
    EXPECT_EQ(disc::GetDriveState(), disc::State::Done);
    EXPECT_EQ(ReadPolled(level, buffer.bytes, 64, 0), disc::State::Done);
    EXPECT_EQ(level.Block().Transferred(), 64u);
  }
}

TEST_F(DiscTest, NthReadFaultHitsThatReadOnce) {
  disc::File file;
  OpenFile("USER.TSC", file);
  Buffer buffer;
  // Reads are counted from this call: the first succeeds, the second gets the fault, and the third
  // succeeds again.
  disc::FailRead(2, disc::Fault::Retry);
  EXPECT_EQ(ReadPolled(file, buffer.bytes, 32, 0), disc::State::Done);
  EXPECT_TRUE(disc::SeekAsync(file, 0, 2));  // seeks are not counted as reads
  ASSERT_TRUE(WaitEnded(file.Block()));
  EXPECT_EQ(file.Block().GetState(), disc::State::Done);
  EXPECT_EQ(ReadPolled(file, buffer.bytes, 32, 32), disc::State::Retry);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(disc::GetDriveState(), disc::State::Retry);
  EXPECT_EQ(ReadPolled(file, buffer.bytes, 32, 32), disc::State::Done);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(disc::GetDriveState(), disc::State::Done);

  // Cleared before its turn, it never hits.
  disc::FailRead(1, disc::Fault::Fatal);
  disc::ClearFaults();
  EXPECT_EQ(ReadPolled(file, buffer.bytes, 32, 0), disc::State::Done);
}

TEST_F(DiscTest, WholeDiscFaultFailsEveryReadAndTheDiscCheck) {
  disc::File file;
  OpenFile("USER.TSC", file);
  Buffer buffer;
  // The check's own command ends as Done either way; its answer is the result, 1 for a good disc
  // and 0 for a bad one. Waiting for the callback keeps the locals it writes to alive until it has
  // run.
  auto check = [] {
    disc::CommandBlock block;
    std::atomic<int32_t> result{-100};
    std::atomic<bool> called{false};
    EXPECT_TRUE(disc::CheckDiscAsync(block, [&](int32_t r, disc::CommandBlock&) {
      result = r;
      called = true;
    }));
    EXPECT_TRUE(WaitCalled(called));
    EXPECT_EQ(block.GetState(), disc::State::Done);
    return result.load();
  };
  EXPECT_EQ(check(), 1);
  disc::FailPath("", disc::Fault::CoverOpen);
  EXPECT_EQ(disc::GetDriveState(), disc::State::CoverOpen);  // even with the drive idle
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(ReadPolled(file, buffer.bytes, 32, 0), disc::State::CoverOpen);
  // Opening does not touch the drive.
  disc::File other;
  OpenFile("SOUNDS\\A.SGC", other);
  disc::ClearFaults();
  EXPECT_EQ(disc::GetDriveState(), disc::State::Done);
  EXPECT_EQ(check(), 1);
  EXPECT_EQ(ReadPolled(file, buffer.bytes, 32, 0), disc::State::Done);

  // A read that failed leaves the disc bad to the check until a command runs.
  disc::FailRead(1, disc::Fault::Retry);
  EXPECT_EQ(ReadPolled(file, buffer.bytes, 32, 0), disc::State::Retry);
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(ReadPolled(file, buffer.bytes, 32, 0), disc::State::Done);
  EXPECT_EQ(check(), 1);
}

TEST_F(DiscTest, MissingFilesFailTheirOpenWithoutADriveError) {
  disc::File file;
  EXPECT_EQ(disc::PathToEntry("DATA\\WORLD\\LEVEL9.BF"), -1);
  EXPECT_FALSE(disc::Open(-1, file));
  // An entry number that no look-up gave out is refused like -1, and the record stays closed.
  EXPECT_FALSE(disc::Open(12345, file));
  EXPECT_FALSE(file.IsOpen());

  // A file that goes after its look-up fails its open.
  const int32_t entry = disc::PathToEntry("SOUNDS\\C.SGC");
  ASSERT_GE(entry, 0);
  // The entry was valid when looked up, so Open has to go to the folder again and not trust the
  // number alone.
  fs::remove(root_ / "sounds" / "c.sgc");
  EXPECT_FALSE(disc::Open(entry, file));
  EXPECT_EQ(disc::PathToEntry("SOUNDS\\C.SGC"), -1);
  EXPECT_EQ(disc::GetDriveState(), disc::State::Done);

  // And a file that arrives later is found.
  Write(root_ / "sounds" / "C.SGC", Pattern(32, 0));
  EXPECT_GE(disc::PathToEntry("SOUNDS\\C.SGC"), 0);
}

// An open record has to be closed before it can be used again. Closing drops its entry to -1, and
// a second Close reports false without doing harm.
TEST_F(DiscTest, OpenRefusesAnOpenRecordAndCloseReportsIt) {
  disc::File file;
  const int32_t entry = disc::PathToEntry("USER.TSC");
  ASSERT_TRUE(disc::Open(entry, file));
  EXPECT_EQ(file.Entry(), entry);
  EXPECT_FALSE(disc::Open(entry, file));
  EXPECT_TRUE(disc::Close(file));
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Entry(), -1);
  EXPECT_FALSE(disc::Close(file));
}

TEST_F(DiscTest, CloseCancelsAQueuedCommand) {
  disc::File file;
  OpenFile("USER.TSC", file);
  Buffer buffer;
  std::memset(buffer.bytes, 0xAA, 32);
  int32_t result = 0;
  // Holds the read in the queue, so that Close meets it before it has started.
  disc::Pause();
  ASSERT_TRUE(disc::ReadAsync(file, buffer.bytes, 32, 0, 2, [&](int32_t r, disc::CommandBlock&) { result = r; }));
  EXPECT_TRUE(disc::Close(file));
  // The callback has run by the time Close returns, while the drive is still paused, so nothing
  // needs waiting for.
  EXPECT_EQ(result, disc::kResultCanceled);
  EXPECT_EQ(file.Block().GetState(), disc::State::Canceled);
  EXPECT_EQ(disc::GetDriveState(), disc::State::Done);
  disc::Resume();
  ASSERT_TRUE(WaitIdle());
  // After Resume the cancelled read must not be served late into the buffer.
  EXPECT_EQ(buffer.bytes[0], 0xAA);
}

TEST_F(DiscTest, ShutClosesOpenFilesAndStopsTheDrive) {
  disc::File file;
  OpenFile("USER.TSC", file);
  // The file is still open here, and Shut closes it. TearDown calls Shut again, so a second call
  // has to be harmless.
  disc::Shut();
  EXPECT_FALSE(file.IsOpen());
  Buffer buffer;
  EXPECT_FALSE(disc::ReadAsync(file, buffer.bytes, 32, 0, 2));
  EXPECT_EQ(disc::PathToEntry("USER.TSC"), -1);
  EXPECT_STREQ(disc::Root(), "");
}

TEST_F(DiscTest, AFolderThatIsNotThereGivesAnEmptyDrive) {
  // The failed Init replaces the folder that SetUp gave, so names found before are gone. The drive
  // still serves commands, and the disc check answers 0.
  EXPECT_FALSE(disc::Init((base_ / "nothing").c_str()));
  EXPECT_EQ(disc::PathToEntry("USER.TSC"), -1);
  disc::CommandBlock block;
  std::atomic<int32_t> result{-100};
  ASSERT_TRUE(disc::CheckDiscAsync(block, [&](int32_t r, disc::CommandBlock&) { result = r; }));
  ASSERT_TRUE(WaitEnded(block));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(result.load(), 0);
}

// Pins the numbers, since the engine goes by them. Several states share a code: Busy and Waiting
// are no error and give 0 like Done, and a stopped motor gives 2 like a missing disc.
TEST(DiscErrors, StatesGiveTheEngineErrorCodes) {
  struct Case {
    disc::State state;
    uint32_t code;
  } cases[] = {
      {disc::State::Done, 0},     {disc::State::Busy, 0},         {disc::State::Waiting, 0},
      {disc::State::Canceled, 1}, {disc::State::NoDisc, 2},       {disc::State::MotorStopped, 2},
      {disc::State::WrongDisc, 3}, {disc::State::Retry, 4},       {disc::State::CoverOpen, 5},
      {disc::State::Fatal, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(disc::ErrorOf(c.state)), c.code) << static_cast<int>(c.state);
}

}  // namespace

}  // namespace disctest

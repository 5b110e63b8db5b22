/*
 * Drives a disc streaming service through its client interface and checks what the clients are
 * told and which bytes arrive. Most tests step it by hand: Open or Read queues a request, Thread()
 * does the disc work of one pass, and the next Update() runs the callbacks on the test's own
 * thread. A finished request therefore stays invisible to its client until an Update follows the
 * pass. The last test starts the real stream thread instead and polls Update until the callbacks
 * have come.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "engine/core/StreamManager_K.h"
#include "host/disc/Disc.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/TempDisc.h"

namespace streammanager_ktest {

namespace {

// A client that records its callbacks.
struct Client : BaseStream_K {
  void Opened(long error, long size, long param) override {
    ++opened;
    openError = error;
    openSize = size;
    openParam = param;
  }
  void Readed(long error, long size, long param) override {
    ++readed;
    readError = error;
    readSize = size;
    readParam = param;
  }
  int opened = 0, readed = 0;
  // Results start at -1, which is neither the 0 of a success nor the 1 of a failure, so a callback
  // that never ran cannot pass for either.
  long openError = -1, openSize = -1, openParam = 0;
  long readError = -1, readSize = -1, readParam = 0;
};

struct AlignedBuffer {
  // aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up to the next
  // 32: 100 becomes 128, and 64 stays 64.
  explicit AlignedBuffer(std::size_t n) : p(static_cast<unsigned char*>(std::aligned_alloc(32, (n + 31) & ~31ul))) {}
  ~AlignedBuffer() { std::free(p); }
  unsigned char* p;
};

// The manager is stepped by hand: Thread() is one pass of the stream thread.
class StreamManagerTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    disc = std::make_unique<TempDisc>();
    disc->WritePattern("DATA/BIG.BIN", 3u << 20);
    disc->WritePattern("SMALL.BIN", 100);
    // The id counter is static and outlives each manager, so it is put back here to keep one
    // test's reads from shifting the ids of the next.
    StreamManager_K::readId = 0;
  }
  void TearDown() override {
    // Faults are kept outside the fixture and would reach the next test if they stayed armed. The
    // manager then goes before the disc it reads from, and the base fixture last.
    host::disc::ClearFaults();
    sm.reset();
    disc.reset();
    CoreFixture::TearDown();
  }
  // Needs a fresh Client, since opened must be exactly 1 afterwards. One pass and one update
  // complete an open; 77 is the parameter that comes back in openParam.
  void OpenNow(Client& c, const char* name) {
    ASSERT_TRUE(sm->Open(name, &c, nullptr, 0, 77));
    sm->Thread();
    sm->Update(0.016f);
    ASSERT_EQ(c.opened, 1);
    ASSERT_EQ(c.openError, 0);
  }
  std::unique_ptr<TempDisc> disc;
  std::unique_ptr<StreamManager_K> sm = std::make_unique<StreamManager_K>();
};

TEST_F(StreamManagerTest, ThreeMebibytesTakeThreePassesAndTheOwnerIsCalledInTheNextUpdate) {
  Client c;
  // The file was written as DATA/BIG.BIN, so this name also shows that case and the kind of slash
  // do not matter.
  OpenNow(c, "data\\big.bin");
  EXPECT_EQ(c.openSize, 3l << 20);
  EXPECT_EQ(c.openParam, 77);
  AlignedBuffer buf(3u << 20);
  ASSERT_TRUE(sm->Read(buf.p, 0, 3l << 20, &c, 5));
  // A pass reads one piece of 1 MiB. Update comes before Thread in the loop, so the count is
  // checked after 0, 1 and 2 pieces, and the third piece is reported by the Update after the loop.
  for (int pass = 1; pass <= 3; ++pass) {
    sm->Update(0.016f);
    EXPECT_EQ(c.readed, 0) << "called before pass " << pass;
    sm->Thread();
  }
  sm->Update(0.016f);
  EXPECT_EQ(c.readed, 1);
  EXPECT_EQ(c.readSize, 3l << 20);
  EXPECT_EQ(c.readParam, 5);
  // The offsets take the first byte, one inside the first piece, one just past the border to the
  // second piece (1048579) and the last byte of the file.
  for (std::size_t i : {0ul, 4095ul, (1ul << 20) + 3, (3ul << 20) - 1}) EXPECT_EQ(buf.p[i], TempDisc::PatternByte(i));
}

TEST_F(StreamManagerTest, NameOpenTwiceIsRefusedUntilClosed) {
  Client a, b;
  OpenNow(a, "SMALL.BIN");
  // The names differ only in case and still count as the same file.
  EXPECT_FALSE(sm->Open("small.bin", &b));
  EXPECT_TRUE(sm->Close(&a, true));
  EXPECT_EQ(a.GetID().Ref.m_StreamId, -1);
  EXPECT_TRUE(sm->Open("SMALL.BIN", &b)) << "Close empties the old entry's name at once";
}

TEST_F(StreamManagerTest, CloseCancelsTheOwnersReadsWhoseCallbacksNeverRun) {
  Client a;
  OpenNow(a, "DATA/BIG.BIN");
  Client b;
  b = a;  // shares the file, gets its own read id
  AlignedBuffer x(1u << 20), y(1u << 20);
  ASSERT_TRUE(sm->Read(x.p, 0, 1l << 20, &a, 1));
  ASSERT_TRUE(sm->Read(y.p, 1l << 20, 1l << 20, &b, 2));
  EXPECT_NE(a.GetID().Ref.m_ReadId, b.GetID().Ref.m_ReadId);
  // With false the stream itself stays open: b's read on the same file still completes below.
  sm->Close(&a, false);  // only a's reads
  // Two passes are enough for two reads of 1 MiB, so a's missing callback comes from the
  // cancelling and not from too few passes.
  sm->Thread();
  sm->Thread();
  sm->Update(0.016f);
  EXPECT_EQ(a.readed, 0);
  EXPECT_EQ(b.readed, 1);
  ASSERT_TRUE(sm->Read(y.p, 0, 64, &b, 3));
  // With true b's waiting read is dropped as well, so its count stays at 1.
  sm->Close(&b, true);
  sm->Thread();
  sm->Update(0.016f);
  EXPECT_EQ(b.readed, 1);
}

TEST_F(StreamManagerTest, ReadIdsWrapThroughTheSixteenBitRangeAndSkipMinusOne) {
  Client c;
  OpenNow(c, "SMALL.BIN");
  AlignedBuffer buf(128);
  // The id given is before + 1 in sixteen bits: 32767 wraps to -32768. After -2 would come -1, the
  // value of an id that is not set, so the counter goes on to 0.
  struct Case {
    int16_t before, given;
  } cases[] = {{32766, 32767}, {32767, -32768}, {-2, 0}, {5, 6}};
  for (const Case& k : cases) {
    StreamManager_K::readId = k.before;
    // With the id back at -1, the value checked below can only come from this Read.
    c.GetID().Ref.m_ReadId = -1;
    ASSERT_TRUE(sm->Read(buf.p, 0, 32, &c, 0));
    EXPECT_EQ(c.GetID().Ref.m_ReadId, k.given) << k.before;
    // Finishes the read so that the next case starts with nothing waiting.
    sm->Thread();
    sm->Update(0.016f);
  }
}

TEST_F(StreamManagerTest, DiscErrorStopsTheServiceUntilARetryAndTheReadGoesOnWithItsNextPiece) {
  Client c;
  OpenNow(c, "DATA/BIG.BIN");
  AlignedBuffer buf(3u << 20);
  ASSERT_TRUE(sm->Read(buf.p, 0, 3l << 20, &c, 0));
  sm->Thread();
  sm->Thread();  // two pieces done
  // Armed after two good pieces, so the fault strikes the third one, at offset 2 MiB.
  host::disc::FailRead(1, host::disc::Fault::Retry);
  sm->Thread();
  EXPECT_EQ(sm->GetError(), 4);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(sm->Update(0.016f)) << "nobody is called while the error lasts";
    EXPECT_FALSE(sm->HasWork());
    sm->Thread();
  }
  EXPECT_EQ(c.readed, 0);
  // The retry takes three steps: the request, an Update after which it counts as acknowledged, and
  // a pass that does the work and clears both the error and the acknowledgement.
  sm->RequestRetry();
  EXPECT_TRUE(sm->Update(0.016f));
  EXPECT_TRUE(sm->IsRetryAcknowledged());
  sm->Thread();  // reopens the file and reads the third piece
  EXPECT_EQ(sm->GetError(), 0);
  EXPECT_FALSE(sm->IsRetryAcknowledged());
  sm->Update(0.016f);
  EXPECT_EQ(c.readed, 1);
  // This byte lies in the third piece, the one that failed at first, and shows that the read
  // resumed at the right offset.
  EXPECT_EQ(buf.p[(2u << 20) + 9], TempDisc::PatternByte((2u << 20) + 9));
}

// A file that cannot be opened is no disc error: its owner is told, the
// report names the file and the reason, and the service goes on.
TEST_F(StreamManagerTest, FileThatCannotBeOpenedIsReportedToItsOwnerWithoutStoppingTheService) {
  std::filesystem::create_directories(disc->Root() + "/DATA/FOLDER.BIN");
  disc->Write("LOCKED.BIN", "secret");
  std::filesystem::permissions(disc->Root() + "/LOCKED.BIN", std::filesystem::perms::none);
  struct Case {
    const char* name;
    const char* said;
  } cases[] = {
      {"NOT/THERE.BIN", "file not found: NOT/THERE.BIN"},
      {"DATA/FOLDER.BIN", "cannot open DATA/FOLDER.BIN: a folder is in its place"},
      {"LOCKED.BIN", "cannot open LOCKED.BIN: Permission denied"},
  };
  for (const Case& c : cases) {
    // The super-user opens a file whatever its permissions.
    if (!std::strcmp(c.name, "LOCKED.BIN") && geteuid() == 0) continue;
    Client failed, fine;
    // Capturing starts before Open so that the report is caught whichever of the three calls
    // writes it.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(sm->Open(c.name, &failed));
    // A good file queued behind the bad one shows that the same pass goes on to serve it.
    ASSERT_TRUE(sm->Open("SMALL.BIN", &fine));
    sm->Thread();
    EXPECT_EQ(sm->GetError(), 0) << c.name;
    EXPECT_TRUE(sm->Update(0.016f));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(failed.opened, 1) << c.name;
    EXPECT_EQ(failed.openError, 1) << c.name;
    EXPECT_EQ(failed.GetID().Ref.m_StreamId, -1) << c.name;
    EXPECT_EQ(fine.opened, 1) << c.name;
    EXPECT_EQ(fine.openError, 0) << c.name;
    // SMALL.BIN must be closed before the next case, because a name that is still open is refused.
    // The failed client holds no stream, its id being -1.
    sm->Close(&fine, true);
    sm->Thread();
    sm->Update(0.016f);
  }
}

TEST_F(StreamManagerTest, ReadPastTheEndOfTheFileFailsItsRequestOnly) {
  Client c;
  OpenNow(c, "SMALL.BIN");
  AlignedBuffer buf(256);
  // 64 + 64 = 128 reaches past the 100 bytes of the file. The request fails with error 1 while
  // GetError stays 0, so no retry is needed before the next read.
  ASSERT_TRUE(sm->Read(buf.p, 64, 64, &c, 9));
  // Captured and dropped, to keep the expected report out of the test's output.
  testing::internal::CaptureStderr();
  sm->Thread();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(sm->GetError(), 0);
  sm->Update(0.016f);
  EXPECT_EQ(c.readed, 1);
  EXPECT_EQ(c.readError, 1);
  ASSERT_TRUE(sm->Read(buf.p, 0, 100, &c, 9));
  sm->Thread();
  sm->Update(0.016f);
  EXPECT_EQ(c.readed, 2);
  EXPECT_EQ(c.readError, 0);
  EXPECT_EQ(buf.p[99], TempDisc::PatternByte(99));
}

TEST_F(StreamManagerTest, ReadsAtUnalignedPlacesGiveTheBytesAskedFor) {
  Client c;
  OpenNow(c, "DATA/BIG.BIN");
  AlignedBuffer buf(64);
  // Neither the address (3 past a multiple of 32), nor the offset 1001, nor the length 50 is a
  // multiple of 32.
  ASSERT_TRUE(sm->Read(buf.p + 3, 1001, 50, &c, 0));
  sm->Thread();
  sm->Update(0.016f);
  ASSERT_EQ(c.readError, 0);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(buf.p[3 + i], TempDisc::PatternByte(1001 + i)) << i;
}

TEST_F(StreamManagerTest, TheStreamThreadServesRequestsByItself) {
  ASSERT_TRUE(sm->Init());
  Client c;
  ASSERT_TRUE(sm->Open("DATA/BIG.BIN", &c));
  // Polls at most 500 times with 2 ms between, about a second, so a thread that does nothing fails
  // the test instead of hanging it. The callbacks run inside Update, on this thread, so the
  // counters need no lock.
  auto until = [&](auto done) {
    for (int i = 0; i < 500 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      sm->Update(0.016f);
    }
    return done();
  };
  ASSERT_TRUE(until([&] { return c.opened == 1; }));
  AlignedBuffer buf(3u << 20);
  ASSERT_TRUE(sm->Read(buf.p, 0, 3l << 20, &c, 0));
  ASSERT_TRUE(until([&] { return c.readed == 1; }));
  EXPECT_EQ(buf.p[(3u << 20) - 5], TempDisc::PatternByte((3u << 20) - 5));
}

}  // namespace

}  // namespace streammanager_ktest

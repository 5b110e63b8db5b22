/*
 * Checks file access on a temporary disc whose drive can be told to fail: error codes, reads at
 * arbitrary places, name conversion, whole-file loading and the disc check. FileHdl_K reads piece
 * by piece through Open, Seek and Read, while File_K takes in the whole file on Open and hands out
 * lines from memory. Injected faults and the last result of CheckDisk outlive a single handle, so
 * faults have to be cleared before the next case can start from a good drive.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/FileHdl_K.h"
#include "engine/core/File_K.h"
#include "engine/core/CoreGlobals_K.h"
#include "host/disc/Disc.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/TempDisc.h"

namespace filehdl_ktest {

namespace {

using host::disc::Fault;

class FileHdl_KTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    gCore->PlatformFlags = PLF_DISC_ONLY | PLF_NO_LOCAL_COPY;
    disc = std::make_unique<TempDisc>();
    disc->Write("User.tsc", "// start\nPrintMemStatus\n");
    disc->WritePattern("Data/Level.bin", 4096);
  }
  void TearDown() override {
    // Faults belong to the drive and not to this fixture, so one left behind would reach the next
    // test. The disc is removed before the core it was set up on.
    host::disc::ClearFaults();
    disc.reset();
    CoreFixture::TearDown();
  }
  std::unique_ptr<TempDisc> disc;
};

TEST_F(FileHdl_KTest, EveryDiscFaultBecomesItsErrorCode) {
  struct Case {
    Fault fault;
    unsigned long code;
  } cases[] = {{Fault::NoDisc, 2}, {Fault::WrongDisc, 3}, {Fault::Retry, 4}, {Fault::CoverOpen, 5}, {Fault::Fatal, 6}};
  alignas(32) unsigned char buf[64];
  for (const Case& c : cases) {
    FileHdl_K f;
    ASSERT_TRUE(f.Open("DATA\\LEVEL.BIN", FileHdl_K::MODE_READ));
    // Makes the next read fail once the file is open, so that the code comes from Read and not
    // from Open.
    host::disc::FailRead(1, c.fault);
    EXPECT_EQ(f.Read(buf, 64), -1);
    EXPECT_EQ(f.GetError(), c.code);
    host::disc::ClearFaults();
    EXPECT_EQ(f.Read(buf, 64), 64);
    // The successful read in between does not reset the code, so callers have to judge a read by
    // its result and ask for the error only after a failure.
    EXPECT_EQ(f.GetError(), c.code) << "an error stays until the next operation that records one";
  }
}

TEST_F(FileHdl_KTest, OpenOfAMissingFileFailsWithTheGenericCode) {
  FileHdl_K f;
  EXPECT_FALSE(f.Open("NOPE.BIN", FileHdl_K::MODE_READ));
  EXPECT_EQ(f.GetError(), 1u);
  EXPECT_FALSE(f.IsOpened());
  EXPECT_FALSE(FileHdl_K::DoFileExists("NOPE.BIN"));
  // The file was written as User.tsc; names are found whatever their case.
  EXPECT_TRUE(FileHdl_K::DoFileExists("user.TSC"));
}

TEST_F(FileHdl_KTest, ReadsAtAnyPlaceGiveExactlyTheBytesAskedFor) {
  FileHdl_K f;
  ASSERT_TRUE(f.Open("DATA/LEVEL.BIN", FileHdl_K::MODE_READ));
  EXPECT_EQ(f.GetSize(), 4096);
  unsigned char buf[80];
  EXPECT_EQ(f.Seek(1000, 0), 1000);
  // An odd address and 33 bytes from offset 1000 fit no alignment, so the bytes must reach the
  // caller's buffer exactly. The next read then starts at 1033.
  EXPECT_EQ(f.Read(buf + 1, 33), 33);
  for (int i = 0; i < 33; ++i) ASSERT_EQ(buf[1 + i], TempDisc::PatternByte(1000 + i));
  EXPECT_EQ(f.Read(buf, 7), 7) << "the next read follows the last";
  EXPECT_EQ(buf[0], TempDisc::PatternByte(1033));
  EXPECT_EQ(f.Seek(4090, 0), 4090);
  // The file has 4096 bytes and this read would end at 4100. It fails as a whole and does not
  // return the 6 bytes that exist.
  EXPECT_EQ(f.Read(buf, 10), -1) << "bytes past the end are a failure, not a success";
  EXPECT_EQ(f.GetError(), 1u);
  // An aligned request of a size that ends inside a drive unit (a buffer sized
  // to the bytes it holds) gets them all, and nothing after them is written.
  for (long size : {8L, 40L, 64L}) {
    alignas(32) unsigned char out[96];
    // The filler shows any byte written beyond the size asked for, as happens when a read is
    // rounded up to whole units straight into the caller's buffer.
    std::memset(out, 0xA5, sizeof out);
    ASSERT_EQ(f.Seek(2048, 0), 2048);
    ASSERT_EQ(f.Read(out, size), size);
    for (long i = 0; i < size; ++i) ASSERT_EQ(out[i], TempDisc::PatternByte(2048 + i)) << size;
    for (long i = size; i < long(sizeof out); ++i) ASSERT_EQ(out[i], 0xA5) << size << " written at " << i;
  }
}

TEST_F(FileHdl_KTest, ScriptNamesAreUpperCasedBeforeTheExtensionTest) {
  char out[512];
  gCore->PlatformFlags = 0;
  // The name is upper-cased and its backslash turned into a slash before the extension is
  // compared, so "start.tsc" is recognised as a script. With no flags set, scripts and headers
  // give false and a .DRV file gives true.
  EXPECT_FALSE(FileHdl_K::GetRealFileName("dir\\start.tsc", out));
  EXPECT_STREQ(out, "DIR/START.TSC");
  EXPECT_FALSE(FileHdl_K::GetRealFileName("X.H", out));
  EXPECT_TRUE(FileHdl_K::GetRealFileName("world\\level.drv", out));
  gCore->PlatformFlags = PLF_DISC_ONLY;
  EXPECT_TRUE(FileHdl_K::GetRealFileName("start.tsc", out));
  // The added bit turns the answer for scripts back to false although PLF_DISC_ONLY is still set.
  gCore->PlatformFlags = PLF_DISC_ONLY | 0x400;
  EXPECT_FALSE(FileHdl_K::GetRealFileName("start.tsc", out));
}

TEST_F(FileHdl_KTest, FileKLoadsTheWholeFileAndKeepsIt) {
  File_K f;
  ASSERT_TRUE(f.Open("USER.TSC", FileHdl_K::MODE_READ));
  EXPECT_FALSE(f.IsOpened()) << "the handle is closed once the data is loaded";
  char line[256];
  ASSERT_TRUE(f.ReadLine(line));
  EXPECT_STREQ(line, "// start");
  // There is no OTHER.TSC on the disc. The call succeeds because data is already held, and the
  // reading position stays too, so the next line is the second one of USER.TSC.
  EXPECT_TRUE(f.Open("OTHER.TSC", FileHdl_K::MODE_READ)) << "already loaded: nothing read again";
  ASSERT_TRUE(f.ReadLine(line));
  EXPECT_STREQ(line, "PrintMemStatus");
  disc->Write("EMPTY.TSC", "");
  File_K empty;
  // A file without any bytes counts as a failed open and must not leave the handle open.
  EXPECT_FALSE(empty.Open("EMPTY.TSC", FileHdl_K::MODE_READ));
  EXPECT_FALSE(empty.IsOpened());
}

TEST_F(FileHdl_KTest, CheckDiskAnswersByTheDriveAndKeepsItsLastResultUntilTheDiscIsGood) {
  EXPECT_EQ(FileHdl_K::CheckDisk(true), 0);
  EXPECT_EQ(FileHdl_K::CheckDisk(false), 0);
  struct Case {
    Fault fault;
    long code;
  } cases[] = {{Fault::NoDisc, 2}, {Fault::CoverOpen, 5}, {Fault::WrongDisc, 3}, {Fault::Retry, 4}, {Fault::Fatal, 6}};
  for (const Case& c : cases) {
    host::disc::FailPath("", c.fault);
    // The full check passes on the drive's own code, so each fault gives a different number.
    EXPECT_EQ(FileHdl_K::CheckDisk(false), c.code);
    host::disc::ClearFaults();
    EXPECT_EQ(FileHdl_K::CheckDisk(false), 0) << "a good disc clears the last result";
  }
  host::disc::FailPath("", Fault::NoDisc);
  // With no disc in the drive the quick form gives 3, whereas the full check in the loop above
  // gave 2.
  EXPECT_EQ(FileHdl_K::CheckDisk(true), 3) << "the quick form answers at once";
  const long r = FileHdl_K::CheckDisk(false);
  EXPECT_TRUE(r == 3 || r == 2) << "the last result while the test read is in flight, else the drive's: " << r;
  host::disc::ClearFaults();
  // Once the drive is good again, the quick form must give 0 as well and not the earlier failure.
  EXPECT_EQ(FileHdl_K::CheckDisk(true), 0);
}

}  // namespace

}  // namespace filehdl_ktest

/*
 * Runs the flash calls against a real folder on disk and checks each outcome twice where it can:
 * through the library's own results and by looking at the folder with temp and std::filesystem. A
 * save goes Create, Open, Write, Close, and new contents take over the name only at a Close that
 * succeeds, so many checks compare the folder before and after that point. The mount, the quotas
 * and the injected faults belong to the library and not to a File record, so they carry over from
 * one call to the next until they are set again or cleared.
 */
#include "host/flash/Flash.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFlash.h"

namespace flashtest {

namespace flash = host::flash;
using flash::Result;
namespace fs = std::filesystem;

namespace {

// Contents that tell their origin: Bytes(3, 1) is 1, 14, 27, and two different seeds differ at
// every position, so an old file cannot pass for a new one.
std::vector<uint8_t> Bytes(std::size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 13);
  return v;
}

class FlashTest : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test's body, so the tests can take a mounted
  // folder for granted.
  void SetUp() override { ASSERT_TRUE(flash::Init(temp.Root().c_str())); }

  // Create, open, write and close, as a save does; the close's result.
  Result Save(const char* path, const std::vector<uint8_t>& bytes) {
    // The result is dropped because saving over a file, or over a name already reserved, answers
    // Exists and the open then goes on with that name.
    flash::Create(path, 0x34);
    flash::File f;
    if (Result r = flash::Open(path, flash::Mode::Write, f); r != Result::Ok) return r;
    uint32_t done = 0;
    // A failed write is not returned here; it shows in the result of Close, which answers IoError
    // after it.
    flash::Write(f, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
    return flash::Close(f);
  }
  // Returns the bytes really read, so a short read gives a shorter vector; a failed open gives an
  // empty one, the same as a read of nothing.
  std::vector<uint8_t> Load(const char* path, uint32_t n) {
    flash::File f;
    std::vector<uint8_t> out(n);
    uint32_t done = 0;
    if (flash::Open(path, flash::Mode::Read, f) != Result::Ok) return {};
    flash::Read(f, out.data(), n, done);
    flash::Close(f);
    out.resize(done);
    return out;
  }

  TempFlash temp;
};

}  // namespace

// Not a TEST_F: the test mounts several folders of its own below one root.
TEST(FlashMount, CreatesAMissingFolderAndRemovesWhatAnInterruptedWriteLeft) {
  TempFlash temp;
  const std::string folder = temp.Root() + "/a/b";
  fs::create_directories(folder);
  // The leftover carries the save's full name in front of its ending, so Init must tell the two
  // apart by the ending and keep the plain name.
  temp.Write("a/b/Save Game 1.kalvu-tmp-x1y2z3", Bytes(10, 1));
  temp.Write("a/b/Save Game 1", Bytes(10, 2));
  ASSERT_TRUE(flash::Init(folder.c_str()));
  EXPECT_EQ(fs::directory_iterator(folder)->path().filename(), "Save Game 1");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // Neither x nor y exists yet, so Init has to make both levels.
  const std::string fresh = temp.Root() + "/x/y";
  ASSERT_TRUE(flash::Init(fresh.c_str()));
  EXPECT_TRUE(fs::is_directory(fresh));

  int why = 0;
  temp.Write("file", Bytes(4, 0));
  // A plain file cannot be mounted. The earlier mount of x/y does not stay in force either: after
  // the failed Init the calls below answer NotMounted.
  EXPECT_FALSE(flash::Init((temp.Root() + "/file").c_str(), &why));
  EXPECT_NE(why, 0);
  EXPECT_FALSE(flash::IsMounted());
  uint32_t answer = 0;
  EXPECT_EQ(flash::Check(1, 1, answer), Result::NotMounted);
  flash::File f;
  EXPECT_EQ(flash::Open("/banner.bin", flash::Mode::Read, f), Result::NotMounted);
}

TEST_F(FlashTest, NamesStayInsideTheFolder) {
  struct Case {
    const char* name;
    Result create;
  } cases[] = {{"/ok.bin", Result::Ok},          {"./a.bin", Result::Ok},
               {"//b.bin", Result::Ok},          {"../escape", Result::BadName},
               {"/x/../../y", Result::BadName},  {"thirteenchars", Result::BadName},
               {"/nofolder/c.bin", Result::NotFound}, {"/", Result::Exists}};
  // The cases share one mount, so /ok.bin is still taken further down. "thirteenchars" is refused
  // for its 13 characters, and "/x/../../y" because its second step up leaves the root.
  for (const Case& c : cases) EXPECT_EQ(flash::Create(c.name, 0x30), c.create) << c.name;
  // This is where "../escape" would have landed, beside the mounted root.
  EXPECT_FALSE(fs::exists(fs::path(temp.Root()).parent_path() / "escape"));
  EXPECT_EQ(flash::Create("/ok.bin", 0x30), Result::Exists);
}

TEST_F(FlashTest, SavingOverAFileReplacesItAndKeepsItsMode) {
  ASSERT_EQ(Save("/s", Bytes(100, 1)), Result::Ok);
  struct stat st {};
  ASSERT_EQ(::stat((temp.Root() + "/s").c_str(), &st), 0);
  // Save creates with 0x34, which shows on disk as 0640: the owner reads and writes, the group
  // reads, others get nothing.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The second save is shorter, so a tail left over from the first 100 bytes would show in the
  // comparison.
  ASSERT_EQ(Save("/s", Bytes(40, 2)), Result::Ok);
  EXPECT_EQ(temp.Read("s"), Bytes(40, 2));
  EXPECT_EQ(temp.List(), std::vector<std::string>{"s"});
  ASSERT_EQ(::stat((temp.Root() + "/s").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FlashTest, AFailedOrUnfinishedWriteLeavesTheOldFileWhole) {
  const auto old = Bytes(67584, 5);
  ASSERT_EQ(Save("/s", old), Result::Ok);
  // n: the call of the fault's kind that fails (0: every one on the path);
  // a full memory counts creates and writes.
  struct Case {
    flash::Fault fault;
    uint32_t n;
  } cases[] = {{flash::Fault::ShortWrite, 0}, {flash::Fault::Full, 0}, {flash::Fault::ShortWrite, 1},
               {flash::Fault::Full, 2}};
  for (const Case& c : cases) {
    // A path fault stays armed for each call on its path, while a call fault hits the nth call
    // only. Save makes one create and then one write, so Full with n = 2 fails the write.
    if (c.n == 0)
      flash::FailPath("s", c.fault);
    else
      flash::FailCall(c.n, c.fault);
    EXPECT_EQ(Save("/s", Bytes(67584, 9)), Result::IoError);
    EXPECT_EQ(temp.Read("s"), old);
    EXPECT_EQ(temp.List(), std::vector<std::string>{"s"});
    // Without this a path fault would still be armed in the next case and in the block after the
    // loop.
    flash::ClearFaults();
  }
  {  // the program stops half-way: the record goes without a close
    flash::File f;
    ASSERT_EQ(flash::Open("/s", flash::Mode::Write, f), Result::Ok);
    uint32_t done = 0;
    ASSERT_EQ(flash::Write(f, old.data(), 1000, done), Result::Ok);
    flash::Drop(f);
  }
  EXPECT_EQ(temp.Read("s"), old);
  EXPECT_EQ(temp.List(), std::vector<std::string>{"s"});
}

TEST_F(FlashTest, ACreatedNameAppearsOnlyWhenAWholeWriteIsClosed) {
  ASSERT_EQ(flash::Create("/s", 0x34), Result::Ok);
  // Looks for the name in four ways: its type, an open for reading, the folder's listing and the
  // disk itself. ReadDir with a null buffer only counts the names.
  auto hidden = [this](const char* what) {
    flash::Type t = flash::Type::File;
    EXPECT_EQ(flash::GetType("/s", t), Result::NotFound) << what;
    flash::File f;
    EXPECT_EQ(flash::Open("/s", flash::Mode::Read, f), Result::NotFound) << what;
    uint32_t n = 0;
    EXPECT_EQ(flash::ReadDir("/", nullptr, n), Result::Ok);
    EXPECT_EQ(n, 0u) << what;
    EXPECT_FALSE(fs::exists(temp.Root() + "/s")) << what;
  };
  hidden("created");
  EXPECT_EQ(flash::Create("/s", 0x34), Result::Exists);  // the name is taken
  {  // a write that fails takes the reservation with it
    flash::FailPath("/s", flash::Fault::ShortWrite);
    // The Create inside Save answers Exists here, since the reservation from above is still held;
    // the write then uses it.
    EXPECT_EQ(Save("/s", Bytes(100, 1)), Result::IoError);
    flash::ClearFaults();
    hidden("failed");
    EXPECT_EQ(temp.List(), std::vector<std::string>{});
  }
  {  // a write never closed leaves a reservation, which the next start removes
    ASSERT_EQ(flash::Create("/s", 0x34), Result::Ok);
    flash::File f;
    ASSERT_EQ(flash::Open("/s", flash::Mode::Write, f), Result::Ok);
    uint32_t done = 0;
    // The temporary vector lives until the end of this statement, long enough for the call but not
    // for a later look at its bytes.
    ASSERT_EQ(flash::Write(f, Bytes(100, 1).data(), 100, done), Result::Ok);
    hidden("written, not closed");
    // Mounting the same root again stands for the next start, while f still holds its unfinished
    // write.
    ASSERT_TRUE(flash::Init(temp.Root().c_str()));
    EXPECT_EQ(temp.List(), std::vector<std::string>{});
  }
  ASSERT_EQ(Save("/s", Bytes(100, 2)), Result::Ok);
  EXPECT_EQ(temp.List(), std::vector<std::string>{"s"});
  EXPECT_EQ(temp.Read("s"), Bytes(100, 2));
  // A reservation is deleted like a file.
  ASSERT_EQ(flash::Create("/t", 0x34), Result::Ok);
  EXPECT_EQ(flash::Delete("/t"), Result::Ok);
  // Succeeds only because the delete gave the name free; a held reservation would answer Exists.
  EXPECT_EQ(flash::Create("/t", 0x34), Result::Ok);
}

TEST_F(FlashTest, AWriteBeyondTheQuotaFailsForWantOfSpaceAndKeepsTheOldFile) {
  ASSERT_EQ(Save("/s", Bytes(2 * flash::kBlockBytes, 1)), Result::Ok);
  // The new contents need room beside the old ones until the close.
  struct Case {
    flash::Quotas quotas;
    uint32_t bytes;
    Result result;
  } cases[] = {{{4, 10, -1, -1}, 2 * flash::kBlockBytes, Result::Ok},
               {{3, 10, -1, -1}, 2 * flash::kBlockBytes, Result::NoSpace},
               {{100, 10, 1, -1}, flash::kBlockBytes, Result::Ok},
               {{100, 10, 1, -1}, flash::kBlockBytes + 1, Result::NoSpace}};
  // The first two quotas limit what is in use, the last two are what is still free, and -1 sets no
  // limit. Two old blocks and two new ones fit a limit of 4 but not of 3. With one block free, one
  // byte more than a block needs a second and fails.
  for (const Case& c : cases) {
    flash::SetQuotas(c.quotas);
    // Read anew in each round, because a case that succeeds replaces the file.
    const auto before = temp.Read("s");
    flash::File f;
    ASSERT_EQ(flash::Open("/s", flash::Mode::Write, f), Result::Ok);
    uint32_t done = 0;
    const auto bytes = Bytes(c.bytes, 3);
    EXPECT_EQ(flash::Write(f, bytes.data(), c.bytes, done), c.result) << c.bytes;
    EXPECT_EQ(flash::Close(f), c.result == Result::Ok ? Result::Ok : Result::IoError);
    EXPECT_EQ(temp.Read("s"), c.result == Result::Ok ? bytes : before) << c.bytes;
    EXPECT_EQ(temp.List(), std::vector<std::string>{"s"});
  }
}

TEST_F(FlashTest, InjectedFaultsHitTheirPathOrTheirCallOnly) {
  ASSERT_EQ(Save("/a", Bytes(64, 1)), Result::Ok);
  ASSERT_EQ(Save("/b", Bytes(64, 2)), Result::Ok);
  flash::FailPath("/a", flash::Fault::ShortRead);
  EXPECT_EQ(Load("/a", 64).size(), 32u);
  EXPECT_EQ(Load("/a", 64).size(), 32u);
  EXPECT_EQ(Load("/b", 64), Bytes(64, 2));
  flash::ClearFaults();
  EXPECT_EQ(Load("/a", 64), Bytes(64, 1));

  // Opens are counted from here on whatever their path: the first passes, the second fails, and
  // the third passes without a ClearFaults.
  flash::FailCall(2, flash::Fault::Open);
  flash::File f;
  EXPECT_EQ(flash::Open("/a", flash::Mode::Read, f), Result::Ok);
  flash::Close(f);
  EXPECT_EQ(flash::Open("/b", flash::Mode::Read, f), Result::IoError);
  EXPECT_EQ(flash::Open("/b", flash::Mode::Read, f), Result::Ok);
  flash::Close(f);

  flash::FailPath("/c", flash::Fault::Full);
  EXPECT_EQ(flash::Create("/c", 0x30), Result::NoSpace);
  EXPECT_EQ(flash::Create("/d", 0x30), Result::Ok);
}

TEST_F(FlashTest, ListsTypesAndLengths) {
  ASSERT_EQ(Save("/b", Bytes(10, 1)), Result::Ok);
  ASSERT_EQ(Save("/a", Bytes(20, 1)), Result::Ok);
  ASSERT_EQ(flash::CreateDir("/dir"), Result::Ok);
  // Put on the disk directly, as a name of 15 characters; the listing leaves it out and counts 3.
  temp.Write("a-name-too-long", Bytes(1, 0));
  uint32_t n = 0;
  ASSERT_EQ(flash::ReadDir("/", nullptr, n), Result::Ok);
  ASSERT_EQ(n, 3u);
  std::vector<char> names(13 * n);
  // Goes in as the number of names there is room for and comes out as the number written.
  uint32_t got = 2;  // room for two only
  ASSERT_EQ(flash::ReadDir("/", names.data(), got), Result::Ok);
  ASSERT_EQ(got, 2u);
  EXPECT_STREQ(names.data(), "a");
  // Names are packed one after the other and sorted: "a" and its zero take bytes 0 and 1, so "b"
  // starts at 2, not at 13.
  EXPECT_STREQ(names.data() + 2, "b");

  flash::Type t = flash::Type::None;
  EXPECT_EQ(flash::GetType("/dir", t), Result::Ok);
  EXPECT_EQ(t, flash::Type::Folder);
  EXPECT_EQ(flash::GetType("/a", t), Result::Ok);
  EXPECT_EQ(t, flash::Type::File);
  EXPECT_EQ(flash::GetType("/none", t), Result::NotFound);

  flash::File f;
  ASSERT_EQ(flash::Open("/a", flash::Mode::Read, f), Result::Ok);
  uint32_t length = 0;
  EXPECT_EQ(flash::GetLength(f, length), Result::Ok);
  EXPECT_EQ(length, 20u);
  flash::Close(f);
  EXPECT_EQ(flash::Open("/dir", flash::Mode::Read, f), Result::IsFolder);
  EXPECT_EQ(flash::Delete("/a"), Result::Ok);
  EXPECT_EQ(flash::Delete("/a"), Result::NotFound);
}

TEST_F(FlashTest, TheSpaceCheckAnswersFromTheQuotas) {
  ASSERT_EQ(Save("/s", Bytes(16385, 1)), Result::Ok);  // 2 blocks, 1 inode in use
  struct Case {
    flash::Quotas quotas;
    uint32_t blocks, inodes, answer;
  } cases[] = {
      {{10, 10, 100, 100}, 8, 9, 0},
      {{10, 10, 100, 100}, 9, 1, flash::kGameBlocks},
      {{10, 10, 100, 100}, 1, 10, flash::kGameInodes},
      {{100, 100, 4, 100}, 5, 1, flash::kSystemBlocks},
      {{100, 100, 100, 1}, 1, 2, flash::kSystemInodes},
      {{2, 1, 0, 0}, 1, 1, flash::kGameBlocks | flash::kGameInodes | flash::kSystemBlocks | flash::kSystemInodes},
  };
  // With 2 blocks and 1 inode in use, 8 more blocks just reach a limit of 10 and 9 more pass it.
  // Limits that are passed together are joined as bits in one answer.
  for (const Case& c : cases) {
    flash::SetQuotas(c.quotas);
    uint32_t answer = 99;
    EXPECT_EQ(flash::Check(c.blocks, c.inodes, answer), Result::Ok);
    EXPECT_EQ(answer, c.answer) << c.blocks << " " << c.inodes;
  }
  flash::SetQuotas({10, 10, 5, 100});
  uint64_t bytes = 0;
  uint32_t inodes = 0;
  ASSERT_EQ(flash::FreeSpace(bytes, inodes), Result::Ok);
  // The smaller of the two: 10 - 2 = 8 blocks under the first quota, 5 under the third. For inodes
  // it is 10 - 1 = 9 against 100.
  EXPECT_EQ(bytes, 5u * flash::kBlockBytes);
  EXPECT_EQ(inodes, 9u);
}

TEST(FlashBanner, HeaderHoldsTitleAndCommentAsBigEndianUtf16) {
  uint8_t h[flash::kBannerHeaderBytes];
  flash::InitBanner(h, 0, u"Ab\u00e9", u" ");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 4), "WIBN");
  // Three characters of two bytes each, high byte first, then a zero unit that ends the title.
  const uint8_t title[] = {0, 'A', 0, 'b', 0, 0xE9, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(h + flash::kBannerTitleOffset, h + flash::kBannerTitleOffset + 8),
            std::vector<uint8_t>(title, title + 8));
  EXPECT_EQ(h[flash::kBannerCommentOffset + 1], ' ');
  EXPECT_EQ(h[flash::kBannerIconSpeedOffset], 0);
}

}  // namespace flashtest

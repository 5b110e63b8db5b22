#include "engine/platform/RVMcManager_K.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "host/flash/Flash.h"
#include "host/syscfg/SysCfg.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/TempFlash.h"

namespace rvmcmanager_ktest {

namespace flash = host::flash;
namespace fs = std::filesystem;

namespace {

constexpr long kSlot = 67584;
char kSlotName[] = "Save Game 1";

std::vector<uint8_t> Bytes(std::size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return v;
}

class RVMcManagerTest : public CoreFixture {
 protected:
  void SetUp() override {
    options.flash = temp.Root();
    CoreFixture::SetUp();
    ASSERT_TRUE(mc.Init());
  }
  long Save(char* name, std::vector<uint8_t> bytes) {
    return mc.SaveFile(name, bytes.data(), static_cast<long>(bytes.size()));
  }
  std::vector<std::string> Listed(FileInfo_K* e, int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(e[i].name);
    return names;
  }

  TempFlash temp;
  RVMcManager_K mc;
};

}  // namespace

TEST_F(RVMcManagerTest, TheSpaceCheckCountsBlocksWithAndWithoutTheBannerAndAnswersWithItsCodes) {
  // Quotas: game blocks, game inodes, system free blocks, system free inodes.
  struct Case {
    long size;
    bool banner;
    flash::Quotas quotas;
    long code, userBlocks;
  } cases[] = {
      {kSlot, false, {100, 10, 9, 2}, 0, 2},  // 5 + 4 blocks, banner and file: fits exactly
      {kSlot, true, {100, 10, 5, 1}, 0, 1},   // the banner's 4 blocks and inode are taken
      {kSlot, false, {100, 10, 8, 2}, 25, 2},
      {kSlot, false, {100, 10, 9, 1}, 24, 2},
      {kSlot, false, {100, 10, 8, 1}, 25, 2},  // system space is tested before inodes
      {kSlot, true, {8, 10, 100, 100}, 26, 1},  // 4 + 5 over 8 game blocks
      {kSlot, true, {100, 1, 100, 100}, 26, 1},
      {kSlot, true, {8, 10, 100, 0}, 24, 1},   // system inodes before the game's area
      {0, true, {100, 10, 100, 100}, 0, 0},
      {16385, true, {100, 10, 100, 100}, 0, 1},
  };
  for (const Case& c : cases) {
    fs::remove(temp.Root() + "/banner.bin");
    if (c.banner) {
      ASSERT_TRUE(mc.CreateBannerIfNeeded());
    }
    flash::SetQuotas(c.quotas);
    long blocks = -1;
    EXPECT_EQ(mc.CanSaveFile(c.size, blocks), c.code) << c.size << " banner " << c.banner;
    EXPECT_EQ(blocks, c.userBlocks);
  }
  flash::Shut();
  long blocks = -1;
  EXPECT_EQ(mc.CanSaveFile(kSlot, blocks), 22);
  EXPECT_EQ(blocks, 2);
}

TEST_F(RVMcManagerTest, SpaceNeededIsWholeBlocks) {
  struct Case {
    long size, needed;
  } cases[] = {{16384, 16384}, {16385, 32768}, {0, 0}, {1, 16384}, {kSlot, 5 * 16384}};
  for (const Case& c : cases) {
    long needed = -1;
    EXPECT_EQ(mc.CalculateSpaceNeeded(c.size, &needed), 0);
    EXPECT_EQ(needed, c.needed) << c.size;
    EXPECT_EQ(mc.CalculateSpaceNeededForOneFile(c.size), c.size);
  }
}

TEST_F(RVMcManagerTest, ASaveWritesTheBannerFirstAndReplacesAnOlderFile) {
  ASSERT_EQ(Save(kSlotName, Bytes(kSlot, 1)), 0);
  ASSERT_EQ(Save(kSlotName, Bytes(1000, 2)), 0);
  EXPECT_EQ(temp.Read("Save Game 1"), Bytes(1000, 2));
  EXPECT_EQ(temp.List(), (std::vector<std::string>{"Save Game 1", "banner.bin"}));
  EXPECT_EQ(mc.QueryFile(kSlotName), 0);

  std::vector<uint8_t> loaded(1000);
  EXPECT_EQ(mc.LoadFileA(kSlotName, loaded.data(), 1000), 0);
  EXPECT_EQ(loaded, Bytes(1000, 2));

  const std::vector<uint8_t> banner = temp.Read("banner.bin");
  ASSERT_EQ(banner.size(), 61600u);
  EXPECT_EQ(banner[8], 0x55);
  EXPECT_EQ(banner[9], 0x55);
  const char16_t title[] = u"Quorvellane";
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(banner[32 + 2 * i] << 8 | banner[33 + 2 * i], title[i]) << i;
  }
  EXPECT_EQ(banner[96] << 8 | banner[97], u' ');
  EXPECT_EQ(banner[98] << 8 | banner[99], 0);
  // The pictures are opaque texels throughout.
  for (std::size_t at = 160; at < banner.size(); at += 2) ASSERT_TRUE(banner[at] & 0x80) << at;

  EXPECT_EQ(mc.DelFileA(kSlotName), 0);
  EXPECT_EQ(mc.QueryFile(kSlotName), 6);
  EXPECT_EQ(mc.DelFile(kSlotName), 6);
}

TEST_F(RVMcManagerTest, TheBannerTitleFollowsAJapaneseSystem) {
  host::Options o = host::GetOptions();
  o.language = host::syscfg::kJapanese;
  host::SetOptions(o);
  std::vector<uint8_t> banner(61600);
  RVMcManager_K::BuildBanner(banner.data());
  const char16_t title[] = u"クオルヴェラーン";
  EXPECT_EQ(banner[32] << 8 | banner[33], title[0]);
  EXPECT_EQ(banner[8], 0x55);
}

TEST_F(RVMcManagerTest, AFailedSaveReturnsItsCodeAndTheOldSlotStillLoads) {
  const auto old = Bytes(kSlot, 3);
  ASSERT_EQ(Save(kSlotName, old), 0);
  // n: which call of the fault's kind fails (0: every one on the slot's path).
  struct Case {
    flash::Fault fault;
    uint32_t n;
    long code;
  } cases[] = {{flash::Fault::Open, 0, 7},       {flash::Fault::ShortWrite, 0, 7}, {flash::Fault::Full, 0, 7},
               {flash::Fault::Open, 1, 0},       {flash::Fault::ShortWrite, 1, 0}, {flash::Fault::Full, 2, 0}};
  for (const Case& c : cases) {
    if (c.n == 0)
      flash::FailPath("/Save Game 1", c.fault);
    else
      flash::FailCall(c.n, c.fault);
    const auto fresh = Bytes(kSlot, static_cast<uint8_t>(10 + c.code + static_cast<int>(c.fault)));
    EXPECT_EQ(Save(kSlotName, fresh), c.code) << static_cast<int>(c.fault) << " " << c.n;
    flash::ClearFaults();
    std::vector<uint8_t> loaded(kSlot);
    ASSERT_EQ(mc.LoadFile(kSlotName, loaded.data(), kSlot), 0);
    EXPECT_EQ(loaded, c.code ? old : fresh);
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"Save Game 1", "banner.bin"}));
    ASSERT_EQ(Save(kSlotName, old), 0);
  }
}

TEST_F(RVMcManagerTest, ReadsAreRetriedAndTenFailuresLeaveTheDestinationUntouched) {
  ASSERT_EQ(Save(kSlotName, Bytes(kSlot, 4)), 0);
  struct Case {
    int shortReads;  // the first n reads come short
    bool openFails;
    long code;
  } cases[] = {{9, false, 0}, {10, false, 8}, {0, true, 6}};
  for (const Case& c : cases) {
    for (int i = 0; i < c.shortReads; ++i) flash::FailCall(1 + i, flash::Fault::ShortRead);
    if (c.openFails) flash::FailPath("/Save Game 1", flash::Fault::Open);
    std::vector<uint8_t> dest(kSlot, 0xEE);
    EXPECT_EQ(mc.LoadFile(kSlotName, dest.data(), kSlot), c.code) << c.shortReads;
    EXPECT_EQ(dest, c.code ? std::vector<uint8_t>(kSlot, 0xEE) : Bytes(kSlot, 4));
    flash::ClearFaults();
  }
  std::vector<uint8_t> dest(16, 0xEE);
  char missing[] = "Save Game 4";
  EXPECT_EQ(mc.LoadFile(missing, dest.data(), 16), 6);
  EXPECT_EQ(dest, std::vector<uint8_t>(16, 0xEE));
}

TEST_F(RVMcManagerTest, TheDirectorySkipsTheBannerAndFoldersAndListsAtMostFourFiles) {
  ASSERT_TRUE(mc.CreateBannerIfNeeded());
  ASSERT_EQ(flash::CreateDir("/Folder"), flash::Result::Ok);
  for (int i = 0; i < 6; ++i) temp.Write("f" + std::to_string(i), Bytes(100 + i, 0));
  FileInfo_K e[7];
  std::strcpy(e[4].name, "untouched");
  ASSERT_EQ(mc.GetDirectory(e, 7), 0);
  EXPECT_EQ(Listed(e, 5), (std::vector<std::string>{"f0", "f1", "f2", "f3", "untouched"}));
  EXPECT_EQ(e[2].size, 102);
  EXPECT_EQ(e[2].date.hour + e[2].date.minute + e[2].date.second, 0);
  EXPECT_EQ(e[2].date.day, 1);
  EXPECT_EQ(e[2].date.month, 1);
  EXPECT_EQ(e[2].date.year, 0);

  // A caller with fewer entries gets no more than it holds.
  FileInfo_K two[3];
  std::strcpy(two[2].name, "untouched");
  ASSERT_EQ(mc.GetDirectory(two, 2), 0);
  EXPECT_EQ(Listed(two, 3), (std::vector<std::string>{"f0", "f1", "untouched"}));
}

TEST_F(RVMcManagerTest, TheTitleIsPaddedOrCutToThirtyTwoCharactersBeforeTheCompany) {
  EXPECT_STREQ(mc.GetTitleName(), "Tyrno Studio.");
  struct Case {
    const char* title;
    std::string field;
  } cases[] = {{"Quorvellan", "Quorvellan" + std::string(22, ' ') + "Tyrno Studio."},
               {"A title longer than thirty-two characters",
                "A title longer than thirty-two c" + std::string("Tyrno Studio.")}};
  for (const Case& c : cases) {
    std::string t = c.title;
    mc.SetTitleName(t.data());
    EXPECT_EQ(mc.GetTitleName(), c.field);
  }
  mc.SetTitleName(nullptr);
  EXPECT_EQ(mc.GetTitleName(), cases[1].field);
}

TEST_F(RVMcManagerTest, ABannerThatCannotBeWrittenIsLeftOutAndTriedAgainByTheNextSave) {
  flash::FailPath("/banner.bin", flash::Fault::ShortWrite);
  ASSERT_EQ(Save(kSlotName, Bytes(100, 1)), 0);
  EXPECT_EQ(temp.List(), std::vector<std::string>{"Save Game 1"});
  flash::ClearFaults();
  ASSERT_EQ(Save(kSlotName, Bytes(100, 1)), 0);
  EXPECT_EQ(temp.Read("banner.bin").size(), 61600u);
}

TEST_F(RVMcManagerTest, AnUnusableFolderIsReportedAtInitAndLaterCallsFailWithTheirCodes) {
  temp.Write("plain-file", Bytes(4, 0));
  host::Options o = host::GetOptions();
  o.flash = temp.Root() + "/plain-file";
  host::SetOptions(o);
  ExceptionLog_K::Clear();
  RVMcManager_K broken;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(broken.Init());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("Initialisation Wii MemSave Failed !!!"), std::string::npos) << said;
  EXPECT_NE(said.find("plain-file"), std::string::npos) << said;
  EXPECT_EQ(ExceptionLog_K::Count(), 2);

  std::vector<uint8_t> data(64, 1);
  long blocks = 0;
  FileInfo_K e[4];
  EXPECT_EQ(broken.SaveFile(kSlotName, data.data(), 64), 7);
  EXPECT_EQ(broken.LoadFile(kSlotName, data.data(), 64), 6);
  EXPECT_EQ(broken.QueryFile(kSlotName), 6);
  EXPECT_EQ(broken.DelFile(kSlotName), 6);
  EXPECT_EQ(broken.CanSaveFile(64, blocks), 22);
  EXPECT_EQ(broken.GetDirectory(e, 4), 0);
  EXPECT_EQ(broken.GetCardFreeSpace(), 0);
  EXPECT_FALSE(broken.CreateBannerIfNeeded());
}

TEST_F(RVMcManagerTest, ResetAsksForTheSystemMenuAndThePollFinishesAtOnce) {
  WiiReturnMenuPressed = false;
  mc.ResetManageMC();
  EXPECT_TRUE(WiiReturnMenuPressed);
  WiiReturnMenuPressed = false;
  long state = 0, error = 1;
  EXPECT_EQ(mc.CardSync(state, error), 2);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(mc.CreateDirectoryA(), -1);
  EXPECT_FALSE(mc.IsNewCardConnected());
}

}  // namespace rvmcmanager_ktest

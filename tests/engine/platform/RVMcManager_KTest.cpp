/*
 * Checks how save files are stored, loaded, listed and deleted in a flash folder, together with
 * the banner file that goes with them. Each test gets a temporary folder mounted as the flash;
 * faults, quotas or a cut power are set on the flash layer, a call is made through the manager,
 * and the folder is then read directly to see what is really there. Faults and quotas belong to
 * the flash layer and not to the manager, so tests that loop over cases reset them between cases.
 * The rule behind most tests is that a file is either whole or not there, and that a failed load
 * leaves the caller's buffer alone.
 */
#include "engine/platform/RVMcManager_K.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/CoreGlobals_K.h"
#include "engine/core/Exception_K.h"
#include "host/flash/Flash.h"
#include "host/syscfg/SysCfg.h"
#include "tests/support/CoreFixture.h"
#include "tests/support/FaultyFlash.h"
#include "tests/support/TempFlash.h"

namespace rvmcmanager_ktest {

namespace flash = host::flash;
namespace fs = std::filesystem;

namespace {

// Four blocks of 16384 bytes and 2048 more, so a slot takes five blocks. With the banner's four
// that makes nine, the sum behind most quotas below.
constexpr long kSlot = 67584;
char kSlotName[] = "Save Game 1";

// The i * 7 part repeats every 256 bytes; i / 251 shifts it so that blocks differ as well. Byte
// 16384 is seed + 65 and not seed again, so a block written to the wrong place shows up in a
// comparison.
std::vector<uint8_t> Bytes(std::size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
  return v;
}

class RVMcManagerTest : public CoreFixture {
 protected:
  void SetUp() override {
    // Set before the base set-up and Init, so that the mount finds the temporary folder.
    options.flash = temp.Root();
    CoreFixture::SetUp();
    ASSERT_TRUE(mc.Init());
  }
  // Takes its bytes by value because SaveFile wants a pointer it could write through; the caller's
  // copy, often compared afterwards, stays as it was.
  long Save(char* name, std::vector<uint8_t> bytes) {
    return mc.SaveFile(name, bytes.data(), static_cast<long>(bytes.size()));
  }
  std::vector<std::string> Listed(FileInfo_K* e, int n) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(e[i].name);
    return names;
  }

  // Saves with the error output captured into said.
  long SaveSaying(char* name, std::vector<uint8_t> bytes) {
    testing::internal::CaptureStderr();
    const long code = Save(name, std::move(bytes));
    said = testing::internal::GetCapturedStderr();
    return code;
  }
  long LoadSaying(char* name, std::vector<uint8_t>& into) {
    testing::internal::CaptureStderr();
    const long code = mc.LoadFile(name, into.data(), static_cast<long>(into.size()));
    said = testing::internal::GetCapturedStderr();
    return code;
  }
  // The next start: the folder mounted again.
  void Restart() {
    flash::Shut();
    ASSERT_TRUE(flash::Init(temp.Root().c_str()));
  }
  // The banner as it would be built now: its title follows the system language set in the host
  // options at the time of the call.
  static std::vector<uint8_t> Banner() {
    std::vector<uint8_t> b(RVMcManager_K::kBannerBytes);
    RVMcManager_K::BuildBanner(b.data());
    return b;
  }

  // Declared before the manager, so it is destroyed after it.
  TempFlash temp;
  RVMcManager_K mc;
  std::string said;
};

}  // namespace

// The third number of a row is compared with what the save still has to write: 9 blocks without a
// banner, 5 with one. The block count returned to the caller is in larger units that fit eight
// blocks each: 9 round up to 2, 5 or 2 give 1, and 0 stays 0.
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
    // Set after the banner is made, so the free blocks and inodes are what is left with it already
    // in place.
    flash::SetQuotas(c.quotas);
    long blocks = -1;
    EXPECT_EQ(mc.CanSaveFile(c.size, blocks), c.code) << c.size << " banner " << c.banner;
    // The block count is filled in for refused saves too, so a caller can tell the player how much
    // room is needed.
    EXPECT_EQ(blocks, c.userBlocks);
  }
  flash::Shut();
  long blocks = -1;
  EXPECT_EQ(mc.CanSaveFile(kSlot, blocks), 22);
  // The last row left a banner in the folder, but with the flash shut it cannot be found, so its
  // four blocks are counted again and the answer is 2.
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
    // This variant returns the size as it came, without rounding it up to whole blocks.
    EXPECT_EQ(mc.CalculateSpaceNeededForOneFile(c.size), c.size);
  }
}

TEST_F(RVMcManagerTest, ASaveWritesTheBannerFirstAndReplacesAnOlderFile) {
  ASSERT_EQ(Save(kSlotName, Bytes(kSlot, 1)), 0);
  // Much shorter than the first save, so a file overwritten in place would still have the old
  // tail; the read below must give exactly 1000 bytes.
  ASSERT_EQ(Save(kSlotName, Bytes(1000, 2)), 0);
  EXPECT_EQ(temp.Read("Save Game 1"), Bytes(1000, 2));
  EXPECT_EQ(temp.List(), (std::vector<std::string>{"Save Game 1", "banner.bin"}));
  EXPECT_EQ(mc.QueryFile(kSlotName), 0);

  std::vector<uint8_t> loaded(1000);
  EXPECT_EQ(mc.LoadFileA(kSlotName, loaded.data(), 1000), 0);
  EXPECT_EQ(loaded, Bytes(1000, 2));

  const std::vector<uint8_t> banner = temp.Read("banner.bin");
  // 61600 bytes fill three blocks and part of a fourth, which is why the space checks count four
  // for the banner.
  ASSERT_EQ(banner.size(), 61600u);
  EXPECT_EQ(banner[8], 0x55);
  EXPECT_EQ(banner[9], 0x55);
  const char16_t title[] = u"Quorvellane";
  // The title is stored as 16-bit characters, high byte first, from byte 32. Its eleven letters
  // and the closing zero make the twelve steps. The second text, at byte 96, is a single space and
  // its zero.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(banner[32 + 2 * i] << 8 | banner[33 + 2 * i], title[i]) << i;
  }
  EXPECT_EQ(banner[96] << 8 | banner[97], u' ');
  EXPECT_EQ(banner[98] << 8 | banner[99], 0);
  // The pictures are opaque texels throughout.
  for (std::size_t at = 160; at < banner.size(); at += 2) ASSERT_TRUE(banner[at] & 0x80) << at;

  EXPECT_EQ(mc.DelFileA(kSlotName), 0);
  EXPECT_EQ(mc.QueryFile(kSlotName), 6);
  // Deleting a file that is already gone gives the same code 6 as asking for it.
  EXPECT_EQ(mc.DelFile(kSlotName), 6);
}

TEST_F(RVMcManagerTest, TheBannerTitleFollowsAJapaneseSystem) {
  host::Options o = host::GetOptions();
  o.language = host::syscfg::kJapanese;
  // BuildBanner is static and looks the language up when it runs, so the options have to be
  // changed before the call.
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
    // With n at 0 the fault stays on the slot's path, so every attempt fails and the save gives up
    // with 7. A fault on one numbered call is used up by the first attempt, and the save still
    // ends with 0.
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
    // Cleared before the load, so that what is read back is the stored file and not the effect of
    // a fault still set.
    flash::ClearFaults();
    std::vector<uint8_t> loaded(kSlot);
    ASSERT_EQ(mc.LoadFile(kSlotName, loaded.data(), kSlot), 0);
    EXPECT_EQ(loaded, c.code ? old : fresh);
    // A failed save must not leave a half-written helper file beside the two real names.
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"Save Game 1", "banner.bin"}));
    // Puts the old contents back under the slot, since the successful cases have replaced them and
    // the next case compares with them.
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
    // The filler shows whether a failed load has written anything: even the part that a short read
    // did deliver must not reach the caller's buffer.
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
  // Marks the entry after the fourth. The folder has six plain files and the caller offers seven
  // entries, yet this one must keep its text.
  std::strcpy(e[4].name, "untouched");
  ASSERT_EQ(mc.GetDirectory(e, 7), 0);
  EXPECT_EQ(Listed(e, 5), (std::vector<std::string>{"f0", "f1", "f2", "f3", "untouched"}));
  EXPECT_EQ(e[2].size, 102);
  // No file times are passed on: the entries have a fixed date, day 1 of month 1 in year 0, at
  // midnight.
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
  // Before a title is set the name is the company alone, without the 32 characters of padding.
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
  // A null title is ignored and the name set last stays.
  mc.SetTitleName(nullptr);
  EXPECT_EQ(mc.GetTitleName(), cases[1].field);
}

TEST_F(RVMcManagerTest, ABannerThatCannotBeWrittenIsLeftOutAndTriedAgainByTheNextSave) {
  flash::FailPath("/banner.bin", flash::Fault::ShortWrite);
  // The banner does not decide the result: the save returns 0 without it, and the reason goes to
  // the error output.
  ASSERT_EQ(SaveSaying(kSlotName, Bytes(100, 1)), 0);
  EXPECT_EQ(temp.List(), std::vector<std::string>{"Save Game 1"});
  EXPECT_NE(said.find("Save: banner.bin not written: cannot write: input/output error"), std::string::npos) << said;
  flash::ClearFaults();
  ASSERT_EQ(Save(kSlotName, Bytes(100, 1)), 0);
  EXPECT_EQ(temp.Read("banner.bin"), Banner());
}

// Each write step of the banner or of the save, in a fresh folder and over
// an old save (with its banner whole, or left empty by an older build),
// fails once or loses the power. Afterwards, at the next start, each name is
// absent, its old contents or the new ones whole: never empty or cut; and
// the next save puts both in place.
TEST_F(RVMcManagerTest, AWriteCutOrFailedAtAnyStepLeavesEachNameAbsentOldOrNewWhole) {
  enum Folder { kFresh, kOldSave, kOldSaveEmptyBanner };
  enum Is { kAbsent, kOld, kNew };
  const flash::Step steps[] = {flash::Step::Create, flash::Step::Open,   flash::Step::Write,
                               flash::Step::Sync,   flash::Step::Rename, flash::Step::SyncFolder};
  const auto old = Bytes(kSlot, 7), fresh = Bytes(kSlot, 8);
  int fired = 0;
  for (Folder folder : {kFresh, kOldSave, kOldSaveEmptyBanner})
    for (const char* key : {"/banner.bin", "/Save Game 1"})
      for (flash::Step step : steps)
        for (flash::Outcome outcome : {flash::Outcome::Fail, flash::Outcome::Stop}) {
          for (const std::string& name : temp.List()) fs::remove(temp.Root() + "/" + name);
          if (folder != kFresh) {
            temp.Write("Save Game 1", old);
            temp.Write("banner.bin", folder == kOldSave ? Banner() : std::vector<uint8_t>{});
          }
          // Read before the faulty save, since that may replace it. It is the whole banner or an
          // empty file; in a fresh folder there is none, and check then asks for the name to be
          // missing.
          const std::vector<uint8_t> oldBanner = temp.Read("banner.bin");
          const bool banner = key[1] == 'b';
          const bool stop = outcome == flash::Outcome::Stop;
          const std::string what = std::string(key) + " step " + std::to_string(static_cast<int>(step)) +
                                   (stop ? " stop" : " fail") + " folder " + std::to_string(folder);
          long code = -1;
          bool hit = false;
          {
            // The fault lasts as long as this object, so the block ends before the restart and the
            // second save, which must run without it. Whether it struck is asked while the object
            // still exists.
            FaultyFlash faulty(step, outcome, key);
            code = SaveSaying(kSlotName, fresh);
            hit = faulty.Fired();
          }
          if ((folder == kOldSave && banner) || (folder != kFresh && step == flash::Step::Create)) {
            // A whole banner is not written again, and a name already there
            // is not created again: nothing to cut.
            EXPECT_FALSE(hit) << what;
            EXPECT_EQ(code, 0) << what;
            Restart();
            continue;
          }
          ASSERT_TRUE(hit) << what;
          ++fired;
          // The folder is flushed after the rename: a cut there finds the
          // new file in place. A failed save step is tried again.
          const bool keyNew = step == flash::Step::SyncFolder || (!stop && !banner);
          // With the fault on the banner, a cut power means the slot is not reached and stays old,
          // while a mere failure lets the save go on and the slot is new. Example: a stop at the
          // slot's Rename leaves the old slot, the new banner and code 7.
          const Is saveIs = banner ? (stop ? kOld : kNew) : (keyNew ? kNew : kOld);
          // The banner is written first, so when the fault is aimed at the slot the banner is
          // already whole. A banner step that failed is not tried again within the same save,
          // which leaves the old one, except at SyncFolder, where the new file already has its
          // name.
          const Is bannerIs = banner ? (keyNew ? kNew : kOld) : kNew;
          // A cut power fails the save; a failed step does not (the save
          // tries again, and does without the banner).
          EXPECT_EQ(code, stop ? 7 : 0) << what << said;
          Restart();
          const std::vector<std::string> names = temp.List();
          // A cut may leave a temporary file behind; after the restart none may be left in the
          // folder.
          for (const std::string& n : names) EXPECT_EQ(n.find(".kalvu-tmp"), std::string::npos) << what << " " << n;
          auto check = [&](const char* name, Is is, const std::vector<uint8_t>& before, const std::vector<uint8_t>& after) {
            const bool there = std::find(names.begin(), names.end(), name) != names.end();
            // In a fresh folder there is no old file, so old means that the name must be missing.
            // The assertion further down leaves just this lambda, and the loop goes on to its
            // remaining checks.
            if (is == kOld && folder == kFresh) {
              EXPECT_FALSE(there) << what << ": " << name;
            } else {
              ASSERT_TRUE(there) << what << ": " << name;
              EXPECT_TRUE(temp.Read(name) == (is == kNew ? after : before)) << what << ": " << name;
            }
          };
          check("Save Game 1", saveIs, old, fresh);
          check("banner.bin", bannerIs, oldBanner, Banner());
          ASSERT_EQ(Save(kSlotName, fresh), 0) << what;
          EXPECT_EQ(temp.Read("banner.bin"), Banner()) << what;
          EXPECT_EQ(temp.Read("Save Game 1"), fresh) << what;
        }
  // 3 folders, 2 files, 6 steps and 2 outcomes make 72 rounds. 12 fall away because a whole banner
  // is not rewritten, 2 for creating the slot over an old save, and 4 for creating either file
  // where an empty banner and an old save exist. The count catches a step that is silently no
  // longer reached.
  EXPECT_EQ(fired, 54);
}

TEST_F(RVMcManagerTest, AFullFolderReportsTheSpaceASaveNeedsAndKeepsTheOldSave) {
  // Quotas in blocks: the banner takes 4, a slot 5.
  struct Case {
    bool oldSave;
    uint32_t gameBlocks;
    std::vector<std::string> after;
    const char* message;
  } cases[] = {
      // An old save and its banner take 9: the new save's 5 do not fit
      // beside the old one, which stays until the new one is whole.
      {true, 13, {"Save Game 1", "banner.bin"}, "Save: Save Game 1 not written: no space left (81920 bytes needed)"},
      // A fresh folder: the banner fits and the save does not.
      {false, 6, {"banner.bin"}, "Save: Save Game 1 not written: no space left (81920 bytes needed)"},
      // Nothing fits: the banner's blocks are needed too.
      {false, 3, {}, "Save: Save Game 1 not written: no space left (147456 bytes needed)"},
  };
  const auto old = Bytes(kSlot, 5);
  for (const Case& c : cases) {
    for (const std::string& name : temp.List()) fs::remove(temp.Root() + "/" + name);
    if (c.oldSave) {
      ASSERT_EQ(Save(kSlotName, old), 0);
    }
    // The first row: 4 blocks of banner, 5 of the old slot and 5 of the new one make 14, one more
    // than the 13 allowed. The message gives 81920, five blocks, when the banner is in place, and
    // 147456, nine blocks, when it is not.
    flash::SetQuotas({c.gameBlocks, 64, -1, -1});
    EXPECT_EQ(SaveSaying(kSlotName, Bytes(kSlot, 6)), 7) << c.gameBlocks;
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
    EXPECT_EQ(temp.List(), c.after) << c.gameBlocks;
    if (c.oldSave) {
      EXPECT_EQ(temp.Read("Save Game 1"), old);
    }
    // Lifts the limit again, so that it does not get in the way of what the next case writes
    // first.
    flash::SetQuotas({});
  }
}

TEST_F(RVMcManagerTest, ARefusedLoadSaysWhyAndLeavesTheDestinationAndTheFileAsTheyWere) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;  // none: the slot has no file
    bool present;
    const char* message;
  } cases[] = {
      {"truncated", Bytes(1000, 1), true, "Load: Save Game 1 is short (1000 of 67584 bytes): not loaded"},
      {"empty", {}, true, "Load: Save Game 1 is short (0 of 67584 bytes): not loaded"},
      {"one byte short", Bytes(kSlot - 1, 1), true, "Load: Save Game 1 is short (67583 of 67584 bytes): not loaded"},
      {"missing", {}, false, "Load: Save Game 1 cannot be opened (not found): not loaded"},
  };
  for (const Case& c : cases) {
    fs::remove(temp.Root() + "/Save Game 1");
    if (c.present) temp.Write("Save Game 1", c.file);
    std::vector<uint8_t> dest(kSlot, 0xEE);
    // The cases fail for different reasons, so the exact code is left open here; what counts is
    // the message, the untouched buffer and the unchanged file.
    EXPECT_NE(LoadSaying(kSlotName, dest), 0) << c.name;
    EXPECT_NE(said.find(c.message), std::string::npos) << c.name << ": " << said;
    EXPECT_EQ(dest, std::vector<uint8_t>(kSlot, 0xEE)) << c.name;
    if (c.present) {
      EXPECT_EQ(temp.Read("Save Game 1"), c.file) << c.name;
    }
  }
}

// A banner that is not ours whole counts as absent: the space check counts
// its blocks and the next save writes it again, without a word.
TEST_F(RVMcManagerTest, ABannerOfTheWrongLengthOrContentsIsWrittenAgainWhole) {
  const std::vector<uint8_t> whole = Banner();
  std::vector<uint8_t> flipped = whole, longer = whole, title = whole;
  // One bit in the middle of the banner, with the length unchanged: a check of the length or of
  // the first bytes alone would miss it.
  flipped[30000] ^= 0x10;
  longer.push_back(0);
  // The low byte of the title's first letter, so the title is neither of the two that the manager
  // writes itself.
  title[33] = 'X';
  struct Case {
    const char* name;
    std::vector<uint8_t> banner;
  } cases[] = {{"empty", {}},
               {"truncated", std::vector<uint8_t>(whole.begin(), whole.begin() + 40000)},
               {"a flipped bit", flipped},
               {"another title", title},
               {"random", Bytes(61600, 99)},
               {"longer", longer}};
  for (const Case& c : cases) {
    temp.Write("banner.bin", c.banner);
    long blocks = 0;
    EXPECT_EQ(mc.CanSaveFile(kSlot, blocks), 0) << c.name;
    // A sound banner would bring this down to 1, as in the space check above; 2 shows that the
    // damaged one is not counted as present.
    EXPECT_EQ(blocks, 2) << c.name;  // with the banner's 4 blocks
    ASSERT_EQ(SaveSaying(kSlotName, Bytes(kSlot, 1)), 0) << c.name;
    EXPECT_EQ(said, "") << c.name;
    EXPECT_EQ(temp.Read("banner.bin"), Banner()) << c.name;
    EXPECT_EQ(temp.List(), (std::vector<std::string>{"Save Game 1", "banner.bin"})) << c.name;
  }
  // The title in the other language still checks: it is not written again.
  host::Options o = host::GetOptions();
  o.language = host::syscfg::kJapanese;
  host::SetOptions(o);
  const std::vector<uint8_t> english = temp.Read("banner.bin");
  ASSERT_EQ(Save(kSlotName, Bytes(kSlot, 1)), 0);
  // The banner is compared with the titles of both languages, so changing the system language does
  // not cause a rewrite, and the file keeps its English title.
  EXPECT_EQ(temp.Read("banner.bin"), english);
}

TEST_F(RVMcManagerTest, AnUnusableFolderIsReportedAtInitAndLaterCallsFailWithTheirCodes) {
  temp.Write("plain-file", Bytes(4, 0));
  host::Options o = host::GetOptions();
  // A plain file where a folder is expected, so the mount cannot succeed.
  o.flash = temp.Root() + "/plain-file";
  host::SetOptions(o);
  ExceptionLog_K::Clear();
  RVMcManager_K broken;
  testing::internal::CaptureStderr();
  // Init answers true even though the mount failed; the failure is seen in the error output, in
  // the two logged reports and in the codes of the calls below.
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
  // An unusable folder is not an error here: the call returns 0, as it does for a listing that
  // worked, so a caller cannot tell the two apart by the code.
  EXPECT_EQ(broken.GetDirectory(e, 4), 0);
  EXPECT_EQ(broken.GetCardFreeSpace(), 0);
  EXPECT_FALSE(broken.CreateBannerIfNeeded());
}

TEST_F(RVMcManagerTest, ResetAsksForTheSystemMenuAndThePollFinishesAtOnce) {
  WiiReturnMenuPressed = false;
  mc.ResetManageMC();
  EXPECT_TRUE(WiiReturnMenuPressed);
  // Set back by hand, since the flag is global and would otherwise still ask for the system menu
  // after this test.
  WiiReturnMenuPressed = false;
  // Started at values other than the expected ones, so the checks prove that CardSync writes both:
  // a single call already reports state 2 and error 0.
  long state = 0, error = 1;
  EXPECT_EQ(mc.CardSync(state, error), 2);
  EXPECT_EQ(state, 2);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(mc.CreateDirectoryA(), -1);
  EXPECT_FALSE(mc.IsNewCardConnected());
}

}  // namespace rvmcmanager_ktest

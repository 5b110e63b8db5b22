// The demo disc played in-process with its own internal memory: a slot-sized
// save through the program's save manager writes the banner and the slot; a
// second save killed half-way leaves the first one to load as it was, and
// the game plays on.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/platform/RVMcManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "host/flash/Flash.h"
#include "tests/support/GlDemoFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

namespace demosavetest {

namespace {

constexpr long kSlot = 67584;

// A slot image: its bytes from a seed, the slot marker near its end.
std::vector<uint8_t> Slot(uint8_t seed) {
  std::vector<uint8_t> v(kSlot);
  for (long i = 0; i < kSlot; ++i) v[i] = static_cast<uint8_t>(seed * 31 + i * 5 + i / 509);
  v[67579] = 0x29;
  return v;
}

class DemoSaveTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    StartDemo();
    RunUntilShown();
    ASSERT_TRUE(gData.GameMgr->GetGame(0)->IsActive()) << said;
  }
};

}  // namespace

TEST_F(DemoSaveTest, ASaveKilledHalfWayLeavesTheSlotBeforeItToLoad) {
  ASSERT_NE(gData.SavingMgr, nullptr);
  ASSERT_EQ(typeid(*gData.SavingMgr), typeid(RVMcManager_K));
  SaveGame_K& mc = *gData.SavingMgr;
  char name[] = "Save Game 1";
  long blocks = 0;
  EXPECT_EQ(mc.CanSaveFile(kSlot, blocks), 0);
  EXPECT_EQ(blocks, 2);

  std::vector<uint8_t> first = Slot(1);
  ASSERT_EQ(mc.SaveFileA(name, first.data(), kSlot), 0);
  EXPECT_EQ(flash->List(), (std::vector<std::string>{"Save Game 1", "banner.bin"}));
  EXPECT_EQ(mc.CanSaveFile(kSlot, blocks), 0);
  EXPECT_EQ(blocks, 1);  // the banner is there now
  for (int f = 0; f < 10; ++f) _CoreMainLoop();

  host::flash::FailPath("/Save Game 1", host::flash::Fault::ShortWrite);
  std::vector<uint8_t> second = Slot(2);
  EXPECT_EQ(mc.SaveFileA(name, second.data(), kSlot), 7);
  host::flash::ClearFaults();
  EXPECT_EQ(flash->List(), (std::vector<std::string>{"Save Game 1", "banner.bin"}));
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  EXPECT_TRUE(gData.GameMgr->GetGame(0)->IsActive());

  std::vector<uint8_t> loaded(kSlot);
  ASSERT_EQ(mc.LoadFileA(name, loaded.data(), kSlot), 0);
  EXPECT_EQ(loaded, first);
  FileInfo_K entries[7];
  ASSERT_EQ(mc.GetDirectory(entries, 7), 0);
  EXPECT_STREQ(entries[0].name, "Save Game 1");
  EXPECT_EQ(entries[0].size, kSlot);
  EXPECT_EQ(entries[1].name[0], 0);
}

}  // namespace demosavetest

// The demo disc played in-process with the game layer and its own internal
// memory: the start-up script's "Save" writes the first slot once the level
// stands and its "Load" reads it back before the cut-scene plays; a
// later save killed half-way leaves that slot to load as it was, a save of
// the options alone rewrites only them, and a damaged slot is refused and
// kept. In a small folder the script's save finds no room and its load no
// slot, each saying so; a cut slot is refused with its length.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agents/RtcAgent_K.h"
#include "engine/core/ClassManager_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameLayer_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Globals.h"
#include "engine/program/Program_K.h"
#include "engine/scene/Node_K.h"
#include "game/core/CTFGameMgr_G.h"
#include "game/core/LevelAgent_G.h"
#include "game/core/ScriptManager_G.h"
#include "game/menus/GameLayer_G.h"
#include "game/menus/MemoryCardManager_C.h"
#include "host/flash/Flash.h"
#include "tests/support/DemoLoad.h"
#include "tests/support/GlDemoFixture.h"

namespace demosavetest {

namespace {

const char kSlot[] = "Save Game 1";

class DemoSaveTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    StartDemo();
    RunUntilShown();
    ASSERT_TRUE(gData.GameMgr->GetGame(0)->IsActive()) << said;
    sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
    ASSERT_NE(sm, nullptr);
    mc = dynamic_cast<MemoryCardManager_C*>(ResolveHandle_K(sm->GetMcMgr()));
    ASSERT_NE(mc, nullptr);
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }
  // Frames until the start-up script's "Load" has read the slot back: the
  // level agent is told to put the player where the save left it.
  bool RunScriptOut() {
    for (int f = 0; f < 600 && !Loaded(); ++f) _CoreMainLoop();
    return Loaded();
  }
  bool Loaded() { return DemoSaveLoaded(); }
  void RunLoad() {
    ASSERT_TRUE(gData.Cons->InterpCommand("Load"));
    for (int f = 0; f < 5; ++f) _CoreMainLoop();
  }
  CTFGameMgr_G& Mgr() { return sm->GetCTFGameMgr(); }

  ScriptManager_G* sm = nullptr;
  MemoryCardManager_C* mc = nullptr;

 private:
  GameLayer_K saved_;
};

// The demo in an internal memory with room for the banner (4 blocks) and
// not for a slot (5 more).
class DemoSmallFolderTest : public GlDemoFixture {
 protected:
  void SetUp() override {
    GlDemoFixture::SetUp();
    saved_ = GetGameLayer();
    SetGameLayer(GameLayer_G());
    host::flash::SetQuotas({6, 64, -1, -1});
    StartDemo(true);
    RunUntilShown();
    ASSERT_TRUE(gData.GameMgr->GetGame(0)->IsActive()) << said;
  }
  void TearDown() override {
    GlDemoFixture::TearDown();
    SetGameLayer(saved_);
  }
  // Frames (or a console line and frames) with what the console and the
  // error output say added to heard.
  bool Hear(const char* line, int frames) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const bool ran = line ? gData.Cons->InterpCommand(line) : true;
    for (int f = 0; f < frames; ++f) _CoreMainLoop();
    heard += testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    return ran;
  }
  bool Heard(const std::string& text) const { return heard.find(text) != std::string::npos; }

  std::string heard;

 private:
  GameLayer_K saved_;
};

}  // namespace

TEST_F(DemoSmallFolderTest, ASaveWithoutRoomAndALoadOfNoOrACutSlotSayWhyAndChangeNoFile) {
  Hear(nullptr, 240);  // the start-up script's save and load
  heard = said + errors + heard;
  EXPECT_TRUE(Heard("Save: Save Game 1 not written: no space left (81920 bytes needed)")) << heard;
  EXPECT_TRUE(Heard("Load: Save Game 1 cannot be opened (not found): not loaded")) << heard;
  EXPECT_FALSE(Heard("MemoryCard: Save Game 1 written")) << heard;
  EXPECT_EQ(flash->List(), std::vector<std::string>{"banner.bin"});
  EXPECT_TRUE(gData.GameMgr->GetGame(0)->IsActive());

  // Room enough: the line succeeds and says so.
  host::flash::SetQuotas({});
  heard.clear();
  EXPECT_TRUE(Hear("Save", 2)) << heard;
  EXPECT_TRUE(Heard("MemoryCard: Save Game 1 written")) << heard;
  const std::vector<uint8_t> whole = flash->Read(kSlot);
  ASSERT_EQ(whole.size(), static_cast<size_t>(CTFGameMgr_G::kSlotSize));

  // Full again: the line fails, the slot stays byte for byte.
  host::flash::SetQuotas({10, 64, -1, -1});
  heard.clear();
  EXPECT_FALSE(Hear("Save", 2)) << heard;
  EXPECT_TRUE(Heard("Save: Save Game 1 not written: no space left (81920 bytes needed)")) << heard;
  EXPECT_FALSE(Heard("MemoryCard: Save Game 1 written")) << heard;
  EXPECT_EQ(flash->Read(kSlot), whole);

  // A cut slot is refused with its length and left as it is (read by the
  // save manager itself: the "Load" line's reset of the game is not what
  // this is about).
  const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 1000);
  flash->Write(kSlot, cut);
  heard.clear();
  auto* sm = dynamic_cast<ScriptManager_G*>(gData.ScriptMgr);
  ASSERT_NE(sm, nullptr);
  auto* mc = dynamic_cast<MemoryCardManager_C*>(ResolveHandle_K(sm->GetMcMgr()));
  ASSERT_NE(mc, nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(mc->LoadGame(0), 8);
  heard = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  Hear(nullptr, 5);
  EXPECT_TRUE(Heard("Load: Save Game 1 is short (1000 of 67584 bytes): not loaded")) << heard;
  EXPECT_EQ(flash->Read(kSlot), cut);
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  EXPECT_TRUE(gData.GameMgr->GetGame(0)->IsActive());
}

TEST_F(DemoSaveTest, TheScriptSavesTheStandingLevelAndAFailedSaveLeavesTheSlotBeforeIt) {
  ASSERT_TRUE(RunScriptOut());
  // The script's save: a whole slot image beside the banner.
  EXPECT_EQ(flash->List(), (std::vector<std::string>{kSlot, "banner.bin"}));
  const std::vector<uint8_t> first = flash->Read(kSlot);
  ASSERT_EQ(first.size(), static_cast<size_t>(CTFGameMgr_G::kSlotSize));
  EXPECT_EQ(first[67579], 0x29);
  EXPECT_TRUE(SlotImage_G::IsWhole(first.data()));
  // The main player's place went with it, and the load read it back.
  auto* player = dynamic_cast<Agent_K*>(sm->GetMainPlayer(0));
  ASSERT_NE(player, nullptr);
  const Vec3f at = player->GetNode().GetPtr()->GetWorldTranslation();
  EXPECT_FLOAT_EQ(Mgr().GetSavedPlayerPos()[0], at.x);
  EXPECT_FLOAT_EQ(Mgr().GetSavedPlayerPos()[2], at.z);
  EXPECT_FALSE(mc->IsLoadedDataDamaged());
  // The load reset the game before the cut-scene: the script's next lines
  // play it, and nothing stops it.
  auto rtc = [] { return dynamic_cast<RtcAgent_K*>(gData.GameMgr->GetGame(0)->GetRtcAgent(0).GetPtr()); };
  for (int f = 0; f < 300 && !(rtc() && rtc()->IsPlaying()); ++f) _CoreMainLoop();
  ASSERT_NE(rtc(), nullptr);
  EXPECT_TRUE(rtc()->IsPlaying());
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  EXPECT_TRUE(rtc()->IsPlaying());

  // A save with money, then one killed half-way: the slot keeps the first.
  Mgr().GetShop().SetMoney(1234);
  ASSERT_EQ(mc->SaveGame(0, 0), 0);
  const std::vector<uint8_t> saved = flash->Read(kSlot);
  Mgr().GetShop().SetMoney(999);
  host::flash::FailPath("/Save Game 1", host::flash::Fault::ShortWrite);
  EXPECT_EQ(mc->SaveGame(0, 0), 7);
  host::flash::ClearFaults();
  EXPECT_EQ(flash->List(), (std::vector<std::string>{kSlot, "banner.bin"}));
  EXPECT_EQ(flash->Read(kSlot), saved);
  RunLoad();
  EXPECT_EQ(Mgr().GetMoney(), 1234);
  EXPECT_FALSE(mc->IsLoadedDataDamaged());
  EXPECT_TRUE(gData.GameMgr->GetGame(0)->IsActive());

  // A save of the options alone still writes the whole game, only its
  // options section (and the checksum) changed.
  Mgr().SetSfxVolume(1);
  ASSERT_EQ(mc->SaveGame(0, 4), 0);
  const std::vector<uint8_t> options = flash->Read(kSlot);
  ASSERT_EQ(options.size(), saved.size());
  EXPECT_EQ(options[189 + 11], 1);  // the effects volume's low byte
  for (size_t i = 0; i < 67580; ++i)
    if (i < 189 || i >= 246) {
      ASSERT_EQ(options[i], saved[i]) << i;
    }
  EXPECT_TRUE(SlotImage_G::IsWhole(options.data()));

  // A slot damaged on disc is refused and left there.
  std::vector<uint8_t> damaged = options;
  damaged[64] ^= 0x01;
  flash->Write(kSlot, damaged);
  Mgr().GetShop().SetMoney(5);
  RunLoad();
  EXPECT_TRUE(mc->IsLoadedDataDamaged());
  EXPECT_EQ(Mgr().GetMoney(), 5);
  EXPECT_EQ(flash->Read(kSlot), damaged);
  for (int f = 0; f < 10; ++f) _CoreMainLoop();
  EXPECT_TRUE(gData.GameMgr->GetGame(0)->IsActive());
}

}  // namespace demosavetest

// The demo disc played in-process with the game layer and its own internal
// memory: the start-up script's "Save" writes the first slot once the level
// stands and its "Load" reads it back before the cut-scene plays; a
// later save killed half-way leaves that slot to load as it was, a save of
// the options alone rewrites only them, and a damaged slot is refused and
// kept.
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

}  // namespace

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

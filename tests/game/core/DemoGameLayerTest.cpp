// The demo disc played with the game layer in place: its script manager holds
// the slot, keeps its singletons and level agent, the flag word is the one
// the stored flag text gives, and the level and its cut-scene still play.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "game/core/LevelAgent_G.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

namespace demogamelayertest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoGameLayerTest : public GameLayerFixture {
 protected:
  static Game_K* GameOf() { return gData.GameMgr && gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr; }
  static RtcAgent_K* Rtc() {
    Game_K* g = GameOf();
    return g ? dynamic_cast<RtcAgent_K*>(g->GetRtcAgent(0).GetPtr()) : nullptr;
  }
  TempDisc disc;
};

TEST_F(DemoGameLayerTest, TheGamesScriptManagerRunsTheDemoLevelAndItsCutScene) {
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
  gData.PlatformFlags = 0;
  GetGameLayer().GetFlagsFromGame();
  EXPECT_EQ(gData.PlatformFlags, 0x67981u);
  Start();
  gData.FixedFrames = 1.0f;
  ScriptManager_G* sm = Sm();
  ASSERT_NE(sm, nullptr);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  bool played = false;
  for (int f = 0; f < 400 && !played; ++f) {
    _CoreMainLoop();
    played = Rtc() && Rtc()->IsPlaying();
  }
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("ActivateGame: game DEMO shown"), std::string::npos) << said;
  EXPECT_TRUE(played) << said;
  // The frames' collections kept what the script manager holds.
  gData.ClassMgr->CheckHandles();
  EXPECT_EQ(gData.ScriptMgr, sm);
  for (int i = 0; i < ScriptManager_G::kNbSingletons; ++i)
    EXPECT_NE(ResolveHandle_K(sm->GetSingleton(i)), nullptr) << ScriptManager_G::SingletonClass(i);
  auto* level = dynamic_cast<LevelAgent_G*>(sm->GetLevelAgent().GetPtr());
  ASSERT_NE(level, nullptr);
  EXPECT_GT(level->timeSinceActivation, 0.0f);
  EXPECT_GT(sm->GetCTFGameMgr().GetSeconds(), 0.0f);
}

// "PlayerPP" without a character word tunes the main player's own block.
TEST_F(DemoGameLayerTest, PlayerPPTunesTheMainPlayersBlock) {
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
  Start();
  gData.FixedFrames = 1.0f;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  for (int f = 0; f < 300 && !(GameOf() && GameOf()->IsActive() && !GameOf()->GetPlayer(0).IsNull()); ++f)
    _CoreMainLoop();
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(GameOf() && !GameOf()->GetPlayer(0).IsNull());
  char line[96];
  while (gData.Cons->PopCommand(line)) {
  }
  ASSERT_TRUE(gData.Cons->InterpCommand("PlayerPP 7 1.5"));
  ASSERT_TRUE(gData.Cons->PopCommand(line));
  EXPECT_STREQ(line, "PP 10107 1.500000");  // the player model's block starts at 10100
}

}  // namespace

}  // namespace demogamelayertest

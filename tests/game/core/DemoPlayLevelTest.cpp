// The demo disc's level started as the game starts its levels: "PlayLevel
// DEMO" queues the lines that load the character, open the level, make the
// game with its camera and logic agent, add the player and show it; the game
// gets its physics world and its managers, and the cut-scene still plays.
// Played again, the level replaces its own game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/DemoDiscCopy.h"
#include "engine/agents/RtcAgent_K.h"
#include "engine/program/Console_K.h"
#include "engine/program/Game_K.h"
#include "engine/program/GameManager_K.h"
#include "engine/program/Program_K.h"
#include "engine/scene/World_K.h"
#include "game/characters/EnemyGenerator_G.h"
#include "game/characters/Player_G.h"
#include "game/core/GameLogicAgent_G.h"
#include "game/core/LevelData_G.h"
#include "game/physics/PhysicWorld_G.h"
#include "tests/support/GameLayerFixture.h"
#include "tests/support/TempDisc.h"
#include "tools/demodisc/DemoLevel.h"

namespace demoplayleveltest {

namespace {

const std::string kUserTsc = std::string(KALVU_TEST_DATA) + "/../../demo/disc/USER.TSC";

class DemoPlayLevelTest : public GameLayerFixture {
 protected:
  static Game_K* GameOf() { return gData.GameMgr->GetGameCount() ? gData.GameMgr->GetGame(0) : nullptr; }
  // Runs frames until the game is shown and its cut-scene plays.
  static bool RunUntilPlaying(int frames) {
    for (int f = 0; f < frames; ++f) {
      _CoreMainLoop();
      Game_K* g = GameOf();
      auto* rtc = g ? dynamic_cast<RtcAgent_K*>(g->GetRtcAgent(0).GetPtr()) : nullptr;
      if (rtc && rtc->IsPlaying()) return true;
    }
    return false;
  }
  static std::vector<std::string> Drain() {
    std::vector<std::string> out;
    char line[CommandQueue_K::kLineSize];
    while (gData.Cons->PopCommand(line)) out.push_back(line);
    return out;
  }
  // The positions of the texts in what was said, in order; -1 for one missing.
  static std::vector<long> Order(const std::string& said, std::initializer_list<const char*> texts) {
    std::vector<long> at;
    for (const char* t : texts) {
      const std::size_t p = said.find(t);
      at.push_back(p == std::string::npos ? -1 : static_cast<long>(p));
    }
    return at;
  }
  TempDisc disc;
};

TEST_F(DemoPlayLevelTest, PlayLevelDemoLoadsShowsAndPlaysTheLevel) {
  std::string error;
  ASSERT_TRUE(WriteDemoDisc(disc.Root(), kUserTsc, error)) << error;
  Start();
  gData.FixedFrames = 1.0f;
  ScriptManager_G* sm = Sm();
  testing::internal::CaptureStdout();
  ASSERT_TRUE(gData.Cons->InterpCommand("BSource User.tsc"));
  const bool played = RunUntilPlaying(400);
  const std::string said = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(played) << said;
  const std::vector<long> at =
      Order(said, {"BigFile DATAS\\PLAYER01.DRV loaded", "SetGame: game DEMO", "AddGamePlayer: player 1 (PLAYER01)",
                   "ActivateGame: game DEMO shown"});
  for (std::size_t i = 0; i < at.size(); ++i) {
    ASSERT_GE(at[i], 0) << "step " << i << " missing in:\n" << said;
    if (i) {
      EXPECT_GT(at[i], at[i - 1]) << "step " << i;
    }
  }

  // The level is the declared DEMO, its game keeps its name, its player is
  // the character, its logic agent and per-game objects are in place.
  const auto* level = dynamic_cast<LevelData_G*>(ResolveHandle_K(sm->GetCurrentLevelData()));
  ASSERT_NE(level, nullptr);
  EXPECT_STREQ(level->levelName, "DEMO");
  Game_K* game = GameOf();
  ASSERT_NE(game, nullptr);
  EXPECT_STREQ(game->GetGameName(), "DEMO");
  EXPECT_EQ(sm->GetNbPlayer(), 1);
  EXPECT_NE(dynamic_cast<Player_G*>(sm->GetMainPlayer(0)), nullptr);
  EXPECT_EQ(sm->GetMainPlayer(1), nullptr);
  EXPECT_NE(dynamic_cast<GameLogicAgent_G*>(sm->GetGameLogicAgent()), nullptr);
  EXPECT_NE(dynamic_cast<PhysicWorld_G*>(ResolveHandle_K(sm->GetPhysicWorld())), nullptr);
  for (int i = 0; i < ScriptManager_G::kNbGameManagers; ++i) {
    BaseObject_K* mgr = ResolveHandle_K(sm->GetGameManager(i));
    ASSERT_NE(mgr, nullptr) << ScriptManager_G::GameManagerClass(i);
    EXPECT_EQ(TypeName(*mgr), ScriptManager_G::GameManagerClass(i));
  }
  // The physics world and the six managers, declared to the game.
  EXPECT_GE(game->GetObjectGameCount(), 1 + ScriptManager_G::kNbGameManagers);
  // "SWitchEnemies" inverts the game's enemy generator's switch, and back.
  auto* generator =
      dynamic_cast<EnemyGenerator_G*>(ResolveHandle_K(sm->GetGameManager(ScriptManager_G::kEnemyGenerator)));
  ASSERT_NE(generator, nullptr);
  const uint8_t was = generator->flag;
  ASSERT_TRUE(gData.Cons->InterpCommand("SWitchEnemies"));
  EXPECT_NE(generator->flag, was);
  ASSERT_TRUE(gData.Cons->InterpCommand("SWitchEnemies"));
  EXPECT_EQ(generator->flag, was);
  // Nodes for scripts: a friend character's by its class, else the world's.
  auto* player = dynamic_cast<Player_G*>(sm->GetMainPlayer(0));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(sm->RetrieveNode(Name_K("PLAYER01")), player->GetNode());
  const Node_KHdl box = sm->RetrieveNode(Name_K("Box1"));
  ASSERT_NE(box.GetPtr(), nullptr);
  EXPECT_EQ(box, game->GetWorldPtr()->GetNodeByName(Name_K("Box1")));
  EXPECT_EQ(sm->RetrieveNode(Name_K("NO_SUCH_NODE")).GetPtr(), nullptr);

  // Played again: the game goes at once, the lines come back without the
  // character's, whose library is loaded.
  sm->PlayLevel("DEMO", 0, nullptr, nullptr, nullptr);
  EXPECT_EQ(gData.GameMgr->GetGameCount(), 0);
  // The cut-scene that played in it went with it and gave the console back.
  EXPECT_FALSE(gData.Cons->IsFlagEnable(CONSOLE_PAUSED));
  EXPECT_EQ(sm->GetLogicAgent(game->GetHandle()), nullptr);
  // The managers' handles stay as the game left them.
  for (int i = 0; i < ScriptManager_G::kNbGameManagers; ++i) EXPECT_FALSE(sm->GetGameManager(i).IsNull());
  const std::vector<std::string> lines = Drain();
  // (After the check, the start-up's last line, which its cut-scene held.)
  EXPECT_EQ(lines, (std::vector<std::string>{"CheckHandles", "PrintFreeMem", "OpenBF WORLD\\DEMO StreamGameAgent_G",
                                             "LoadMap LEVELS\\DEMO\\DEMO", "CloseBF", "SetGame DEMO 1 CameraAgent_G",
                                             "SetGameLogicAgent DEMO GameLogicAgent_G", "AddGamePlayer DEMO 1 PLAYER01",
                                             "ActivateGame DEMO"}));
  for (const std::string& line : lines) ASSERT_TRUE(gData.Cons->PushCommand(line.c_str())) << line;
  for (int f = 0; f < 100 && !(GameOf() && GameOf()->IsActive()); ++f) _CoreMainLoop();
  ASSERT_NE(GameOf(), nullptr);
  EXPECT_TRUE(GameOf()->IsActive());
  EXPECT_NE(dynamic_cast<Player_G*>(sm->GetMainPlayer(0)), nullptr);
}

}  // namespace

}  // namespace demoplayleveltest
